// Rider personalities: how a computer rider chooses its lap plan and how quickly it leaves the
// gate. Index 0 is a human rider and is never chosen by name.
#include <string.h>

#include "ai/ai_internal.h"

static const AutopilotPersonality personalities[AUTOPILOT_PERSONALITIES] = {
    {"empty", 0, 0, 0.0f, 0.0f, 0.0f},   {"mezo", 0, 0, 1.0f, 0.2f, 0.4f},
    {"tavron", 2, 1, 10.0f, 0.2f, 0.4f}, {"roko", 1, 0, 10.0f, 0.0f, 0.1f},
    {"tester", 3, 3, 1.0f, 0.2f, 0.4f},
};

const AutopilotPersonality* autopilot_personality_record(int32_t index) {
    if (index < 0 || index >= AUTOPILOT_PERSONALITIES) index = 0;
    return &personalities[index];
}

void bike_set_autopilot_personality(Bike* bike, const char* name) {
    for (int32_t k = 1; k < AUTOPILOT_PERSONALITIES; k++) {
        if (name && strcmp(name, personalities[k].name) == 0) {
            bike->autopilot_personality = k;
            return;
        }
    }
    kobl_log("auto pilot personality '%s' not found\n", name ? name : "");
    bike->autopilot_personality = 1;
}
