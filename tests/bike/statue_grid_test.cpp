// The statue grid and the statue pass: cells over the middle of the track, each statue listed
// in every cell it reaches, the merged list of a bike's square, and the pass finding exactly
// the statues a test of every statue finds.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "bike/bike_internal.h"
#include "bike/world.h"
#include "ride_harness.h"
#include "terrain/terrain.h"

namespace {

// A one-sphere shape of the given radius (and friction, spring, damping of a hay bale), laid
// out as the shape cache lays out an instance over its master.
CollisionShape* make_ball(float radius) {
    // Element 0 becomes the master and element 1 the instance over it, each with a sphere of its
    // own.
    CollisionShape* blocks[2];
    for (int k = 0; k < 2; k++) {
        CollisionShape* shape =
            (CollisionShape*)calloc(1, sizeof(CollisionShape) + sizeof(ShapeSphere));
        // The sphere sits right behind the shape in the same allocation, so one free of the shape
        // releases both.
        shape->sphere_count = 1;
        shape->spheres = (ShapeSphere*)(shape + 1);
        shape->spheres[0] = ShapeSphere{{0, 0, 0}, radius, 0.8f, 5000, 500};
        shape->bound_radius = radius;
        shape->name = "ball";
        blocks[k] = shape;
    }
    // The caller only gets the instance. The master is reachable through it alone, so it has to be
    // freed first.
    blocks[1]->master = blocks[0];
    return blocks[1];
}

class StatueGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        // TearDown runs even after a skip here, so it closes the world only if physics_world is
        // set.
        if (!ride_world_open()) GTEST_SKIP() << "no generated default track";
        array_init(&statue_list, sizeof(Statue));
        size = current_terrain->field_size;
    }
    void TearDown() override {
        for (int32_t i = 0; i < statue_list.count; i++) {
            CollisionShape* shape = statue_at(i)->shape;
            // Statues added with radius 0 have no shape, so there is nothing to free for them.
            if (shape) {
                free(shape->master);
                free(shape);
            }
        }
        array_free(&statue_list);
        // The grid holds indices into the statue list, so it is rebuilt once the list is gone and
        // the next test finds no stale entries.
        statue_grid_rebuild();
        if (physics_world) ride_world_close();
    }

    // Appends an unrotated, unscaled statue and returns its index. A radius of 0 or less leaves it
    // without a shape. The grid does not know the statue until the test calls statue_grid_rebuild.
    int32_t add(float x, float y, float z, float radius) {
        Statue statue = {};
        statue.shape = radius > 0 ? make_ball(radius) : NULL;
        statue.x = x;
        statue.y = y;
        statue.z = z;
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        memcpy(statue.rotation, identity, sizeof identity);
        array_append(&statue_list, &statue);
        return statue_list.count - 1;
    }

    // The grid's cell as the track's layout defines it, written out again for the oracle.
    int32_t oracle_cell(float v) {
        // Eight cells span the stretch from 1/8 to 7/8 of the track. With a size of 3200 a cell is
        // 300 wide: v = 850 gives (0.265625 - 0.125) * 4/3 * 8 = 1.5, so cell 1. Clamping happens
        // before the cast, so a far-off coordinate cannot overflow the integer.
        float cell = floorf(((v / size) - 0.125f) * (4.0f / 3.0f) * 8.0f);
        return cell < 0 ? 0 : cell > 7 ? 7 : (int32_t)cell;
    }

    float size = 0;
};

TEST_F(StatueGrid, CellsCoverTheMiddleThreeQuartersOfTheTrack) {
    // One cell's width: three quarters of the track divided by eight.
    const float step = size * 3 / 32;
    EXPECT_EQ(statue_grid_cell(-100), 0);
    // This lies in the outer margin, where the formula gives -0.67 and so cell -1 before clamping
    // to 0.
    EXPECT_EQ(statue_grid_cell(size / 16), 0);
    EXPECT_EQ(statue_grid_cell(size / 8 + 0.5f * step), 0);
    EXPECT_EQ(statue_grid_cell(size / 8 + 1.5f * step), 1);
    EXPECT_EQ(statue_grid_cell(size / 8 + 6.5f * step), 6);
    EXPECT_EQ(statue_grid_cell(size * 7 / 8 - 0.5f * step), 7);
    EXPECT_EQ(statue_grid_cell(size), 7);
    EXPECT_EQ(statue_grid_cell(1e9f), 7);
}

