// The DirectSound driver: one buffer per sound on the buffer layer, which mixes them all. The
// sound keeps its own copy of the samples, shared with its clones, and its volume and pan in
// the game's linear units; they become the buffer's decibels here.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

// Handles are plain casts: a KoblSound is a DsoundSound and the KoblAudio a DsoundState. Samples
// exist twice, in the sound's own data and in its buffer's ring, and a write goes to both to keep
// them equal. Volume and pan are always converted together, through a table of logarithms, before
// they reach the buffer. The mixing itself happens in the buffer layer's callback, which is why
// the driver's update has no work to do.
static DsoundSound* dsound_of(KoblSound* sound) {
    return reinterpret_cast<DsoundSound*>(sound);
}

// 2000 log10(i / 1024) in steps of 1/1024, interpolated in between.
static int16_t dsound_attenuation_table[1025];
static int dsound_attenuation_ready;

// Maps 0..0x7FFF to hundredths of a decibel and limits what lies outside. An x of 16384 falls on
// entry 512 and gives -602; 16 lies halfway between entries 0 and 1, which hold -10000 and -6020,
// and gives -8010.
int32_t dsound_compute_attenuation(int32_t x) {
    if (x < 0) return -10000;
    if (x > 0x7FFF) return 0;
    if (!dsound_attenuation_ready) {
        // Set by hand, since the logarithm of 0 is not finite.
        dsound_attenuation_table[0] = -10000;
        for (int i = 1; i < 1024; i++)
            dsound_attenuation_table[i] =
                (int16_t)(2000.0 * log10(i / 1024.0 * 100000.0) - 10000.0);
        // The extra entry is there for x / 32 + 1, which reaches 1024 at the highest x.
        dsound_attenuation_table[1024] = 0;
        dsound_attenuation_ready = 1;
    }
    int32_t low = dsound_attenuation_table[x / 32];
    int32_t high = dsound_attenuation_table[x / 32 + 1];
    return low + (((high - low) * (x % 32)) >> 5);
}

// Volume 0x7FFF when centred scales to 16383 and gives -603 with a buffer pan of 0. Panned to
// 0x7FFF, it scales to 32766 and gives 0 with a buffer pan of 10000.
void dsound_volume_pan(int32_t volume, int32_t pan, int32_t* buffer_volume, int32_t* buffer_pan) {
    *buffer_pan = pan >= 0 ? -dsound_compute_attenuation(0x7FFF - pan)
                           : dsound_compute_attenuation(0x7FFF + pan);
    int32_t magnitude = pan < 0 ? -pan : pan;
    // Centred plays at half amplitude on both sides, fully panned at full amplitude on one.
    *buffer_volume =
        dsound_compute_attenuation((int32_t)((magnitude / 2 + 0x4000) * (int64_t)volume / 0x8000));
}

static KoblAudio* dsound_open(KoblWindow* window) {
    (void)window; // the buffer layer's SDL device needs no window
    DsoundState* state = static_cast<DsoundState*>(calloc(1, sizeof *state));
    if (!state) return NULL;
    state->device = audio_buffer_device_open();
    if (!state->device) {
        free(state);
        return NULL;
    }
    return reinterpret_cast<KoblAudio*>(state);
}

static KoblAudio* dsound_open_readback(KoblWindow* window, int32_t rate, int32_t block_length) {
    (void)window;
    (void)rate;
    (void)block_length;
    return NULL;
}

// Sounds must be freed first, because closing the device releases their buffers too.
static void dsound_close(KoblAudio* audio) {
    DsoundState* state = reinterpret_cast<DsoundState*>(audio);
    audio_buffer_device_close(state->device);
    free(state);
}

static int dsound_update(KoblAudio* audio) {
    (void)audio;
    return 1;
}

static const uint8_t* dsound_read(KoblAudio* audio) {
    (void)audio;
    return NULL;
}

static int dsound_fill_buffer(DsoundSound* sound) {
    return audio_buffer_write(sound->buffer, 0, sound_data_samples(sound->data),
                              sound->data->length);
}

static KoblSound* dsound_sound_create(KoblAudio* audio, int32_t length, const uint8_t* samples,
                                      int32_t rate) {
    DsoundState* state = reinterpret_cast<DsoundState*>(audio);
    if (length <= 0) return NULL;
    DsoundSound* sound = static_cast<DsoundSound*>(calloc(1, sizeof *sound));
    SoundData* data = sound_data_create(length);
    if (!sound || !data) {
        free(sound);
        free(data);
        return NULL;
    }
    if (samples)
        memcpy(sound_data_samples(data), samples, (size_t)length);
    else
        memset(sound_data_samples(data), 128, (size_t)length);
    sound->driver = state;
    sound->data = data;
    sound->volume = 0x7FFF;
    int32_t flags = AUDIO_BUFFER_STATIC | AUDIO_BUFFER_CTRL_PAN | AUDIO_BUFFER_CTRL_VOLUME;
    // Rate 0 asks for a sound whose rate can change: it starts at 22050 and set_rate works. With
    // any other rate the buffer refuses set_rate.
    if (rate == 0) flags |= AUDIO_BUFFER_CTRL_FREQUENCY;
    sound->buffer = audio_buffer_create(state->device, length, rate ? rate : 22050, flags);
    if (!sound->buffer || !dsound_fill_buffer(sound)) {
        if (sound->buffer) audio_buffer_release(sound->buffer);
        sound_data_release(data);
        free(sound);
        return NULL;
    }
    return reinterpret_cast<KoblSound*>(sound);
}

