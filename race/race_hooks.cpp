// The tables through which the race calls up into the robots, the engine sound, the editor and
// the client; each starts empty and is filled by its subsystem's install function.
#include "race/race.h"

RaceAiHooks race_ai_hooks;
RaceSoundHooks race_sound_hooks;
RaceEditorHooks race_editor_hooks;
RaceNetHooks race_net_hooks;

int race_slot_description(int32_t slot, RiderDescription* out) {
    return race_net_hooks.slot_description ? race_net_hooks.slot_description(slot, out) : 0;
}
