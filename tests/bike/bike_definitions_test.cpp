// The built-in bike models: list order, lookups, shared and group values, the workshop-unit
// conversions and the torque curves.
#include <gtest/gtest.h>
#include <string.h>

#include "bike/bike.h"
#include "bike/bike_internal.h"

namespace {

// Every model in list order with its class and full-throttle peak (value, entry) and its first
// entry at or below 0 after the peak.
struct CurveExpectation {
    const char* model;
    const char* class_name;
    float peak;
    // Index into open_throttle_torque. The peak has to be unique, or this index would depend on
    // the direction of the search.
    int peak_entry;
    // For "450uxf(2017)" the peak is entry 15 and the curve first reaches 0 at entry 24. Some
    // curves skip 0 and go straight below it, hence "at or below".
    int zero_entry;
};

// The rows must stand in the order of bike_definition_list, because the list test pairs the two by
// index. A model added to the list needs its row at the same place: with a larger count and no new
// row, the last element would hold null names. Peaks are compared without tolerance, so they are
// written with all the digits of the definitions.
const CurveExpectation expected_models[BIKE_DEFINITION_COUNT] = {
    {"450uxf(2017)", "450f", 33.95666f, 15, 24},  {"qaf450(2017)", "450f", 34.539207f, 16, 24},
    {"gk450(2017)", "450f", 34.509884f, 15, 24},  {"zv450f(2017)", "450f", 32.256054f, 13, 24},
    {"lmz450(2017)", "450f", 32.843216f, 15, 24}, {"jt450f(2017)", "450f", 32.54694f, 13, 24},
    {"350uxf(2017)", "250f", 28.515884f, 17, 27}, {"450uxf(2016)", "450f", 36.204567f, 15, 24},
    {"qaf450(2016)", "450f", 34.138737f, 14, 24}, {"zv450f(2016)", "450f", 35.25481f, 16, 24},
    {"lmz450(2016)", "450f", 35.22417f, 15, 24},  {"jt450f(2016)", "450f", 35.057854f, 16, 24},
    {"qaf450(2013)", "450f", 31, 14, 24},         {"zv450f(2013)", "450f", 31.2f, 14, 24},
    {"lmz450(2013)", "450f", 33.3f, 15, 24},      {"jt450f(2013)", "450f", 29.7f, 15, 24},
    {"450uxf(2013)", "450f", 33.9f, 15, 24},      {"350uxf(2013)", "250f", 27.1f, 17, 27},
    {"qaf450(2011)", "450f", 34.6f, 13, 24},      {"zv450f(2011)", "450f", 35.8f, 13, 24},
    {"lmz450(2011)", "450f", 36.1f, 14, 24},      {"jt450f(2011)", "450f", 33, 14, 24},
    {"450uxf(2011)", "450f", 35.4f, 15, 25},      {"350uxf(2011)", "450f", 27.7f, 16, 24},
    {"250ux(2012)", "250", 32.582798f, 16, 21},   {"qa250(2007)", "250", 32.843212f, 15, 21},
    {"zv250(2006)", "250", 32.072903f, 15, 21},   {"lm250(2008)", "250", 31.512678f, 15, 21},
    {"jt250(2012)", "250", 29.90203f, 15, 21},    {"qaf250(2017)", "250f", 19.438997f, 17, 28},
    {"gk250(2017)", "250f", 19.797377f, 17, 28},  {"zv250f(2017)", "250f", 18.425648f, 17, 28},
    {"lmz250(2017)", "250f", 18.259846f, 18, 28}, {"jt250f(2017)", "250f", 19.345284f, 18, 28},
    {"250uxf(2017)", "250f", 19.84063f, 17, 28},  {"qaf250(2016)", "250f", 20.289742f, 19, 28},
    {"zv250f(2016)", "250f", 19.772661f, 17, 28}, {"lmz250(2016)", "250f", 18.49911f, 18, 28},
    {"jt250f(2016)", "250f", 19.772661f, 17, 28}, {"250uxf(2016)", "250f", 20.761293f, 17, 28},
    {"qaf250(2013)", "250f", 18.65f, 18, 28},     {"zv250f(2013)", "250f", 19.18f, 17, 28},
    {"lmz250(2013)", "250f", 18.52f, 17, 28},     {"jt250f(2013)", "250f", 18.68f, 16, 28},
    {"250uxf(2013)", "250f", 18.87f, 17, 28},     {"qaf250(2009)", "250f", 20.39f, 17, 28},
    {"zv250f(2009)", "250f", 19.79f, 16, 28},     {"lmz250(2009)", "250f", 20.24f, 17, 28},
    {"jt250f(2009)", "250f", 20.07f, 17, 28},     {"250uxf(2009)", "250f", 20.19f, 17, 28},
    {"qaf250(2008)", "250f", 19.1f, 19, 27},      {"zv250f(2008)", "250f", 19, 17, 27},
    {"lmz250(2008)", "250f", 19.3f, 17, 27},      {"jt250f(2008)", "250f", 19, 17, 27},
    {"qa125", "125", 15.966424f, 20, 26},         {"zv125", "125", 16.806763f, 19, 26},
    {"lm125", "125", 16.506641f, 21, 28},         {"jt125", "125", 15.861382f, 20, 26},
    {"125ux", "125", 17.407003f, 21, 26},         {"qaf250(2007)", "250f", 19, 16, 27},
    {"zv250f(2007)", "250f", 19.6f, 16, 27},      {"lmz250(2007)", "250f", 19.9f, 16, 27},
    {"jt250f(2007)", "250f", 18.3f, 16, 27},      {"jt250f_se(2006)", "250f", 18.3f, 16, 27},
    {"tk50qa", "50", 4.312261f, 19, 27},          {"tk50zv", "50", 4.312261f, 19, 27},
    {"tk50lm", "50", 4.312261f, 19, 27},          {"tk50jt", "50", 4.312261f, 19, 27},
};

// Looks a model up and reports a missing one by name. The failure is not fatal and null is still
// returned, so a caller that should stop cleanly has to assert on the result before using it.
const BikeDefinition* model(const char* name) {
    const BikeDefinition* d = find_bike_definition(name);
    EXPECT_NE(d, nullptr) << name;
    return d;
}

} // namespace

