// The engine note: a firing clock from the engine speed restarts four sample voices at every
// firing, mixing the table cells around the speed and load, and a comb over the rider's own
// output adds the pipe's resonance. Pure steps over the record, no audio calls.
#include <math.h>

#include "sound/sound_internal.h"

enum { FIRING_ONE = 1 << 24 };

int32_t engine_note_block_size(int32_t play_position, int32_t write_position) {
    int32_t n = (int32_t)((uint32_t)(play_position - write_position + ENGINE_RING + ENGINE_AHEAD) &
                          ENGINE_RING_MASK);
    return n > ENGINE_MAX_BLOCK ? ENGINE_MAX_BLOCK : n;
}

float engine_note_load(const EngineSoundParams* params, float torque) {
    float span = params->high_torque - params->low_torque;
    // Equal bounds (a description may set them so) would divide by zero: a step at the bound.
    float load = span != 0.0f ? (torque - params->low_torque) / span
                              : (torque >= params->high_torque ? 1.0f : 0.0f);
    return load > 0.0f ? (load < 1.0f ? load : 1.0f) : 0.0f;
}

static int32_t phase_increment(float firing_rate) {
    return (int32_t)lrintf(firing_rate / ENGINE_RATE * (float)FIRING_ONE);
}

static float clamp01(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Where a value falls among count ascending keys (stride apart): the cells below and above.
static void bracket(const SoundTableCell* cells, int32_t count, int32_t stride, int use_rpm,
                    float value, int32_t* low, int32_t* high) {
    int32_t i = 0;
    while (i < count && !((use_rpm ? cells[i * stride].rpm : cells[i * stride].load) > value)) i++;
    *low = i - 1 < 0 ? 0 : i - 1 > count - 1 ? count - 1 : i - 1;
    *high = i > count - 1 ? count - 1 : i;
}

static void restart_voice(EngineVoice* voice, const SoundTableCell* cell, uint32_t cycle,
                          float firing_rate) {
    if (cell->remap) cycle = (uint32_t)cell->remap[cycle % (uint32_t)cell->remap_count];
    uint32_t period = (uint32_t)cell->period;
    float q = (float)cell->sample_count / (float)period;
    voice->samples = cell->samples;
    voice->sample_count = cell->sample_count;
    voice->phase = (uint32_t)(q * (float)(cycle % period)) * 1024u;
    float step = firing_rate / ENGINE_RATE * q * 1024.0f;
    voice->step = step < 4294967040.0f ? (uint32_t)step : 4294967040u;
}

// One firing at sample k of n: picks the cells for this speed and restarts the voices.
static void fire(EngineSound* s, float rpm, float load, int32_t k, int32_t n) {
    const EngineSoundParams* p = &s->params;
    const SoundTable* table = p->table;
    float e = s->previous_rpm + (float)k / (float)n * (rpm - s->previous_rpm);
    int32_t f = s->firing_count;
    float d = p->scale[f % p->scale_count] * (p->bias[f % p->bias_count] + e);
    if (!(d > p->minimum_rpm)) d = p->minimum_rpm;
    int32_t row_f, row_g, col_i, col_j;
    bracket(table->cells, table->rows, table->columns, 1, d, &row_f, &row_g);
    bracket(table->cells, table->columns, 1, 0, load, &col_i, &col_j);
    s->firing_count = f + 1;
    float rate = d * p->firings_per_revolution / 60.0f;
    // Beyond one firing a sample (a wild scale list) the phase arithmetic would overflow.
    s->firing_rate = rate > 5.0f ? (rate < ENGINE_RATE ? rate : ENGINE_RATE) : 5.0f;
    const SoundTableCell* c = table->cells;
    int32_t w = table->columns;
    float rpm_f = c[row_f * w].rpm, rpm_g = c[row_g * w].rpm;
    float load_i = c[col_i].load, load_j = c[col_j].load;
    // Rows or columns with equal keys give no span to weigh by: take the upper cell.
    float u = row_f == row_g || rpm_g == rpm_f ? 1.0f : clamp01((d - rpm_f) / (rpm_g - rpm_f));
    float t =
        col_i == col_j || load_j == load_i ? 1.0f : clamp01((load - load_i) / (load_j - load_i));
    const SoundTableCell* cells[ENGINE_VOICES] = {&c[row_f * w + col_i], &c[row_g * w + col_i],
                                                  &c[row_f * w + col_j], &c[row_g * w + col_j]};
    float gains[ENGINE_VOICES] = {(1.0f - u) * (1.0f - t), u * (1.0f - t), t * (1.0f - u), u * t};
    for (int32_t v = 0; v < ENGINE_VOICES; v++) {
        s->voices[v].gain = gains[v];
        restart_voice(&s->voices[v], cells[v], (uint32_t)(f + 1), s->firing_rate);
    }
}

void engine_note_synthesise(EngineSound* s, float rpm, float load, int32_t n) {
    const EngineSoundParams* p = &s->params;
    int32_t step = phase_increment(s->firing_rate);
    uint32_t w = (uint32_t)s->write_position & ENGINE_RING_MASK;
    for (int32_t k = 0; k < n; k++) {
        float sample = 0.0f;
        for (int32_t t = 0; t < ENGINE_TAPS; t++)
            sample +=
                p->tap_gains[t] * s->history[(w + (uint32_t)p->tap_offsets[t]) & ENGINE_RING_MASK];
        for (EngineVoice& voice : s->voices) {
            uint32_t index = voice.phase / 1024u;
            if (voice.sample_count <= 0) continue;
            // A firing interval that grew since the restart would run past the recording.
            if (index >= (uint32_t)voice.sample_count) index = (uint32_t)voice.sample_count - 1;
            sample += voice.gain * voice.samples[index];
            voice.phase += voice.step;
        }
        sample = sample > 16.0f ? 16.0f : sample < -16.0f ? -16.0f : sample;
        s->history[w] = sample;
        s->firing_phase += step;
        if (s->firing_phase > FIRING_ONE - 1) {
            fire(s, rpm, load, k, n);
            step = phase_increment(s->firing_rate);
            s->firing_phase -= FIRING_ONE;
        }
        w = (w + 1) & ENGINE_RING_MASK;
    }
    s->write_position = (int32_t)w;
    s->previous_rpm = rpm;
}

void engine_note_to_bytes(const float* history, int32_t start, int32_t n, uint8_t* out) {
    for (int32_t k = 0; k < n; k++) {
        float v = nearbyintf(history[((uint32_t)(start + k)) & ENGINE_RING_MASK] * 127.0f + 127.0f);
        out[k] = (uint8_t)(v > 255.0f ? 255.0f : v < 0.0f ? 0.0f : v);
    }
}
