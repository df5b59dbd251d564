// Private to platform/: calls shared by the files of the KOBL library, never by the game.
#pragma once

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
