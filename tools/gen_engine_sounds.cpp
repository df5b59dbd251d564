// The default engine sounds: one ".braap" description per bike class, and a four-stroke and a
// two-stroke "SOUNDTABLE" of five engine speeds by two loads with their raw 16-bit loops.
//
// The synthesis restarts a loop's cycle at every firing and stretches it over the firing
// interval, so each cell is recorded as the engine sounds at its row's speed: every cycle is one
// firing interval at that speed, holding the exhaust pulse, the ringing of the pipe and body it
// sets off, and a burst of exhaust noise. Played at its own speed a cell keeps its ringing where
// it was recorded; the next row is at most three times as fast, so between two rows the
// ringing moves a little instead of falling to the firing rate's low harmonics. The pulses of a
// loop's cycles overlap and wrap around its end, so a cycle carries the tail of the one before.
// Noise comes from a fixed seed so every run writes the same bytes.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tools/gen.h"

namespace {

enum { ROWS = 5, CYCLES = 4, RINGS = 4 };
const double SAMPLE_RATE = 44100.0;

struct Ring {
    double frequency; // Hz
    double amplitude;
    double decay; // seconds to fall by e
};

struct EngineKind {
    const char* name;              // file stem under "sounds/"
    double firings_per_revolution; // as the descriptions say
    float rpm[ROWS];               // the table rows
    double thump;                  // the pressure pulse itself, at the firing
    double thump_width;            // seconds to its peak
    Ring rings[RINGS];             // what the pulse sets ringing
    double noise;                  // exhaust noise burst at full load
    double noise_decay;            // seconds
    double hiss;                   // mechanical noise between the firings
};

const EngineKind kinds[2] = {
    {"four_stroke",
     0.5,
     {1000.0f, 2500.0f, 5000.0f, 8500.0f, 13000.0f},
     0.4,
     0.0006,
     {{110.0, 0.15, 0.008}, {480.0, 0.55, 0.007}, {1250.0, 0.42, 0.004}, {2700.0, 0.26, 0.002}},
     0.45,
     0.006,
     0.03},
    {"two_stroke",
     1.0,
     {1000.0f, 3000.0f, 6000.0f, 9500.0f, 13500.0f},
     0.40,
     0.0004,
     {{260.0, 0.30, 0.005}, {800.0, 0.48, 0.004}, {1900.0, 0.32, 0.002}, {3700.0, 0.16, 0.0010}},
     0.34,
     0.0035,
     0.03},
};

uint32_t noise_state;

double next_noise(void) {
    noise_state = noise_state * 1664525u + 1013904223u;
    return (double)(noise_state >> 8) / 8388608.0 - 1.0;
}

// One firing's sound at t seconds after it, with its own noise value.
double firing_sound(const EngineKind& kind, double t, double stretch, double load_gain,
                    double noise_gain, double noise) {
    double v = 0.0;
    double x = t / kind.thump_width;
    v += kind.thump * x * exp(1.0 - x);
    for (const Ring& r : kind.rings)
        v += r.amplitude * exp(-t / (r.decay * stretch)) * sin(2.0 * M_PI * r.frequency * t);
    v *= load_gain;
    v += kind.noise * noise_gain * exp(-t / (kind.noise_decay * stretch)) * noise;
    return v;
}

// One loop of CYCLES firing cycles at a row's speed and a column's load, as little-endian 16-bit
// samples; the cycle length in samples through *per_cycle.
std::string make_loop(const EngineKind& kind, int row, int column, int32_t* per_cycle) {
    noise_state = 12345u + (uint32_t)(row * 2 + column) * 7919u;
    double interval = 60.0 / (kind.rpm[row] * kind.firings_per_revolution);
    int32_t q = (int32_t)lrint(interval * SAMPLE_RATE);
    int32_t n = q * CYCLES;
    *per_cycle = q;
    // At low speeds the firings are few and far apart: they ring longer and louder, so an idle
    // is heard as a string of distinct thumps, not as silence between clicks.
    double slow = pow(kind.rpm[ROWS - 1] / kind.rpm[row], 0.25);
    double load_gain = (column ? 1.0 : 0.42) * pow(slow, 0.6);
    double noise_gain = column ? 1.0 : 0.6;
    std::vector<double> v((size_t)n, 0.0);
    // White noise with its neighbour taken away: the rasp is in the highs.
    std::vector<double> noise((size_t)n);
    double previous = 0.0;
    for (int32_t i = 0; i < n; i++) {
        double white = next_noise();
        noise[(size_t)i] = 0.6 * white - 0.4 * previous;
        previous = white;
    }
    for (int32_t c = 0; c < CYCLES; c++) {
        // No two firings alike: the pulse varies a little from cycle to cycle.
        double strength = 1.0 + 0.05 * next_noise();
        for (int32_t k = 0; k < n; k++) {
            double t = (double)k / SAMPLE_RATE;
            int32_t i = (c * q + k) % n;
            v[(size_t)i] += strength * firing_sound(kind, t, slow, load_gain, noise_gain,
                                                    noise[(size_t)((k * 7 + c * 131) % n)]);
        }
    }
    std::string bytes;
    for (int32_t i = 0; i < n; i++) {
        double s = v[(size_t)i] + kind.hiss * noise_gain * noise[(size_t)i];
        // A soft limit: loud firings flatten into the bark instead of wrapping round.
        s = tanh(1.2 * s) / 1.2;
        int16_t sample = (int16_t)lrint(s * 32000.0);
        bytes.push_back((char)(sample & 0xff));
        bytes.push_back((char)((uint16_t)sample >> 8));
    }
    return bytes;
}

int write_text(const std::string& name, const std::string& text) {
    return gen_write_file(name.c_str(), text.data(), (uint32_t)text.size());
}

int write_kind(const EngineKind& kind) {
    std::string stem = std::string("sounds/") + kind.name;
    char line[160];
    snprintf(line, sizeof line, "SOUNDTABLE %d 2\n", ROWS);
    std::string table = line;
    for (float rpm : kind.rpm) {
        snprintf(line, sizeof line, "%.1f ", rpm);
        table += line;
    }
    table += "\n0.0 1.0\n";
    for (int row = 0; row < ROWS; row++) {
        for (int column = 0; column < 2; column++) {
            snprintf(line, sizeof line, "_%d_%d.raw", row, column);
            std::string raw = stem + line;
            int32_t per_cycle = 0;
            std::string loop = make_loop(kind, row, column, &per_cycle);
            if (!gen_write_file(raw.c_str(), loop.data(), (uint32_t)loop.size())) return 0;
            // No remap list: the recorded cycles follow each other.
            snprintf(line, sizeof line, "-1 %d @%s\n", CYCLES, raw.c_str());
            table += line;
        }
    }
    return write_text(stem + ".soundtable", table);
}

} // namespace

