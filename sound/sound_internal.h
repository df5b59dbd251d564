// The engine sound's own records: descriptions, sample tables, the per-rider synthesis state
// and the pure steps of the synthesis that the mix and the tests share.
#pragma once

#include <stdint.h>

#include "core/core.h"
#include "sound/sound.h"

struct KoblSound;

enum {
    ENGINE_RING = 32768,       // samples in the history ring and the streamed voice
    ENGINE_RING_MASK = 32767,  //
    ENGINE_TAPS = 16,          // pipe comb taps
    ENGINE_LIST = 100,         // bias and scale list room
    ENGINE_VOICES = 4,         // sample voices mixing the table cells
    ENGINE_AHEAD = 4410,       // samples kept ahead of the play position (0.1 s)
    ENGINE_MAX_BLOCK = 8820,   // most samples synthesised in one frame (0.2 s)
    ENGINE_START_WRITE = 11025 // write position of a fresh record
};

// Sound travels at this speed (ft/s); the synthesis runs at ENGINE_RATE samples per second.
#define ENGINE_SPEED_OF_SOUND 1140.63f
#define ENGINE_RATE 44100.0f

struct SoundTableCell {
    float* samples;
    int32_t sample_count;
    int32_t period; // firing cycles the samples hold (at least 1)
    int32_t* remap; // cycle remap list, or NULL
    int32_t remap_count;
    float rpm;  // the row's engine speed
    float load; // the column's load, 0..1
};

struct SoundTable {
    SoundTable* next;
    const char* name;
    SoundTableCell* cells; // rows × columns, row-major
    int32_t rows;
    int32_t columns;
};

struct EngineSoundParams {
    SoundTable* table;
    float firings_per_revolution;
    float low_torque;
    float high_torque;
    float minimum_rpm;
    int32_t tap_offsets[ENGINE_TAPS]; // ENGINE_RING minus the tap's delay
    float tap_gains[ENGINE_TAPS];
    float bias[ENGINE_LIST];
    float scale[ENGINE_LIST];
    int32_t bias_count;
    int32_t scale_count;
};

struct EngineVoice {
    const float* samples;
    int32_t sample_count;
    float gain;
    uint32_t phase; // 1/1024 sample units
    uint32_t step;
};

struct EngineSound {
    KoblSound* stream;
    EngineSoundParams params;
    float history[ENGINE_RING];
    float firing_rate;
    float level;
    float previous_rpm;
    int32_t write_position;
    int32_t firing_phase; // one firing is 2^24
    int32_t firing_count;
    EngineVoice voices[ENGINE_VOICES];
};

// The engine sound of every rider slot.
extern EngineSound engine_sounds[160];

// ---- Built-in engines and pipes (engine_sound_params.cpp) ----
enum { ENGINE_FOUR_STROKE, ENGINE_TWO_STROKE, ENGINE_CLASS_50 };
// Builds the three built-in engines and their two tables once.
void engine_sound_build_builtins(void);
// A built-in engine (ENGINE_FOUR_STROKE ...), built on first use.
const EngineSoundParams* engine_sound_builtin(int32_t which);
// The built-in engine a bike of this class starts from (NULL bike: the four-stroke).
const EngineSoundParams* engine_sound_builtin_for_class(const char* bike_class);
// The class's default description file name, or NULL for an unknown class.
const char* engine_sound_default_name(const char* bike_class);

// ---- Sample tables (sound_table.cpp) ----
// The table of that file name, from the cache or read and cached; NULL when unreadable.
SoundTable* sound_table_get(const char* name);
// Reads a "SOUNDTABLE" stream named name into a new table (not cached); NULL on error.
SoundTable* sound_table_read(FileStream* stream, const char* name);
// Frees one table read from a file with its remap lists.
void sound_table_free(SoundTable* table);
// The samples of a raw 16-bit file, from the sample cache or read once; NULL when unreadable.
const float* sound_samples_get(const char* path, int32_t* count);
// Number of sample files cached so far (tests).
int32_t sound_sample_cache_count(void);

// ---- Description files (braap_file.cpp) ----
// Applies a ".braap" description read from stream to params (pipe reset first).
void braap_read(FileStream* stream, EngineSoundParams* params);
// Opens the description of a bike-graphics name: "x-y.png" tries "x-y.braap", then "x.braap",
// then the class default; NULL when none opens.
FileStream* braap_open_for_texture(const char* texture, const Bike* bike);

// ---- Synthesis (engine_note.cpp) ----
// Samples to synthesise for a play position: fills up to ENGINE_AHEAD ahead, at most a block.
int32_t engine_note_block_size(int32_t play_position, int32_t write_position);
// The load (0..1) the engine torque stands for between the description's torque bounds.
float engine_note_load(const EngineSoundParams* params, float torque);
// Synthesises n samples into the history ring at the write position at rpm and load.
void engine_note_synthesise(EngineSound* sound, float rpm, float load, int32_t n);
// Converts n history samples starting at ring index start into unsigned 8-bit bytes.
void engine_note_to_bytes(const float* history, int32_t start, int32_t n, uint8_t* out);
// Resets the record's synthesis state and points the voices at the table's first cell.
void engine_sound_reset_state(EngineSound* sound);

// ---- Listener geometry (engine_sound_mix.cpp) ----
struct EngineVoiceControls {
    int32_t rate;
    int32_t volume;
    int32_t pan;
};
// The rate, volume and pan of a voice from the bike's and listener's position and velocity.
EngineVoiceControls
engine_voice_controls(const float bike_position[3], const float bike_velocity[3],
                      const float listener_position[3], const float listener_right[3],
                      const float listener_velocity[3], float volume, float level);
