// The 39-byte packed rider state: the bytes the packer writes at the edges of every span, what
// the decoder makes of stored bytes, the re-packing of a decoded pose, the version-4 layout and
// the angular velocity between two orientations.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>

#include "packed_state_fixture.h"

namespace {

// The horizontal span runs from 0 to S and the height span starts at H, so x and z are scaled
// against S alone, while y is measured up from H first. S and H must match what the fixture
// builds, or the poses below no longer land on the edges of the spans.
const double S = 1024.0; // the fixture's field size
const double H = -10.0;  // and lowest height
const double pi = 3.14159265358979323846;

// One row of the edge table: a pose applied to the standing bike, and the bytes the record must
// then hold from offset on. Bytes outside that run are not compared, so a row pins down one field
// only. The pose is a plain function pointer, so its lambdas can't capture anything.
struct PackCase {
    const char* name;
    void (*pose)(Bike* bike);
    int offset;
    std::vector<uint8_t> bytes;
};

// For rows whose expected bytes come from the level starting pose itself.
void leave(Bike*) {}
// Sets the rotation outright instead of adding to the present one, which is enough because the
// pose starts with unrotated bodies. A second call on the same body would replace the first.
void turn(dBodyID body, Vec3 axis, double angle) {
    dMatrix3 r;
    dRFromAxisAndAngle(r, axis.x, axis.y, axis.z, angle);
    dBodySetRotation(body, r);
}
// Turns the upper fork body alone; its position, the lower fork and the front wheel stay put. That
// is enough to give the steering hinge an angle against the frame.
void steer_by(Bike* bike, double angle) {
    turn(bike->bodies[BIKE_FORK_UPPER], bike_steering_axis(&bike->definition), angle);
}
// The offsets are along the world axes, which agree with the frame's own axes only while the frame
// stands level. The pointer shows the body's live position, but all three sums are worked out
// before the body moves.
void move_body(Bike* bike, int body, double dx, double dy, double dz) {
    const dReal* p = dBodyGetPosition(bike->bodies[body]);
    dBodySetPosition(bike->bodies[body], p[0] + dx, p[1] + dy, p[2] + dz);
}

} // namespace

// Joins the terrain fixture to the table, so each row runs as a separate test with its own ground.
class PackedStateEdges : public PackedStateTest, public ::testing::WithParamInterface<PackCase> {};

// Every pose starts from a bike standing level with its frame at the middle of the field.
TEST_P(PackedStateEdges, WritesTheBytesOfTheSpanEdges) {
    const PackCase& c = GetParam();
    Bike* bike = bike_at(S / 2, 5, S / 2);
    c.pose(bike);
    PackedRiderState record = pack(bike);
    for (size_t i = 0; i < c.bytes.size(); i++)
        EXPECT_EQ(record.bytes[c.offset + i], c.bytes[i]) << c.name << " byte " << c.offset + i;
}

