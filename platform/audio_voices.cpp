// Mixer voices: the sounds of the waveOut and readback drivers. A voice is resampled to the
// output rate once, when it is made, so that mixing is one table lookup per sample; its levels
// come from volume and pan and decide the bucket it is filed in.
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

SoundData* sound_data_create(int32_t length) {
    SoundData* data = static_cast<SoundData*>(malloc(sizeof(SoundData) + (size_t)length + 3));
    if (!data) return NULL;
    data->reference_count = 1;
    data->length = length;
    return data;
}

void sound_data_release(SoundData* data) {
    if (--data->reference_count <= 0) free(data);
}

void ring_write_trim(int32_t c, int32_t* n, const uint8_t** bytes, int32_t* position) {
    if (*n > c) {
        *bytes += *n - c;
        *position += *n - c;
        *n = c;
    }
    *position %= c;
    if (*position < 0) *position += c;
}

void ring_copy(uint8_t* ring, int32_t c, int32_t position, const uint8_t* bytes, int32_t n) {
    int32_t first = c - position < n ? c - position : n;
    memcpy(ring + position, bytes, (size_t)first);
    memcpy(ring, bytes + first, (size_t)(n - first));
}

// Recomputes both levels from the stored volume and pan, moving a playing voice between
// buckets (a node can only be unlinked from the bucket of the level it was filed under).
static void voice_update_levels(MixerVoice* voice) {
    int playing = voice->flags & VOICE_PLAYING;
    if (playing) voice_unlink(voice);
    uint32_t volume = (uint32_t)voice->volume;
    uint32_t pan = (uint32_t)voice->pan;
    voice->left.level = (uint8_t)(((0x7FFFu - pan) * volume) >> 26);
    voice->right.level = (uint8_t)((volume * (pan + 0x8000u)) >> 26);
    if (playing) voice_link(voice);
}

MixerVoice* voice_create(MixerOutput* out, int32_t length, const uint8_t* samples, int32_t rate) {
    if (!mixer_build_volume_table()) return NULL;
    int64_t n = length;
    if (rate > 0) n = (int64_t)length * out->rate / rate;
    // An empty sound has nothing to play and would read outside its data.
    if (n < 1 || n > 0x7FFFFFFF - 16) return NULL;
    SoundData* data = sound_data_create((int32_t)n);
    MixerVoice* voice = static_cast<MixerVoice*>(calloc(1, sizeof(MixerVoice)));
    if (!data || !voice) {
        free(data);
        free(voice);
        return NULL;
    }
    uint8_t* to = sound_data_samples(data);
    if (!samples) {
        memset(to, 128, (size_t)n);
    } else if (n == length) {
        memcpy(to, samples, (size_t)n);
    } else {
        // Nearest earlier sample: k * length / n, without a division per sample.
        uint32_t count = (uint32_t)n;
        uint32_t step = (uint32_t)length / count;
        uint32_t remainder = (uint32_t)length % count;
        uint32_t from = 0, carry = 0;
        for (uint32_t k = 0; k < count; k++) {
            to[k] = samples[from];
            from += step;
            carry += remainder;
            if (carry >= count) {
                carry -= count;
                from++;
            }
        }
    }
    to[n] = to[n + 1] = to[n + 2] = 128;
    voice->data = data;
    voice->left.voice = voice;
    voice->right.voice = voice;
    voice->left.position = voice->right.position = to;
    voice->output_rate = out->rate;
    voice->flags = out->stereo ? VOICE_STEREO : 0;
    voice->playback_rate = out->rate;
    voice_set_volume(voice, 0x7FFF);
    voice_set_pan(voice, 0);
    voice_set_loop(voice, 0);
    return voice;
}

MixerVoice* voice_clone(MixerVoice* voice) {
    MixerVoice* copy = static_cast<MixerVoice*>(malloc(sizeof(MixerVoice)));
    if (!copy) return NULL;
    *copy = *voice;
    copy->flags &= (uint8_t) ~(VOICE_PLAYING | VOICE_RESTART | VOICE_FINISHED);
    copy->left.voice = copy->right.voice = copy;
    copy->left.next = copy->left.previous = NULL;
    copy->right.next = copy->right.previous = NULL;
    copy->left.applied_level = copy->right.applied_level = 0;
    copy->data->reference_count++;
    return copy;
}

void voice_free(MixerVoice* voice) {
    if (voice->flags & VOICE_PLAYING) voice_unlink(voice);
    sound_data_release(voice->data);
    free(voice);
}

int voice_play(MixerVoice* voice) {
    voice->flags = (uint8_t)((voice->flags & ~VOICE_FINISHED) | VOICE_RESTART);
    if (!(voice->flags & VOICE_PLAYING)) {
        voice->flags |= VOICE_PLAYING;
        voice_link(voice);
    }
    return 1;
}

int voice_stop(MixerVoice* voice) {
    voice->flags |= VOICE_FINISHED;
    return 1;
}

int voice_set_rate(MixerVoice* voice, int32_t rate) {
    // A rate of 0 would stop time for the voice and divide by zero in the mixer: it means the
    // speed the sound was made for, as at creation.
    voice->playback_rate = rate > 0 ? rate : voice->output_rate;
    return 1;
}

int voice_set_volume(MixerVoice* voice, int32_t volume) {
    voice->volume = volume < 0 ? 0 : volume > 0x7FFF ? 0x7FFF : volume;
    voice_update_levels(voice);
    return 1;
}

int voice_set_pan(MixerVoice* voice, int32_t pan) {
    if (pan < -0x8000 || !(voice->flags & VOICE_STEREO)) pan = -0x8000;
    if (pan > 0x7FFF) pan = 0x7FFF;
    voice->pan = pan;
    voice_update_levels(voice);
    return 1;
}

int voice_set_loop(MixerVoice* voice, int flag) {
    voice->flags = (uint8_t)(flag ? voice->flags | VOICE_LOOP : voice->flags & ~VOICE_LOOP);
    return 1;
}

int32_t voice_position(MixerVoice* voice) {
    if ((voice->flags & (VOICE_PLAYING | VOICE_RESTART)) != VOICE_PLAYING) return 0;
    return (int32_t)(voice->left.position - sound_data_samples(voice->data));
}

int voice_write(MixerVoice* voice, int32_t length, const uint8_t* bytes, int32_t position) {
    int32_t c = voice->data->length;
    if (length <= 0) return 1;
    ring_write_trim(c, &length, &bytes, &position);
    ring_copy(sound_data_samples(voice->data), c, position, bytes, length);
    return 1;
}
