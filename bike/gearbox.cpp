// The gearbox: the rider's shift input and the automatic shifting.
#include "bike/bike_internal.h"

// The wanted gear, held within the box and stepped down past gears the model does not have.
static int32_t existing_gear(const Bike* bike, int32_t gear) {
    if (gear < 0) gear = 0;
    if (gear > BIKE_GEAR_SLOTS - 1) gear = BIKE_GEAR_SLOTS - 1;
    while (gear > 0 && bike->definition.gear_ratios[gear] <= 0) gear--;
    return gear;
}

float bike_overall_reduction(const Bike* bike) {
    const BikeDefinition* d = &bike->definition;
    return d->gear_ratios[bike->gear] * d->primary_ratio * bike->final_drive;
}

void bike_shift(Bike* bike, int32_t direction) {
    if (bike_is_crashed(bike) || direction == bike->last_shift) return;
    if (direction < -1 || direction > 1) return;
    // Only a change of the input shifts: holding the control changes one gear.
    bike->last_shift = direction;
    bike->gear = existing_gear(bike, bike->gear + direction);
}

void bike_auto_shift_stage(Bike* bike) {
    if (!(bike->assist_flags & ASSIST_AUTO_SHIFT) || race_state.current_tick % 32 != 0) return;
    // Only with the rear suspension loaded and the tyre neither spinning nor skidding.
    if (dJointGetHingeAngle(bike->joints[BIKE_SWINGARM_PIVOT]) >= -0.01) return;
    const WheelContact* rear = &bike->rear_contact;
    if (rear->depth > 0 && v3_length_squared(v3_from(rear->point_velocity)) > 4) return;
    const BikeDefinition* d = &bike->definition;
    float wheel_rate = (float)dJointGetHingeAngleRate(bike->joints[BIKE_REAR_AXLE]);
    float rpm = (float)(wheel_rate * d->gear_ratios[bike->gear] * d->primary_ratio *
                        bike->final_drive * bike_rpm_per_rad_s);
    int32_t gear = bike->gear;
    if (rpm < d->shift_down_rpm)
        gear--;
    else if (rpm > d->shift_up_rpm)
        gear++;
    else
        return;
    bike->gear = existing_gear(bike, gear);
}