TEST(BikeDefinitions, ListHoldsTheModelsInOrderClosedByNull) {
    for (int i = 0; i < BIKE_DEFINITION_COUNT; i++) {
        // Fatal, because the next two lines read through the pointer.
        ASSERT_NE(bike_definition_list[i], nullptr) << i;
        EXPECT_STREQ(bike_definition_list[i]->model_name, expected_models[i].model) << i;
        EXPECT_STREQ(bike_definition_list[i]->class_name, expected_models[i].class_name) << i;
    }
    // The list has one element more than the count. Loops that run until they meet null, as in the
    // gear and workshop tests below, depend on this closing entry.
    EXPECT_EQ(bike_definition_list[BIKE_DEFINITION_COUNT], nullptr);
}

// A lookup returns the list's own pointer and not a copy, so first, middle and last entries can be
// compared by address.
TEST(BikeDefinitions, LookupIsExactAndCaseSensitive) {
    EXPECT_EQ(find_bike_definition("450uxf(2017)"), bike_definition_list[0]);
    EXPECT_EQ(find_bike_definition("tk50jt"), bike_definition_list[67]);
    EXPECT_EQ(find_bike_definition("jt250f(2017)"), bike_definition_list[33]);
    // Near misses: wrong case, a name without its year, a trailing space and an empty string. None
    // may fall back to a similar model.
    const char* misses[] = {"450UXF(2017)", "qaf250", "450uxf", "450uxf(2017) ", "", "TK50JT"};
    for (const char* name : misses) EXPECT_EQ(find_bike_definition(name), nullptr) << name;
    EXPECT_EQ(find_bike_definition(NULL), nullptr);
}

