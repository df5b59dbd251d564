// Sound buffers in the manner of a hardware mixer: each buffer is a ring of 8-bit mono samples
// with its own frequency, volume and pan (in hundredths of a decibel), played once or looping.
// One SDL output device mixes every playing buffer in its callback, with no voice budget.
// The DirectSound driver is written against these calls.
#include <SDL.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

// Sound is pulled, not pushed: SDL's callback asks for frames, the mix walks the device's linked
// list, and each playing buffer steps a 32.32 cursor through its samples and adds them, scaled by
// its two gains, to an accumulator that is then clamped to 16 bits. Control calls change a
// buffer's fields under the device lock, because the callback reads them on another thread, and
// the next mix picks the change up. A device comes first, buffers are attached to it, and closing
// it releases those still in the list.
struct AudioBufferDevice {
    SDL_AudioDeviceID id; // 0: plays nowhere, mixed only on request
    int32_t rate;
    AudioBuffer* buffers; // every buffer of the device
};

// A node of the device's list, with previous NULL at the head. The gains are derived from volume
// and pan and must be recomputed when either changes. Cursor, playing state and settings belong to
// one buffer, while a write to memory is heard through its duplicates too.
struct AudioBuffer {
    AudioBufferDevice* device;
    AudioBuffer* next;
    AudioBuffer* previous;
    SoundData* memory; // shared with duplicates
    int32_t flags;
    int32_t original_frequency;
    int32_t frequency;
    int32_t volume;
    int32_t pan;
    int32_t gain_left; // 1/65536
    int32_t gain_right;
    uint64_t cursor; // 32.32 sample position
    int playing;
    int looping;
};

// The device's own lock keeps the callback out while a buffer changes.
static void audio_buffer_lock(AudioBufferDevice* device) {
    if (device->id) SDL_LockAudioDevice(device->id);
}

static void audio_buffer_unlock(AudioBufferDevice* device) {
    if (device->id) SDL_UnlockAudioDevice(device->id);
}

// 2000 hundredths are a factor of ten in amplitude: 0 gives 65536, -2000 gives 6554. The lowest
// volume is made true silence instead of a tiny gain.
static int32_t audio_buffer_gain(int32_t hundredths_db) {
    if (hundredths_db <= AUDIO_BUFFER_MIN_VOLUME) return 0;
    return (int32_t)lround(65536.0 * pow(10.0, hundredths_db / 2000.0));
}

// Pan only lowers the far side: at volume 0 a pan of 2000 keeps the right gain at 65536 and cuts
// the left to 6554. The product is taken in 64 bits, since 65536 times 65536 does not fit in 32.
static void audio_buffer_update_gains(AudioBuffer* b) {
    int64_t volume = audio_buffer_gain(b->volume);
    b->gain_left = (int32_t)(volume * audio_buffer_gain(b->pan > 0 ? -b->pan : 0) >> 16);
    b->gain_right = (int32_t)(volume * audio_buffer_gain(b->pan < 0 ? b->pan : 0) >> 16);
}

enum { AUDIO_BUFFER_CHUNK = 512 };

// Adds one buffer into the stereo accumulator, stopping it at its end unless it loops.
static void audio_buffer_mix_one(AudioBuffer* b, int32_t* accumulator, int32_t frames,
                                 int32_t rate) {
    const uint8_t* samples = sound_data_samples(b->memory);
    uint64_t end = (uint64_t)b->memory->length << 32;
    // Source samples per output frame: 22050 Hz on a 44100 Hz device gives half a sample, so each
    // one is used twice, without interpolation.
    uint64_t step = ((uint64_t)b->frequency << 32) / (uint64_t)rate;
    uint64_t cursor = b->cursor;
    for (int32_t k = 0; k < frames; k++) {
        int32_t s = samples[cursor >> 32] - 128;
        accumulator[2 * k] += s * b->gain_left;
        accumulator[2 * k + 1] += s * b->gain_right;
        cursor += step;
        if (cursor >= end) {
            // A one-shot rewinds as it ends, so the next play starts from the beginning without a
            // set position.
            if (!b->looping) {
                b->playing = 0;
                cursor = 0;
                break;
            }
            // A remainder, not one subtraction: a fast step can pass a very short ring more than
            // once. The fraction is kept, or the pitch would drift at each turn.
            cursor %= end;
        }
    }
    b->cursor = cursor;
}

