// Shape contacts: sphere against a triangle, sphere pairs in their three modes, shape pairs and
// a shape against a wheel's tube.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "physics_fixture.h"

namespace {

// Flat, up-facing: V0 (0,0,0), V1 (0,0,4), V2 (4,0,0); edges along z, the diagonal, along x.
const Vec3 flat_triangle[3] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}};
// Sloped 45 degrees, rising toward +x.
const Vec3 slope_triangle[3] = {{0, 0, 0}, {0, 0, 4}, {4, 4, 0}};

// One sphere placed against one triangle, with the expected result. Depth is the radius minus the
// distance to the nearest feature, so it goes negative when the sphere falls short.
struct SphereTriangleCase {
    const char* what;
    const Vec3* triangle;
    Vec3 centre;
    float radius;
    float depth;
    Vec3 point; // checked when depth > 0 or wrote
    Vec3 normal;
    // False means the triangle is rejected before the outputs are touched, so the caller's old
    // point and normal must survive.
    bool writes; // point and normal written
};

// The last case's centre is (0.3, 0.1, -0.2) away from V2, about 0.374, which leaves a depth of
// about 0.126 for radius 0.5.
const float r2 = sqrtf(0.09f + 0.01f + 0.04f); // vertex case distance

// The contact point is the centre moved one radius against the normal, so it lies on the sphere
// and not on the triangle: a centre at 0.49 gives a point at y = -0.01. The face is one-sided: a
// centre 0.7 below it still gets the upward normal, with depth 0.5 + 0.7 = 1.2. The slope case
// projects onto the face at (3, 3, 0.5), yet its centre at x = 5.12 lies outside the triangle seen
// from above, and that rejects it.
const SphereTriangleCase sphere_triangle_cases[] = {
    {"resting on the face", flat_triangle, {1, 0.5f, 1}, 0.5f, 0, {1, 0, 1}, {0, 1, 0}, true},
    {"lowered into the face",
     flat_triangle,
     {1, 0.49f, 1},
     0.5f,
     0.01f,
     {1, -0.01f, 1},
     {0, 1, 0},
     true},
    {"centre deep under the face",
     flat_triangle,
     {1, -0.7f, 1},
     0.5f,
     1.2f,
     {1, -1.2f, 1},
     {0, 1, 0},
     true},
    {"deep under a slope, outside its vertical prism",
     slope_triangle,
     {3 + 2.1213203f, 3 - 2.1213203f, 0.5f},
     0.5f,
     0,
     {0, 0, 0},
     {0, 0, 0},
     false},
    {"beside the first edge",
     flat_triangle,
     {-0.3f, 0.1f, 2},
     0.5f,
     0.5f - sqrtf(0.1f),
     {-0.3f + 0.5f * 0.3f / sqrtf(0.1f), 0.1f - 0.5f * 0.1f / sqrtf(0.1f), 2},
     {-0.3f / sqrtf(0.1f), 0.1f / sqrtf(0.1f), 0},
     true},
    {"near a vertex but inside the diagonal's span",
     flat_triangle,
     {-0.2f, 0, -0.05f},
     0.5f,
     0.5f - 3.0052f,
     {0, 0, 0},
     {0, 0, 0},
     true},
    {"past every edge's span: the nearest vertex",
     flat_triangle,
     {4.3f, 0.1f, -0.2f},
     0.5f,
     0.5f - r2,
     {4.3f - 0.5f * 0.3f / r2, 0.1f - 0.5f * 0.1f / r2, -0.2f + 0.5f * 0.2f / r2},
     {0.3f / r2, 0.1f / r2, -0.2f / r2},
     true},
};

// A tolerance of 0 demands exact equality, which the tests use for values that must be untouched
// or copied unchanged.
void expect_vec_near(Vec3 a, Vec3 b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The defaults suit tests that look only at geometry or joints; the penalty test sets spring and
// damping itself.
ShapeSphere sphere_at(float x, float y, float z, float radius, float friction = 1,
                      float spring = 1000, float damping = 100) {
    return ShapeSphere{{x, y, z}, radius, friction, spring, damping};
}

// Reads the force gathered on the body since the last step. A world step clears it, so it has to
// be read before stepping.
Vec3 body_force(dBodyID body) {
    return v3_from_dreal(dBodyGetForce(body));
}

} // namespace

