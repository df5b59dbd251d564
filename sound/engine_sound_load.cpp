// Each rider slot's engine sound: its streamed voice on the open audio driver and the engine
// description it starts from when the slot's bike is created.
#include <string.h>

#include "bike/bike.h"
#include "sound/sound_internal.h"

// Keeps one EngineSound per slot, holding the voice, the parameters and the synthesis state
// together. engine_sound_load replaces the voice, copies a built-in engine, lets a description
// file change that copy, then resets the running state. The audio driver has to be set first for a
// voice to exist; without one the parameters are still loaded and the stream stays NULL.
EngineSound engine_sounds[160];
static KoblAudio* sound_audio;

static EngineSound* slot_sound(int32_t slot) {
    return slot >= 0 && slot < 160 ? &engine_sounds[slot] : NULL;
}

// Forgets the pointers and nothing more; unlike engine_sound_free_stream it releases no voice.
void engine_sound_clear_streams(void) {
    for (EngineSound& sound : engine_sounds) sound.stream = NULL;
}

void engine_sound_set_audio(KoblAudio* audio) {
    sound_audio = audio;
}

int engine_sound_has_stream(int32_t slot) {
    EngineSound* sound = slot_sound(slot);
    return sound && sound->stream;
}

void engine_sound_free_stream(int32_t slot) {
    EngineSound* sound = slot_sound(slot);
    if (!sound || !sound->stream) return;
    kobl_sound_free(sound->stream);
    sound->stream = NULL;
}

void engine_sound_set_level(int32_t slot, float level) {
    EngineSound* sound = slot_sound(slot);
    if (sound) sound->level = level;
}

EngineSoundParams* engine_sound_slot_params(int32_t slot) {
    EngineSound* sound = slot_sound(slot);
    return sound ? &sound->params : NULL;
}

// Needs params.table set. Zero gain and step keep the voices silent until the first firing, due
// after about a tenth of a second at rate 10.
void engine_sound_reset_state(EngineSound* sound) {
    memset(sound->history, 0, sizeof sound->history);
    sound->firing_rate = 10.0f;
    sound->level = 1.0f;
    sound->previous_rpm = 1000.0f;
    sound->write_position = ENGINE_START_WRITE;
    sound->firing_phase = 0;
    sound->firing_count = 0;
    const SoundTableCell* first = &sound->params.table->cells[0];
    for (EngineVoice& voice : sound->voices) {
        voice.samples = first->samples;
        voice.sample_count = first->sample_count;
        voice.gain = 0.0f;
        voice.phase = 0;
        voice.step = 0;
    }
}

static KoblSound* create_stream(void) {
    if (!sound_audio) return NULL;
    static uint8_t silence[ENGINE_RING];
    // 128 is the midpoint of unsigned 8-bit samples.
    memset(silence, 128, sizeof silence);
    KoblSound* stream = kobl_sound_create(sound_audio, ENGINE_RING, silence, 0);
    if (!stream) return NULL;
    kobl_sound_set_loop(stream, 1);
    // The voice runs unheard until engine_sound_mix sets a volume.
    kobl_sound_set_volume(stream, 0);
    kobl_sound_play(stream);
    return stream;
}

void engine_sound_load(int32_t slot, Bike* bike, const char* bike_texture) {
    EngineSound* sound = slot_sound(slot);
    if (!sound) return;
    engine_sound_build_builtins();
    // A slot loaded again without its bike being freed would otherwise leak its voice.
    engine_sound_free_stream(slot);
    sound->stream = create_stream();
    // A copy, so a description changes this slot and not the shared built-in.
    sound->params = *engine_sound_builtin_for_class(bike ? bike_get_class(bike) : NULL);
    const char* texture = bike_texture ? bike_texture
                          : bike       ? bike_get_bike_texture_name(bike)
                                       : NULL;
    FileStream* file = braap_open_for_texture(texture, bike);
    if (file) {
        braap_read(file, &sound->params);
        stream_close(file);
    }
    // Comes last because the voices take the first cell of the table, which the file may have
    // replaced.
    engine_sound_reset_state(sound);
}
