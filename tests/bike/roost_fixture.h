// A flat field with the track's billboard list, the roost pool linked to it, and a bike whose
// wheel contacts the test sets by hand.
#pragma once

#include <vector>

#include "bike/world.h"
#include "bike_fixture.h"
#include "terrain/terrain.h"

class RoostTest : public BikeTest {
  protected:
    void SetUp() override {
        BikeTest::SetUp();
        saved_terrain = current_terrain;
        current_terrain = &test_ground;
        ASSERT_TRUE(terrain_create_flat(current_terrain, "@roosttest", 7, 4.0f, 0.0f));
        array_init(&billboard_list, sizeof(Billboard));
        array_init(&billboard_sort_words, sizeof(uint32_t));
        roost_pool.linked = 0;
        roost_pool_init();
        roost_pool_reset();
        saved_density = roost_density;
        saved_rut_depth = rut_depth;
        bike = make_bike();
        bike_reset_pose(bike);
        bike_move(bike, 512, 0, 512);
        seed_random(1234);
    }
    void TearDown() override {
        roost_density = saved_density;
        rut_depth = saved_rut_depth;
        roost_pool_reset();
        roost_pool.linked = 0;
        roost_pool_reset();
        array_free(&billboard_list);
        array_free(&billboard_sort_words);
        terrain_free(&test_ground);
        current_terrain = saved_terrain;
        BikeTest::TearDown();
    }

    // The first roost kind of the only tile: dirt that every slip throws, ten a tick and more.
    RoostType* kind(int k = 0) { return &current_terrain->roost_types[0][k]; }
    void set_dirt(RoostType* type, float count) {
        type->kind = 1;
        type->count = count;
        type->slip_threshold = 0;
        type->texture = 77;
    }
    // The wheel on the ground under its axle, its tyre slipping at the given speed along z.
    static void touch(WheelContact* wheel, float slip) {
        const dReal* centre = dBodyGetPosition(wheel->body);
        wheel->point[0] = (float)centre[0];
        wheel->point[1] = 0;
        wheel->point[2] = (float)centre[2];
        wheel->normal[0] = wheel->normal[2] = 0;
        wheel->normal[1] = 1;
        wheel->depth = 0.05f;
        wheel->point_velocity[0] = wheel->point_velocity[1] = 0;
        wheel->point_velocity[2] = slip;
    }
    static int32_t live_count() {
        int32_t n = 0;
        for (const RoostParticle* p = roost_pool.live; p; p = p->next) n++;
        return n;
    }
    static int32_t free_count() {
        int32_t n = 0;
        for (const RoostParticle* p = roost_pool.free_list; p; p = p->next) n++;
        return n;
    }

    // A ground of the test's own: the one the program loaded (if any) is put back after it.
    static inline Heightfield test_ground;
    Heightfield* saved_terrain = nullptr;
    Bike* bike = nullptr;
    int32_t saved_density = 0;
    float saved_rut_depth = 0;
};