using SpherePairs = BikePhysicsTest;

TEST(ShapeContacts, SphereAgainstOneTriangle) {
    for (const SphereTriangleCase& c : sphere_triangle_cases) {
        // 99 is far from every expected result, so an output that was not written is easy to tell
        // from one that was.
        Vec3 point = {99, 99, 99}, normal = {99, 99, 99};
        float depth = sphere_triangle_depth(&point, &normal, c.centre, c.radius, c.triangle);
        EXPECT_NEAR(depth, c.depth, 2e-4f) << c.what;
        if (!c.writes) {
            expect_vec_near(point, v3(99, 99, 99), 0, c.what);
            continue;
        }
        // The case is picked by a word in its description, so rewording that text changes which
        // checks run. Its depth is 0.5 less the distance from the diagonal's line, 4.25 / sqrt(2)
        // = 3.005.
        if (strstr(c.what, "diagonal")) {
            // Measured against edge 1 (the diagonal): the normal points from it back past V0.
            expect_vec_near(normal, v3(-0.70710677f, 0, -0.70710677f), 1e-5f, c.what);
            continue;
        }
        expect_vec_near(point, c.point, 1e-5f, c.what);
        expect_vec_near(normal, c.normal, 1e-5f, c.what);
    }
}

TEST(ShapeContacts, DegenerateTriangleTouchesNothing) {
    // Three points on a line span no area, so there is no face normal to scale to unit length. The
    // sphere's centre lies right on the line, where a plain distance test would report a depth of
    // 1.
    const Vec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    Vec3 point, normal;
    EXPECT_LE(sphere_triangle_depth(&point, &normal, v3(1, 0, 0), 1, line), 0);
}

TEST_F(SpherePairs, SpheresExactlyTouchingDoNotOverlap) {
    // Radii 1 and 0.5 and a distance of 1.5 are exact in binary, so the touching case is a true
    // tie and not a rounding accident.
    ShapeSphere a = sphere_at(0, 0, 0, 1), b = sphere_at(1.5f, 0, 0, 0.5f);
    dBodyID body = make_body(0, 0, 0);
    // A null body stands for the static world, and a null record is allowed when the caller wants
    // no contact data.
    EXPECT_EQ(sphere_collide_sphere(&a, body, &b, NULL, SPHERE_JOINT, NULL), 0);
    EXPECT_EQ(dBodyGetNumJoints(body), 0);
    // An overlap of just 0.001 already counts and makes a joint, so there is no slack around the
    // tie.
    b.centre[0] = 1.499f;
    EXPECT_EQ(sphere_collide_sphere(&a, body, &b, NULL, SPHERE_JOINT, NULL), 1);
    EXPECT_EQ(dBodyGetNumJoints(body), 1);
}

TEST_F(SpherePairs, SpheresWithoutBodiesOnlyAnswer) {
    ShapeSphere a = sphere_at(0, 0, 0, 1), b = sphere_at(1, 0, 0, 1);
    WheelContact record = WheelContact();
    // A depth of -7 cannot come from an overlap, so it shows whether the record was written.
    record.depth = -7;
    // With no body on either side there is nothing to push, yet the answer is still 1 for
    // overlapping spheres.
    EXPECT_EQ(sphere_collide_sphere(&a, NULL, &b, NULL, SPHERE_JOINT, &record), 1);
    EXPECT_EQ(record.depth, -7); // nothing written
}

