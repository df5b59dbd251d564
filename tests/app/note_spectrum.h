// What a recording of the game's audio capture sounds like, measured: its level, how its energy
// spreads over the spectrum and the fundamental its harmonics share. The capture is unsigned
// 8-bit stereo at the capture rate; both channels are averaged into one.
#pragma once

#include <math.h>
#include <stdint.h>

#include <string>
#include <vector>

struct NoteFigures {
    double level_dbfs = -200; // RMS against a full-scale square wave
    double share_above_300 = 0;
    double share_above_1000 = 0;
    double share_60_to_200 = 0;
    double fundamental = 0; // Hz
};

// Mono samples in -1..1 from the capture bytes [first, first + count) sample frames.
inline std::vector<double> capture_mono(const std::string& bytes, size_t first, size_t count) {
    std::vector<double> out;
    for (size_t i = first; i < first + count && 2 * i + 1 < bytes.size(); i++)
        out.push_back(((uint8_t)bytes[2 * i] + (uint8_t)bytes[2 * i + 1]) / 256.0 - 1.0);
    double mean = 0;
    for (double v : out) mean += v;
    if (!out.empty()) mean /= (double)out.size();
    for (double& v : out) v -= mean;
    return out;
}

// |X(f)|^2 of samples at the rate, by Goertzel's recurrence (any f, not only whole bins).
inline double goertzel_power(const std::vector<double>& x, double rate, double f) {
    double w = 2.0 * M_PI * f / rate, c = 2.0 * cos(w), s1 = 0, s2 = 0;
    for (double v : x) {
        double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Energy shares by Parseval over a rectangular window: with the mean removed, the share of the
// total that lies below a frequency is the sum of the whole bins below it.
inline double share_below(const std::vector<double>& x, double rate, double f, double total) {
    double n = (double)x.size(), sum = 0;
    for (int k = 1; k * rate / n < f; k++) sum += 2.0 * goertzel_power(x, rate, k * rate / n) / n;
    return sum / total;
}

// The fundamental: the rate at which the note repeats, from its loudness envelope (the
// squared samples averaged over ten, which the ringing of a firing does not shape), as the
// frequency from low to high whose first ten harmonics stand out most above the envelope's
// spectrum half-way between them. Half the true rate finds only every other harmonic, twice it
// finds the odd ones in its gaps.
inline double find_fundamental(const std::vector<double>& x, double rate, double low, double high) {
    const size_t group = 10;
    std::vector<double> envelope;
    for (size_t i = 0; i + group <= x.size(); i += group) {
        double sum = 0;
        for (size_t k = 0; k < group; k++) sum += x[i + k] * x[i + k];
        envelope.push_back(sum / group);
    }
    double r = rate / group, mean = 0;
    for (double v : envelope) mean += v;
    mean /= (double)envelope.size();
    for (size_t i = 0; i < envelope.size(); i++)
        envelope[i] = (envelope[i] - mean) *
                      (0.5 - 0.5 * cos(2.0 * M_PI * (double)i / (double)envelope.size()));
    const int harmonics = 10;
    // Candidates lie half a percent apart, wider than a harmonic's peak high up: each is looked
    // at a quarter step either side as well.
    auto at = [&](double f) {
        double m = 0;
        for (double k : {0.9975, 1.0, 1.0025}) m = fmax(m, goertzel_power(envelope, r, f * k));
        return sqrt(m);
    };
    double best = 0, best_f = 0;
    for (double f = low; f <= high; f *= 1.005) {
        double contrast = 0;
        for (int h = 1; h <= harmonics; h++) contrast += at(h * f) - at((h + 0.5) * f);
        if (contrast > best) best = contrast, best_f = f;
    }
    return best_f;
}

// The figures of capture frames [first, first + count); the fundamental is searched in
// low..high Hz.
inline NoteFigures measure_note(const std::string& bytes, double rate, size_t first, size_t count,
                                double low, double high) {
    NoteFigures figures;
    std::vector<double> x = capture_mono(bytes, first, count);
    double total = 0;
    for (double v : x) total += v * v;
    if (x.empty() || total <= 0) return figures;
    figures.level_dbfs = 10.0 * log10(total / (double)x.size());
    figures.share_above_300 = 1.0 - share_below(x, rate, 300, total);
    figures.share_above_1000 = 1.0 - share_below(x, rate, 1000, total);
    figures.share_60_to_200 = share_below(x, rate, 200, total) - share_below(x, rate, 60, total);
    figures.fundamental = find_fundamental(x, rate, low, high);
    return figures;
}