// Finds the peak and the cut-off again from the curve itself and compares both with the table,
// then checks the shape around them.
TEST(BikeDefinitions, EveryFullThrottleCurveHasItsPeakAndCutOff) {
    for (const CurveExpectation& e : expected_models) {
        const BikeDefinition* d = model(e.model);
        ASSERT_NE(d, nullptr);
        const float* curve = d->open_throttle_torque;
        // The search starts with entry 0 as the best and moves on only for a strictly greater
        // value, so the flat start cannot displace it and the earliest of equal peaks would win.
        int peak_entry = 0;
        for (int i = 1; i < TORQUE_CURVE_ENTRIES; i++)
            if (curve[i] > curve[peak_entry]) peak_entry = i;
        EXPECT_EQ(peak_entry, e.peak_entry) << e.model;
        EXPECT_EQ(curve[peak_entry], e.peak) << e.model;
        // -1 means that no entry has been found yet and also keeps the loop running. The scan
        // begins at entry 0 and not at the peak, so a dip to 0 on the way up would be caught as a
        // wrong cut-off.
        int zero_entry = -1;
        for (int i = 0; i < TORQUE_CURVE_ENTRIES && zero_entry < 0; i++)
            if (curve[i] <= 0) zero_entry = i;
        EXPECT_EQ(zero_entry, e.zero_entry) << e.model;
        // The form every curve shares: a flat start, no tie with the peak, then the limiter.
        float flat = strcmp(e.class_name, "50") == 0 ? 1 : 5;
        EXPECT_EQ(curve[0], flat) << e.model;
        for (int i = 0; i < TORQUE_CURVE_ENTRIES; i++) {
            // Every entry but the peak must lie strictly below it, which rules out a tie that the
            // search above would hide.
            if (i != peak_entry) {
                EXPECT_LT(curve[i], e.peak) << e.model << " entry " << i;
            }
            // Once the curve has reached the cut-off it may not turn positive again, up to the
            // last entry.
            if (i > zero_entry) {
                EXPECT_LE(curve[i], 0) << e.model << " entry " << i;
            }
        }
        for (int i = e.peak_entry + 1; i < zero_entry; i++) EXPECT_GT(curve[i], 0) << e.model;
    }
}

