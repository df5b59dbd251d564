// The readback driver: the mixer writing into memory that the caller fetches block by block
// (the sound track of a video capture). Everything runs on the caller's thread, so the voice
// operations call the mixer directly.
#include <stdlib.h>

#include "platform/platform_internal.h"

// Mixes audio on request instead of sending it to a device: each read runs the mixer once over a
// block and hands back the finished bytes. The MixerOutput and its single allocation are static,
// so one readback can be open at a time, and the KoblAudio handle is just the address of
// readback_output. Voice operations convert the sound handle and call the voice functions with no
// lock. Open must succeed before a read or a sound is created.
static MixerOutput readback_output;
static void* readback_memory;

// Refuses, since this driver needs the rate and block length that the readback variant takes.
static KoblAudio* readback_open(KoblWindow* window) {
    (void)window;
    return NULL;
}

// Close before opening again: both statics are reassigned here.
static KoblAudio* readback_open_readback(KoblWindow* window, int32_t rate, int32_t block_length) {
    (void)window;
    kobl_log("Opening readback audio...\n");
    readback_output = MixerOutput{};
    readback_output.stereo = 1;
    readback_output.rate = rate;
    readback_output.block_length = block_length;
    readback_output.voice_budget = mixer_voice_budget_option();
    // Left accumulator, right accumulator, then the interleaved output: 10 bytes a sample.
    readback_memory = malloc((size_t)block_length * 10);
    if (!readback_memory) {
        kobl_log("Malloc failed\n");
        return NULL;
    }
    // The 32-bit accumulators come first so that malloc's alignment serves them. A block of 441
    // puts right at byte 1764 and output at byte 3528, leaving 882 bytes for stereo.
    readback_output.left = static_cast<int32_t*>(readback_memory);
    readback_output.right = readback_output.left + block_length;
    readback_output.output = reinterpret_cast<uint8_t*>(readback_output.right + block_length);
    kobl_log("Audio opened!\n");
    return reinterpret_cast<KoblAudio*>(&readback_output);
}

static void readback_close(KoblAudio* audio) {
    (void)audio;
    free(readback_memory);
    readback_memory = NULL;
    readback_output = MixerOutput{};
}

static int readback_update(KoblAudio* audio) {
    (void)audio;
    return 1;
}

// Each call returns the same buffer, so the caller must use the block before the next read or the
// close.
static const uint8_t* readback_read(KoblAudio* audio) {
    MixerOutput* out = reinterpret_cast<MixerOutput*>(audio);
    mixer_mix_block(out);
    return out->output;
}

static KoblSound* readback_sound_create(KoblAudio* audio, int32_t length, const uint8_t* samples,
                                        int32_t rate) {
    return sound_of(voice_create(reinterpret_cast<MixerOutput*>(audio), length, samples, rate));
}

static KoblSound* readback_sound_clone(KoblSound* sound) {
    return sound_of(voice_clone(voice_of(sound)));
}

static void readback_sound_free(KoblSound* sound) {
    voice_free(voice_of(sound));
}
static int readback_sound_play(KoblSound* sound) {
    return voice_play(voice_of(sound));
}
// Only marks the voice finished; it stays linked in its bucket when this returns.
static int readback_sound_stop(KoblSound* sound) {
    return voice_stop(voice_of(sound));
}

static int readback_sound_set_rate(KoblSound* sound, int32_t rate) {
    return voice_set_rate(voice_of(sound), rate);
}

static int readback_sound_set_volume(KoblSound* sound, int32_t volume) {
    return voice_set_volume(voice_of(sound), volume);
}

static int readback_sound_set_pan(KoblSound* sound, int32_t pan) {
    return voice_set_pan(voice_of(sound), pan);
}

static int readback_sound_set_loop(KoblSound* sound, int flag) {
    return voice_set_loop(voice_of(sound), flag);
}

// Counted in samples at the output rate, not at the rate the sound was supplied in.
static int32_t readback_sound_position(KoblSound* sound) {
    return voice_position(voice_of(sound));
}

static int readback_sound_write(KoblSound* sound, int32_t length, const uint8_t* bytes,
                                int32_t position) {
    return voice_write(voice_of(sound), length, bytes, position);
}

const KoblAudioDriver readback_driver = {
    readback_open,          readback_open_readback,  readback_close,
    readback_update,        readback_read,           readback_sound_create,
    readback_sound_clone,   readback_sound_free,     readback_sound_play,
    readback_sound_stop,    readback_sound_set_rate, readback_sound_set_volume,
    readback_sound_set_pan, readback_sound_set_loop, readback_sound_position,
    readback_sound_write,
};
