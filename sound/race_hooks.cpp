// The engine sound's part of the race's hook table: a rider's voice follows his bike.
#include "race/race.h"
#include "sound/sound.h"

void sound_install_race_hooks(void) {
    race_sound_hooks.load = engine_sound_load;
    race_sound_hooks.free_stream = engine_sound_free_stream;
    race_sound_hooks.set_level = engine_sound_set_level;
}
