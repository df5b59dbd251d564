// Roost particles: the pool and its billboards, the density cap, fractional counts, dirt that
// needs a slip and splash that does not, the fan of dirt off a spinning tyre, growing, fading and
// landing, an exhausted pool, and a spray that repeats with the random seed.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

#include "roost_fixture.h"

namespace {

// Spawns roost particles, directly or from wheel contacts filled in by hand, and checks the live
// list, the free list and the billboards afterwards. Particles live in one global pool: a spawn
// moves a slot from the free list to the live list, an update moves, fades and lands it, and a
// reset puts the slots back. Tests that count the particles of a single call therefore reset the
// pool before each round. The random generator is shared too; the fixture seeds it before a test
// body runs, so the statistical checks repeat from run to run.
const double pi = 3.14159265358979323846;

TEST_F(RoostTest, ResetPutsEveryParticleOnTheFreeListInOrder) {
    ASSERT_EQ(billboard_list.count, ROOST_PARTICLES);
    for (int32_t i = 0; i < ROOST_PARTICLES; i++) {
        EXPECT_EQ(roost_pool.particles[i].billboard, i);
        // A non-zero texture on every billboard, so the zeros checked at the end can only come
        // from the reset.
        billboard_at(i)->texture = 5;
    }
    float p[3] = {1, 2, 3}, v[3] = {0, 1, 0};
    // One particle has to be live here, or the reset would find the free list just as SetUp left
    // it.
    ASSERT_TRUE(roost_spawn(p, v, kind()));
    roost_pool_reset();
    EXPECT_EQ(roost_pool.live, nullptr);
    const RoostParticle* q = roost_pool.free_list;
    for (int32_t i = 0; i < ROOST_PARTICLES; i++, q = q->next)
        ASSERT_EQ(q, &roost_pool.particles[i]);
    // Null after exactly ROOST_PARTICLES steps: the list has no extra slot and no loop.
    EXPECT_EQ(q, nullptr);
    for (int32_t i = 0; i < ROOST_PARTICLES; i++) EXPECT_EQ(billboard_at(i)->texture, 0u);
}

TEST_F(RoostTest, BeforeATrackLoadParticlesShowNothing) {
    // The flag must be cleared before the reset, because the reset is what gives the slots
    // billboard -1 while the pool is unlinked.
    roost_pool.linked = 0;
    roost_pool_reset();
    billboard_at(0)->texture = 9;
    float p[3] = {1, 2, 3}, v[3] = {0, 1, 0};
    ASSERT_TRUE(roost_spawn(p, v, kind()));
    EXPECT_EQ(roost_pool.live->billboard, -1);
    // The update has to skip index -1. A texture of 9 surviving on billboard 0 shows that the
    // particle did not fall back to the first entry.
    roost_update();
    EXPECT_EQ(billboard_at(0)->texture, 9u) << "the track's own first billboard stays as it is";
}

TEST_F(RoostTest, ASpawnShowsItsKindOnItsBillboard) {
    RoostType* type = kind();
    type->size = 0.5f;
    type->texture = 31;
    type->r = 10, type->g = 20, type->b = 30, type->a = 40;
    float p[3] = {100, 7, 200}, v[3] = {1, 2, 3};
    ASSERT_TRUE(roost_spawn(p, v, type));
    // With one particle spawned, the head of the live list is that particle.
    const RoostParticle* live = roost_pool.live;
    const Billboard* b = billboard_at(live->billboard);
    EXPECT_EQ(b->x, 100);
    EXPECT_EQ(b->y, 7);
    EXPECT_EQ(b->z, 200);
    EXPECT_EQ(b->height, 0.5f);
    EXPECT_EQ(b->texture, 31u);
    EXPECT_EQ(b->tint[0], 10);
    EXPECT_EQ(b->tint[3], 40);
    // The particle keeps a pointer to its kind, not a copy, so the kind must outlive it.
    EXPECT_EQ(live->type, type);
}

TEST_F(RoostTest, DensityCapsEachKindAndWheel) {
    // A count of 50 lies above every cap tested, so the density alone decides how many are thrown.
    set_dirt(kind(), 50);
    touch(&bike->front_contact, 20);
    touch(&bike->rear_contact, 20);
    struct DensityCase {
        int32_t density;
        int32_t low, high; // particles of both wheels in one tick
    };
    // Density 1000 allows 10 a wheel, 20 for both. At 150 the cap is 1.5, so a wheel throws 1 or 2
    // and the pair 2 to 4. At 99 it is 0.99, so a wheel may throw none or one.
    const DensityCase cases[] = {{1000, 20, 20}, {150, 2, 4}, {0, 0, 0}, {99, 0, 2}};
    for (const DensityCase& c : cases) {
        roost_density = c.density;
        int32_t total = 0, twos = 0;
        for (int32_t t = 0; t < 400; t++) {
            roost_pool_reset();
            bike_spawn_roost(bike, 1);
            int32_t n = live_count();
            EXPECT_GE(n, c.low) << c.density;
            EXPECT_LE(n, c.high) << c.density;
            total += n;
            // Counts the ticks in which both wheels were capped at 2.
            twos += n == 4;
        }
        if (c.density == 150) {
            // Two independent draws would give 4 particles in a quarter of the ticks. Half the
            // ticks means both wheels share one rounding of the cap.
            EXPECT_NEAR(twos / 400.0, 0.5, 0.1) << "half the ticks cap at 2";
        }
        if (c.density == 0) {
            EXPECT_EQ(total, 0);
        }
    }
}

TEST_F(RoostTest, AFractionalCountThrowsOneMoreAsOftenAsItSays) {
    set_dirt(kind(), 2.5f);
    touch(&bike->front_contact, 20);
    int32_t threes = 0;
    for (int32_t t = 0; t < 1000; t++) {
        roost_pool_reset();
        // The 1 keeps the contact set by touch, and a cap of 10 is too high to cut a count of 2.5.
        wheel_spawn_roost(&bike->front_contact, 1, 10, (float)(pi / 8));
        int32_t n = live_count();
        ASSERT_TRUE(n == 2 || n == 3) << n;
        threes += n == 3;
    }
    // The deviation of 1000 even draws is about 0.016, so 0.06 leaves nearly four of them.
    EXPECT_NEAR(threes / 1000.0, 0.5, 0.06);
}

TEST_F(RoostTest, DirtNeedsASlipAndSplashDoesNot) {
    set_dirt(kind(), 4);
    kind()->slip_threshold = 4;
    touch(&bike->front_contact, 3.9f);
    wheel_spawn_roost(&bike->front_contact, 1, 10, (float)(pi / 8));
    EXPECT_EQ(live_count(), 0) << "a tyre rolling cleanly throws no dirt";
    // Exactly at the threshold counts as slipping: 3.9 throws nothing, 4.0 throws the full count.
    touch(&bike->front_contact, 4.0f);
    wheel_spawn_roost(&bike->front_contact, 1, 10, (float)(pi / 8));
    EXPECT_EQ(live_count(), 4);

    roost_pool_reset();
    kind()->kind = 2;
    // A threshold of 100 with no slip at all would stop dirt; a splash ignores both.
    kind()->slip_threshold = 100;
    touch(&bike->front_contact, 0);
    // Travel along -z puts the two sides of the wheel's path on -x and +x, which the sign test
    // below relies on.
    dBodySetLinearVel(bike->bodies[BIKE_FRONT_WHEEL], 0, 0, -30);
    wheel_spawn_roost(&bike->front_contact, 1, 10, (float)(pi / 8));
    ASSERT_EQ(live_count(), 4);
    // Two jets rise at 45 degrees, one to each side of the way the wheel goes, by turns.
    int32_t sides[2] = {0, 0};
    for (const RoostParticle* p = roost_pool.live; p; p = p->next) {
        EXPECT_GT(p->velocity[1], 0);
        sides[p->velocity[0] > 0]++;
    }
    EXPECT_EQ(sides[0], 2);
    EXPECT_EQ(sides[1], 2);
}

// The kind and contact match the splash above except that the wheel body gets no velocity. A
// splash needs the wheel to travel, whatever the slip.
TEST_F(RoostTest, ASplashFromAWheelStandingStillThrowsNothing) {
    kind()->kind = 2;
    kind()->count = 4;
    touch(&bike->front_contact, 0);
    wheel_spawn_roost(&bike->front_contact, 1, 10, (float)(pi / 8));
    EXPECT_EQ(live_count(), 0);
}

TEST_F(RoostTest, NothingWithoutContactOrOnAPlainTile) {
    set_dirt(kind(), 4);
    touch(&bike->front_contact, 20);
    // The rest of the contact stays valid, so depth 0 alone has to stop the spray.
    bike->front_contact.depth = 0;
    wheel_spawn_roost(&bike->front_contact, 1, 10, (float)(pi / 8));
    EXPECT_EQ(live_count(), 0);
    kind()->kind = 0;
    // Restores the depth cleared above; otherwise the missing contact would hide the effect of
    // kind 0.
    touch(&bike->front_contact, 20);
    wheel_spawn_roost(&bike->front_contact, 1, 10, (float)(pi / 8));
    EXPECT_EQ(live_count(), 0);
}

// A played-back wheel is tested against the ground here: high above it, no contact.
TEST_F(RoostTest, APlayedBackWheelFindsItsOwnContact) {
    set_dirt(kind(), 4);
    bike_move(bike, 0, 5, 0);
    // A stale contact on purpose: with 0 as the second argument the call must find its own contact
    // and overwrite this depth.
    touch(&bike->front_contact, 20);
    wheel_spawn_roost(&bike->front_contact, 0, 10, (float)(pi / 8));
    EXPECT_EQ(bike->front_contact.depth, 0);
    EXPECT_EQ(live_count(), 0);

    // Pressed 0.1 ft into the ground and spun against it.
    WheelContact* wheel = &bike->front_contact;
    const dReal* c = dBodyGetPosition(wheel->body);
    // The axle should end up one tyre radius above the ground less 0.1, and bike_move takes an
    // offset, hence the subtraction of the present height.
    float lift = wheel->ring_radius + wheel->tube_radius - 0.1f - (float)c[1];
    bike_move(bike, 0, lift, 0);
    dBodySetAngularVel(wheel->body, 40, 0, 0);
    wheel_spawn_roost(wheel, 0, 10, (float)(pi / 8));
    EXPECT_GT(wheel->depth, 0);
    EXPECT_NEAR(wheel->point[1], -0.1, 0.01) << "the tyre's deepest point";
    // Spin of 40 rad/s about the x axle moves the tyre surface along z at 40 times its radius,
    // over 20 ft/s for a radius above half a foot.
    EXPECT_GT(fabsf(wheel->point_velocity[2]), 20);
    EXPECT_EQ(live_count(), 4);
}

// One particle a tick starts exactly on the tyre, turned back about the axle by up to the spread.
TEST_F(RoostTest, ASpinningTyreFlingsDirtWithinItsSpread) {
    set_dirt(kind(), 1);
    for (int wheel_index = 0; wheel_index < 2; wheel_index++) {
        WheelContact* wheel = wheel_index == 0 ? &bike->front_contact : &bike->rear_contact;
        // The front wheel is bounded by the pi/8 its call passes. The rear call passes a full
        // turn, so there the kind's own slow_angle is the tighter bound.
        double limit = wheel_index == 0 ? pi / 8 : kind()->slow_angle;
        dBodySetLinearVel(wheel->body, 0, 0, -10);
        double widest = 0;
        for (int32_t t = 0; t < 300; t++) {
            roost_pool_reset();
            touch(wheel, 25);
            wheel_spawn_roost(wheel, 1, 10, wheel_index == 0 ? (float)(pi / 8) : (float)(2 * pi));
            ASSERT_EQ(live_count(), 1);
            const float* p = roost_pool.live->position;
            const dReal* centre = dBodyGetPosition(wheel->body);
            double ay = p[1] - centre[1], az = p[2] - centre[2];
            double by = wheel->point[1] - centre[1], bz = wheel->point[2] - centre[2];
            // The angle at the axle between particle and contact point, from their dot product in
            // the y-z plane. It has no sign, so it measures how far the dirt turned, not which
            // way.
            double angle =
                acos((ay * by + az * bz) / sqrt((ay * ay + az * az) * (by * by + bz * bz)));
            EXPECT_NEAR(p[0], wheel->point[0], 1e-4) << "turned about the axle only";
            widest = angle > widest ? angle : widest;
        }
        EXPECT_LE(widest, limit + 1e-4) << wheel_index;
        // The lower bound catches a spread that is too narrow: among 300 draws some should come
        // near the limit.
        EXPECT_GT(widest, 0.8 * limit) << wheel_index;
        dBodySetLinearVel(wheel->body, 0, 0, 0);
    }
}

TEST_F(RoostTest, ParticlesGrowFadeAndFallUnderGravityAndDrag) {
    RoostType* type = kind();
    type->drag = 0.5f;
    type->grow = 4;
    float p[3] = {500, 50, 500}, v[3] = {10, 400, 0};
    ASSERT_TRUE(roost_spawn(p, v, type));
    RoostParticle* particle = roost_pool.live;
    const Billboard* b = billboard_at(particle->billboard);
    roost_update();
    float dt = 1.0f / 128;
    // Position moves by the velocity from before this tick's drag and gravity.
    EXPECT_FLOAT_EQ(particle->position[0], 500 + 10 * dt);
    EXPECT_FLOAT_EQ(particle->velocity[0], 10 - 10 * (dt * 0.5f));
    // In numbers: 400 - 1.5625 for drag - 0.25 for gravity = 398.1875.
    EXPECT_FLOAT_EQ(particle->velocity[1], 400 - 400 * (dt * 0.5f) - 32 * dt);
    EXPECT_FLOAT_EQ(b->height, 0.25f + dt * 4);
    EXPECT_EQ(b->x, particle->position[0]);
    // Alpha falls linearly and is cut to a whole number: 255 x 127/128 = 253.008 gives 253, and
    // after 127 ticks 255/128 = 1.99 gives 1.
    EXPECT_EQ(b->tint[3], 253);
    for (int32_t t = 1; t < 127; t++) roost_update();
    EXPECT_EQ(b->tint[3], 1);
    EXPECT_EQ(b->tint[0], 255);
    roost_update();
    EXPECT_EQ(b->tint[3], 0) << "gone from 255 in 128 ticks";
    roost_update();
    EXPECT_EQ(b->tint[3], 0);
    // Fading out does not free a particle. It keeps its slot until it lands, and this one is still
    // high in the air.
    EXPECT_EQ(live_count(), 1);
}

TEST_F(RoostTest, ARisingParticleUnderGroundLivesUntilItFalls) {
    float p[3] = {500, -3, 500}, v[3] = {0, 2, 0};
    ASSERT_TRUE(roost_spawn(p, v, kind()));
    // The pointer stays usable after the particle dies, since slots belong to the pool's array and
    // are never deallocated.
    RoostParticle* particle = roost_pool.live;
    int32_t ticks = 0;
    // Gravity takes 32/128 = 0.25 ft/s a tick, so without drag a rise of 2 ft/s reaches zero after
    // 8 ticks and turns down on the 9th. The limit of 100 keeps a particle that never dies from
    // hanging the test.
    while (roost_pool.live && ticks < 100) {
        roost_update();
        ticks++;
        // Under the ground all along: it goes on the first tick it moves down, not before.
        if (roost_pool.live)
            EXPECT_GE(particle->velocity[1], 0) << ticks;
        else
            EXPECT_LT(particle->velocity[1], 0) << ticks;
    }
    EXPECT_GT(ticks, 5);
    EXPECT_LT(ticks, 12);
    EXPECT_EQ(roost_pool.free_list, particle) << "back at the head of the free list";
    EXPECT_EQ(billboard_at(particle->billboard)->texture, 0u);
}

TEST_F(RoostTest, AnExhaustedPoolDropsNewParticles) {
    float p[3] = {500, 100, 500}, v[3] = {0, 100, 0};
    for (int32_t i = 0; i < ROOST_PARTICLES; i++) ASSERT_TRUE(roost_spawn(p, v, kind()));
    EXPECT_FALSE(roost_spawn(p, v, kind()));
    EXPECT_EQ(free_count(), 0);
    set_dirt(kind(), 4);
    touch(&bike->front_contact, 20);
    // The wheels want to throw more, but a full pool drops the new particles without disturbing
    // the live ones.
    bike_spawn_roost(bike, 1);
    EXPECT_EQ(live_count(), ROOST_PARTICLES);
    // One lands: there is room for one again.
    float low[3] = {500, 0.5f, 500}, down[3] = {0, -100, 0};
    RoostParticle* last = roost_pool.live;
    memcpy(last->position, low, sizeof low);
    memcpy(last->velocity, down, sizeof down);
    // One tick carries it from 0.5 to 0.5 - 100/128 = -0.28, below the flat ground and falling.
    // The others are at 100 and rising, so exactly one slot comes free.
    roost_update();
    EXPECT_EQ(free_count(), 1);
    EXPECT_TRUE(roost_spawn(p, v, kind()));
    EXPECT_FALSE(roost_spawn(p, v, kind()));
}

// The same seed gives the same spray, particle for particle and bit for bit.
TEST_F(RoostTest, TheSprayRepeatsWithTheSeed) {
    set_dirt(kind(), 6.3f);
    kind(1)->kind = 2;
    kind(1)->count = 2.5f;
    dBodySetLinearVel(bike->bodies[BIKE_FRONT_WHEEL], 1, 0, -12);
    dBodySetAngularVel(bike->bodies[BIKE_REAR_WHEEL], 30, 0, 0);
    std::vector<float> runs[2];
    for (int run = 0; run < 2; run++) {
        // Resetting restores the free list's order, so both runs take the same slots and walk the
        // live list in the same sequence.
        roost_pool_reset();
        seed_random(99);
        for (int32_t t = 0; t < 20; t++) {
            // Both runs see the same tick numbers, so any dependence on the race clock repeats as
            // well.
            race_state.current_tick = t;
            touch(&bike->front_contact, 9);
            touch(&bike->rear_contact, -14);
            bike_spawn_roost(bike, 1);
            roost_update();
        }
        for (const RoostParticle* p = roost_pool.live; p; p = p->next)
            for (int i = 0; i < 3; i++) {
                runs[run].push_back(p->position[i]);
                runs[run].push_back(p->velocity[i]);
            }
    }
    // A particle adds six floats, so more than 100 means at least 17 live particles in the
    // comparison.
    ASSERT_GT(runs[0].size(), 100u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
    // Equal bytes could still be equal NaNs, so finiteness needs its own check.
    for (float x : runs[0]) ASSERT_TRUE(isfinite(x));
}

} // namespace
