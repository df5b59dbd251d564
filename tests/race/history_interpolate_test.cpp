// The state between two recorded states: positions carried on, rotations the short way, wheels
// through zero, the gear byte kept from the first.
#include <gtest/gtest.h>
#include <math.h>

#include "race/race_internal.h"

namespace {

uint32_t get(const PackedRiderState& s, int at, int count) {
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; i--) v = (v << 8) | s.bytes[at + i];
    return v;
}

void put(PackedRiderState& s, int at, int count, uint32_t v) {
    for (int i = 0; i < count; i++) s.bytes[at + i] = (uint8_t)(v >> (8 * i));
}

void put_quaternion(PackedRiderState& s, int at, const float q[4]) {
    for (int i = 0; i < 4; i++)
        put(s, at + 2 * i, 2, (uint32_t)floorf((q[i] + 1.0f) * 0.5f * 65535.0f));
}

void get_quaternion(const PackedRiderState& s, int at, double q[4]) {
    for (int i = 0; i < 4; i++) q[i] = 2.0 * get(s, at + 2 * i, 2) / 65535.0 - 1.0;
}

// How far apart the rotations of two quaternions are: the distance of their unit forms, the
// nearer of q and -q (the same rotation).
double rotation_gap(const double a[4], const double b[4]) {
    double la = 0, lb = 0;
    for (int i = 0; i < 4; i++) {
        la += a[i] * a[i];
        lb += b[i] * b[i];
    }
    la = sqrt(la);
    lb = sqrt(lb);
    double same = 0, opposite = 0;
    for (int i = 0; i < 4; i++) {
        same += (a[i] / la - b[i] / lb) * (a[i] / la - b[i] / lb);
        opposite += (a[i] / la + b[i] / lb) * (a[i] / la + b[i] / lb);
    }
    return sqrt(same < opposite ? same : opposite);
}

PackedRiderState with_wheels(uint8_t front, uint8_t rear) {
    PackedRiderState s = {};
    s.bytes[34] = front;
    s.bytes[35] = rear;
    return s;
}

TEST(HistoryInterpolate, LinearFieldsTable) {
    struct Case {
        int at, count;
        uint32_t first, second;
        float fraction;
        uint32_t expected;
    } cases[] = {
        {0, 3, 0, 16777215, 0.25f, 4194303}, // frame x a quarter of the way
        {3, 3, 1000, 2000, 0.5f, 1500},      // frame y
        {6, 3, 16777215, 0, 1.0f, 0},        // frame z at the second
        {17, 1, 0, 255, 0.5f, 127},          // steering
        {19, 1, 200, 100, 0.25f, 175},       // fork
        {20, 2, 65535, 0, 0.75f, 16383},     // rider offset
        {37, 2, 1000, 3000, 0.25f, 1500},    // engine speed
    };
    for (const Case& c : cases) {
        PackedRiderState a = {}, b = {}, out;
        put(a, c.at, c.count, c.first);
        put(b, c.at, c.count, c.second);
        interpolate_packed_state(&out, &a, &b, c.fraction);
        EXPECT_NEAR((double)get(out, c.at, c.count), (double)c.expected, 1.0) << "byte " << c.at;
    }
}

TEST(HistoryInterpolate, ZeroFractionCopiesTheFirstState) {
    PackedRiderState a, b, out;
    for (int i = 0; i < PACKED_STATE_BYTES; i++) {
        a.bytes[i] = (uint8_t)(i * 7 + 3);
        b.bytes[i] = (uint8_t)(255 - i);
    }
    interpolate_packed_state(&out, &a, &b, 0.0f);
    EXPECT_EQ(memcmp(out.bytes, a.bytes, PACKED_STATE_BYTES), 0);
}

TEST(HistoryInterpolate, PositionGoesOnPastTheSecondStateTheRestStaysThere) {
    PackedRiderState a, b, out;
    for (int i = 0; i < PACKED_STATE_BYTES; i++) {
        a.bytes[i] = (uint8_t)(i * 11 + 1);
        b.bytes[i] = (uint8_t)(i * 5 + 90);
    }
    put(a, 0, 3, 1000000);
    put(b, 0, 3, 1000100);
    put(a, 3, 3, 5000000);
    put(b, 3, 3, 16777000); // runs past the top of its range
    interpolate_packed_state(&out, &a, &b, 17.0f);
    EXPECT_NEAR((double)get(out, 0, 3), 1001700.0, 1.0);
    EXPECT_EQ(get(out, 3, 3), 16777215u);
    for (int i = 9; i < PACKED_STATE_BYTES; i++)
        EXPECT_EQ(out.bytes[i], i == 36 ? a.bytes[i] : b.bytes[i]) << "byte " << i;
}

