// The audio driver choice and the kobl_ audio calls: each goes to the slot of the one current
// driver table, so the game never knows which driver plays its sounds.
#include <stddef.h>

#include "platform/platform_internal.h"

// Calls are forwarded through this one pointer, which is set when a driver opens and cleared when
// it closes. While it is NULL, the calls other than the opening ones do nothing and give 0 or
// NULL. Handles are passed on without a check of which driver made them, so a sound must not be
// used once a different driver is open.
static const KoblAudioDriver* audio_driver;

const KoblAudioDriver* audio_current_driver(void) {
    return audio_driver;
}

// The driver becomes current only after its open succeeded, so a failure leaves the way free for
// the next one.
static KoblAudio* audio_try_driver(const KoblAudioDriver* driver, KoblWindow* window) {
    KoblAudio* audio = driver->open(window);
    if (audio) audio_driver = driver;
    return audio;
}

KoblAudio* kobl_open_audio(KoblWindow* window) {
    if (audio_driver) return NULL;
    KoblAudio* audio = NULL;
    // waveOut is the fallback when DirectSound is switched off or fails to open. With neither, the
    // result is NULL and opening can be tried again.
    if (kobl_option_flag("dsnd", 1)) audio = audio_try_driver(&dsound_driver, window);
    if (!audio && kobl_option_flag("waveout", 1)) audio = audio_try_driver(&waveout_driver, window);
    return audio;
}

KoblAudio* kobl_open_readback_audio(KoblWindow* window, int32_t rate, int32_t block_length) {
    // One driver at a time: a second one would leave the first running unclosed.
    if (audio_driver) return NULL;
    KoblAudio* audio = readback_driver.open_readback(window, rate, block_length);
    if (audio) audio_driver = &readback_driver;
    return audio;
}

// Sounds have to be freed before this, as kobl_sound_free does nothing without a driver.
void kobl_close_audio(KoblAudio* audio) {
    if (!audio_driver) return;
    audio_driver->close(audio);
    audio_driver = NULL;
}

int kobl_audio_update(KoblAudio* audio) {
    return audio_driver ? audio_driver->update(audio) : 0;
}

const uint8_t* kobl_audio_read(KoblAudio* audio) {
    return audio_driver ? audio_driver->read(audio) : NULL;
}

KoblSound* kobl_sound_create(KoblAudio* audio, int32_t length, const uint8_t* bytes, int32_t rate) {
    return audio_driver ? audio_driver->sound_create(audio, length, bytes, rate) : NULL;
}

KoblSound* kobl_sound_clone(KoblSound* sound) {
    return audio_driver ? audio_driver->sound_clone(sound) : NULL;
}

// The one sound call that tests for a NULL sound; the others pass it on to the driver.
void kobl_sound_free(KoblSound* sound) {
    if (audio_driver && sound) audio_driver->sound_free(sound);
}

int kobl_sound_play(KoblSound* sound) {
    return audio_driver ? audio_driver->sound_play(sound) : 0;
}
int kobl_sound_stop(KoblSound* sound) {
    return audio_driver ? audio_driver->sound_stop(sound) : 0;
}

int kobl_sound_set_rate(KoblSound* sound, int32_t rate) {
    return audio_driver ? audio_driver->sound_set_rate(sound, rate) : 0;
}

int kobl_sound_set_volume(KoblSound* sound, int32_t volume) {
    return audio_driver ? audio_driver->sound_set_volume(sound, volume) : 0;
}

int kobl_sound_set_pan(KoblSound* sound, int32_t pan) {
    return audio_driver ? audio_driver->sound_set_pan(sound, pan) : 0;
}

int kobl_sound_set_loop(KoblSound* sound, int flag) {
    return audio_driver ? audio_driver->sound_set_loop(sound, flag) : 0;
}

// 0 is also a real position, so it does not tell the caller that no driver is open.
int32_t kobl_sound_position(KoblSound* sound) {
    return audio_driver ? audio_driver->sound_position(sound) : 0;
}

int kobl_sound_write(KoblSound* sound, int32_t length, const uint8_t* bytes, int32_t position) {
    return audio_driver ? audio_driver->sound_write(sound, length, bytes, position) : 0;
}