// Multi-byte fields are stored low byte first, and values are cut off, not rounded: the middle of
// a 24-bit span is 0.5 * 16777215 = 8388607.5, stored as 8388607, or FF FF 7F. Values beyond a
// span stick to its end instead of wrapping. A steering of pi/4 gives 254 and not 255, as the
// scaled value falls just short of 1. In byte 36 the low three bits hold the gear, bit 3 the dab
// and the high four bits the throttle in fifteenths, so 0.99 * 15 = 14.85 becomes 14, or E0.
INSTANTIATE_TEST_SUITE_P(
    Edges, PackedStateEdges,
    ::testing::Values(
        PackCase{"frame x at S/2", leave, 0, {0xFF, 0xFF, 0x7F}},
        PackCase{"level frame", leave, 9, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F}},
        PackCase{
            "left of the square", [](Bike* b) { place_frame_at(b, -40, 5, S + 40); }, 0, {0, 0, 0}},
        PackCase{"beyond the square",
                 [](Bike* b) { place_frame_at(b, -40, 5, S + 40); },
                 6,
                 {0xFF, 0xFF, 0xFF}},
        PackCase{"below the lowest height",
                 [](Bike* b) { place_frame_at(b, S / 2, H - 50, S / 2); },
                 3,
                 {0, 0, 0}},
        PackCase{"above the top of the span",
                 [](Bike* b) { place_frame_at(b, S / 2, H + S + 1, S / 2); },
                 3,
                 {0xFF, 0xFF, 0xFF}},
        PackCase{"rider 20 ft right of the frame",
                 [](Bike* b) { move_body(b, BIKE_RIDER, 20, 0, 0); },
                 20,
                 {0xFF, 0xFF}},
        PackCase{"rider 20 ft below the frame",
                 [](Bike* b) { move_body(b, BIKE_RIDER, 0, -20, 0); },
                 22,
                 {0, 0}},
        PackCase{"steering pi/4", [](Bike* b) { steer_by(b, pi / 4); }, 17, {254}},
        PackCase{"steering past the lock", [](Bike* b) { steer_by(b, 1.2); }, 17, {254}},
        PackCase{"steering -pi/4", [](Bike* b) { steer_by(b, -pi / 4); }, 17, {0}},
        PackCase{"steering straight", leave, 17, {127}},
        PackCase{"swingarm and fork extended", leave, 18, {254, 254}},
        PackCase{"axles at 0", leave, 34, {127, 127}},
        PackCase{"full throttle", [](Bike* b) { b->throttle = 1.0f; }, 36, {0xF0}},
        PackCase{"throttle 0.99 truncates", [](Bike* b) { b->throttle = 0.99f; }, 36, {0xE0}},
        PackCase{"gear 6", [](Bike* b) { b->gear = 6; }, 36, {0x06}},
        PackCase{"gear 9", [](Bike* b) { b->gear = 9; }, 36, {0x06}},
        PackCase{"dabbing in third",
                 [](Bike* b) {
                     // Gear bits 2 and the dab bit 8 make 0A, with the throttle bits left at 0.
                     b->gear = 2;
                     b->dab_blend = 0.5f;
                 },
                 36,
                 {0x0A}},
        PackCase{"crash timer 1", [](Bike* b) { b->crash_timer = 1; }, 36, {0x07}},
        PackCase{"crash timer 64",
                 [](Bike* b) {
                     // A crash puts 7 in the gear bits and the timer's share of 128 in the high
                     // bits: 64 / 128 * 15 = 7.5, cut to 7, gives 77. The dab and the full
                     // throttle set here must leave no trace, or the byte would read FF.
                     b->crash_timer = 64;
                     b->dab_blend = 1;
                     b->throttle = 1;
                 },
                 36,
                 {0x77}},
        PackCase{"crash timer 128", [](Bike* b) { b->crash_timer = 128; }, 36, {0xF7}},
        PackCase{"crash timer 5000", [](Bike* b) { b->crash_timer = 5000; }, 36, {0xF7}},
        PackCase{"engine past 32768 rpm", [](Bike* b) { b->crank_speed = 5000; }, 37, {0xFF, 0xFF}},
        PackCase{"engine turning backwards", [](Bike* b) { b->crank_speed = -50; }, 37, {0, 0}}));

class PackedStateDecode : public PackedStateTest {
  protected:
    // The record of a level bike at the middle of the field.
    PackedRiderState base() {
        // This bike is only a source for the bytes; the tests decode into another one, so a
        // correct pose can't be left over from the packing.
        Bike* model = bike_at(S / 2, 5, S / 2);
        return pack(model);
    }
};

TEST_F(PackedStateDecode, SteeringBytesDecodeThroughTheSingleConstants) {
    Bike* bike = make_bike();
    PackedRiderState record = base();
    for (int byte : {254, 127, 0}) {
        record.bytes[17] = (uint8_t)byte;
        bike_unpack_state(bike, &record, 5);
        // The single-precision constants are widened on purpose: 1.5707964f lies about 4.4e-8
        // above pi/2, which the tolerance of 1e-9 would tell apart from the double value.
        double expected = byte / 255.0 * (double)1.5707964f - (double)0.7853982f;
        EXPECT_NEAR(dJointGetHingeAngle(bike->joints[BIKE_STEERING]), expected, 1e-9) << byte;
    }
    record.bytes[17] = 254;
    bike_unpack_state(bike, &record, 5);
    // The highest byte the packer writes for steering decodes one step short of the lock: 254 /
    // 255 * 1.5708 - 0.7854 = 0.7792.
    EXPECT_NEAR(dJointGetHingeAngle(bike->joints[BIKE_STEERING]), 0.7792, 1e-4);
    record.bytes[17] = 0;
    bike_unpack_state(bike, &record, 5);
    EXPECT_NEAR(dJointGetHingeAngle(bike->joints[BIKE_STEERING]), -pi / 4, 1e-7);
}

