// A headless race for the gate, line and standings tests: a physics world, a course of timing
// gates along +x with its lap sequence and riding-line table, riders made in given slots, and
// data roots of its own (a game root with the folder "testtrack" and a per-user root), so the
// results and lines files land in a temporary folder. Shared by the race, renderer and AI tests:
// the AI's riding-line table is made through the race's hooks when the AI's tests install them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bike/bike.h"
#include "race/race_internal.h"
#include "tests/race/race_test_support.h"

// Run before and after each race test by the test programs that need more reset (the AI's
// tests: learning off).
inline void (*race_fixture_reset)(void) = nullptr;

class RaceFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vt_laps_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        user = base + "/share/Vantrel/";
        game = base + "/game/";
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(game + "testtrack");
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", (base + "/game").c_str(), 1);
        free_file_index();
        track_folder = "testtrack";
        make_physics_world();
        memset(&race_state, 0, sizeof race_state);
        race_state.five_seconds = 640;
        race_state.start_tick = 1664;
        race_state.laps = 3;
        race_state.halfway_lap = 2;
        race_state.finishing_lap = 3;
        race_over = 0;
        standings_count = 0;
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
            slot_bike[slot] = NULL;
            slot_kind[slot] = SLOT_PLAYED_BACK;
        }
        saved_debug_level = debug_level;
        if (race_fixture_reset) race_fixture_reset();
    }
    void TearDown() override {
        for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
            if (slot_bike[slot]) bike_free(slot_bike[slot]);
            slot_bike[slot] = NULL;
        }
        standings_count = 0;
        race_over = 0;
        free_timing_gates();
        free_physics_world();
        debug_level = saved_debug_level;
        if (race_fixture_reset) race_fixture_reset();
        track_folder = NULL;
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    // Gates 0..gate_count-1 at x = 10, 20, ... on z = 0, passed toward +x, reach 3 ft; the lap
    // sequence as given (100000 + g: a pass-through entry of gate g).
    void make_track(int32_t gate_count, const std::vector<int32_t>& first_lap,
                    const std::vector<int32_t>& normal_lap) {
        TimingGate* gates = (TimingGate*)mem_alloc((uint32_t)(sizeof(TimingGate) * gate_count));
        for (int32_t g = 0; g < gate_count; g++) {
            gates[g] = TimingGate{};
            gates[g].x = 10.0f * (float)(g + 1);
            gates[g].direction[0] = 1;
            gates[g].radius = 3;
        }
        size_t entries = first_lap.size() + normal_lap.size();
        int32_t* sequence = (int32_t*)mem_alloc((uint32_t)(sizeof(int32_t) * entries));
        int32_t timing_first = 0, timing_normal = 0, k = 0;
        for (int32_t v : first_lap) {
            sequence[k++] = v;
            timing_first += v < PASS_THROUGH_ENTRY;
        }
        for (int32_t v : normal_lap) {
            sequence[k++] = v;
            timing_normal += v < PASS_THROUGH_ENTRY;
        }
        free_timing_gates();
        set_timing_gates(gates, gate_count, sequence, (int32_t)first_lap.size(),
                         (int32_t)normal_lap.size(), timing_first, timing_normal);
        if (race_ai_hooks.create_tables) race_ai_hooks.create_tables(timing_first + timing_normal);
    }

    Bike* add_rider(int32_t slot, int32_t kind, const char* number = "7",
                    const char* model = "zv250f(2017)") {
        Bike* bike = bike_create(model, slot, number, NULL, NULL, NULL, NULL);
        slot_bike[slot] = bike;
        slot_kind[slot] = kind;
        return bike;
    }

    // The rider's gate ticks as listed (-1 for a missed gate) and a gate count of their number;
    // ticks recorded before are forgotten.
    static void script_gates(Bike* bike, const std::vector<int32_t>& ticks) {
        bike_set_gate_count(bike, 0);
        for (size_t k = 0; k < ticks.size(); k++) bike_set_gate_tick(bike, (int32_t)k, ticks[k]);
        bike->gate_count = (int32_t)ticks.size();
    }

    // Moves the whole bike so that its front wheel stands at (x, z).
    static void put_front_wheel(Bike* bike, float x, float z) {
        const dReal* wheel = dBodyGetPosition(bike->bodies[BIKE_FRONT_WHEEL]);
        bike_move(bike, x - (float)wheel[0], 0, z - (float)wheel[2]);
    }

    // Just past gate g's line, as a rider crossing it at the current tick.
    static void cross_gate(Bike* bike, int32_t gate) {
        put_front_wheel(bike, 10.0f * (float)(gate + 1) + 0.5f, 0);
    }

    int32_t saved_debug_level = 0;
    std::string base, user, game;
};
