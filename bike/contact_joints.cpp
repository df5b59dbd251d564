// The physics world's one contact joint group and the soft contact joints made in it.
#include <string.h>

#include "bike/bike_internal.h"

// Kept with the bike, which makes every body and joint in them; the shell creates both at
// start-up, and freeing the race at shutdown destroys them.
dWorldID physics_world;
dJointGroupID contact_joint_group;

void contact_softness(float kp, float kd, float* erp, float* cfm) {
    const float dt = (float)bike_tick_length;
    *cfm = 1.0f / (kp * dt + kd);
    *erp = kp * dt * *cfm;
}

void contact_joint_add(dBodyID first, dBodyID second, int mode, const float point[3],
                       const float normal[3], float depth, float mu, float kp, float kd,
                       const float* fdir1, dJointFeedback* feedback) {
    dContact contact;
    memset(&contact, 0, sizeof contact);
    float erp, cfm;
    contact_softness(kp, kd, &erp, &cfm);
    contact.surface.mode = mode;
    contact.surface.mu = mu;
    contact.surface.soft_erp = erp;
    contact.surface.soft_cfm = cfm;
    for (int i = 0; i < 3; i++) {
        contact.geom.pos[i] = point[i];
        contact.geom.normal[i] = normal[i];
        if (fdir1) contact.fdir1[i] = fdir1[i];
    }
    contact.geom.depth = depth;
    if (contact_sink) {
        contact_sink_add(first, second, &contact, feedback);
        return;
    }
    dJointID joint = dJointCreateContact(physics_world, contact_joint_group, &contact);
    dJointAttach(joint, first, second);
    if (feedback) dJointSetFeedback(joint, feedback);
}

Vec3 body_point_velocity(dBodyID body, Vec3 point) {
    if (!body) return v3(0, 0, 0);
    dVector3 velocity;
    dBodyGetPointVel(body, point.x, point.y, point.z, velocity);
    return v3_from_dreal(velocity);
}