TEST_F(PackedStateDecode, ReservedBitsCountAsTheyStand) {
    Bike* bike = make_bike();
    PackedRiderState record = base();
    float limit = bike->definition.swingarm_limit, travel = bike->definition.fork_travel;
    for (int byte : {255, 254, 1}) {
        record.bytes[18] = (uint8_t)byte;
        record.bytes[19] = (uint8_t)byte;
        bike_unpack_state(bike, &record, 5);
        // The whole byte counts, lowest bit included: 255 gives 0, fully extended, and 254 gives
        // -1/255 of the limit. With the low bit masked off, 255 would decode like 254 and 1 like
        // 0.
        double f = byte / 255.0 - 1;
        EXPECT_NEAR(dJointGetHingeAngle(bike->joints[BIKE_SWINGARM_PIVOT]), limit * f, 1e-6)
            << byte;
        EXPECT_NEAR(dJointGetSliderPosition(bike->joints[BIKE_FORK]), travel * f, 1e-6) << byte;
    }
}

TEST_F(PackedStateDecode, GearsStepDownPastMissingRatios) {
    struct GearCase {
        const char* model;
        uint8_t bits;
        int32_t gear;
    };
    // A gear the model has no ratio for drops to the next lower one it has: 6 becomes 4 on the
    // first model and 5 on the second. Gears that exist pass unchanged.
    const GearCase cases[] = {{"450uxf(2017)", 6, 4}, {"450uxf(2017)", 5, 4},
                              {"450uxf(2017)", 3, 3}, {"450uxf(2017)", 0, 0},
                              {"zv125", 6, 5},        {"zv125", 5, 5}};
    PackedRiderState record = base();
    for (const GearCase& c : cases) {
        Bike* bike = make_bike(c.model);
        // The shift binds before the or, so the high bits hold 9 and the throttle is 9 / 15 = 0.6.
        record.bytes[36] = (uint8_t)(c.bits | 9 << 4);
        bike_unpack_state(bike, &record, 5);
        EXPECT_EQ(bike->gear, c.gear) << c.model << " bits " << (int)c.bits;
        EXPECT_FLOAT_EQ(bike->throttle, 0.6f);
        EXPECT_EQ(bike->crash_timer, 0);
    }
}

TEST_F(PackedStateDecode, CrashPhasesBecomeCrashTimers) {
    Bike* bike = make_bike();
    PackedRiderState record = base();
    // Only sixteen phases survive packing. Timer 64 is stored as 7 and comes back as 7 * 128 / 15
    // = 59.7, rounded to 60; phase 0 comes back as 1, so the rider still counts as crashed; 5000
    // was held at phase 15, which is 128.
    const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {64, 60}, {128, 128}, {5000, 128}};
    for (auto [timer, decoded] : cases) {
        Bike* model = bike_at(S / 2, 5, S / 2);
        model->crash_timer = timer;
        record = pack(model);
        bike_unpack_state(bike, &record, 5);
        EXPECT_EQ(bike->crash_timer, decoded) << timer;
        EXPECT_EQ(bike->throttle, 0.0f);
        // A crashed rider is no longer held to the bike, so the decoder must leave this joint
        // without a body.
        EXPECT_EQ(dJointGetBody(bike->joints[BIKE_RIDER_JOINT], 0), nullptr);
    }
}

