// The engine sound until it is built: silent riders.
#include "sound/sound.h"

EngineSound* slot_engine_sound(int32_t) {
    return NULL;
}
void engine_sound_load(EngineSound*, Bike*, const char*) {}
void engine_sound_free_stream(EngineSound*) {}
