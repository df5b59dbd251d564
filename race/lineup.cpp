// The line-up: the built-in robot roster, its shuffle, who rides each slot, where each rider
// stands on the grid, and building one rider's bike there.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "race/race_internal.h"
#include "terrain/terrain.h"

// Turns line-up entries into riders and bikes. shuffle_roster puts the robots in random order,
// choose_slot_rider describes who takes a slot, grid_place gives a position, and build_rider
// creates the bike there and fills the slot tables. The robot roster is expanded from its short
// codes on first use, and robots are drawn from the shuffled order at its cursor. The shuffle has
// to come before robots are chosen, and a slot's description before its bike is built.
const char* slot_rider_name[RIDER_SLOTS];
// Where the player's frame body came to stand after being placed on the ground, not the raw grid
// position.
float player_start_position[3];
int32_t false_start_hold_ticks;

// The roster in short: per robot its personality, model and picture codes (riding gear 1..3,
// helmet 1..3, graphics 1..2, wheels 1..2; 0 none). Numbers run from 20 in table order.
struct RosterCode {
    const char* personality;
    const char* model;
    // "2100" means riding gear 2, helmet 1 and no special graphics or wheels.
    const char* codes; // gear, helmet, graphics, wheels digits
};
// The order of the rows matters: a robot's number is 20 plus its index, so moving a row renumbers
// the robots after it.
static const RosterCode roster_codes[ROBOT_ROSTER_SIZE] = {
    {"tavron", "zv125", "1100"},  {"tavron", "zv125", "2200"},
    {"tavron", "zv125", "3300"},  {"tavron", "zv125", "1011"},
    {"tavron", "zv125", "1000"},  {"tavron", "jt125", "2100"},
    {"tavron", "jt125", "3200"},  {"tavron", "jt125", "1211"},
    {"tavron", "jt125", "1300"},  {"tavron", "jt125", "2100"},
    {"tavron", "qa125", "3000"},  {"tavron", "qa125", "1111"},
    {"tavron", "qa125", "1200"},  {"tavron", "qa125", "2300"},
    {"tavron", "qa125", "3100"},  {"tavron", "lm125", "1011"},
    {"tavron", "lm125", "1100"},  {"tavron", "lm125", "2200"},
    {"tavron", "lm125", "3300"},  {"tavron", "lm125", "0100"},
    {"mezo", "qaf250", "1100"},   {"mezo", "qaf250", "2200"},
    {"mezo", "qaf250", "3300"},   {"mezo", "qaf250", "0000"},
    {"mezo", "qaf250", "1200"},   {"mezo", "zv250f", "2300"},
    {"mezo", "zv250f", "3100"},   {"mezo", "zv250f", "0100"},
    {"mezo", "zv250f", "1300"},   {"mezo", "zv250f", "2100"},
    {"mezo", "lmz250", "3200"},   {"mezo", "lmz250", "0000"},
    {"mezo", "lmz250", "1100"},   {"mezo", "lmz250", "2200"},
    {"mezo", "jt250f", "3300"},   {"mezo", "jt250f", "0100"},
    {"mezo", "jt250f", "1200"},   {"mezo", "jt250f", "2300"},
    {"mezo", "jt250f", "3100"},   {"mezo", "jt250f_se(2006)", "0000"},
    {"tavron", "qaf250", "1300"}, {"tavron", "qaf250", "2100"},
    {"tavron", "qaf250", "3200"}, {"tavron", "qaf250", "0100"},
    {"tavron", "qaf250", "1100"}, {"tavron", "zv250f", "2200"},
    {"tavron", "zv250f", "3300"}, {"tavron", "zv250f", "0000"},
    {"tavron", "zv250f", "1200"}, {"tavron", "zv250f", "2300"},
    {"tavron", "lmz250", "3100"}, {"tavron", "lmz250", "0100"},
    {"tavron", "lmz250", "1300"}, {"tavron", "lmz250", "2100"},
    {"tavron", "lmz250", "3200"}, {"tavron", "jt250f", "0000"},
    {"tavron", "jt250f", "1100"}, {"tavron", "jt250f", "2200"},
    {"tavron", "jt250f", "3300"}, {"tavron", "jt250f_se(2006)", "0000"},
    {"roko", "qaf250", "1111"},   {"roko", "qaf250", "2222"},
    {"roko", "qaf250", "1111"},   {"roko", "qaf250", "2222"},
    {"roko", "qaf250", "1111"},   {"roko", "zv250f", "1111"},
    {"roko", "zv250f", "2222"},   {"roko", "zv250f", "1111"},
    {"roko", "zv250f", "2222"},   {"roko", "zv250f", "1111"},
    {"roko", "jt250f", "1111"},   {"roko", "jt250f", "2222"},
    {"roko", "jt250f", "1111"},   {"roko", "jt250f", "2222"},
    {"roko", "jt250f", "1111"},   {"roko", "lmz250", "1111"},
    {"roko", "lmz250", "2222"},   {"roko", "lmz250", "1111"},
    {"roko", "lmz250", "2222"},   {"roko", "lmz250", "1111"},
};