// Takes no lock itself: SDL holds the device's lock during the callback, and a device with id 0
// has no callback to keep out.
void audio_buffer_device_mix(AudioBufferDevice* device, int16_t* out, int32_t frames) {
    int32_t accumulator[2 * AUDIO_BUFFER_CHUNK];
    while (frames > 0) {
        int32_t n = frames < AUDIO_BUFFER_CHUNK ? frames : AUDIO_BUFFER_CHUNK;
        memset(accumulator, 0, sizeof(int32_t) * 2 * (size_t)n);
        for (AudioBuffer* b = device->buffers; b; b = b->next)
            if (b->playing) audio_buffer_mix_one(b, accumulator, n, device->rate);
        for (int32_t k = 0; k < 2 * n; k++) {
            // Drops the gain's 16 bits but keeps 8 to widen the samples: 100 at full gain becomes
            // 25600, and two of those, 51200, are clamped to 32767.
            int32_t s = accumulator[k] >> 8;
            out[k] = (int16_t)(s < -32768 ? -32768 : s > 32767 ? 32767 : s);
        }
        out += 2 * n;
        frames -= n;
    }
}

static void audio_buffer_callback(void* userdata, Uint8* stream, int length) {
    // SDL counts bytes, and a stereo frame of 16-bit samples has 4.
    audio_buffer_device_mix(static_cast<AudioBufferDevice*>(userdata),
                            reinterpret_cast<int16_t*>(stream), length / 4);
}

AudioBufferDevice* audio_buffer_device_create(int32_t rate) {
    AudioBufferDevice* device = static_cast<AudioBufferDevice*>(calloc(1, sizeof *device));
    if (device) device->rate = rate;
    return device;
}

AudioBufferDevice* audio_buffer_device_open(void) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NULL;
    AudioBufferDevice* device = audio_buffer_device_create(44100);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return NULL;
    }
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = audio_buffer_callback;
    want.userdata = device;
    // Only the frequency may differ from the request; SDL converts the rest, so the mix can count
    // on 16-bit stereo.
    device->id = SDL_OpenAudioDevice(NULL, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device->id) {
        free(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return NULL;
    }
    // Set before the device is unpaused, because the mix divides by this rate.
    device->rate = have.freq;
    SDL_PauseAudioDevice(device->id, 0);
    return device;
}

