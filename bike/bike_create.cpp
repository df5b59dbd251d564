// Making and freeing a bike: the model lookup with its fall-back, the record, bodies, masses,
// joints, lists and the default setup.
#include <math.h>
#include <string.h>

#include "bike/bike_internal.h"

// The named model, or for a name that is none the first model containing "125" (when the name
// does) or "250f", or else the first of the list.
static const BikeDefinition* find_model_or_fall_back(const char* name) {
    // A null name is replaced here because strstr and the console line below need a real string.
    const char* asked = name ? name : "";
    const BikeDefinition* found = find_bike_definition(asked);
    if (found) return found;
    const char* pattern = strstr(asked, "125") ? "125" : "250f";
    // Starting from the first entry means there is a result even when no name contains the
    // pattern. The loop relies on the null that ends the list.
    found = bike_definition_list[0];
    for (int32_t i = 0; bike_definition_list[i]; i++) {
        if (strstr(bike_definition_list[i]->model_name, pattern)) {
            found = bike_definition_list[i];
            break;
        }
    }
    // The precision of 20 cuts long names, so a name of any length adds at most 20 characters to
    // the message.
    console_printf("bike info for '%.20s' not found using '%.20s' instead", asked,
                   found->model_name);
    return found;
}

static CollisionShape* instantiate_or_null(const char* name) {
    // A definition may leave a shape out by a null name; the bike's pointer is then null.
    return name ? shape_instantiate(name) : NULL;
}

static void set_wheel_contact(WheelContact* contact, dBodyID body, const WheelSpec* wheel) {
    contact->body = body;
    // The axle is the x axis in the wheel body's own coordinates, so it stays constant while the
    // wheel rolls and steers.
    contact->axle[0] = 1;
    contact->axle[1] = 0;
    contact->axle[2] = 0;
    contact->ring_radius = wheel->ring_radius;
    contact->tube_radius = wheel->tube_radius;
}

// This reads the bike's own definition and bodies, so both must be filled in first. It also sets
// up the wheel contact records, which need the same body and wheel spec.
static void set_masses(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    dBodyID* body = bike->bodies;
    // Two thirds of the rider count as part of the frame and one third as the separate rider body.
    // With a frame of 4.735 and a rider of 5.46875 slugs the bodies get about 8.381 and 1.823, and
    // the sum is unchanged.
    set_frame_body_mass(body[BIKE_FRAME], d, d->frame_mass + d->rider_mass * (2.0f / 3.0f));
    set_rider_body_mass(body[BIKE_RIDER], d->rider_mass / 3);
    set_wheel_body_mass(body[BIKE_FRONT_WHEEL], &d->front_wheel);
    set_wheel_body_mass(body[BIKE_REAR_WHEEL], &d->rear_wheel);
    set_wheel_contact(&bike->front_contact, body[BIKE_FRONT_WHEEL], &d->front_wheel);
    set_wheel_contact(&bike->rear_contact, body[BIKE_REAR_WHEEL], &d->rear_wheel);
    set_fork_body_mass(body[BIKE_FORK_UPPER], d);
    set_fork_body_mass(body[BIKE_FORK_LOWER], d);
    set_swingarm_body_mass(body[BIKE_SWINGARM], d);
}