// Empty until robot_roster_entry fills it, so entries are to be fetched through that function.
static RobotRosterEntry roster[ROBOT_ROSTER_SIZE];

static const char* picture_name(const char* prefix, int code, const char* suffix) {
    // Code 0 gives NULL, no picture of its own; "wheels" with code 2 gives "@wheels-alt2.png". The
    // name is interned because the buffer ends with this call.
    if (code == 0) return NULL;
    char name[96];
    snprintf(name, sizeof name, "@%s-alt%d%s", prefix, code, suffix);
    return intern_string(name);
}

const RobotRosterEntry* robot_roster_entry(int32_t index) {
    // The first robot's number doubles as the mark that the table is built, so the expansion runs
    // once, even when the index asked for is out of range.
    if (!roster[0].number) {
        for (int32_t i = 0; i < ROBOT_ROSTER_SIZE; i++) {
            const RosterCode* c = &roster_codes[i];
            char number[8];
            snprintf(number, sizeof number, "%d", 20 + i);
            roster[i].number = intern_string(number);
            roster[i].personality = c->personality;
            roster[i].model_name = c->model;
            roster[i].rider_texture = picture_name("rider_body", c->codes[0] - '0', ".png");
            roster[i].helmet_texture = picture_name("rider_head", c->codes[1] - '0', ".png");
            // The picture is named after the short model name, before any alias: "qaf250" with
            // code 1 gives "@qaf250-alt1.png".
            roster[i].bike_texture = picture_name(c->model, c->codes[2] - '0', ".png");
            roster[i].wheel_texture = picture_name("wheels", c->codes[3] - '0', ".png");
        }
    }
    return index >= 0 && index < ROBOT_ROSTER_SIZE ? &roster[index] : NULL;
}

const char* apply_bike_model_alias(const char* model_name) {
    // Only whole names match, so "zv125" and "jt250f_se(2006)" come back unchanged.
    static const char* const aliases[4][2] = {{"qaf250", "qaf250(2008)"},
                                              {"zv250f", "zv250f(2008)"},
                                              {"lmz250", "lmz250(2008)"},
                                              {"jt250f", "jt250f(2008)"}};
    if (!model_name) return NULL;
    for (const auto& alias : aliases)
        if (strcmp(model_name, alias[0]) == 0) return alias[1];
    return model_name;
}

void shuffle_roster(RosterOrder* order) {
    for (int32_t i = 0; i < ROBOT_ROSTER_SIZE; i++) order->index[i] = i;
    for (int32_t j = ROBOT_ROSTER_SIZE - 1; j >= 1; j--) {
        // k is drawn from 0 to j - 1, so an entry is never swapped with itself and no robot ends
        // at its own table index.
        int32_t k = (int32_t)((next_random() >> 16) % (uint32_t)j);
        int32_t t = order->index[j];
        order->index[j] = order->index[k];
        order->index[k] = t;
    }
    order->cursor = 0;
}

