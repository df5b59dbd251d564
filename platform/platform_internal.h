// Private to platform/: calls shared by the files of the KOBL library, never by the game.
#pragma once

#include <SDL.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/kobl.h"

// ---- Log, options, time, message box ----------------------------------------------------------
// Bytes enough for any log prefix "[h:mm:ss.cc] " of 32-bit values, with its terminator.
enum { LOG_PREFIX_BYTES = 48 };
// Writes the time prefix of one log entry for the given time; returns its length.
int log_format_prefix(char out[LOG_PREFIX_BYTES], int32_t seconds, int32_t microseconds);
// Splits a millisecond count of the clock into the seconds and microseconds kobl_get_time gives.
void clock_split_ms(uint64_t ms, int32_t* seconds, int32_t* microseconds);

// Back to the state at program start: no log, options not yet fetched. For tests that run a
// forked child after the parent has already logged or queried.
void log_reset(void);
void options_reset(void);

// 1 while a window of ours is on screen, so that a message box has a display to appear on.
int platform_display_open(void);
// The window code reports here when its window opens (1) and closes (0).
void platform_set_display_open(int open);

// ---- Window, OpenGL context and frames --------------------------------------------------------
struct KoblDevice;

// The pixel format asked of SDL: per-channel sizes derived from the colour bits.
struct GlPixelFormat {
    int32_t red_bits, green_bits, blue_bits, alpha_bits;
    int32_t depth_bits, stencil_bits;
    int32_t accum_red_bits, accum_green_bits, accum_blue_bits, accum_alpha_bits;
};

struct KoblGlRecord {
    GlPixelFormat format;
    SDL_GLContext context;
};

enum { EVENT_QUEUE_SIZE = 256 };
// The timed ring of one window: stored codes carry bit 31 for a release.
struct KoblEventQueue {
    int32_t head;
    int32_t count;
    uint32_t codes[EVENT_QUEUE_SIZE];
    int32_t seconds[EVENT_QUEUE_SIZE];
    int32_t microseconds[EVENT_QUEUE_SIZE];
};

enum {
    WINDOW_FLAG_OPENGL = 2,
    WINDOW_FLAG_THREADED = 4,
    WINDOW_FLAG_FULLSCREEN = 8,
};

// Private window messages, carried as SDL user events (code = the message number).
enum {
    WINDOW_MESSAGE_WAKE = 0x8001,
    WINDOW_MESSAGE_FULLSCREEN = 0x8006,
    WINDOW_MESSAGE_WINDOWED = 0x8007,
};

struct KoblWindow {
    SDL_Window* window_handle;
    uint32_t window_id; // SDL's id of the window, matched against each event's window
    KoblFrame frame;
    int32_t client_width, client_height;
    int32_t colour_bits;
    int32_t fullscreen_width, fullscreen_height;
    char* title;
    SDL_threadID creator_thread_id;
    SDL_threadID window_thread_id;
    SDL_mutex* frame_mutex;
    KoblDevice* device_list;
    KoblArray* axis_name_builder;
    const char** axis_names;
    SDL_mutex* event_queue_mutex;
    KoblEventQueue event_queue;
    int32_t close_flag;
    int32_t moving_flag;
    uint8_t flags;
    KoblGlRecord* gl;
    int32_t joystick_held; // 1 while its devices hold SDL's joystick subsystem
};

// Mutexes: recursive, so the event pump may take the frame mutex inside a frame.
SDL_mutex* mutex_create(void);
void mutex_destroy(SDL_mutex* mutex);
int mutex_lock(SDL_mutex* mutex);
void mutex_unlock(SDL_mutex* mutex);

