// The built-in engines (a four-stroke, a two-stroke and the 50's two-stroke), their one-row
// waveform tables, the pipe comb taps and the class default description files.
#include <math.h>
#include <string.h>

#include "bike/bike.h"
#include "sound/sound_internal.h"

// Builds two waveform tables and three engine descriptions in static storage, once, on first
// request. A slot copies a description but its copy still points at these tables, so they must
// stay in place and unchanged. engine_sound_set_pipe writes the comb taps for the built-ins and
// for description files alike. The class string picks the built-in engine and, separately, the
// name of a default file that may alter it.
enum { WAVE_SAMPLES = 1024 };

static float wave_samples[2][2][WAVE_SAMPLES]; // [four/two-stroke][load 0/1]
static SoundTableCell builtin_cells[2][2];
static SoundTable builtin_tables[2];
static EngineSoundParams builtin_engines[3];
static int builtins_built;

// Three humps of a rectified sine across the interval, plus two cycles of a burst in the first
// quarter whose fade reaches zero at x = 0.25, so it ends without a click.
static float four_stroke_wave(float x) {
    double w = 0.5 * (fabs(sin(3.0 * M_PI * x + 0.5246)) - 0.5);
    if (x < 0.25f) w += sin(16.0 * M_PI * x) * (1.0 - 4.0 * x);
    return (float)w;
}

static float two_stroke_wave(float x) {
    return x < 0.25f ? (float)(sin(8.0 * M_PI * x) * (1.0 - 4.0 * x)) : 0.0f;
}

static void build_table(int32_t which, const char* name, float (*wave)(float)) {
    for (int32_t i = 0; i < WAVE_SAMPLES; i++) {
        float w = wave((float)i / 1023.0f);
        wave_samples[which][0][i] = w * 0.25f;
        wave_samples[which][1][i] = w;
    }
    for (int32_t column = 0; column < 2; column++) {
        SoundTableCell* cell = &builtin_cells[which][column];
        cell->samples = wave_samples[which][column];
        cell->sample_count = WAVE_SAMPLES;
        // With period 1 every firing restarts at sample 0, and the 1024 samples stretch over one
        // firing interval.
        cell->period = 1;
        cell->remap = NULL;
        cell->remap_count = 0;
        cell->rpm = 0.0f;
        cell->load = (float)column;
    }
    SoundTable* table = &builtin_tables[which];
    table->next = NULL;
    table->name = name;
    table->cells = builtin_cells[which];
    table->rows = 1;
    table->columns = 2;
}

// firings is per revolution: at 6000 rpm, 0.5 gives 50 a second and 1.0 gives 100.
static void build_engine(EngineSoundParams* p, SoundTable* table, float firings, float low,
                         float high, float length, float second, float gain) {
    memset(p, 0, sizeof *p);
    p->table = table;
    p->firings_per_revolution = firings;
    p->low_torque = low;
    p->high_torque = high;
    p->minimum_rpm = 1000.0f;
    engine_sound_set_pipe(p, length, second, gain, 0, 15);
    p->bias[0] = 0.0f;
    p->scale[0] = 1.0f;
    p->bias_count = 1;
    p->scale_count = 1;
}

void engine_sound_build_builtins(void) {
    if (builtins_built) return;
    builtins_built = 1;
    build_table(0, "default_four_stroke", four_stroke_wave);
    build_table(1, "default_two_stroke", two_stroke_wave);
    build_engine(&builtin_engines[ENGINE_FOUR_STROKE], &builtin_tables[0], 0.5f, -2.5f, 2.5f, 5.0f,
                 0.91820717f, -0.85f);
    build_engine(&builtin_engines[ENGINE_TWO_STROKE], &builtin_tables[1], 1.0f, -3.5f, 3.5f, 1.75f,
                 0.3f, -0.75f);
    build_engine(&builtin_engines[ENGINE_CLASS_50], &builtin_tables[1], 1.0f, -3.5f, 1.5f, 1.75f,
                 0.3f, -0.75f);
}

const EngineSoundParams* engine_sound_builtin(int32_t which) {
    engine_sound_build_builtins();
    return &builtin_engines[which];
}

const EngineSoundParams* engine_sound_builtin_for_class(const char* bike_class) {
    if (!bike_class) return engine_sound_builtin(ENGINE_FOUR_STROKE);
    // Tested before the suffix rule, which would give it the general two-stroke. By that rule 250f
    // is a four-stroke and 250 a two-stroke.
    if (strcmp(bike_class, "50") == 0) return engine_sound_builtin(ENGINE_CLASS_50);
    size_t length = strlen(bike_class);
    if (length && bike_class[length - 1] == 'f') return engine_sound_builtin(ENGINE_FOUR_STROKE);
    return engine_sound_builtin(ENGINE_TWO_STROKE);
}

// A tap's delay in samples for a path of that length (ft) there and back; kept in the ring.
static int32_t tap_delay(float length) {
    float delay = 2.0f * length / ENGINE_SPEED_OF_SOUND * ENGINE_RATE;
    if (!(delay >= 0.0f)) delay = 0.0f;
    if (delay > (float)ENGINE_RING) delay = (float)ENGINE_RING;
    return (int32_t)delay;
}

// Writes the taps from first to last; the others keep what they had, which is why braap_read
// begins by setting taps 0 to 15 to gain 0.
void engine_sound_set_pipe(EngineSoundParams* params, float length, float second_length, float gain,
                           int32_t first_tap, int32_t last_tap) {
    int32_t first = first_tap < 0 ? 0 : first_tap > 15 ? 15 : first_tap;
    int32_t last = last_tap < first ? first : last_tap > 15 ? 15 : last_tap;
    int32_t n = last - first;
    float m = length < second_length ? length : second_length;
    // A single tap has no spread, and j * j / (n * n) would be 0 / 0.
    if (n == 0) {
        params->tap_offsets[first] = ENGINE_RING - tap_delay(length);
        params->tap_gains[first] = gain;
        return;
    }
    float taps = (float)(n + 1);
    for (int32_t j = 0; j <= n; j++) {
        // The spread runs from 0 to n + 1, so the paths go from length down to length - m: 5 and
        // 0.918 give 5.0 to 4.08. Dividing the gain by the tap count keeps the sum at gain.
        float spread = (float)j + (float)(j * j) / (float)(n * n);
        // The offset counts back from a full ring, so adding it to the write index and masking
        // reads the sample that many steps ago.
        params->tap_offsets[first + j] = ENGINE_RING - tap_delay(length - m * spread / taps);
        params->tap_gains[first + j] = gain / taps;
    }
}

// An unlisted class gives NULL, so no default file is opened and the built-in engine stands.
const char* engine_sound_default_name(const char* bike_class) {
    static const char* const names[5][2] = {{"50", "@default50.braap"},
                                            {"125", "@default125.braap"},
                                            {"250f", "@default250f.braap"},
                                            {"250", "@default250.braap"},
                                            {"450f", "@default450f.braap"}};
    if (!bike_class) return NULL;
    for (const auto& entry : names)
        if (strcmp(bike_class, entry[0]) == 0) return entry[1];
    return NULL;
}

FileStream* engine_sound_open_default(const Bike* bike) {
    const char* name = bike ? engine_sound_default_name(bike_get_class(bike)) : NULL;
    return name ? stream_open(name, "rb") : NULL;
}
