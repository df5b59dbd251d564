// The robots' part of the race's hook table: what the race asks of the AI at a track load, a
// restart and every tick.
#include "ai/ai.h"
#include "race/race.h"

void ai_install_race_hooks(void) {
    race_ai_hooks.create_tables = autopilot_create_tables;
    race_ai_hooks.free_tables = autopilot_free_tables;
    race_ai_hooks.write_lines = autopilot_write_lines;
    race_ai_hooks.clear_lines = autopilot_clear_lines;
    race_ai_hooks.load_lines = autopilot_load_lines;
    race_ai_hooks.prune_lines = autopilot_prune_lines;
    race_ai_hooks.make_plans = autopilot_make_plans;
    race_ai_hooks.forget_line_picks = autopilot_forget_line_picks;
    race_ai_hooks.set_personality = bike_set_autopilot_personality;
    race_ai_hooks.drive = autopilot_update;
    race_ai_hooks.record_gates_and_lines = autopilot_record_gates_and_lines;
}