// Compares five curves entry by entry up to where their tails begin, then checks those tails by
// formula. Together the two parts cover all 50 entries of each of the five.
TEST(BikeDefinitions, MeasuredCurvesAreKeptExactly) {
    struct Measured {
        const char* model;
        float head[30];
        // How many elements of head are real. The rest of the array is filled with zeros by the
        // language and must not be compared: the "450uxf(2017)" row gives 25 values, entries 0 to
        // 24, and its tail starts at 25.
        int head_count;
    };
    const Measured measured[] = {
        {"450uxf(2017)",
         {5,          5,          5,          5,          5,          6.55988f,   8.11976f,
          9.679639f,  11.239518f, 12.799397f, 14.359278f, 27.903044f, 30.295938f, 31.747004f,
          33.60602f,  33.95666f,  33.4297f,   33.39726f,  32.627293f, 30.1803f,   28.392923f,
          26.515669f, 24.37458f,  12.18729f,  0},
         25},
        {"qa250(2007)",
         {5,          5,          5,          5,          7.5f,       12.5f,
          17.507044f, 20.558271f, 22.452784f, 21.825447f, 25.735353f, 28.074932f,
          28.624018f, 30.13905f,  31.58771f,  32.843212f, 30.790512f, 27.867094f,
          22.992584f, 17.027905f, 9.401282f,  0},
         22},
        {"jt250f(2017)",
         {5,          5,           5,          5,          5,          6.1799765f,
          7.3599534f, 8.53993f,    9.719907f,  10.899883f, 12.100868f, 13.922874f,
          14.810959f, 15.8452215f, 16.814264f, 17.892199f, 18.526829f, 19.136229f,
          19.345284f, 19.178505f,  18.608236f, 17.907206f, 17.336748f, 16.898104f,
          16.474129f, 15.966424f,  15.025084f, 7.512542f,  0},
         29},
        {"jt125",
         {5,          5,          5,          5,          5,          6,          7.1f,
          8.2f,       9.3f,       10.4f,      11.554649f, 10.790705f, 10.504226f, 12.120261f,
          13.130283f, 13.655494f, 13.786797f, 14.27339f,  14.880987f, 15.369342f, 15.861382f,
          15.706319f, 15.660846f, 15.162622f, 13.655494f, 5.042029f,  0,          0},
         28},
        {"tk50jt",
         {1,         1,         1,         1,         1,         1,         1,
          1,         1,         1,         1.100845f, 1.909859f, 1.750704f, 2.020044f,
          2.100845f, 2.31093f,  2.823011f, 3.583795f, 4.143334f, 4.312261f, 3.729f,
          3.601449f, 3.771972f, 3.562303f, 2.669824f, 1.680676f, 0.808017f, 0},
         28},
    };
    for (const Measured& m : measured) {
        const BikeDefinition* d = model(m.model);
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < m.head_count; i++)
            EXPECT_EQ(d->open_throttle_torque[i], m.head[i]) << m.model << " entry " << i;
    }
    // The limiter tails as written out.
    const float* c = model("450uxf(2017)")->open_throttle_torque;
    // One lower per entry: entry 25 is -10 and entry 49 is -34.
    for (int i = 25; i < 50; i++) EXPECT_EQ(c[i], -10.0f - (i - 25)) << i;
    c = model("qa250(2007)")->open_throttle_torque;
    // Half a unit lower per entry: entry 22 is -10, and 27 steps later entry 49 is -23.5.
    for (int i = 22; i < 50; i++) EXPECT_EQ(c[i], -10.0f - 0.5f * (i - 22)) << i;
    EXPECT_EQ(c[49], -23.5f);
    c = model("jt250f(2017)")->open_throttle_torque;
    // The same half steps from a later start: entry 29 is -13.5 and entry 49 again -23.5.
    for (int i = 29; i < 50; i++) EXPECT_EQ(c[i], -13.5f - 0.5f * (i - 29)) << i;
    c = model("jt125")->open_throttle_torque;
    // The integer division makes the curve fall in pairs: entries 28 and 29 are -1, 30 and 31 are
    // -2, and 48 and 49 are -11. Dividing as floats would give half steps and break the match.
    for (int i = 28; i < 50; i++) EXPECT_EQ(c[i], -(float)((i - 26) / 2)) << i;
    EXPECT_EQ(c[48], -11);
    EXPECT_EQ(c[49], -11);
    c = model("tk50jt")->open_throttle_torque;
    // The same pairs at half the depth: entries 28 and 29 are -0.5 and entry 49 is -5.5.
    for (int i = 28; i < 50; i++) EXPECT_EQ(c[i], -0.5f * (float)((i - 26) / 2)) << i;
    EXPECT_EQ(c[49], -5.5f);
    // The four minis share one curve.
    for (const char* mini : {"tk50qa", "tk50zv", "tk50lm"})
        EXPECT_EQ(memcmp(model(mini)->open_throttle_torque, c, sizeof(float) * 50), 0) << mini;
}

// This curve drops from 4.2795 at entry 27 to -1 at entry 28 without an entry of exactly 0. A
// search for a cut-off equal to 0 would find nothing here, which is why the table and its test
// take the first entry at or below 0.
TEST(BikeDefinitions, Lm125FallsStraightIntoTheLimiter) {
    const float* c = model("lm125")->open_throttle_torque;
    EXPECT_EQ(c[27], 4.2795f);
    EXPECT_EQ(c[28], -1);
    EXPECT_EQ(c[29], -1);
    EXPECT_EQ(c[30], -2);
    EXPECT_EQ(c[48], -11);
    EXPECT_EQ(c[49], -11);
    for (int i = 0; i < 50; i++) EXPECT_NE(c[i], 0) << i;
}