// Back to the options not yet read, for tests that open a window in a forked child.
void window_options_reset(void);
// The zeroed record with its title copy, mutexes not yet made; NULL when out of memory.
KoblWindow* window_alloc_record(const char* title, int32_t width, int32_t height, uint32_t flags);
// Mutexes of a record made without an SDL window (the window itself makes its own); 1 or 0.
int window_create_mutexes(KoblWindow* window);
// The input devices, the axis-name list and the standard cursor aliases of a new window.
void window_setup_devices(KoblWindow* window);
int window_create(KoblWindow* window);
void window_destroy(KoblWindow* window);
int window_take_foreground(KoblWindow* window);
void window_set_moving(KoblWindow* window, int32_t moving);
int window_enter_fullscreen(KoblWindow* window, int32_t width, int32_t height);
void window_leave_fullscreen(KoblWindow* window, int32_t width, int32_t height);
// The SDL window (the audio layer needs no more of it).
SDL_Window* window_get_hwnd(KoblWindow* window);
// The SDL user-event type that carries the private window messages.
uint32_t window_message_event_type(void);

// Display modes.
struct RawDisplayMode {
    int32_t width, height, bits_per_pixel, refresh_hz;
};
void disable_display_scaling(void);
int display_mode_is_duplicate(const KoblDisplayMode* list, int32_t count,
                              const KoblDisplayMode* mode);
// The list from a registry (desktop) mode, NULL when unreadable, and the enumerated modes.
KoblDisplayMode* display_modes_build(const RawDisplayMode* registry, const RawDisplayMode* modes,
                                     int32_t count);
// The fullscreen size for a request: 1 asks for a mode of that size, 0 for the registry mode.
int display_mode_choose(const KoblDisplayMode* list, int32_t width, int32_t height,
                        int32_t desktop_width, int32_t desktop_height, int desktop_known,
                        int32_t* chosen_width, int32_t* chosen_height);
int get_desktop_size(int32_t* width, int32_t* height);
// SDL's video subsystem, initialised once and held for the rest of the run; 1 when it is up.
int display_connection_hold(void);
int switch_display_mode(KoblWindow* window, int32_t width, int32_t height);

// The SDL attributes for the colour bits of the open flags (32 asks for 24) and the extra bits.
void gl_pixel_format_for(int32_t colour_bits, int32_t alpha_bits, int32_t depth_bits,
                         int32_t stencil_bits, int32_t accumulation_bits, GlPixelFormat* format);

// The window procedure: one SDL event, handled by the row its window message has.
void window_proc(KoblWindow* window, const SDL_Event* event);

// ---- Events, key names and aliases ------------------------------------------------------------
void event_queue_push(KoblEventQueue* queue, uint32_t code, int pressed, int32_t seconds,
                      int32_t microseconds);
int event_queue_pop(KoblEventQueue* queue, uint32_t* code, int* pressed, int32_t* seconds,
                    int32_t* microseconds);
int event_queue_pop_until(KoblEventQueue* queue, uint32_t* code, int* pressed, int32_t seconds,
                          int32_t microseconds);
// 1 when stamp a is not later than stamp b.
int time_not_later(int32_t a_seconds, int32_t a_microseconds, int32_t b_seconds,
                   int32_t b_microseconds);
void window_post_timed_event(KoblWindow* window, uint32_t code, int pressed, int32_t seconds,
                             int32_t microseconds);
void window_post_event(KoblWindow* window, uint32_t code, int pressed);
// An SDL event time stamp (SDL_GetTicks, 32 bits) on the clock of kobl_get_time.
void get_message_time(uint32_t timestamp, int32_t* seconds, int32_t* microseconds);
void window_pump_messages(KoblWindow* window);

// PC set-1 scan codes (0x100 the extended bit) of SDL's scancodes, and our own key names.
int32_t scancode_from_sdl(SDL_Scancode scancode);      // -1 for keys without a scan code
SDL_Scancode scancode_to_sdl(int32_t scan_code);       // SDL_SCANCODE_UNKNOWN when none
const char* scancode_keyboard_name(int32_t scan_code); // NULL when the keyboard has no name
int32_t scancode_table_size(void);
int32_t scancode_table_entry(int32_t index, SDL_Scancode* scancode);

int loose_name_compare(const char* a, const char* b);
const char* resolve_alias(const char* name);

// ---- Input devices and axes -------------------------------------------------------------------
struct KoblDevice {
    KoblDevice* next;
    KoblWindow* window;
    const char* name;
    uint32_t device_id;
    int32_t open_count;
    int32_t events_flag;
    int32_t button_count;
    int32_t axis_count;
    int (*activate_for_events)(KoblDevice* device);
    int (*open)(KoblDevice* device);
    void (*close)(KoblDevice* device);
    int32_t (*read_axis)(KoblDevice* device, int32_t axis);
    void (*poll)(KoblDevice* device);
    void (*destroy)(KoblDevice* device);
};

