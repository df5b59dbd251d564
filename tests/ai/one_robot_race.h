// The AI tests' course with one robot on it.
#pragma once

#include "ai/ai_internal.h"
#include "tests/race/race_fixture.h"

// One "mezo" robot in slot 1 on a four-gate course, resting where the fixture put it.
class OneRobotRace : public RaceFixture {
  protected:
    void SetUp() override {
        RaceFixture::SetUp();
        make_track(4, {0, 1}, {2, 3});
        bike = add_rider(1, SLOT_ROBOT);
        bike_set_autopilot_personality(bike, "mezo");
        const dReal* p = dBodyGetPosition(bike_get_frame_body(bike));
        for (int k = 0; k < 3; k++) frame[k] = (float)p[k];
    }
    Bike* bike = nullptr;
    float frame[3] = {0, 0, 0}; // the frame body's position at rest
};