// There are three closed-throttle curves among the models looked at: one for "450uxf(2017)" and
// two others, a second for "qa250(2007)" and "jt125", and a third for "tk50zv" that is derived
// from the second.
TEST(BikeDefinitions, ClosedThrottleCurvesByEngine) {
    const float* four = model("450uxf(2017)")->closed_throttle_torque;
    const float four_start[] = {2, 2, 1, 0, -1, -1, -2, -2, -3, -3};
    for (int i = 0; i < 10; i++) EXPECT_EQ(four[i], four_start[i]) << i;
    EXPECT_EQ(four[48], -23);
    EXPECT_EQ(four[49], -23);
    // 200 bytes are the 50 floats of a whole curve. The 250 and 350 models must match the 450 in
    // each of them, although their full-throttle curves differ.
    EXPECT_EQ(memcmp(model("jt250f(2017)")->closed_throttle_torque, four, 200), 0);
    EXPECT_EQ(memcmp(model("350uxf(2017)")->closed_throttle_torque, four, 200), 0);

    const float* two = model("qa250(2007)")->closed_throttle_torque;
    const float two_start[] = {2,      2,     1,      0,   -1,     -1.2f,  -1.4f, -1.6f, -1.8f, -2,
                               -2.25f, -2.5f, -2.75f, -3,  -3.33f, -3.67f, -4,    -5,    -6,    -7,
                               -8,     -9,    -10,    -10, -11,    -11,    -12,   -12};
    // Two values are spelled out at the end and 28 at the start; the entries between them are not
    // checked here.
    for (int i = 0; i < 28; i++) EXPECT_EQ(two[i], two_start[i]) << i;
    EXPECT_EQ(two[48], -23);
    EXPECT_EQ(two[49], -23);
    EXPECT_EQ(memcmp(model("jt125")->closed_throttle_torque, two, 200), 0);

    const float* mini = model("tk50zv")->closed_throttle_torque;
    // The first four entries, 2, 2, 1 and 0, are taken over unchanged; the halving starts only
    // where the curve turns negative.
    for (int i = 0; i < 4; i++) EXPECT_EQ(mini[i], two_start[i]) << i;
    // Multiplying by 0.5 is exact for floats of this size, so equality without tolerance is fair:
    // entry 14 is half of -3.33, or -1.665, and entry 49 half of -23, or -11.5.
    for (int i = 4; i < 50; i++) EXPECT_EQ(mini[i], two[i] * 0.5f) << i;
    EXPECT_EQ(mini[14], -1.665f);
    EXPECT_EQ(mini[15], -1.835f);
    EXPECT_EQ(mini[49], -11.5f);
}