TEST_F(PackedStateDecode, VersionsFiveAndSixShareTheLayout) {
    Bike* model = bike_at(300, 20, 700);
    turn_body(model->bodies[BIKE_RIDER], 0, 1, 0, 0.3);
    PackedRiderState record = pack(model);
    Bike* five = make_bike();
    Bike* six = make_bike();
    bike_unpack_state(five, &record, 5);
    bike_unpack_state(six, &record, 6);
    for (int b = 0; b < BIKE_BODY_COUNT; b++) {
        const dReal* p = dBodyGetPosition(five->bodies[b]);
        const dReal* q = dBodyGetPosition(six->bodies[b]);
        for (int i = 0; i < 3; i++) EXPECT_EQ(p[i], q[i]);
    }
}

// A decoded pose packs again to within one step of every field (the reserved bit makes that two
// in bytes 18 and 19); the drive byte comes back exactly. Exact bytes are not to be had: the
// reader gives the bottom of each step, and the float rounding of the pose, the steering and
// axle constants (whose product is just below 1) and the quaternions' normalisation as the
// bodies take them move a value across that edge about half of the time.
TEST_F(PackedStateDecode, ADecodedPosePacksWithinAStep) {
    // Slack is the largest difference allowed, in stored steps; circular marks the axle angles,
    // whose two ends meet.
    struct Field {
        int offset, width, slack, circular;
    };
    const Field fields[] = {
        {0, 3, 1, 0},  {3, 3, 1, 0},  {6, 3, 1, 0},  {9, 2, 1, 0},  {11, 2, 1, 0}, {13, 2, 1, 0},
        {15, 2, 1, 0}, {17, 1, 1, 0}, {18, 1, 2, 0}, {19, 1, 2, 0}, {20, 2, 1, 0}, {22, 2, 1, 0},
        {24, 2, 1, 0}, {26, 2, 1, 0}, {28, 2, 1, 0}, {30, 2, 1, 0}, {32, 2, 1, 0}, {34, 1, 1, 1},
        {35, 1, 1, 1}, {36, 1, 0, 0}, {37, 2, 1, 0}};
    Bike* bike = make_bike();
    seed_random(20240611);
    for (int n = 0; n < 500; n++) {
        PackedRiderState random;
        for (int i = 0; i < PACKED_STATE_BYTES; i++) random.bytes[i] = (uint8_t)next_random();
        // Clears bit 3, the dab, and bit 0, so the low bits are 0, 2, 4 or 6 and never 7, which
        // would mean a crash.
        random.bytes[36] &= 0xF6; // riding, no dab
        bike_unpack_state(bike, &random, 5);
        // Random bytes may hold what the packer never writes, such as quaternions that aren't of
        // unit length or gears the model lacks. The first round trip brings them into packed form,
        // and only the second is compared with it.
        PackedRiderState first = pack(bike);
        bike_unpack_state(bike, &first, 5);
        PackedRiderState second = pack(bike);
        for (const Field& f : fields) {
            int64_t a = field(first, f.offset, f.width), b = field(second, f.offset, f.width);
            int64_t d = a > b ? a - b : b - a;
            // Stored angles run from 0 to 254, so 0 and 254 differ by 254 but are 255 - 254 = 1
            // step apart.
            if (f.circular && d > 127) d = 255 - d; // -pi and just below pi are neighbours
            EXPECT_LE(d, f.slack) << "record " << n << " field at " << f.offset;
        }
    }
}

