// KOBL: the platform layer. One window with an OpenGL context, timed input events and axes,
// audio output, the log, options, time and message boxes. KOBL calls nothing of the game.
// This is the whole public contract; everything else in platform/ is private.
#pragma once

#include <stdint.h>

// ---- Lists ----------------------------------------------------------------------------------
// KOBL's own list record, laid out like the game's GrowableArray: data, capacity, count,
// element size. Created with capacity 16, grown by doubling with plain realloc.
struct KoblArray {
    void* data;
    int32_t capacity;
    int32_t count;
    int32_t element_size;
};

// Appends one element (zero-filled when element is NULL); 1, or 0 with the list unchanged.
int growable_array_append(KoblArray* array, const void* element);

// ---- Log, options, time, message box ----------------------------------------------------------
// One time-stamped, flushed log entry. The first message "KOBL_LOGFILE=<path>" opens the log;
// a NULL format closes it for good.
void kobl_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Closes the log stream; later messages are dropped.
void close_log_file(void);
// Options from KOBL_OPTIONS ("[name:value]..."), read once per run.
int kobl_option_flag(const char* name, int default_value);
int kobl_option_int(const char* name, int default_value);
// Monotonic time since the clock's first reading, on the same base as SDL's event time stamps
// (which SDL_Quit would reset: close subsystems with SDL_QuitSubSystem). Always 1.
int kobl_get_time(int32_t* seconds, int32_t* microseconds);
// The same clock in milliseconds, 64 bits wide (never wraps).
uint64_t kobl_get_time_ms(void);
// Returns after at least the given time; the last millisecond is spent polling.
void kobl_sleep(int32_t seconds, int32_t microseconds);
// A modal message box with an OK button; on standard error instead when no display is open or
// the option "nomsgbox" is on.
void kobl_message_box(const char* caption, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The library's one error report: "Error: <text>" in the log.
void set_last_error(const char* text);

// ---- Window, OpenGL context and frames ------------------------------------------------------

// ---- Events, key names and aliases ----------------------------------------------------------

// ---- Input devices and axes -----------------------------------------------------------------

// ---- Audio drivers and mixer ----------------------------------------------------------------
// Sound goes out through one current driver: DirectSound-style buffers, the waveOut-style mixer
// thread, or the readback mixer that the caller fetches block by block. Sounds are 8-bit
// unsigned mono (128 is silence).
struct KoblWindow;
struct KoblAudio; // the open driver
struct KoblSound; // one sound of the open driver

// Opens a sound device with the first driver the options "dsnd" and "waveout" allow; 0 when
// none opens (the game then runs silent) or when a driver is already open.
KoblAudio* kobl_open_audio(KoblWindow* window);
// Opens the driver that mixes into memory (for recording the sound track); 0 on failure.
KoblAudio* kobl_open_readback_audio(KoblWindow* window, int32_t rate, int32_t block_length);
// Closes the current driver; free its sounds first. Every fatal path calls it.
void kobl_close_audio(KoblAudio* audio);
// The driver's once-a-frame hook, after all sounds were fed. 1.
int kobl_audio_update(KoblAudio* audio);
// Readback only: mixes one block and returns it as interleaved 8-bit stereo; NULL otherwise.
const uint8_t* kobl_audio_read(KoblAudio* audio);
// A stopped sound of length samples copied from bytes at rate Hz (0: the driver's); NULL on
// failure.
KoblSound* kobl_sound_create(KoblAudio* audio, int32_t length, const uint8_t* bytes, int32_t rate);
// A second, stopped sound over the same samples with the same volume, pan and loop flag.
KoblSound* kobl_sound_clone(KoblSound* sound);
// Stops and frees a sound; the caller forgets its handle.
void kobl_sound_free(KoblSound* sound);
// Starts the sound from its first sample. 1 / 0.
int kobl_sound_play(KoblSound* sound);
// Stops the sound. 1 / 0.
int kobl_sound_stop(KoblSound* sound);
// Playback rate in samples per second. 1 / 0.
int kobl_sound_set_rate(KoblSound* sound, int32_t rate);
// Volume 0..0x7FFF. 1 / 0.
int kobl_sound_set_volume(KoblSound* sound, int32_t volume);
// Pan -0x8000 (left) .. 0x7FFF (right). 1 / 0.
int kobl_sound_set_pan(KoblSound* sound, int32_t pan);
// 1 makes the sound repeat endlessly (the buffer driver takes it at the next play). 1.
int kobl_sound_set_loop(KoblSound* sound, int flag);
// The play position in bytes, for streaming into a looping sound.
int32_t kobl_sound_position(KoblSound* sound);
// Copies length bytes into the sound's samples as a ring from position (streaming). 1 / 0.
int kobl_sound_write(KoblSound* sound, int32_t length, const uint8_t* bytes, int32_t position);
