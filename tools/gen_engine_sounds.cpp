// The default engine sounds: one ".braap" description per bike class, a four-stroke and a
// two-stroke "SOUNDTABLE" of two speeds by two loads, and their raw 16-bit loops, made from a
// few harmonics and noise from a fixed seed so every run writes the same bytes.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "tools/gen.h"

namespace {

enum { CYCLES = 2, CYCLE_SAMPLES = 512 };

struct EngineKind {
    const char* name;    // file stem under "sounds/"
    float rpm[2];        // the table rows
    double harmonics[4]; // amplitude of harmonics 1..4 of the firing cycle
    double decay;        // how fast a firing's pulse dies within its cycle
    double noise;        // noise amplitude at full load
};

const EngineKind kinds[2] = {
    {"four_stroke", {3000.0f, 10000.0f}, {0.55, 0.25, 0.12, 0.06}, 3.0, 0.05},
    {"two_stroke", {4000.0f, 12000.0f}, {0.35, 0.30, 0.20, 0.12}, 5.0, 0.09},
};

uint32_t noise_state;

double next_noise(void) {
    noise_state = noise_state * 1664525u + 1013904223u;
    return (double)(noise_state >> 8) / 8388608.0 - 1.0;
}

// One loop of CYCLES firing cycles as little-endian 16-bit samples.
std::string make_loop(const EngineKind& kind, int row, int column) {
    noise_state = 12345u + (uint32_t)(row * 2 + column) * 7919u;
    double gain = column ? 0.8 : 0.3;
    double brightness = row ? 1.6 : 1.0;
    std::string bytes;
    for (int i = 0; i < CYCLES * CYCLE_SAMPLES; i++) {
        double x = (double)(i % CYCLE_SAMPLES) / (double)CYCLE_SAMPLES;
        double v = 0.0;
        for (int h = 0; h < 4; h++)
            v += kind.harmonics[h] * pow(brightness, h) * sin(2.0 * M_PI * (h + 1) * x + h);
        v *= exp(-kind.decay * x) * gain;
        v += kind.noise * gain * next_noise();
        if (v > 0.99) v = 0.99;
        if (v < -0.99) v = -0.99;
        int16_t s = (int16_t)lrint(v * 32767.0);
        bytes.push_back((char)(s & 0xff));
        bytes.push_back((char)((uint16_t)s >> 8));
    }
    return bytes;
}

int write_text(const std::string& name, const std::string& text) {
    return gen_write_file(name.c_str(), text.data(), (uint32_t)text.size());
}

int write_kind(const EngineKind& kind) {
    std::string stem = std::string("sounds/") + kind.name;
    char line[128];
    snprintf(line, sizeof line, "SOUNDTABLE 2 2\n%.1f %.1f\n0.0 1.0\n", kind.rpm[0], kind.rpm[1]);
    std::string table = line;
    for (int row = 0; row < 2; row++) {
        for (int column = 0; column < 2; column++) {
            snprintf(line, sizeof line, "_%d_%d.raw", row, column);
            std::string raw = stem + line;
            std::string loop = make_loop(kind, row, column);
            if (!gen_write_file(raw.c_str(), loop.data(), (uint32_t)loop.size())) return 0;
            // Every other firing starts from the second recorded cycle.
            snprintf(line, sizeof line, "0 1 -1 %d @%s\n", CYCLES, raw.c_str());
            table += line;
        }
    }
    return write_text(stem + ".soundtable", table);
}

} // namespace

int gen_engine_sounds(void) {
    for (const EngineKind& kind : kinds)
        if (!write_kind(kind)) return 0;
    static const char* const four_stroke = "# %s: a four-stroke single\n"
                                           "soundtable @sounds/four_stroke.soundtable\n"
                                           "pipe 5.0 0.91820717 -0.85 0 15\n"
                                           "lowtorque -2.5\nhightorque %s\nminrpm 1000\n"
                                           "bias 0 15 -10 5\nscale 1\n";
    static const char* const two_stroke = "# %s: a two-stroke single\n"
                                          "soundtable @sounds/two_stroke.soundtable\n"
                                          "pipe 1.75 0.3 -0.75 0 15\n"
                                          "lowtorque -3.5\nhightorque %s\nminrpm 1000\n"
                                          "bias 0\nscale 1 1.01 0.99\n";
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