struct KoblAxis {
    KoblDevice* device;
    int32_t axis_index;
};

KoblDevice** window_device_list(KoblWindow* window);
void poll_event_devices(KoblDevice* list);
void window_destroy_devices(KoblWindow* window);
void window_add_device(KoblWindow* window, KoblDevice* device);
void window_add_axis_name(KoblWindow* window, const char* name);
uint32_t choose_device_id(KoblWindow* window, const char* name);
KoblDevice* find_device_by_name(KoblWindow* window, const char* name);
KoblDevice* find_device_by_id(KoblWindow* window, uint32_t device_id);
void cursor_create_device(KoblWindow* window);
void dinput_roll_call(KoblWindow* window);
// An SDL joystick axis or button event for the window's devices; 1 when one of them took it.
int dinput_take_event(KoblWindow* window, const SDL_Event* event);

// An SDL joystick as an input device (what the option names call the "dinput" devices).
enum { JOYSTICK_POLLED = 1, JOYSTICK_RELATIVE = 2, DEVICE_NAME_MAX = 63 };
struct JoystickDevice {
    KoblDevice device; // first, so a KoblDevice pointer is the joystick's
    SDL_Joystick* joystick;
    SDL_JoystickID instance_id;
    int32_t* axis_values;
    uint8_t* button_states;
    int32_t adjustment_ms; // how far the device's stamps ran ahead of the clock
    uint32_t flags;
    int32_t acquired;
    char name_text[DEVICE_NAME_MAX + 1];
};
// One reading of the device: an axis (offset 4 x axis) or a button (offset 4 x axes + button)
// with its data and SDL time stamp; button changes are queued as events.
void dinput_take_record(JoystickDevice* joystick, int32_t offset, int32_t data, uint32_t timestamp);
// The device name made from an instance name: blanks and dots dropped, "#2", "#3", ... added
// while the window has that name already, cut to DEVICE_NAME_MAX characters.
void make_device_name(KoblWindow* window, const char* instance_name,
                      char name[DEVICE_NAME_MAX + 1]);

// ---- Audio drivers and mixer ----------------------------------------------------------------

// The sixteen operations of an audio driver, in slot order. One table per driver file; the
// kobl_ audio calls go through the current table.
struct KoblAudioDriver {
    KoblAudio* (*open)(KoblWindow* window);
    KoblAudio* (*open_readback)(KoblWindow* window, int32_t rate, int32_t block_length);
    void (*close)(KoblAudio* audio);
    int (*update)(KoblAudio* audio);
    const uint8_t* (*read)(KoblAudio* audio);
    KoblSound* (*sound_create)(KoblAudio* audio, int32_t length, const uint8_t* samples,
                               int32_t rate);
    KoblSound* (*sound_clone)(KoblSound* sound);
    void (*sound_free)(KoblSound* sound);
    int (*sound_play)(KoblSound* sound);
    int (*sound_stop)(KoblSound* sound);
    int (*sound_set_rate)(KoblSound* sound, int32_t rate);
    int (*sound_set_volume)(KoblSound* sound, int32_t volume);
    int (*sound_set_pan)(KoblSound* sound, int32_t pan);
    int (*sound_set_loop)(KoblSound* sound, int flag);
    int32_t (*sound_position)(KoblSound* sound);
    int (*sound_write)(KoblSound* sound, int32_t length, const uint8_t* bytes, int32_t position);
};

extern const KoblAudioDriver waveout_driver;
extern const KoblAudioDriver dsound_driver;
extern const KoblAudioDriver readback_driver;

// The driver whose table the kobl_ audio calls use, NULL while audio is closed.
const KoblAudioDriver* audio_current_driver(void);

// Samples of a sound, shared by a sound and its clones; freed with the last reference.
// The samples follow the record in the same block, with 3 spare bytes.
struct SoundData {
    int32_t reference_count;
    int32_t length;
};