// Swaps the first robot from the back of the order (down to the one after the cursor) that
// matches into the cursor's place; the cursor's own robot is not looked at.
static void bring_to_cursor(RosterOrder* order,
                            int (*matches)(const RobotRosterEntry*, const char*), const char* key) {
    // Entries before the cursor are left alone. When nothing matches, the order stays as it was
    // and the cursor's robot is taken whatever its model or number.
    for (int32_t i = ROBOT_ROSTER_SIZE - 1; i > order->cursor; i--) {
        if (!matches(robot_roster_entry(order->index[i]), key)) continue;
        int32_t t = order->index[i];
        order->index[i] = order->index[order->cursor];
        order->index[order->cursor] = t;
        return;
    }
}

static int model_contains(const RobotRosterEntry* robot, const char* text) {
    // A match anywhere in the name will do, so "250" finds "qaf250" as well as "jt250f_se(2006)".
    return strstr(robot->model_name, text) != NULL;
}

static int number_is(const RobotRosterEntry* robot, const char* number) {
    return strcmp(robot->number, number) == 0;
}

int choose_slot_rider(const LineupEntry* copy, int32_t slot, RosterOrder* order,
                      int32_t* placed_riders, SlotRider* out) {
    // Fields that a branch doesn't fill stay zero, such as the robot of a player or a demo rider.
    memset(out, 0, sizeof *out);
    LineupEntry v = copy[slot];
    out->kind = SLOT_PLAYED_BACK;
    if (v == LINEUP_PLAYER) {
        out->kind = SLOT_PLAYER;
        if (net_session.online)
            race_slot_description(slot, &out->rider);
        else
            shell_player_description(&out->rider);
        return 1;
    }
    // Remote riders advance the same count that picks the next demo rider below, and do so even if
    // no description is found.
    if (v == LINEUP_REMOTE) {
        (*placed_riders)++;
        return race_slot_description(slot, &out->rider);
    }
    if (v == LINEUP_EMPTY) {
        // An empty entry is filled with the next demo rider while there are any left;
        // demo_rider_slot keeps the way back from demo rider to slot.
        if (*placed_riders >= playback_rider_count) return 0;
        out->rider = demo_riders[*placed_riders];
        demo_rider_slot[*placed_riders] = slot;
        (*placed_riders)++;
        return 1;
    }
    // Numbered robots are encoded as LINEUP_NUMBERED_ROBOT plus the number, so they are told apart
    // before the range check on the plain robot entries.
    int numbered = v >= LINEUP_NUMBERED_ROBOT;
    if (!numbered && (v < LINEUP_ROBOT || v > LINEUP_ROBOT_250)) return 0;
    // The roster has 80 robots: a line-up asking for more leaves the further slots empty.
    if (order->cursor >= ROBOT_ROSTER_SIZE) return 0;
    char number[16];
    if (v == LINEUP_ROBOT_125 || v == LINEUP_ROBOT_250)
        bring_to_cursor(order, model_contains, v == LINEUP_ROBOT_125 ? "125" : "250");
    if (numbered) {
        snprintf(number, sizeof number, "%d", v - LINEUP_NUMBERED_ROBOT);
        bring_to_cursor(order, number_is, number);
    }
    const RobotRosterEntry* robot = robot_roster_entry(order->index[order->cursor]);
    out->kind = SLOT_ROBOT;
    out->robot = robot;
    out->rider.model_name = robot->model_name;
    // The number asked for is worn even if no roster robot has it: asking for 7 takes the cursor's
    // robot and gives it a 7.
    out->rider.number = numbered ? intern_string(number) : robot->number;
    out->rider.rider_texture = robot->rider_texture;
    out->rider.helmet_texture = robot->helmet_texture;
    out->rider.bike_texture = robot->bike_texture;
    out->rider.wheel_texture = robot->wheel_texture;
    out->rider.name = "Roborider";
    return 1;
}