TEST_F(StatueGrid, ListsMatchABruteForceOracle) {
    // The fixed seed repeats the same layout on every run.
    std::mt19937 random(11);
    // Positions reach 5% past the track on either side, so the clamped edge cells are exercised
    // too.
    std::uniform_real_distribution<float> across(-0.05f * size, 1.05f * size), radius(0, 300);
    for (int k = 0; k < 300; k++)
        add(across(random), 0, across(random), k % 17 ? radius(random) : 0);
    statue_grid_rebuild();
    for (int cell = 0; cell < STATUE_GRID_CELLS; cell++) {
        const int32_t* listed = (const int32_t*)statue_grid[cell].data;
        EXPECT_TRUE(std::is_sorted(listed, listed + statue_grid[cell].count));
    }
    for (int query = 0; query < 500; query++) {
        float x = across(random), z = across(random);
        const GrowableArray* near = statues_near(x, z, 6);
        std::vector<int32_t> got((const int32_t*)near->data,
                                 (const int32_t*)near->data + near->count);
        // Indices are collected in ascending order, so the comparison also demands that the merged
        // list is sorted and names a statue once even when it spans several cells.
        std::vector<int32_t> expected;
        int32_t qx0 = oracle_cell(x - 6), qx1 = oracle_cell(x + 6);
        int32_t qz0 = oracle_cell(z - 6), qz1 = oracle_cell(z + 6);
        for (int32_t i = 0; i < statue_list.count; i++) {
            const Statue* s = statue_at(i);
            if (!s->shape) continue;
            float b = s->shape->bound_radius;
            // Overlap is judged by cells, not distance. With a size of 3200, a query at x = 500
            // and a statue at 650 with radius 10 both fall in cell 0, so the statue is expected
            // although it is well clear of the square.
            if (oracle_cell(s->x + b) < qx0 || oracle_cell(s->x - b) > qx1) continue;
            if (oracle_cell(s->z + b) < qz0 || oracle_cell(s->z - b) > qz1) continue;
            expected.push_back(i);
        }
        ASSERT_EQ(got, expected) << "query at " << x << ", " << z;
    }
}

TEST_F(StatueGrid, AMovedStatueIsFoundUnderItsNewCellsOnlyAfterARebuild) {
    // On both axes 0.2 of the track falls in cell 0 (0.075 * 32/3 = 0.8) and 0.7 in cell 6 (6.13),
    // so the two places share no cell.
    float a = size * 0.2f, b = size * 0.7f;
    int32_t i = add(a, 0, a, 1);
    statue_grid_rebuild();
    statue_at(i)->x = statue_at(i)->z = b;
    EXPECT_EQ(statues_near(b, b, 6)->count, 0);
    EXPECT_EQ(statues_near(a, a, 6)->count, 1);
    statue_grid_rebuild();
    EXPECT_EQ(statues_near(b, b, 6)->count, 1);
    EXPECT_EQ(statues_near(a, a, 6)->count, 0);
}

// The bike's parts that touch a statue, by testing it alone.
int32_t touched_alone(Bike* bike, const Statue* s) {
    const float position[3] = {s->x, s->y, s->z};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A scaled statue is tested without its rotation, the same rule AScaledStatueCollidesUnrotated
    // checks on the pass.
    const float* rotation = s->scale_code != 0 ? identity : s->rotation;
    return bike_collide_parts_with_shape(bike, s->shape, 0, position, rotation, SPHERE_REPORT, 0);
}