TEST(BikeDefinitions, GroupValuesFollowTheModel) {
    // The values that differ between groups of models, for one or two models of a group. The
    // initialisers go by position, so a new field has to be added at the same place in each row.
    struct Group {
        const char* model;
        float frame_mass, fork_mass, fork_spring_low, fork_rebound, arm_mass, shock_rebound,
            crank_inertia, shift_down, shift_up, rev_limit, rider_mass, stiffness, damping;
    };
    // Neighbouring rows are chosen to differ in little. The two 350 models differ from the 450
    // only in crank inertia, and they agree with each other although their class names differ, so
    // the class does not decide these values. "zv125" and "lm125" differ only in the rev limit,
    // 12750 against 13750, and so do "tk50jt" and "tk50lm".
    const Group groups[] = {
        {"450uxf(2017)", 4.735f, 0.703125f, 376.3026f, 32, 0.5025f, 650, 0.008850098f, 6000, 10500,
         12000, 5.46875f, 7500, 0.75f},
        {"350uxf(2011)", 4.735f, 0.703125f, 376.3026f, 32, 0.5025f, 650, 0.0068359375f, 6000, 10500,
         12000, 5.46875f, 7500, 0.75f},
        {"350uxf(2017)", 4.735f, 0.703125f, 376.3026f, 32, 0.5025f, 650, 0.0068359375f, 6000, 10500,
         12000, 5.46875f, 7500, 0.75f},
        {"jt250(2012)", 4.365625f, 0.75375f, 322.5451f, 30, 0.589375f, 600, 0.0068359375f, 6000,
         9000, 10500, 5.46875f, 7500, 0.75f},
        {"qaf250(2017)", 4.24f, 0.703125f, 335.9845f, 30, 0.504375f, 600, 0.0048828125f, 8000,
         12500, 13250, 4.6875f, 7500, 0.75f},
        {"zv125", 3.65375f, 0.7396875f, 322.5451f, 30, 0.541875f, 600, 0.0048828125f, 9400, 12000,
         12750, 4.6875f, 7500, 0.75f},
        {"lm125", 3.65375f, 0.7396875f, 322.5451f, 30, 0.541875f, 600, 0.0048828125f, 9400, 12000,
         13750, 4.6875f, 7500, 0.75f},
        {"tk50jt", 3.34125f, 0.7396875f, 309.10574f, 30, 0.541875f, 600, 0.0011935764f, 9400, 12000,
         12750, 4.6875f, 1200, 1},
        {"tk50lm", 3.34125f, 0.7396875f, 309.10574f, 30, 0.541875f, 600, 0.0011935764f, 9400, 12000,
         13750, 4.6875f, 1200, 1},
    };
    for (const Group& g : groups) {
        const BikeDefinition* d = model(g.model);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->frame_mass, g.frame_mass) << g.model;
        EXPECT_EQ(d->fork_mass, g.fork_mass) << g.model;
        // Only the rate at the soft end, index 0, is compared here; the workshop test below uses
        // both ends.
        EXPECT_EQ(d->fork_spring_rate[0], g.fork_spring_low) << g.model;
        EXPECT_EQ(d->fork_rebound, g.fork_rebound) << g.model;
        EXPECT_EQ(d->swingarm_arm_mass, g.arm_mass) << g.model;
        EXPECT_EQ(d->shock_rebound, g.shock_rebound) << g.model;
        EXPECT_EQ(d->crank_inertia, g.crank_inertia) << g.model;
        EXPECT_EQ(d->shift_down_rpm, g.shift_down) << g.model;
        EXPECT_EQ(d->shift_up_rpm, g.shift_up) << g.model;
        EXPECT_EQ(d->rev_limit_rpm, g.rev_limit) << g.model;
        EXPECT_EQ(d->rider_mass, g.rider_mass) << g.model;
        EXPECT_EQ(d->driveline_stiffness, g.stiffness) << g.model;
        EXPECT_EQ(d->driveline_damping, g.damping) << g.model;
    }
}

