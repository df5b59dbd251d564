// Bikes over a flat terrain of known extent, posed by hand, for the packed rider state and the
// played-back posing.
#pragma once

#include <math.h>

#include "bike_fixture.h"
#include "terrain/terrain.h"

// The bike back in its design pose with its frame moved to (x, y, z).
inline void place_frame_at(Bike* bike, double x, double y, double z) {
    bike_reset_pose(bike);
    const float* f = bike->definition.frame_position;
    bike_move(bike, x - f[0], y - f[1], z - f[2]);
}

class PackedStateTest : public BikeTest {
  protected:
    // 2^8 cells of 4 ft: the field is S = 1024 ft wide, its lowest point H = ground_height.
    static constexpr float ground_height = -10.0f;
    void SetUp() override {
        BikeTest::SetUp();
        saved_terrain = current_terrain;
        current_terrain = &test_ground;
        ASSERT_TRUE(terrain_create_flat(current_terrain, "@packedtest", 7, 4.0f, ground_height));
        ASSERT_EQ(current_terrain->field_size, 1024.0f);
    }
    void TearDown() override {
        terrain_free(&test_ground);
        current_terrain = saved_terrain;
        BikeTest::TearDown();
    }

    // A bike in its design pose with its frame moved to (x, y, z).
    Bike* bike_at(double x, double y, double z, const char* model = "450uxf(2017)") {
        Bike* bike = make_bike(model);
        place_frame_at(bike, x, y, z);
        return bike;
    }
    static PackedRiderState pack(const Bike* bike) {
        PackedRiderState record;
        bike_pack_state(bike, &record);
        return record;
    }
    static uint32_t field(const PackedRiderState& r, int offset, int width) {
        return packed_read_field(r.bytes, offset, width);
    }
    // Turns one body about a design-frame axis by angle (the bodies start unrotated).
    static void turn_body(dBodyID body, double ax, double ay, double az, double angle) {
        dMatrix3 r;
        dRFromAxisAndAngle(r, ax, ay, az, angle);
        dBodySetRotation(body, r);
    }
    static Vec3 position_of(dBodyID body) { return v3_from_dreal(dBodyGetPosition(body)); }

    // A ground of the test's own: the one the program loaded (if any) is put back after it.
    static inline Heightfield test_ground;
    Heightfield* saved_terrain = nullptr;
};