Bike* bike_create(const char* model_name, int32_t slot, const char* number,
                  const char* rider_texture, const char* helmet_texture, const char* bike_texture,
                  const char* wheel_texture) {
    const BikeDefinition* d = find_model_or_fall_back(model_name);
    Bike* bike = (Bike*)xmalloc(sizeof(Bike));
    // Everything not set below starts as zero or null.
    memset(bike, 0, sizeof *bike);

    bike->frame_shape = instantiate_or_null(d->frame_shape_name);
    bike->fork_upper_shape = instantiate_or_null(d->fork_upper_shape_name);
    bike->fork_lower_shape = instantiate_or_null(d->fork_lower_shape_name);
    bike->swingarm_shape = instantiate_or_null(d->swingarm_shape_name);
    bike->rider_shape = instantiate_or_null(d->rider_shape_name);
    bike->front_wheel_shape = instantiate_or_null(d->front_wheel_shape_name);
    bike->rear_wheel_shape = instantiate_or_null(d->rear_wheel_shape_name);

    // The definition is passed as d because the bike's own copy is still zero at this point.
    bike_load_appearance(bike, d, number, rider_texture, helmet_texture, bike_texture,
                         wheel_texture);

    // The numbers become the bike's own here, while names and the bone table stay pointers shared
    // with the list. Placing, masses and tuning read this copy, so it must come before them.
    bike->definition = *d;
    bike->crank_inertia = d->crank_inertia;

    for (int32_t i = 0; i < BIKE_BODY_COUNT; i++) bike->bodies[i] = dBodyCreate(physics_world);
    // Finite rotation updates cost more but stay accurate for bodies that spin fast, as wheels do.
    dBodySetFiniteRotationMode(bike->bodies[BIKE_FRONT_WHEEL], 1);
    dBodySetFiniteRotationMode(bike->bodies[BIKE_REAR_WHEEL], 1);
    // Joints take their reference pose from where the bodies are when they are attached, so
    // placing comes before bike_create_joints.
    bike_place_bodies(bike);
    set_masses(bike);
    bike_create_joints(bike);

    array_init(&bike->gate_ticks, 4);
    array_init(&bike->ai_samples[0], 20);
    array_init(&bike->ai_samples[1], 20);
    array_init(&bike->ai_line, 20);

    bike_init_tuning_defaults(bike);
    // The masses are read back from the bodies, so paired legs and arms count in full. For the
    // 450F group the frame, rider, two fork bodies and swingarm make 12.615 slugs before the
    // wheels.
    float total = 0;
    for (int32_t i = 0; i < BIKE_BODY_COUNT; i++) {
        dMass mass;
        dBodyGetMass(bike->bodies[i], &mass);
        total += (float)mass.mass;
    }
    bike->total_mass = total;
    bike_reset_pose(bike);
    bike->slot = slot;
    return bike;
}

void bike_free(Bike* bike) {
    // Destroying a body in ODE only detaches its joints, so the joints have to be destroyed
    // themselves.
    for (int32_t i = 0; i < BIKE_JOINT_COUNT; i++) dJointDestroy(bike->joints[i]);
    for (int32_t i = 0; i < BIKE_BODY_COUNT; i++) dBodyDestroy(bike->bodies[i]);
    array_free(&bike->gate_ticks);
    array_free(&bike->ai_samples[0]);
    array_free(&bike->ai_samples[1]);
    array_free(&bike->ai_line);
    bike_free_appearance(bike);
    CollisionShape* shapes[] = {
        bike->frame_shape, bike->fork_upper_shape,  bike->fork_lower_shape, bike->swingarm_shape,
        bike->rider_shape, bike->front_wheel_shape, bike->rear_wheel_shape};
    // The shapes are this bike's own instances. The record is freed last, since the steps above
    // take their pointers from it.
    for (CollisionShape* shape : shapes) mem_free(shape);
    mem_free(bike);
}

void bike_init_tuning_defaults(Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    // Sprockets count as whole teeth, at least 3, which also rules out a division by zero and a
    // NaN. For example 49.5 and 13.2 become 49 / 13 = 3.77.
    float rear = fmaxf(floorf(d->rear_sprocket), 3);
    float front = fmaxf(floorf(d->front_sprocket), 3);
    bike->final_drive = rear / front;
    bike_set_fork(bike, 1, 0, 1, 0, 0.5f, 0.5f, 0);
    bike_set_shock(bike, 1, 0, 1, 0, 0.5f, 0.5f);
    bike->rider_yspring = bike->rider_ydamping = 0.5f;
    bike->rider_zspring = bike->rider_zdamping = 0.5f;
    bike->roll_damping = 60;
    bike->leveling = 20;
    bike->roll_limit_factor = 10;
    // This is pi / 4 radians, or 45 degrees.
    bike->roll_limit_angle = 0.7853982f;
    bike->steering_damping = 45;
    bike->steering_strength = 75;
    bike->max_steering_force = 400;
    // Direct steering is also a bit of assist_flags below, so a different default has to be set in
    // both places.
    bike->direct_steering = 1;
    bike->slow_damping_speed = 0;
    bike->slow_damping_factor = 1;
    bike->land_damping_falloff = 0.25f;
    bike->land_damping_factor = 2;
    bike->auto_clutch_rpm = 5000;
    bike->brake_torque = 250;
    bike->rear_brake_torque = 250;
    bike->max_dab_speed = 30;
    bike->full_lock_speed = 10;
    bike->restricted_lock_speed = 50;
    // This is 5 degrees in radians.
    bike->restricted_lock = 0.08726646f;
    // Direct steering, stop wheelies front only, front antilock, realign after a fall.
    bike->assist_flags = ASSIST_DIRECT_STEERING | ASSIST_STOP_WHEELIES_BRAKE |
                         ASSIST_FRONT_ANTILOCK | ASSIST_AUTO_ALIGN;
    bike->mode_flags = 0;
}