inline uint8_t* sound_data_samples(SoundData* data) {
    return reinterpret_cast<uint8_t*>(data + 1);
}
// A block of length bytes with count 1, the samples left uninitialised; NULL when out of memory.
SoundData* sound_data_create(int32_t length);
// Drops one reference; the block is freed with the last one.
void sound_data_release(SoundData* data);
// Trims a ring write to the ring's length c: of n > c bytes only the last c are kept and the
// position advances by the bytes dropped; the position is then taken modulo c.
void ring_write_trim(int32_t c, int32_t* n, const uint8_t** bytes, int32_t* position);
// Copies n <= c bytes into a ring of c bytes from position (0..c-1), wrapping at the end.
void ring_copy(uint8_t* ring, int32_t c, int32_t position, const uint8_t* bytes, int32_t n);

// Where a mixing driver's blocks go. Accumulators hold one int32 per block sample.
struct MixerOutput {
    uint8_t* output; // 8-bit unsigned; left and right interleaved when stereo
    int32_t* left;
    int32_t* right; // stereo only
    int32_t voice_budget;
    int32_t stereo;
    int32_t rate;
    int32_t block_length;
    int32_t output_format; // always 0: 8-bit output
};

struct MixerVoice;

// One channel of a voice, filed in the bucket list of its level.
struct MixerChannel {
    MixerVoice* voice;
    MixerChannel* next;
    MixerChannel* previous;
    const uint8_t* position;
    uint32_t fraction;     // sub-sample position in units of 2^-32
    uint8_t level;         // 0..31
    uint8_t applied_level; // the level last mixed with
};

enum {
    VOICE_LOOP = 0x01,
    VOICE_PLAYING = 0x02, // linked into the buckets
    VOICE_STEREO = 0x04,
    VOICE_RESTART = 0x08,
    VOICE_FINISHED = 0x10,
};

// A sound of the mixing drivers.
struct MixerVoice {
    MixerChannel left;
    MixerChannel right;
    int32_t output_rate;
    int32_t playback_rate;
    int32_t volume;
    int32_t pan;
    uint8_t flags;
    SoundData* data;
};

enum { MIXER_LEVELS = 32 };

// The bucket list heads, indexed by level (process-wide, shared by every mixing driver).
extern MixerChannel* mixer_left_buckets[MIXER_LEVELS];
extern MixerChannel* mixer_right_buckets[MIXER_LEVELS];

// Builds the volume table once; the first build also empties the buckets. 1, or 0 when out of
// memory.
int mixer_build_volume_table(void);
// The row of contributions of a level 1..31, indexed by the unsigned sample byte.
const int8_t* mixer_volume_row(int level);
// Mixes one block of out->block_length samples into out->output.
void mixer_mix_block(MixerOutput* out);
// The option "sound-channels" (default 16) as a voice budget: a negative count would mute every
// voice, so it is logged and the default taken.
int32_t mixer_voice_budget_option(void);
// Mixes (audible) or only advances one channel over n output samples.
void mixer_mix_channel(MixerChannel* node, int32_t* accumulator, int32_t n, int audible);
void mixer_bucket_insert(MixerChannel** buckets, MixerChannel* node);
void mixer_bucket_remove(MixerChannel** buckets, MixerChannel* node);
void voice_link(MixerVoice* voice);
void voice_unlink(MixerVoice* voice);

MixerVoice* voice_create(MixerOutput* out, int32_t length, const uint8_t* samples, int32_t rate);
MixerVoice* voice_clone(MixerVoice* voice);
void voice_free(MixerVoice* voice);
int voice_play(MixerVoice* voice);
int voice_stop(MixerVoice* voice);
int voice_set_rate(MixerVoice* voice, int32_t rate);
int voice_set_volume(MixerVoice* voice, int32_t volume);
int voice_set_pan(MixerVoice* voice, int32_t pan);
int voice_set_loop(MixerVoice* voice, int flag);
int32_t voice_position(MixerVoice* voice);
int voice_write(MixerVoice* voice, int32_t length, const uint8_t* bytes, int32_t position);

inline MixerVoice* voice_of(KoblSound* sound) {
    return reinterpret_cast<MixerVoice*>(sound);
}
inline KoblSound* sound_of(MixerVoice* voice) {
    return reinterpret_cast<KoblSound*>(voice);
}