TEST_F(StatueGrid, ThePassTouchesExactlyTheStatuesATestOfEveryStatueTouches) {
    Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> near(-8, 8), radius(0.2f, 2), height(0, 4);
    std::uniform_real_distribution<float> spot(10, size - 10);
    // This points at the body's live position, so after each bike_move it reads the new place
    // without being fetched again.
    const dReal* frame = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    int touched_total = 0;
    for (int round = 0; round < 40; round++) {
        // The bike goes somewhere else on the field, the edges included.
        float tx = round < 4 ? (round & 1 ? 5 : size - 5) : spot(random);
        // Rounds 0 to 3 visit the four corners, 5 ft in from the edges; later rounds pick random
        // spots.
        float tz = round < 4 ? (round & 2 ? 5 : size - 5) : spot(random);
        bike_move(bike, tx - frame[0], 0, tz - frame[2]);
        // Every statue in this test has a radius of at least 0.2 and therefore a shape. The shapes
        // must go before the count is reset, or they would be lost.
        for (int32_t i = 0; i < statue_list.count; i++) {
            free(statue_at(i)->shape->master);
            free(statue_at(i)->shape);
        }
        statue_list.count = 0;
        for (int k = 0; k < 30; k++)
            add(tx + near(random), (float)frame[1] - 1 + height(random), tz + near(random),
                radius(random));
        statue_grid_rebuild();
        std::set<int32_t> expected;
        for (int32_t i = 0; i < statue_list.count; i++)
            if (touched_alone(bike, statue_at(i))) expected.insert(i);
        // Each round has its own nonzero tick, so a fresh statue's last_touched of 0 cannot pass
        // for a touch.
        race_state.current_tick = 100 + round;
        bike_collide_terrain_and_statues(bike);
        // Contacts are dropped without stepping the world, so they do not pile up over the rounds.
        dJointGroupEmpty(contact_joint_group);
        std::set<int32_t> got;
        for (int32_t i = 0; i < statue_list.count; i++)
            if (statue_at(i)->last_touched == race_state.current_tick) got.insert(i);
        ASSERT_EQ(got, expected) << "round " << round;
        touched_total += (int)got.size();
    }
    // Guards against a hollow pass in which both sets stay empty round after round.
    EXPECT_GT(touched_total, 40);
}

TEST_F(StatueGrid, AStatueWithoutAShapeIsNeverTested) {
    Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
    const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    // The statue stands exactly at the frame's centre, so only its missing shape can keep it from
    // being touched.
    int32_t i = add((float)p[0], (float)p[1], (float)p[2], 0);
    statue_grid_rebuild();
    race_state.current_tick = 50;
    EXPECT_EQ(bike_collide_terrain_and_statues(bike), 0);
    EXPECT_EQ(statue_at(i)->last_touched, 0);
    dJointGroupEmpty(contact_joint_group);
}

TEST_F(StatueGrid, AScaledStatueCollidesUnrotated) {
    Bike* bike = ride_add_bike("450uxf(2017)", ride_start_x, ride_start_z, ride_start_heading);
    const dReal* p = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    // A ball 20 ft off its statue's origin: turned half round by the rotation it would sit
    // right on the bike, unrotated it stands far away.
    int32_t i = add((float)p[0] - 20, (float)p[1], (float)p[2], 1);
    CollisionShape* shape = statue_at(i)->shape;
    shape->master->spheres[0].centre[0] = -20;
    // The bound must reach the far side of the shifted ball, 20 + 1, and be set before the rebuild
    // that sorts the statue into cells.
    shape->bound_radius = shape->master->bound_radius = 21;
    // A half turn about y takes the centre from -20 to +20 along x, which cancels the statue's own
    // offset of -20. Unrotated, the ball ends up 40 ft from the frame.
    const float half_turn[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    memcpy(statue_at(i)->rotation, half_turn, sizeof half_turn);
    statue_grid_rebuild();
    race_state.current_tick = 60;
    bike_collide_terrain_and_statues(bike);
    dJointGroupEmpty(contact_joint_group);
    EXPECT_EQ(statue_at(i)->last_touched, 60);
    // Position and bound stay as they were, so the grid needs no rebuild.
    statue_at(i)->scale_code = 2;
    race_state.current_tick = 61;
    bike_collide_terrain_and_statues(bike);
    dJointGroupEmpty(contact_joint_group);
    // Still the first pass's tick, not 61: the second pass did not touch the statue.
    EXPECT_EQ(statue_at(i)->last_touched, 60);
}

} // namespace
