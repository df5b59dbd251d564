// Geometry of a wheel torus: the circle and plane helpers the contact tests share.
#include "bike/bike_internal.h"

Vec3 nearest_point_on_circle(Vec3 centre, Vec3 axis, float radius, Vec3 point) {
    float axis_squared = v3_length_squared(axis);
    Vec3 d = v3_sub(point, centre);
    d = v3_sub(d, v3_scale(axis, v3_dot(d, axis) / axis_squared));
    // A point on the axis has no nearest point; take the first of the fixed offsets (x, y, xy,
    // z, ...) that is not along the axis itself.
    for (int k = 1; v3_length_squared(d) < radius * 1e-6f && k < 8; k++) {
        d = v3(k & 1 ? radius : 0, k & 2 ? radius : 0, k & 4 ? radius : 0);
        d = v3_sub(d, v3_scale(axis, v3_dot(d, axis) / axis_squared));
    }
    float length = v3_length(d);
    if (!(length > 0)) return centre;
    return v3_add(centre, v3_scale(d, radius / length));
}

float distance_along_axis(Vec3 base, Vec3 axis, Vec3 point) {
    return fabsf(v3_dot(v3_sub(point, base), axis)) / v3_length(axis);
}

int intersect_ray_plane(Vec3* out, Vec3 origin, Vec3 direction, Vec3 plane_point,
                        Vec3 plane_normal) {
    float along = v3_dot(direction, plane_normal);
    if (along == 0) {
        *out = origin;
        return 0;
    }
    float t = v3_dot(v3_sub(plane_point, origin), plane_normal) / along;
    *out = v3_add(origin, v3_scale(direction, t));
    return 1;
}

Vec3 wheel_world_axle(const WheelContact* wheel, Vec3 centre) {
    dVector3 end;
    dBodyGetRelPointPos(wheel->body, wheel->axle[0], wheel->axle[1], wheel->axle[2], end);
    return v3_sub(v3_from_dreal(end), centre);
}

Vec3 terrain_contact_normal(Vec3 normal) {
    if (normal.y < 0) {
        if (normal.x * normal.x + normal.z * normal.z >= 0.0009765625f) // 2^-10
            normal.y = 0;
        else
            normal = v3(0, 1, 0);
    }
    return v3_normalise(normal);
}