static KoblSound* dsound_sound_clone(KoblSound* original) {
    DsoundSound* from = dsound_of(original);
    DsoundSound* sound = static_cast<DsoundSound*>(malloc(sizeof *sound));
    if (!sound) return NULL;
    *sound = *from;
    // The struct copy brings volume, pan, loop flag and the shared data along. The buffer has to
    // be a new one, or freeing one sound would take the other's.
    sound->buffer = audio_buffer_duplicate(from->buffer);
    if (!sound->buffer) {
        free(sound);
        return NULL;
    }
    // Counted only after the duplicate succeeded, so the failure path has nothing to undo.
    sound->data->reference_count++;
    return reinterpret_cast<KoblSound*>(sound);
}

static void dsound_sound_free(KoblSound* handle) {
    DsoundSound* sound = dsound_of(handle);
    audio_buffer_release(sound->buffer);
    sound_data_release(sound->data);
    free(sound);
}

static int dsound_sound_play(KoblSound* handle) {
    DsoundSound* sound = dsound_of(handle);
    // Play starts over even in the middle of the sound, since the buffer itself would go on from
    // its cursor.
    audio_buffer_set_position(sound->buffer, 0);
    return audio_buffer_play(sound->buffer, sound->flags & 1);
}

static int dsound_sound_stop(KoblSound* handle) {
    return audio_buffer_stop(dsound_of(handle)->buffer);
}

static int dsound_sound_set_rate(KoblSound* handle, int32_t rate) {
    return audio_buffer_set_frequency(dsound_of(handle)->buffer, rate);
}

// Both are set whichever one changed, since the buffer's volume depends on the pan as well. The
// pan call stands first in the last expression, so it is made even when the volume was refused.
static int dsound_apply_volume_pan(DsoundSound* sound) {
    int32_t volume, pan;
    dsound_volume_pan(sound->volume, sound->pan, &volume, &pan);
    int ok = audio_buffer_set_volume(sound->buffer, volume);
    return audio_buffer_set_pan(sound->buffer, pan) && ok;
}

// A volume out of range is stored as it is; the attenuation lookup limits the result.
static int dsound_sound_set_volume(KoblSound* handle, int32_t volume) {
    DsoundSound* sound = dsound_of(handle);
    sound->volume = volume;
    return dsound_apply_volume_pan(sound);
}

static int dsound_sound_set_pan(KoblSound* handle, int32_t pan) {
    DsoundSound* sound = dsound_of(handle);
    // Limited evenly on both sides, so that 0x7FFF less the size of the pan does not go below 0.
    sound->pan = pan < -0x7FFF ? -0x7FFF : pan > 0x7FFF ? 0x7FFF : pan;
    return dsound_apply_volume_pan(sound);
}

// The buffer gets this flag only in play, so a change made while the sound runs counts from the
// next play.
static int dsound_sound_set_loop(KoblSound* handle, int flag) {
    DsoundSound* sound = dsound_of(handle);
    sound->flags = flag ? sound->flags | 1 : sound->flags & ~1;
    return 1;
}

static int32_t dsound_sound_position(KoblSound* handle) {
    return audio_buffer_get_position(dsound_of(handle)->buffer);
}

static int dsound_sound_write(KoblSound* handle, int32_t length, const uint8_t* bytes,
                              int32_t position) {
    DsoundSound* sound = dsound_of(handle);
    int32_t c = sound->data->length;
    if (length <= 0) return 1;
    // Trimmed before either copy, so that both get the same bytes at the same place; the buffer
    // refuses a write longer than itself.
    ring_write_trim(c, &length, &bytes, &position);
    ring_copy(sound_data_samples(sound->data), c, position, bytes, length);
    return audio_buffer_write(sound->buffer, position, bytes, length);
}

// Filled by position, so the order must be that of the KoblAudioDriver fields.
const KoblAudioDriver dsound_driver = {
    dsound_open,          dsound_open_readback,  dsound_close,          dsound_update,
    dsound_read,          dsound_sound_create,   dsound_sound_clone,    dsound_sound_free,
    dsound_sound_play,    dsound_sound_stop,     dsound_sound_set_rate, dsound_sound_set_volume,
    dsound_sound_set_pan, dsound_sound_set_loop, dsound_sound_position, dsound_sound_write,
};
