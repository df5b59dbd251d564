// Engine sound: engine descriptions and sample tables, and the per-rider synthesis of the
// engine note into streamed voices. This is the whole public contract of sound/.
#pragma once

#include <stdint.h>

#include "bike/bike.h"

// ---- What the race calls of the engine sound --------------------------------------------------
// One record per rider slot.
struct EngineSound;
EngineSound* slot_engine_sound(int32_t slot);
// Sets a slot's sound up for its new bike, by the bike's graphics picture name.
void engine_sound_load(EngineSound* sound, Bike* bike, const char* bike_texture);
// Stops and frees the slot's voice when its bike goes.
void engine_sound_free_stream(EngineSound* sound);