// Takes single values out of the geometry arrays, enough to notice a shifted index or a swapped
// axis, and then compares the complete set of asset names for one model.
TEST(BikeDefinitions, SharedGeometryAndAssetNames) {
    const BikeDefinition* d = model("450uxf(2017)");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->front_wheel.axle_position[1], 1.09f);
    EXPECT_EQ(d->front_wheel.axle_position[2], 1.11f);
    EXPECT_EQ(d->rear_wheel.axle_position[2], 6.0f);
    EXPECT_EQ(d->front_wheel.ring_radius, 0.8333333f);
    EXPECT_EQ(d->rear_wheel.ring_radius, 0.75f);
    EXPECT_EQ(d->rear_wheel.ring_mass, 0.46875f);
    EXPECT_EQ(d->rear_wheel.hub_mass, 0.3125f);
    EXPECT_EQ(d->front_wheel.tube_radius, 0.33333334f);
    EXPECT_EQ(d->swingarm_pivot[1], 1.6f);
    EXPECT_EQ(d->linkage_slopes[2], 0.607049f);
    EXPECT_EQ(d->fork_oil_level[0], 0.41666666f);
    EXPECT_EQ(d->hip_points[1][2], 0.67060673f);
    EXPECT_EQ(d->peg_points[0][0], -0.6f);
    EXPECT_EQ(d->shin_length, 1.701f);
    EXPECT_EQ(d->bone_rest_positions[4][1], -2.208f);
    EXPECT_EQ(d->bone_rest_positions[8][0], 0.0f);
    // Collecting the names in an array lets one loop compare them. The order must be the same as
    // in the expected list, and a failure shows only the index, so count through both lists to
    // find the field.
    const char* names[23] = {
        d->frame_model_name,       d->frame_shape_name,       d->bike_texture_name,
        d->fork_upper_model_name,  d->fork_upper_shape_name,  d->fork_lower_model_name,
        d->fork_lower_shape_name,  d->swingarm_model_name,    d->swingarm_shape_name,
        d->front_wheel_model_name, d->front_wheel_shape_name, d->rear_wheel_model_name,
        d->rear_wheel_shape_name,  d->wheel_texture_name,     d->head_model_name,
        d->helmet_texture_name,    d->body_model_name,        d->body_model_first_person_name,
        d->rider_shape_name,       d->gear_texture_name,      d->side_plates_model_name,
        d->front_plate_model_name, d->rider_plate_model_name};
    const char* expected[23] = {"@450uxfv2016_frame.hm",
                                "@generic_frame.shp",
                                "@450uxfv2016.png",
                                "@450uxfv2016_fork_upper.hm",
                                "@generic_fork_upper.shp",
                                "@450uxfv2016_fork_lower.hm",
                                "@generic_fork_lower.shp",
                                "@450uxfv2016_swingarm.hm",
                                "@generic_swingarm.shp",
                                "@front_wheel.hm",
                                "@front_wheel.shp",
                                "@rear_wheel.hm",
                                "@rear_wheel.shp",
                                "@wheels.png",
                                "@rider_head.hm",
                                "@rider_head.png",
                                "@rider_body.hm",
                                "@rider_body_fp.hm",
                                "@generic_rider.shp",
                                "@rider_body.png",
                                "@450uxfv2016_side_plates.hm",
                                "@450uxfv2016_front_plate.hm",
                                "@rider_plate.hm"};
    for (int i = 0; i < 23; i++) EXPECT_STREQ(names[i], expected[i]) << i;
    // This model has a picture of its own but shares the frame of the plain "jt250f", so the two
    // names do not follow from one common prefix.
    EXPECT_STREQ(model("jt250f_se(2006)")->bike_texture_name, "@jt250f_se.png");
    EXPECT_STREQ(model("jt250f_se(2006)")->frame_model_name, "@jt250f_frame.hm");
    // The small model borrows its swingarm from the 125, so a model name does not tell which files
    // it uses.
    EXPECT_STREQ(model("tk50qa")->swingarm_model_name, "@qa125_swingarm.hm");
    EXPECT_STREQ(model("350uxf(2011)")->front_plate_model_name, "@350uxf_front_plate.hm");
}

TEST(BikeDefinitions, GearCounts) {
    // Only the models with six gears are named; any model absent from this list is expected to
    // have five.
    const char* six_gears[] = {"250uxf(2013)", "250uxf(2009)", "zv125",  "lm125",  "jt125",
                               "125ux",        "tk50qa",       "tk50zv", "tk50lm", "tk50jt"};
    int six = 0;
    for (int i = 0; bike_definition_list[i]; i++) {
        const BikeDefinition* d = bike_definition_list[i];
        // Gears are counted up to the first ratio that is not positive. The slot limit ends the
        // loop for a model that fills all its slots and so has no closing value.
        int gears = 0;
        while (gears < BIKE_GEAR_SLOTS && d->gear_ratios[gears] > 0) gears++;
        bool listed = false;
        for (const char* name : six_gears) listed |= strcmp(name, d->model_name) == 0;
        EXPECT_EQ(gears, listed ? 6 : 5) << d->model_name;
        // The comparison adds 1 for a six-speed model and 0 otherwise.
        six += gears == 6;
    }
    // The total shows that each of the ten names met a model. A name that is gone from the list
    // would go unnoticed in the loop, since it is only compared with models that exist.
    EXPECT_EQ(six, 10);
    const BikeDefinition* d = model("qa125");
    EXPECT_EQ(d->primary_ratio, 3.15f);
    EXPECT_EQ(d->gear_ratios[4], 1.1333333f);
    // The unused sixth slot holds -1, which is what ends the count at five.
    EXPECT_EQ(d->gear_ratios[5], -1);
}

