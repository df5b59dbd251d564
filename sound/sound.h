// The engine sound: engine sound descriptions, sample tables and the per-rider synthesis into
// streamed voices. This is the whole public contract of sound/.
#pragma once

#include <stdint.h>

struct Bike;
struct KoblAudio;
struct EngineSoundParams;

// ---- Engine sound per rider slot --------------------------------------------------------------
// At start-up: no slot's engine sound has a stream yet.
void engine_sound_clear_streams(void);
// After the shell opens (or closes, with NULL) its audio driver: new riders get voices on it.
void engine_sound_set_audio(KoblAudio* audio);
// 1 when the slot's engine sound has a voice to stream into.
int engine_sound_has_stream(int32_t slot);
// Once a frame before the mix: where the player listens from, the camera the frame was drawn
// from (position, right axis, velocity; ft and ft/s). Until the first call the listener stands
// at the origin, still, facing along minus z.
void engine_sound_set_listener(const float position[3], const float right[3],
                               const float velocity[3]);
// Once a frame per slot with a bike: synthesises the engine note at this loudness factor.
void engine_sound_mix(Bike* bike, int32_t slot, float volume);
// At shutdown, once audio is closed: the sound-table cache, then the sample cache.
void engine_sound_free_tables(void);
void engine_sound_free_samples(void);
// Once at start: fills the race's sound hook table with the three calls below.
void sound_install_race_hooks(void);
// When the race creates a slot's bike: sets its engine sound up by the bike's graphics picture.
void engine_sound_load(int32_t slot, Bike* bike, const char* bike_texture);
// When the race frees a slot's bike: stops and frees its voice.
void engine_sound_free_stream(int32_t slot);
// The old demo reader: a factor on the slot's loudness (1 heard, 0 silent).
void engine_sound_set_level(int32_t slot, float level);
// The slot's engine description, for the console's "pipe" command; NULL for a bad slot.
EngineSoundParams* engine_sound_slot_params(int32_t slot);
// Sets the pipe comb taps first..last from the pipe's lengths (ft) and gain.
void engine_sound_set_pipe(EngineSoundParams* params, float length, float second_length, float gain,
                           int32_t first_tap, int32_t last_tap);
// Opens the bike class's default description ("@default250f.braap", ...), or NULL.
struct FileStream* engine_sound_open_default(const Bike* bike);