// The SDL device goes first, so that no callback walks the list while it is being freed. Pointers
// to the remaining buffers are dead afterwards.
void audio_buffer_device_close(AudioBufferDevice* device) {
    if (device->id) {
        SDL_CloseAudioDevice(device->id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    while (device->buffers) audio_buffer_release(device->buffers);
    free(device);
}

int32_t audio_buffer_device_rate(AudioBufferDevice* device) {
    return device->rate;
}

// Takes memory without counting a reference: create hands over its own, duplicate adds one.
static AudioBuffer* audio_buffer_attach(AudioBufferDevice* device, SoundData* memory) {
    AudioBuffer* b = static_cast<AudioBuffer*>(calloc(1, sizeof *b));
    if (!b) return NULL;
    b->device = device;
    b->memory = memory;
    audio_buffer_lock(device);
    b->next = device->buffers;
    if (device->buffers) device->buffers->previous = b;
    device->buffers = b;
    audio_buffer_unlock(device);
    return b;
}

AudioBuffer* audio_buffer_create(AudioBufferDevice* device, int32_t length, int32_t frequency,
                                 int32_t flags) {
    if (length <= 0 || frequency <= 0 || frequency > AUDIO_BUFFER_MAX_FREQUENCY) return NULL;
    SoundData* memory = sound_data_create(length);
    if (!memory) return NULL;
    // 128 is silence, so a buffer played before its first write is not heard.
    memset(sound_data_samples(memory), 128, (size_t)length + 3);
    AudioBuffer* b = audio_buffer_attach(device, memory);
    if (!b) {
        sound_data_release(memory);
        return NULL;
    }
    // Filled in before any callback can see it: playing is still 0.
    b->flags = flags;
    b->original_frequency = b->frequency = frequency;
    audio_buffer_update_gains(b);
    return b;
}

// The copy starts stopped at position 0, whatever the original is doing.
AudioBuffer* audio_buffer_duplicate(AudioBuffer* buffer) {
    AudioBuffer* b = audio_buffer_attach(buffer->device, buffer->memory);
    if (!b) return NULL;
    audio_buffer_lock(buffer->device);
    buffer->memory->reference_count++;
    b->flags = buffer->flags;
    b->original_frequency = buffer->original_frequency;
    b->frequency = buffer->frequency;
    b->volume = buffer->volume;
    b->pan = buffer->pan;
    audio_buffer_update_gains(b);
    audio_buffer_unlock(buffer->device);
    return b;
}

// Once unlinked under the lock, the node is out of the callback's reach and can be freed after the
// unlock.
void audio_buffer_release(AudioBuffer* buffer) {
    AudioBufferDevice* device = buffer->device;
    audio_buffer_lock(device);
    if (buffer->previous)
        buffer->previous->next = buffer->next;
    else
        device->buffers = buffer->next;
    if (buffer->next) buffer->next->previous = buffer->previous;
    sound_data_release(buffer->memory);
    audio_buffer_unlock(device);
    free(buffer);
}

// Leaves the cursor alone, so a stopped buffer goes on from where it was.
int audio_buffer_play(AudioBuffer* buffer, int looping) {
    audio_buffer_lock(buffer->device);
    buffer->looping = looping != 0;
    buffer->playing = 1;
    audio_buffer_unlock(buffer->device);
    return 1;
}

int audio_buffer_stop(AudioBuffer* buffer) {
    audio_buffer_lock(buffer->device);
    buffer->playing = 0;
    audio_buffer_unlock(buffer->device);
    return 1;
}

// Also turns 0 without a stop, when mixing reaches the end of a buffer that does not loop.
int audio_buffer_is_playing(AudioBuffer* buffer) {
    audio_buffer_lock(buffer->device);
    int playing = buffer->playing;
    audio_buffer_unlock(buffer->device);
    return playing;
}

int audio_buffer_set_frequency(AudioBuffer* buffer, int32_t frequency) {
    if (!(buffer->flags & AUDIO_BUFFER_CTRL_FREQUENCY)) return 0;
    if (frequency < 0 || frequency > AUDIO_BUFFER_MAX_FREQUENCY) return 0;
    audio_buffer_lock(buffer->device);
    // 0 brings back the frequency given at creation, so the mix never gets a step of 0 from it.
    buffer->frequency = frequency ? frequency : buffer->original_frequency;
    audio_buffer_unlock(buffer->device);
    return 1;
}

int audio_buffer_set_volume(AudioBuffer* buffer, int32_t volume) {
    if (!(buffer->flags & AUDIO_BUFFER_CTRL_VOLUME)) return 0;
    if (volume < AUDIO_BUFFER_MIN_VOLUME || volume > 0) return 0;
    audio_buffer_lock(buffer->device);
    buffer->volume = volume;
    audio_buffer_update_gains(buffer);
    audio_buffer_unlock(buffer->device);
    return 1;
}

int audio_buffer_set_pan(AudioBuffer* buffer, int32_t pan) {
    if (!(buffer->flags & AUDIO_BUFFER_CTRL_PAN)) return 0;
    if (pan < -10000 || pan > 10000) return 0;
    audio_buffer_lock(buffer->device);
    buffer->pan = pan;
    audio_buffer_update_gains(buffer);
    audio_buffer_unlock(buffer->device);
    return 1;
}

int audio_buffer_set_position(AudioBuffer* buffer, int32_t position) {
    if (position < 0 || position >= buffer->memory->length) return 0;
    audio_buffer_lock(buffer->device);
    buffer->cursor = (uint64_t)position << 32;
    audio_buffer_unlock(buffer->device);
    return 1;
}

int32_t audio_buffer_get_position(AudioBuffer* buffer) {
    audio_buffer_lock(buffer->device);
    int32_t position = (int32_t)(buffer->cursor >> 32);
    audio_buffer_unlock(buffer->device);
    return position;
}

int audio_buffer_write(AudioBuffer* buffer, int32_t position, const uint8_t* bytes, int32_t n) {
    int32_t c = buffer->memory->length;
    // Position plus n may pass the end, as 90 plus 20 does in a ring of 100; the wrap is left to
    // ring_copy.
    if (position < 0 || position >= c || n < 0 || n > c) return 0;
    audio_buffer_lock(buffer->device);
    ring_copy(sound_data_samples(buffer->memory), c, position, bytes, n);
    audio_buffer_unlock(buffer->device);
    return 1;
}

const uint8_t* audio_buffer_samples(AudioBuffer* buffer) {
    return sound_data_samples(buffer->memory);
}
