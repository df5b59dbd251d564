// KOBL: the platform layer. One window with an OpenGL context, timed input events and axes,
// audio output, the log, options, time and message boxes. KOBL calls nothing of the game.
// This is the whole public contract; everything else in platform/ is private.
#pragma once

#include <stddef.h>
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
// The same, growing the storage through grow (realloc's contract): the game's lists share the
// idiom with their own allocator.
int growable_array_append_with(KoblArray* array, const void* element,
                               void* (*grow)(void* block, size_t size));

// ---- Worker threads ---------------------------------------------------------------------------
// A fixed pool of threads for work that splits into independent pieces (one per rider). Made
// once, with the count the option "worker_threads" names (1, every piece on the caller, when it
// names none); tests and benchmarks ask for their own counts. No thread is made per use.
typedef void KoblWorkerJob(void* context, int32_t index, int32_t worker);
// Makes (or remakes) the pool with count threads in all, the caller's included; 0 takes the
// option, else 1. Call between uses, never from a job. Always 1.
int kobl_workers_start(int32_t count);
// Ends the pool's threads; later runs go serially on the caller.
void kobl_workers_stop(void);
// Threads a run uses, the caller's included; 0 before the pool is first made.
int32_t kobl_workers_count(void);
// Runs job(context, i, worker) for i from 0 to count - 1 over the pool and returns when all are
// done; worker is 0 for the caller, 1 to kobl_workers_count() - 1 for the others. Each index
// runs once, on whichever thread takes it first; from inside a job it runs them all there.
void kobl_workers_run(KoblWorkerJob* job, void* context, int32_t count);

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
// The one program window with its OpenGL context; the game only passes it back.
struct KoblWindow;
// A frame in progress: pixels (always NULL for an OpenGL window), the client size in pixels,
// pitch 0 and one reserved word.
struct KoblFrame {
    void* pixels;
    int32_t width;
    int32_t height;
    int32_t pitch;
    int32_t reserved;
};
// One entry of the display-mode list; the list ends with an all-zero entry.
struct KoblDisplayMode {
    int32_t width;
    int32_t height;
    int32_t bits_per_pixel;
};
// Open flags: the low byte is the colour bits.
enum {
    KOBL_WINDOW_COLOUR_BITS = 0xFF,
    KOBL_WINDOW_NO_GL = 0x100,
    KOBL_WINDOW_FULLSCREEN = 0x200,
};

// Opens the window with its OpenGL context made current on the calling thread; NULL on failure.
KoblWindow* kobl_open_gl_window(const char* title, int32_t width, int32_t height, uint32_t flags,
                                int32_t alpha_bits, int32_t depth_bits, int32_t stencil_bits,
                                int32_t accumulation_bits);
// Opens the window without a context (0 x 0 asks for the desktop size); NULL on failure.
KoblWindow* kobl_open_window(const char* title, int32_t width, int32_t height, uint32_t flags);
// Deletes the context and closes the window; at shutdown and on fatal paths, after the audio.
void kobl_close_gl_window(KoblWindow* window);
// Closes the window and frees the record; NULL is ignored.
void kobl_close_window(KoblWindow* window);
// Starts a frame: the frame with the frame lock held, or NULL (covered, hidden, being switched)
// and nothing may be drawn.
KoblFrame* kobl_begin_frame(KoblWindow* window);
// Ends a frame begun with a frame: swaps the buffers and releases the frame lock; 0 without GL.
int kobl_end_frame(KoblWindow* window);
// The display modes (desktop mode first), built once per run; NULL when they cannot be read yet.
const KoblDisplayMode* kobl_list_display_modes(void);
// Asks for fullscreen at width x height (flags 0x200) or a window of that size (0 x 0: the
// desktop's); takes effect when the window's events are next handled. Always 1.
int kobl_request_video_mode(KoblWindow* window, int32_t width, int32_t height, uint32_t flags);
// The address of an OpenGL entry point of the current context's driver, or NULL; for the GL
// capability detection.
void* kobl_gl_proc_address(const char* name);

// ---- Events, key names and aliases ----------------------------------------------------------
// 0x00-0xFF typed characters (presses only), 0x1000 + scan code (0x100 the extended bit) keys,
// 0x2000-0x2002 mouse buttons, 0xDEAD the close button, device id + button for device buttons.
typedef uint32_t KoblEventCode;
enum {
    KOBL_EVENT_KEY = 0x1000,
    KOBL_EVENT_MOUSE_LEFT = 0x2000,
    KOBL_EVENT_MOUSE_MIDDLE = 0x2001,
    KOBL_EVENT_MOUSE_RIGHT = 0x2002,
    KOBL_EVENT_CLOSE = 0xDEAD,
};

// The oldest event stamped not later than (seconds, microseconds): 1, else 0; for the tick loop.
int kobl_next_event_until(KoblWindow* window, KoblEventCode* code, int* pressed, int32_t seconds,
                          int32_t microseconds);
// The oldest event with its time stamp: 1, else 0.
int kobl_next_timed_event(KoblWindow* window, KoblEventCode* code, int* pressed, int32_t* seconds,
                          int32_t* microseconds);
// The oldest event: 1, else 0; also to throw pending input away.
int kobl_next_event(KoblWindow* window, KoblEventCode* code, int* pressed);
// The code of a key or button name (after aliases): 1, else 0 with *code untouched. Naming a
// device button switches that device to button events.
int kobl_lookup_key(KoblWindow* window, KoblEventCode* code, const char* name);
// The display name of a code (kept for the run), or NULL (typed characters have none).
const char* kobl_key_name(KoblWindow* window, KoblEventCode code);
// Makes name stand for value in key, button and axis names; 0 when name already has one.
int kobl_alias(const char* name, const char* value);
// The library's one stored copy of a text, kept for the run; NULL when out of memory.
const char* kobl_intern_string(const char* text);

// ---- Input devices and axes -----------------------------------------------------------------
// An open input axis; opaque.
struct KoblAxis;
// Opens an axis by name (after aliases): "Device.axis[i]", "Device axis i", "cursor-x",
// "cursor-y"; NULL when there is no such axis.
KoblAxis* kobl_open_axis(KoblWindow* window, const char* name);
// The axis now: -0x7FFF..0x7FFF for absolute axes, client pixels for the cursor.
int32_t kobl_read_axis(KoblAxis* axis);
// Releases the handle; the device closes with its last handle.
void kobl_close_axis(KoblAxis* axis);
// NULL-terminated names of every absolute axis ("Device axis i"), for the control menus.
const char* const* kobl_axis_names(KoblWindow* window);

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