TEST_F(SpherePairs, ReportModeFillsTheRecordOnly) {
    ShapeSphere a = sphere_at(0, 0, 0, 1), b = sphere_at(1.5f, 0, 0, 1);
    dBodyID body_a = make_body(0, 0, 0), body_b = make_body(1.5, 0, 0);
    dBodySetLinearVel(body_a, 1, 2, 3);
    WheelContact record;
    // Fills the record with non-zero bytes, so the zero feedback checked below must have been
    // written by the call.
    memset(&record, 0x7f, sizeof record);
    EXPECT_EQ(sphere_collide_sphere(&a, body_a, &b, body_b, SPHERE_REPORT, &record), 1);
    // Depth 0.5: the middle of the overlap lies 0.75 from A along the line of centres.
    EXPECT_FLOAT_EQ(record.depth, 0.5f);
    expect_vec_near(v3_from(record.point), v3(0.75f, 0, 0), 1e-6f, "point");
    expect_vec_near(v3_from(record.normal), v3(1, 0, 0), 0, "normal");
    // This is A's velocity at the contact point. A does not spin, so it equals A's linear
    // velocity.
    expect_vec_near(v3_from(record.point_velocity), v3(1, 2, 3), 1e-6f, "velocity");
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(record.feedback.f1[i], 0);
        EXPECT_EQ(record.feedback.t1[i], 0);
        EXPECT_EQ(record.feedback.f2[i], 0);
        EXPECT_EQ(record.feedback.t2[i], 0);
    }
    // Reporting must leave the simulation alone: no joint and, below, no force on either body.
    EXPECT_EQ(dBodyGetNumJoints(body_a), 0);
    expect_vec_near(body_force(body_a), v3(0, 0, 0), 0, "no force on A");
    expect_vec_near(body_force(body_b), v3(0, 0, 0), 0, "no force on B");
}

TEST_F(SpherePairs, JointModePushesBAwayFromA) {
    ShapeSphere a = sphere_at(0, 0, 0, 1, 0.5f), b = sphere_at(0, 1.5f, 0, 1, 0.8f);
    dBodyID body_a = make_body(0, 0, 0), body_b = make_body(0, 1.5, 0);
    // Gravity would pull both bodies down and blur the check. Without it the contact is the only
    // thing that can move them.
    dBodySetGravityMode(body_a, 0);
    dBodySetGravityMode(body_b, 0);
    EXPECT_EQ(sphere_collide_sphere(&a, body_a, &b, body_b, SPHERE_JOINT, NULL), 1);
    ASSERT_EQ(dBodyGetNumJoints(body_b), 1);
    dJointID joint = dBodyGetJoint(body_b, 0);
    EXPECT_EQ(dJointGetType(joint), dJointTypeContact);
    // The order matters: a contact joint's normal points into its first body, so B comes first to
    // be pushed away from A.
    EXPECT_EQ(dJointGetBody(joint, 0), body_b);
    EXPECT_EQ(dJointGetBody(joint, 1), body_a);
    dWorldStep(physics_world, bike_tick_length);
    // Contact joints serve a single step. Left in the group, they would go on acting in later
    // steps.
    dJointGroupEmpty(contact_joint_group);
    EXPECT_GT(dBodyGetLinearVel(body_b)[1], 0);
    EXPECT_LT(dBodyGetLinearVel(body_a)[1], 0);
}

TEST_F(SpherePairs, JointModeToTheStaticWorld) {
    ShapeSphere a = sphere_at(0, 0, 0, 1), b = sphere_at(0, 1.5f, 0, 1);
    dBodyID body_b = make_body(0, 1.5, 0);
    EXPECT_EQ(sphere_collide_sphere(&a, NULL, &b, body_b, SPHERE_JOINT, NULL), 1);
    ASSERT_EQ(dBodyGetNumJoints(body_b), 1);
    // The joint's second body is null, which ties B to the static world.
    EXPECT_EQ(dJointGetBody(dBodyGetJoint(body_b, 0), 1), (dBodyID)0);
}