TEST_F(PackedStateDecode, VersionFourPlacesTheRiderOnItsSlide) {
    // A bike turned 0.4 rad to the left, so the rider's rotation has to be the frame's.
    Bike* model = make_bike();
    bike_reset_pose(model);
    bike_rotate(model, 0, 1, 0, 0.4);
    // Read after the turn, so the move below brings the frame to exactly (400, 12, 600) wherever
    // the turn left it.
    const dReal* f = dBodyGetPosition(model->bodies[BIKE_FRAME]);
    bike_move(model, 400 - f[0], 12 - f[1], 600 - f[2]);
    PackedRiderState record = pack(model);
    // The filler also makes a reader that wrongly uses the newer layout place the rider visibly
    // wrong.
    memset(record.bytes + 20, 0xAA, PACKED_STATE_BYTES - 20); // past 26 bytes nothing is read
    record.bytes[20] = 51;                                    // a fifth along the slide
    record.bytes[21] = 127;
    record.bytes[22] = 127;
    record.bytes[23] = 2 | 15 << 4;
    record.bytes[24] = 0x34;
    record.bytes[25] = 0x12;

    Bike* bike = make_bike();
    bike_unpack_state(bike, &record, 4);
    const BikeDefinition* d = &bike->definition;
    const float* axis = d->rider_slide_axis;
    double length = sqrt((double)axis[0] * axis[0] + (double)axis[1] * axis[1] + axis[2] * axis[2]);
    // Byte 51 is 51 / 255 = 0.2 of the way from the slide's minimum to its maximum.
    double slide = d->rider_slide_min + (d->rider_slide_max - d->rider_slide_min) * 0.2;
    dVector3 expected;
    // The rider's place and the slide are given in design coordinates, so the frame's design
    // position is subtracted to get a point relative to the frame body, which the library then
    // turns and moves with the frame.
    dBodyGetRelPointPos(bike->bodies[BIKE_FRAME],
                        d->rider_position[0] + slide * axis[0] / length - d->frame_position[0],
                        d->rider_position[1] + slide * axis[1] / length - d->frame_position[1],
                        d->rider_position[2] + slide * axis[2] / length - d->frame_position[2],
                        expected);
    const dReal* rider = dBodyGetPosition(bike->bodies[BIKE_RIDER]);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(rider[i], expected[i], 1e-6);
    const dReal* rr = dBodyGetRotation(bike->bodies[BIKE_RIDER]);
    const dReal* fr = dBodyGetRotation(bike->bodies[BIKE_FRAME]);
    for (int i = 0; i < 12; i++) EXPECT_NEAR(rr[i], fr[i], 1e-12);
    EXPECT_EQ(bike->gear, 2);
    EXPECT_FLOAT_EQ(bike->throttle, 1.0f);
    // 0x1234 is 4660, which gives about 2330 rpm, or 244 rad/s.
    EXPECT_FLOAT_EQ(bike->crank_speed, (float)(0x1234 / 65535.0 * 32768 * pi / 30));
}

TEST(PackedStateRotation, MatrixIsTheLibrarysRotation) {
    const double quaternions[][4] = {{1, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5}, {0.8, 0, -0.6, 0}};
    for (const auto& q : quaternions) {
        float m[9];
        quat_wxyz_to_matrix(m, q[0], q[1], q[2], q[3]);
        dMatrix3 r;
        dQtoR(q, r);
        // The tested matrix packs three floats to a row, while the library's rows are four wide,
        // hence the two strides.
        for (int row = 0; row < 3; row++)
            for (int col = 0; col < 3; col++) EXPECT_NEAR(m[row * 3 + col], r[row * 4 + col], 1e-6);
    }
}

TEST(PackedStateRotation, AngularVelocityBetweenOrientations) {
    const double same[4] = {0.8, 0, -0.6, 0};
    const double negated[4] = {-0.8, 0, 0.6, 0};
    float w[3];
    angular_velocity_between(w, same, same);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 0);
    // A quaternion and its negative are the same orientation, so this must give no motion rather
    // than a full turn.
    angular_velocity_between(w, same, negated);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 0);

    // A turn of 0.05 rad about a slanted axis, from a turned start, within one tick.
    const double axis[3] = {1 / sqrt(14.0), 2 / sqrt(14.0), 3 / sqrt(14.0)};
    for (double angle : {0.05, -0.05, 2.0}) {
        dQuaternion start, turn, end;
        dQFromAxisAndAngle(start, 0, 1, 0, 0.7);
        dQFromAxisAndAngle(turn, axis[0], axis[1], axis[2], angle);
        // Multiplying the turn on the left applies it after the start and about world axes, so the
        // expected velocity lies along the unrotated axis.
        dQMultiply0(end, turn, start);
        angular_velocity_between(w, start, end);
        // At 128 ticks a second, 0.05 rad in one tick is 6.4 rad/s along the axis. The tolerance
        // allows 0.002 rad per tick, scaled the same way.
        for (int i = 0; i < 3; i++) EXPECT_NEAR(w[i], axis[i] * angle * 128, 2e-3 * 128) << angle;
    }
}