int gen_engine_sounds(void) {
    for (const EngineKind& kind : kinds)
        if (!write_kind(kind)) return 0;
    // The pipes ring lightly: a strong comb would drown the note in its own low resonance.
    static const char* const four_stroke = "# %s: a four-stroke single\n"
                                           "soundtable @sounds/four_stroke.soundtable\n"
                                           "pipe 3.0 0.8 -0.3 0 15\n"
                                           "lowtorque -2.5\nhightorque %s\nminrpm 1000\n"
                                           "bias 0 15 -10 5\nscale 1\n";
    static const char* const two_stroke = "# %s: a two-stroke single\n"
                                          "soundtable @sounds/two_stroke.soundtable\n"
                                          "pipe 2.0 0.5 -0.3 0 15\n"
                                          "lowtorque -3.5\nhightorque %s\nminrpm 1000\n"
                                          "bias 0 25 -20 10\nscale 1\n";
    static const char* const classes[5][3] = {{"50", "1.5", "t"},
                                              {"125", "3.5", "t"},
                                              {"250", "3.5", "t"},
                                              {"250f", "2.5", "f"},
                                              {"450f", "3.0", "f"}};
    for (const auto& c : classes) {
        char text[512], name[64];
        snprintf(text, sizeof text, c[2][0] == 'f' ? four_stroke : two_stroke, c[0], c[1]);
        snprintf(name, sizeof name, "default%s.braap", c[0]);
        if (!write_text(name, text)) return 0;
    }
    return 1;
}