TEST(HistoryInterpolate, GearByteComesFromTheFirstState) {
    PackedRiderState a = {}, b = {}, out;
    a.bytes[36] = 0x43;
    b.bytes[36] = 0x10;
    for (float f : {0.3f, 0.99f, 1.0f, 3.0f}) {
        interpolate_packed_state(&out, &a, &b, f);
        EXPECT_EQ(out.bytes[36], 0x43) << f;
    }
}

TEST(HistoryInterpolate, WheelAnglesTakeTheShortWayThroughZero) {
    struct Case {
        uint8_t first, second;
        int expected;
        int slack;
    } cases[] = {
        {250, 5, 0, 1},     // forwards through zero: 0 or 255 (wraps), never near 128
        {5, 250, 0, 1},     // ten steps backwards through zero, within the eighth allowed
        {0, 200, 100, 1},   // three quarters of a turn forwards, not backwards through zero
        {200, 0, 227, 1},   // forwards through zero by 55 steps
        {100, 120, 110, 1}, // plain forwards
        {120, 100, 110, 1}, // plain backwards
    };
    for (const Case& c : cases) {
        PackedRiderState a = with_wheels(c.first, c.first), b = with_wheels(c.second, c.second);
        PackedRiderState out;
        interpolate_packed_state(&out, &a, &b, 0.5f);
        for (int wheel = 34; wheel <= 35; wheel++) {
            int got = out.bytes[wheel];
            int gap = abs(got - c.expected);
            if (gap > 128) gap = 256 - gap; // a turn around
            EXPECT_LE(gap, c.slack) << (int)c.first << " to " << (int)c.second << ": " << got;
        }
    }
}

TEST(HistoryInterpolate, OppositeSignQuaternionsBlendToTheirRotation) {
    const float q[4] = {0.6f, 0.0f, 0.8f, 0.0f};
    const float minus_q[4] = {-0.6f, 0.0f, -0.8f, 0.0f};
    const float body[4] = {0.5f, 0.5f, -0.5f, 0.5f};
    const float minus_body[4] = {-0.5f, -0.5f, 0.5f, -0.5f};
    PackedRiderState a = {}, b = {};
    put_quaternion(a, 9, q);
    put_quaternion(b, 9, minus_q);
    put_quaternion(a, 26, minus_body);
    put_quaternion(b, 26, body);
    double want_frame[4] = {0.6, 0.0, 0.8, 0.0}, want_body[4] = {0.5, 0.5, -0.5, 0.5};
    for (float f : {0.1f, 0.5f, 0.9f}) {
        PackedRiderState out;
        interpolate_packed_state(&out, &a, &b, f);
        double got[4];
        get_quaternion(out, 9, got);
        EXPECT_LT(rotation_gap(got, want_frame), 1e-3) << f;
        get_quaternion(out, 26, got);
        EXPECT_LT(rotation_gap(got, want_body), 1e-3) << f;
    }
}

TEST(HistoryInterpolate, QuaternionHalfwayIsTheHalfTurnAndUnitLength) {
    // From no rotation to a quarter turn about y: halfway is an eighth of a turn.
    const float identity[4] = {1, 0, 0, 0};
    const float quarter[4] = {0.70710678f, 0, 0.70710678f, 0};
    PackedRiderState a = {}, b = {}, out;
    put_quaternion(a, 9, identity);
    put_quaternion(b, 9, quarter);
    interpolate_packed_state(&out, &a, &b, 0.5f);
    double got[4], eighth[4] = {cos(M_PI / 8), 0, sin(M_PI / 8), 0};
    get_quaternion(out, 9, got);
    EXPECT_NEAR(got[0] * got[0] + got[1] * got[1] + got[2] * got[2] + got[3] * got[3], 1.0, 1e-3);
    EXPECT_LT(rotation_gap(got, eighth), 1e-4);
}

} // namespace
