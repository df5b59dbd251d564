// Generator step: the default points series "series/rabbithill_cup.series", four events on the
// default track against nine numbered robots of the roster: a single race, a round of two races
// scored together, and a timed final.
#include <stdio.h>

#include <string>

#include "tools/gen.h"

namespace {

struct SeriesEventText {
    const char* name;
    int32_t minutes;
    int32_t laps;
    bool scoring; // a non-scoring race counts toward the next scoring one
};

const SeriesEventText events[] = {
    {"Opening Moto", 0, 3, true},
    {"Round Two, Moto One", 0, 3, false},
    {"Round Two, Moto Two", 0, 3, true},
    {"Final", 5, 1, true},
};
const int32_t robot_numbers[] = {20, 21, 22, 23, 24, 25, 26, 27, 28};

// Points for the first 20 places, none from there on to the 40th.
void append_points(std::string* text, bool scoring) {
    static const int32_t points[20] = {25, 22, 20, 18, 16, 15, 14, 13, 12, 11,
                                       10, 9,  8,  7,  6,  5,  4,  3,  2,  1};
    for (int32_t k = 0; k < 40; k++) {
        if (k % 10 == 0) *text += "\n   ";
        *text += " " + std::to_string(scoring && k < 20 ? points[k] : 0);
    }
}

} // namespace

int gen_series(void) {
    std::string text = "\"Rabbit Hill Cup\"\n";
    int32_t robots = (int32_t)(sizeof robot_numbers / sizeof robot_numbers[0]);
    text += std::to_string(robots) + " Amateur\n";
    for (int32_t number : robot_numbers) text += std::to_string(number) + " ";
    text += "\n" + std::to_string((int)(sizeof events / sizeof events[0])) + "\n";
    for (const SeriesEventText& event : events) {
        text += "\n\"" + std::string(event.name) + "\" rabbithill " +
                std::to_string(event.minutes) + " " + std::to_string(event.laps);
        // Every race gives finishing points; only the race closing a round gives series points.
        append_points(&text, true);
        append_points(&text, event.scoring);
        text += "\n";
    }
    return gen_write_file("series/rabbithill_cup.series", text.data(), (uint32_t)text.size());
}
