// A digest of every rider's bodies, bit for bit: two runs that ride the same race give the same
// digest, and any difference in any body's place, turn, speed or pending force shows in it.
#include <string.h>

#include "race/race_internal.h"

static void digest_vector(Ripemd160Context* context, const dReal* v, int count) {
    ripemd160_update(context, v, (uint32_t)(count * sizeof(dReal)));
}

void race_bodies_digest(uint8_t digest[20]) {
    Ripemd160Context context;
    ripemd160_init(&context);
    for (int32_t slot = 0; slot < RIDER_SLOTS; slot++) {
        Bike* bike = slot_bike[slot];
        if (!bike) continue;
        ripemd160_update(&context, &slot, sizeof slot);
        for (int k = 0; k < BIKE_BODY_COUNT; k++) {
            dBodyID body = bike->bodies[k];
            digest_vector(&context, dBodyGetPosition(body), 3);
            digest_vector(&context, dBodyGetQuaternion(body), 4);
            digest_vector(&context, dBodyGetLinearVel(body), 3);
            digest_vector(&context, dBodyGetAngularVel(body), 3);
            digest_vector(&context, dBodyGetForce(body), 3);
            digest_vector(&context, dBodyGetTorque(body), 3);
        }
    }
    ripemd160_final(&context);
    memcpy(digest, context.digest, 20);
}