// A sphere held pressed into a static one under it, sliding over it at 10 ft/s for an eighth
// of a second: an object's grip slows it far more than the grip between two bikes' parts, which
// still slows it some. At full grip a wheel wedged against another bike was towed along by it.
TEST_F(SpherePairs, BikeJointsGripLessThanJoints) {
    // The same slide is run once per mode, and kept[] holds the speed left over, so a higher value
    // means less grip.
    const int32_t modes[2] = {SPHERE_JOINT, SPHERE_BIKE_JOINT};
    float kept[2];
    for (int m = 0; m < 2; m++) {
        dBodyID body_b = make_body(0, 1.9, 0);
        dBodySetLinearVel(body_b, 10, 0, 0);
        // 16 ticks of 1/128 s make the eighth of a second.
        for (int32_t tick = 0; tick < 16; tick++) {
            // Held pressed into the sphere under it, as a wedged wheel is.
            const dReal* v = dBodyGetLinearVel(body_b);
            // Vertical speed and spin are cleared every tick. Otherwise the contact would push the
            // sphere off, or friction would set it rolling and the sliding would fade for the
            // wrong reason.
            dBodySetLinearVel(body_b, v[0], 0, v[2]);
            dBodySetAngularVel(body_b, 0, 0, 0);
            const dReal* p = dBodyGetPosition(body_b);
            // Radii of 1 + 1 against a height of 1.9 keep the overlap at 0.1 for both modes, so
            // they are compared under the same pressure.
            dBodySetPosition(body_b, p[0], 1.9, p[2]);
            // The lower sphere is placed under B anew every tick, which keeps the normal vertical.
            // Having no body it has no velocity, so B's whole speed counts as sliding.
            ShapeSphere a = sphere_at((float)p[0], 0, (float)p[2], 1);
            ShapeSphere b = sphere_at((float)p[0], (float)p[1], (float)p[2], 1);
            sphere_collide_sphere(&a, NULL, &b, body_b, modes[m], NULL);
            dWorldStep(physics_world, bike_tick_length);
            // Without this, each tick's joint would stay and add its grip to the next one's.
            dJointGroupEmpty(contact_joint_group);
        }
        kept[m] = (float)dBodyGetLinearVel(body_b)[0];
    }
    // The bike mode must keep at least 2 ft/s more than the plain joint, and the next check makes
    // sure it still loses more than 1 of the original 10.
    EXPECT_GT(kept[1], kept[0] + 2.0f);
    EXPECT_LT(kept[1], 9.0f);
}

TEST_F(SpherePairs, PenaltyModeForcesAreSpringDamperClamped) {
    // Softer sphere's values count: kp 400, kd 10; depth 0.5 and closing speed 2 along n.
    ShapeSphere a = sphere_at(0, 0, 0, 1, 1, 400, 50), b = sphere_at(1.5f, 0, 0, 1, 1, 900, 10);
    dBodyID body_a = make_body(0, 0, 0), body_b = make_body(1.5, 0, 0);
    dBodySetLinearVel(body_a, 2, 0, 0);
    EXPECT_EQ(sphere_collide_sphere(&a, body_a, &b, body_b, SPHERE_PENALTY, NULL), 1);
    // The lower spring and the lower damping are chosen separately, here one from each sphere: 10
    // x 2 + 400 x 0.5 = 220.
    float force = 10 * 2 + 400 * 0.5f;
    expect_vec_near(body_force(body_b), v3(force, 0, 0), 1e-4f, "B pushed along n");
    expect_vec_near(body_force(body_a), v3(-force, 0, 0), 1e-4f, "A pushed back");
    EXPECT_EQ(dBodyGetNumJoints(body_a), 0);

    // Deep overlap between stiff spheres: at most 1000 lbf each way.
    ShapeSphere c = sphere_at(0, 0, 0, 1, 1, 25000, 2500),
                d = sphere_at(0.2f, 0, 0, 1, 1, 25000, 2500);
    // Both bodies share one position because the overlap comes from the sphere centres, not from
    // the bodies. Centres 0.2 apart overlap by 1.8, and 25000 x 1.8 = 45000 is far beyond the
    // clamp.
    dBodyID body_c = make_body(10, 0, 0), body_d = make_body(10, 0, 0);
    EXPECT_EQ(sphere_collide_sphere(&c, body_c, &d, body_d, SPHERE_PENALTY, NULL), 1);
    expect_vec_near(body_force(body_d), v3(1000, 0, 0), 0, "clamped on B");
    expect_vec_near(body_force(body_c), v3(-1000, 0, 0), 0, "clamped on A");

    // A disabled body takes no force.
    dBodySetForce(body_d, 0, 0, 0);
    // No step has run, so the earlier 1000 lbf are still stored and must be cleared by hand before
    // the next call.
    dBodySetForce(body_c, 0, 0, 0);
    dBodyDisable(body_d);
    sphere_collide_sphere(&c, body_c, &d, body_d, SPHERE_PENALTY, NULL);
    expect_vec_near(body_force(body_d), v3(0, 0, 0), 0, "disabled B");
    // Each side is handled on its own: disabling B does not cancel the push on A.
    expect_vec_near(body_force(body_c), v3(-1000, 0, 0), 0, "A still pushed");
}