// waveOut sizing: 64 fragments a second, mix-ahead from milliseconds, the rate's working range.
enum { WAVEOUT_FRAGMENTS = 64, WAVEOUT_MIN_RATE = 8000, WAVEOUT_MAX_RATE = 192000 };
int32_t waveout_clamp_rate(int32_t rate);
int32_t waveout_fragment_length(int32_t rate);
int32_t waveout_mixahead_fragments(int32_t milliseconds);

// The DirectSound driver's record and its sounds.
struct AudioBufferDevice;
struct AudioBuffer;

struct DsoundState {
    AudioBufferDevice* device;
};

struct DsoundSound {
    DsoundState* driver;
    AudioBuffer* buffer;
    SoundData* data; // the samples kept beside the buffer, shared with clones
    int32_t volume;  // 0..0x7FFF
    int32_t pan;     // -0x7FFF..0x7FFF
    int32_t flags;   // bit 0 loop
};

// DirectSound's attenuation in hundredths of a decibel for a linear level 0..0x7FFF.
int32_t dsound_compute_attenuation(int32_t x);
// The buffer volume and pan (hundredths of a decibel) for a sound's volume and pan.
void dsound_volume_pan(int32_t volume, int32_t pan, int32_t* buffer_volume, int32_t* buffer_pan);

// The buffer layer under the DirectSound driver: one output device that mixes every playing
// buffer itself (no voice budget), 16-bit stereo.
enum {
    AUDIO_BUFFER_STATIC = 0x02,
    AUDIO_BUFFER_CTRL_FREQUENCY = 0x20,
    AUDIO_BUFFER_CTRL_PAN = 0x40,
    AUDIO_BUFFER_CTRL_VOLUME = 0x80,
    AUDIO_BUFFER_MIN_VOLUME = -10000, // hundredths of a decibel: silence
    AUDIO_BUFFER_MAX_FREQUENCY = 1000000,
};

// Opens the default SDL output device; NULL when none opens.
AudioBufferDevice* audio_buffer_device_open(void);
// A device that plays nowhere: its output comes only from audio_buffer_device_mix.
AudioBufferDevice* audio_buffer_device_create(int32_t rate);
void audio_buffer_device_close(AudioBufferDevice* device);
int32_t audio_buffer_device_rate(AudioBufferDevice* device);
// Mixes frames of interleaved 16-bit stereo from every playing buffer.
void audio_buffer_device_mix(AudioBufferDevice* device, int16_t* out, int32_t frames);

// A buffer of length bytes of 8-bit unsigned mono at frequency Hz, silent (128) at first.
AudioBuffer* audio_buffer_create(AudioBufferDevice* device, int32_t length, int32_t frequency,
                                 int32_t flags);
// A second buffer over the same samples, stopped, at the original's frequency.
AudioBuffer* audio_buffer_duplicate(AudioBuffer* buffer);
void audio_buffer_release(AudioBuffer* buffer);
int audio_buffer_play(AudioBuffer* buffer, int looping);
int audio_buffer_stop(AudioBuffer* buffer);
int audio_buffer_is_playing(AudioBuffer* buffer);
// 0 goes back to the frequency the buffer was created with.
int audio_buffer_set_frequency(AudioBuffer* buffer, int32_t frequency);
// -10000 (silence) .. 0 hundredths of a decibel.
int audio_buffer_set_volume(AudioBuffer* buffer, int32_t volume);
// -10000 (left only) .. 10000 (right only) hundredths of a decibel.
int audio_buffer_set_pan(AudioBuffer* buffer, int32_t pan);
int audio_buffer_set_position(AudioBuffer* buffer, int32_t position);
// The play cursor in bytes.
int32_t audio_buffer_get_position(AudioBuffer* buffer);
// Copies n bytes into the ring from position (both within the buffer), wrapping at the end.
int audio_buffer_write(AudioBuffer* buffer, int32_t position, const uint8_t* bytes, int32_t n);
// The buffer's samples (for reading back what was written).
const uint8_t* audio_buffer_samples(AudioBuffer* buffer);