void grid_place(int32_t place, float* x, float* z, float* heading) {
    if (starting_spot_count > 0) {
        // Places beyond the number of spots start another row, 10 units further along the spot's
        // heading. With 40 spots, place 45 uses spot 5 in row 1, offset by 10 * 1.0625 = 10.625.
        // The place must not be negative.
        const StartingSpot* spot = &starting_spots[place % starting_spot_count];
        float back = 10.0f * ((float)(place / starting_spot_count) + 0.0625f);
        *heading = spot->heading;
        *x = spot->x + back * sinf(spot->heading);
        *z = spot->z + back * cosf(spot->heading);
        return;
    }
    // Without starting spots the riders line up along x from the middle of the field, 5 units
    // apart.
    float middle = 0.5f * current_terrain->field_size;
    *heading = 0.0f;
    *x = middle + 5.0f * (float)place;
    *z = middle;
}

void place_bike_on_ground(Bike* bike, float x, float z, float heading) {
    const Heightfield* hf = current_terrain;
    int32_t last = hf->grid_size - 1;
    int32_t column = (int32_t)(x / hf->grid_spacing);
    int32_t row = (int32_t)(z / hf->grid_spacing);
    // A place off the field takes its first height from the nearest edge; x and z themselves are
    // not moved.
    column = column < 0 ? 0 : (column > last ? last : column);
    row = row < 0 ? 0 : (row > last ? last : row);
    double y = hf->heights[(size_t)row * (size_t)hf->grid_size + (size_t)column];
    // Raised a quarter foot at a time until it stands free; a ground that never lets go (a
    // broken height) gives up a few thousand feet up instead of looping for ever.
    for (int32_t tries = 0; tries < 16384; tries++) {
        // Each try starts again from the reset pose, so the turn and move of the try before don't
        // add up.
        bike_reset_pose(bike);
        bike_rotate(bike, 0, 1, 0, heading);
        bike_move(bike, x, y, z);
        // Raised before the test, so on leaving the loop y is already a step above the height the
        // bike stands at.
        y += 0.25;
        if (!bike_collide_terrain(bike)) break;
    }
}

Bike* build_rider(int32_t slot, const SlotRider* rider, float x, float z, float heading) {
    const RiderDescription* d = &rider->rider;
    Bike* bike =
        bike_create(apply_bike_model_alias(d->model_name), slot, d->number, d->rider_texture,
                    d->helmet_texture, d->bike_texture, d->wheel_texture);
    // The slot tables are filled before the sound hook runs and before the bike is placed.
    slot_bike[slot] = bike;
    slot_kind[slot] = rider->kind;
    slot_rider_name[slot] = d->name ? intern_string(d->name) : NULL;
    if (race_sound_hooks.load) race_sound_hooks.load(slot, bike, d->bike_texture);
    place_bike_on_ground(bike, x, z, heading);
    if (rider->kind == SLOT_PLAYER) {
        // Read only after place_bike_on_ground, which may have lifted the bike clear of the
        // terrain.
        const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
        for (int k = 0; k < 3; k++) player_start_position[k] = (float)p[k];
        false_start_hold_ticks = 0;
        bike_enable_physics(bike);
    } else if (rider->kind == SLOT_PLAYED_BACK) {
        // Played-back riders, remote ones included, run without physics; the player and the robots
        // have it enabled.
        bike_disable_physics(bike);
        bike_set_roll_damping(bike, 100.0f);
        bike_set_full_lock_speed(bike, 5.0f);
        bike_set_restricted_lock_speed(bike, 50.0f);
        bike_set_restricted_lock_angle(bike, 0.04363323f);
    } else {
        bike_enable_physics(bike);
        // Outside practice mode this reads rider->robot, which choose_slot_rider sets for robots;
        // in practice every robot gets "tester" instead.
        if (race_ai_hooks.set_personality)
            race_ai_hooks.set_personality(bike, shell_practice_mode() ? "tester"
                                                                      : rider->robot->personality);
    }
    return bike;
}