TEST_F(SpherePairs, CoincidentCentresPushStraightUp) {
    // With equal centres the line between them has no direction, and dividing by its zero length
    // would give NaN. The normal falls back to straight up.
    ShapeSphere a = sphere_at(1, 2, 3, 0.5f), b = sphere_at(1, 2, 3, 0.25f);
    dBodyID body_a = make_body(1, 2, 3), body_b = make_body(1, 2, 3);
    WheelContact record = WheelContact();
    EXPECT_EQ(sphere_collide_sphere(&a, body_a, &b, body_b, SPHERE_PENALTY, &record), 1);
    expect_vec_near(v3_from(record.normal), v3(0, 1, 0), 0, "normal");
    // At distance 0 the depth is the full sum of the radii, 0.5 + 0.25.
    EXPECT_FLOAT_EQ(record.depth, 0.75f);
    // A's top is at 2.5 and B's bottom at 1.75; the middle of that overlap is 2.125. The record is
    // filled in penalty mode too.
    expect_vec_near(v3_from(record.point), v3(1, 2.125f, 3), 1e-6f, "point");
    Vec3 force = body_force(body_b);
    EXPECT_FALSE(isnan(force.y));
    // B is pushed along the fallback normal, so coincident spheres do come apart.
    EXPECT_GT(force.y, 0);
}