// A setting runs from 0 to 1 between the two ends stored in the definition. The functions
// interpolate first and then convert to the workshop unit.
TEST(BikeDefinitions, WorkshopUnits) {
    const BikeDefinition* d = model("450uxf(2017)");
    ASSERT_NE(d, nullptr);
    // The tolerance of 0.005 allows for figures rounded to two places: 376.3026 times the factor
    // used below is about 0.28.
    EXPECT_NEAR(bike_definition_fork_spring_kg_mm(d, 0), 0.28f, 0.005f);
    EXPECT_NEAR(bike_definition_fork_spring_kg_mm(d, 1), 0.68f, 0.005f);
    EXPECT_NEAR(bike_definition_shock_spring_kg_mm(d, 0), 3.70f, 0.005f);
    EXPECT_NEAR(bike_definition_shock_spring_kg_mm(d, 1), 7.70f, 0.005f);
    // The middle setting gives the middle rate: halfway between 376.3026 and 913.8778 is about
    // 645.09, or about 0.48 kg/mm.
    EXPECT_FLOAT_EQ(bike_definition_fork_spring_kg_mm(d, 0.5f),
                    (376.3026f + 0.5f * (913.8778f - 376.3026f)) * 0.0007440819724087572f);
    EXPECT_FLOAT_EQ(bike_definition_fork_preload_mm(d, 1), 25.4f);
    EXPECT_FLOAT_EQ(bike_definition_shock_preload_mm(d, 1), 101.6f);
    // A quarter of the full 101.6 mm, so preload grows in a straight line from 0.
    EXPECT_FLOAT_EQ(bike_definition_shock_preload_mm(d, 0.25f), 25.4f);
    EXPECT_EQ(bike_definition_front_sprocket(d), 13);
    EXPECT_EQ(bike_definition_rear_sprocket(d), 48);
    // Out-of-range settings convert like the nearest end.
    EXPECT_EQ(bike_definition_fork_spring_kg_mm(d, -0.5f), bike_definition_fork_spring_kg_mm(d, 0));
    EXPECT_EQ(bike_definition_shock_spring_kg_mm(d, 2), bike_definition_shock_spring_kg_mm(d, 1));
    // -3 is treated as 0, and a setting of 0 means no preload.
    EXPECT_EQ(bike_definition_fork_preload_mm(d, -3), 0);
    // Runs over the whole list up to its closing null, because the oil levels are shared by every
    // model.
    for (int i = 0; bike_definition_list[i]; i++) {
        // The stored level of 0.41666666 is in feet: times 304.8 mm it makes 127 mm.
        EXPECT_FLOAT_EQ(bike_definition_fork_oil_level_mm(bike_definition_list[i], 0), 127.0f);
        // The figure gets smaller as the setting rises, unlike the springs and preloads above, so
        // the interpolation has to work with a first end larger than the second.
        EXPECT_FLOAT_EQ(bike_definition_fork_oil_level_mm(bike_definition_list[i], 1), 76.2f);
        // A setting of 2 stops at the value for 1; carrying the line on would give 25.4 mm.
        EXPECT_EQ(bike_definition_fork_oil_level_mm(bike_definition_list[i], 2),
                  bike_definition_fork_oil_level_mm(bike_definition_list[i], 1));
    }
}
