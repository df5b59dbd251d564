// Ruts: the wheel-mark ring (what makes a mark, a full ring), and the digging of marks the bike
// has left behind: the hollow and the heap, four a tick, none up a steep bank, none at depth 0.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "roost_fixture.h"

namespace {

class RutTest : public RoostTest {
  protected:
    void SetUp() override {
        RoostTest::SetUp();
        rut_depth = 100;
        wheel = &bike->front_contact;
        bike->rear_contact.depth = 0;
    }
    // The front wheel on the ground at (x, z), pushing with (fx, fz) lbf at speed ft/s.
    void press(float x, float z, float fx, float fz, float speed) {
        wheel->point[0] = x;
        wheel->point[1] = 0;
        wheel->point[2] = z;
        wheel->depth = 0.05f;
        wheel->feedback.f1[0] = fx;
        wheel->feedback.f1[1] = 0;
        wheel->feedback.f1[2] = fz;
        dBodySetLinearVel(wheel->body, speed, 0, 0);
    }
    int32_t marks() const {
        return (bike->wheel_mark_write - bike->wheel_mark_read + BIKE_WHEEL_MARKS) %
               BIKE_WHEEL_MARKS;
    }
    std::vector<float> heights() const {
        const Heightfield* hf = current_terrain;
        return std::vector<float>(hf->heights, hf->heights + hf->grid_size * hf->grid_size);
    }
    // The frame's place on the ground.
    float frame_x() const { return (float)dBodyGetPosition(bike->bodies[BIKE_FRAME])[0]; }
    float frame_z() const { return (float)dBodyGetPosition(bike->bodies[BIKE_FRAME])[2]; }
    WheelContact* wheel = nullptr;
};

TEST_F(RutTest, AMarkNeedsAPushAndSpeed) {
    struct MarkCase {
        float fx, fz, speed;
        int committed;
        float push_x; // as stored, speed blend included
    };
    const MarkCase cases[] = {
        {200, 0, 20, 1, 200},                        // fast and pushing hard
        {200, 0, 12.5f, 1, 100}, {200, 0, 10, 0, 0}, // the speed blend fades the push
        {40, 30, 20, 0, 40},                         // |push| = 50 is not above erode_lower
        {40, 31, 20, 1, 40},     {0, 0, 20, 0, 0},
    };
    for (const MarkCase& c : cases) {
        bike->wheel_mark_read = bike->wheel_mark_write = 0;
        press(frame_x(), frame_z(), c.fx, c.fz, c.speed);
        bike_add_wheel_mark(bike, wheel);
        EXPECT_EQ(bike->wheel_mark_write, c.committed) << c.fx << " " << c.fz << " " << c.speed;
        EXPECT_NEAR(bike->wheel_marks[0].push_x, c.push_x, 1e-3);
        EXPECT_EQ(bike->wheel_marks[0].x, frame_x());
    }
    press(frame_x(), frame_z(), 200, 0, 20);
    wheel->depth = 0;
    bike->wheel_mark_write = 0;
    bike_add_wheel_mark(bike, wheel);
    EXPECT_EQ(bike->wheel_mark_write, 0) << "off the ground";
}

TEST_F(RutTest, MarksNearTheBikeWaitAndTheRingHolds1023) {
    std::vector<float> before = heights();
    press(frame_x() + 3, frame_z(), 300, 0, 20);
    for (int32_t t = 0; t < 1100; t++) bike_make_ruts(bike);
    EXPECT_EQ(marks(), 1023);
    EXPECT_EQ(heights(), before) << "a mark closer than 10 ft is never dug";
    int32_t write = bike->wheel_mark_write;
    bike_make_ruts(bike);
    EXPECT_EQ(bike->wheel_mark_write, write) << "a full ring takes no more";
}

TEST_F(RutTest, NoRutsAtDepthZero) {
    rut_depth = 0;
    std::vector<float> before = heights();
    press(frame_x() + 30, frame_z(), 300, 0, 20);
    for (int32_t t = 0; t < 50; t++) bike_make_ruts(bike);
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(heights(), before);
}

TEST_F(RutTest, AMarkLeftBehindIsDugWithItsHeap) {
    // A mark on a grid sample 20 ft from the frame, pushed along +x; the heap one sample over.
    current_terrain->erosion[0][EROSION_DISPLACEMENT] = 4;
    float x = 4.0f * (float)(int)((frame_x() + 20) / 4), z = 4.0f * (float)(int)(frame_z() / 4);
    press(x, z, 200, 0, 20);
    bike_make_ruts(bike);
    EXPECT_EQ(marks(), 0) << "dug in the same tick";
    const Heightfield* hf = current_terrain;
    // c = (200 - 50) / (150 - 50) clamps to 1: the heap is 4 ft against the push, at the edge
    // of the hollow's 4 ft brush.
    float depth = 100.0f / 2048;
    EXPECT_FLOAT_EQ(terrain_height_at(hf, x, z), -depth);
    EXPECT_FLOAT_EQ(terrain_height_at(hf, x - 4, z), depth);
    double sum = 0;
    for (float h : heights()) sum += h;
    EXPECT_NEAR(sum, 0, 1e-4) << "what the hollow takes, the heap gets";
}

TEST_F(RutTest, FourMarksAreDugATick) {
    bike->wheel_mark_read = bike->wheel_mark_write = 0;
    for (int32_t i = 0; i < 6; i++) {
        press(frame_x() + 20 + 5 * (float)i, frame_z(), 200, 0, 20);
        bike_add_wheel_mark(bike, wheel);
    }
    ASSERT_EQ(marks(), 6);
    wheel->depth = 0;
    bike_make_ruts(bike);
    EXPECT_EQ(marks(), 2);
    bike_make_ruts(bike);
    EXPECT_EQ(marks(), 0);
}

TEST_F(RutTest, NoHeapUpASteepBank) {
    // Ground rising toward -x by 1 ft per ft: the heap point 2 ft that way is 2 ft higher,
    // beyond 2 ft x 0.25.
    Heightfield* hf = current_terrain;
    for (int32_t j = 0; j < hf->grid_size; j++)
        for (int32_t i = 0; i < hf->grid_size; i++)
            hf->heights[j * hf->grid_size + i] = 1024.0f - 4.0f * (float)i;
    std::vector<float> before = heights();
    press(frame_x() + 20, frame_z(), 200, 0, 20);
    bike_make_ruts(bike);
    EXPECT_EQ(marks(), 0) << "consumed";
    EXPECT_EQ(heights(), before) << "without digging";
}

// A tile whose lower and upper erosion forces are equal digs fully once the push reaches them,
// and never writes a NaN into the ground.
TEST_F(RutTest, AnEmptyErosionSpanIsAStep) {
    current_terrain->erosion[0][EROSION_LOWER] = 100;
    current_terrain->erosion[0][EROSION_UPPER] = 100;
    current_terrain->erosion[0][EROSION_OFF_SPEED] = 15;
    current_terrain->erosion[0][EROSION_ON_SPEED] = 15;
    press(frame_x() + 20, frame_z(), 150, 0, 20);
    bike_make_ruts(bike);
    EXPECT_EQ(marks(), 0);
    double dug = 0;
    for (float h : heights()) {
        ASSERT_TRUE(isfinite(h));
        dug += fabs(h);
    }
    EXPECT_GT(dug, 0);
}

} // namespace