TEST_F(SpherePairs, ShapesPlaceTheirSpheresAndTestEveryPair) {
    const ShapeSphere a_spheres[] = {sphere_at(0, 0, 1, 0.5f), sphere_at(0, 0, -1, 0.5f)};
    const ShapeSphere b_spheres[] = {sphere_at(0, 0, 0, 0.6f)};
    CollisionShape* a = make_shape(a_spheres, 2);
    CollisionShape* b = make_shape(b_spheres, 1);
    // A turned a quarter about y: its spheres land on the x axis at 5 +- 1.
    const float turn[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    const float pos_a[3] = {5, 0, 0}, pos_b[3] = {6.9f, 0, 0}, far_b[3] = {9, 0, 0};
    dBodyID body_a = make_body(5, 0, 0), body_b = make_body(6.9, 0, 0);
    // B's sphere at 6.9 is 0.9 from A's sphere at 6, inside their 1.1 of radii, but 2.9 from the
    // one at 4. One hit among the pairs is enough for an answer of 1.
    EXPECT_EQ(shape_collide_shape(a, body_a, pos_a, turn, b, body_b, pos_b, identity_rotation,
                                  SPHERE_PENALTY),
              1);
    expect_vec_near(v3_from(a->spheres[0].centre), v3(6, 0, 0), 1e-6f, "world centre 0");
    expect_vec_near(v3_from(a->spheres[1].centre), v3(4, 0, 0), 1e-6f, "world centre 1");
    // World centres go into the shape's own spheres, while the master keeps the local ones.
    // Overwriting the master would apply the pose on top of itself at the next call.
    expect_vec_near(v3_from(a->master->spheres[0].centre), v3(0, 0, 1), 0, "master kept");
    EXPECT_GT(body_force(body_b).x, 0);
    // Beyond the bounding spheres nothing is placed or tested.
    a->spheres[0].centre[0] = 42;
    EXPECT_EQ(shape_collide_shape(a, body_a, pos_a, turn, b, body_b, far_b, identity_rotation,
                                  SPHERE_JOINT),
              0);
    EXPECT_EQ(a->spheres[0].centre[0], 42);
    // A missing shape counts as no contact, even at a position where B would have overlapped.
    EXPECT_EQ(shape_collide_shape(a, body_a, pos_a, turn, NULL, body_b, pos_b, identity_rotation,
                                  SPHERE_JOINT),
              0);
}

TEST_F(SpherePairs, ShapeAgainstWheelTube) {
    dBodyID wheel_body = make_body(0, 0, 0);
    WheelContact wheel = WheelContact();
    wheel.body = wheel_body;
    // An axle along x puts the ring in the y-z plane, so the spheres given below lie in the
    // wheel's plane.
    wheel.axle[0] = 1;
    wheel.ring_radius = 0.8333333f;
    wheel.tube_radius = 0.33333334f;
    // Two spheres under the wheel; the second reaches deeper into the tube.
    const ShapeSphere spheres[] = {sphere_at(0, -1.2f, 0.1f, 0.1f), sphere_at(0, -1.2f, 0, 0.2f),
                                   sphere_at(0, 3, 0, 0.2f)};
    CollisionShape* shape = make_shape(spheres, 3);
    const float origin[3] = {0, 0, 0};

    struct Case {
        const char* what;
        int mode;
        // A depth above 0 means the wheel already stands on the ground, and that record must win
        // over the shape's contact.
        float ground_depth;
        // Two of the three spheres reach the tube, so a joint mode adds two joints, with or
        // without ground contact. Report mode adds none.
        int joints;
    };
    const Case cases[] = {
        {"report without ground contact", SPHERE_REPORT, 0, 0},
        {"joint without ground contact", SPHERE_JOINT, 0, 2},
        {"ground contact kept", SPHERE_JOINT, 0.05f, 2},
    };
    for (const Case& c : cases) {
        // The wheel is shared by the cases, so the previous case's depth and normal have to be
        // replaced first.
        wheel.depth = c.ground_depth;
        wheel.normal[0] = wheel.normal[1] = wheel.normal[2] = 0;
        // A fresh body for each case starts without joints, so the count belongs to this call
        // alone.
        dBodyID shape_body = make_body(0, -1.2, 0);
        EXPECT_EQ(shape_collide_wheel(shape, shape_body, origin, identity_rotation, &wheel, c.mode),
                  1)
            << c.what;
        EXPECT_EQ(dBodyGetNumJoints(shape_body), c.joints) << c.what;
        if (c.ground_depth > 0) {
            EXPECT_EQ(wheel.depth, c.ground_depth) << c.what;
            // The normal was zeroed above, so a zero here shows that the ground record was kept
            // whole and not just its depth.
            EXPECT_EQ(wheel.normal[1], 0) << c.what;
        } else {
            // The deepest: the tube sphere at (0, -0.8333, 0) and the 0.2 sphere 0.3667 below.
            EXPECT_NEAR(wheel.depth, 0.33333334f + 0.2f - (1.2f - 0.8333333f), 1e-5f) << c.what;
            // The normal points from the tube toward the shape, here straight down.
            expect_vec_near(v3_from(wheel.normal), v3(0, -1, 0), 1e-6f, c.what);
        }
        if (c.joints) {
            dJointID joint = dBodyGetJoint(shape_body, 0);
            // The shape takes B's part and comes first, the wheel A's, as in the sphere pairs, so
            // the joint pushes the shape away from the wheel.
            EXPECT_EQ(dJointGetBody(joint, 0), shape_body) << c.what;
            EXPECT_EQ(dJointGetBody(joint, 1), wheel_body) << c.what;
        }
        dJointGroupEmpty(contact_joint_group);
    }
    // Out of reach of the wheel's bound: no test.
    const float far[3] = {0, -3, 0};
    wheel.depth = 0;
    EXPECT_EQ(shape_collide_wheel(shape, NULL, far, identity_rotation, &wheel, SPHERE_JOINT), 0);
    EXPECT_EQ(wheel.depth, 0);
}
