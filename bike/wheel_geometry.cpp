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

namespace {

constexpr float contact_epsilon = 0.00000095367431640625f; // 2^-20

// The quartic whose roots are the points P(t) = vertex + t edge where the distance to the ring
// is stationary: f(t) = R^2 (E . w_perp)^2 - (E . w)^2 |w_perp|^2 with w = P(t) - centre and
// w_perp its part across the axle.
struct EdgeQuartic {
    float c[5]; // c[n] multiplies t^n
};

EdgeQuartic edge_quartic(Vec3 edge, Vec3 g, Vec3 axis, float k, float radius) {
    // w(t) = t E - g; w_perp(t) = t E_perp - g_perp.
    Vec3 edge_perp = v3_sub(edge, v3_scale(axis, k * v3_dot(edge, axis)));
    Vec3 g_perp = v3_sub(g, v3_scale(axis, k * v3_dot(g, axis)));
    float a1 = v3_dot(edge, edge_perp), a0 = -v3_dot(edge, g_perp); // E . w_perp
    float b1 = v3_length_squared(edge), b0 = -v3_dot(edge, g);      // E . w
    float c2 = v3_length_squared(edge_perp), c1 = -2 * v3_dot(edge_perp, g_perp),
          c0 = v3_length_squared(g_perp);               // |w_perp|^2
    float d2 = b1 * b1, d1 = 2 * b1 * b0, d0 = b0 * b0; // (E . w)^2
    float r2 = radius * radius;
    EdgeQuartic q;
    q.c[4] = -(d2 * c2);
    q.c[3] = -(d2 * c1 + d1 * c2);
    q.c[2] = r2 * a1 * a1 - (d2 * c0 + d1 * c1 + d0 * c2);
    q.c[1] = 2 * r2 * a1 * a0 - (d1 * c0 + d0 * c1);
    q.c[0] = r2 * a0 * a0 - d0 * c0;
    return q;
}

float quartic_value(const EdgeQuartic* q, float t) {
    return (((q->c[4] * t + q->c[3]) * t + q->c[2]) * t + q->c[1]) * t + q->c[0];
}

float quartic_slope(const EdgeQuartic* q, float t) {
    return ((4 * q->c[4] * t + 3 * q->c[3]) * t + 2 * q->c[2]) * t + q->c[1];
}

// At most four accepted Newton steps; a step that makes |f| larger is not taken.
float quartic_refine(const EdgeQuartic* q, float t) {
    for (int accepted = 0; accepted < 4; accepted++) {
        float slope = quartic_slope(q, t);
        if (fabsf(slope) < 9.313225746154785e-10f) break; // 2^-30
        float next = t - quartic_value(q, t) / slope;
        if (fabsf(quartic_value(q, next)) > fabsf(quartic_value(q, t))) break;
        t = next;
    }
    return t;
}

float clamp_unit(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

int over_triangle(Vec3 point, const Vec3 triangle[3], const Vec3 outward[3]) {
    for (int i = 0; i < 3; i++)
        if (v3_dot(v3_sub(point, triangle[i]), outward[i]) > 0) return 0;
    return 1;
}

// Steps 1 to 7 of the torus test; 1 and the result when they decide, 0 when the edges and
// vertices must decide.
int wheel_triangle_face_depth(float* depth, Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle,
                              float ring_radius, float tube_radius, const Vec3 triangle[3],
                              Vec3* triangle_normal) {
    Vec3 n_raw = v3_cross(v3_sub(triangle[1], triangle[0]), v3_sub(triangle[2], triangle[0]));
    *triangle_normal = n_raw;
    Vec3 q = v3_cross(v3_cross(n_raw, axle), axle);
    if (v3_dot(q, n_raw) > 0) q = v3_scale(q, -1);
    float q_length = v3_length(q);
    if (!(q_length > 0)) { // a wheel lying flat on the triangle's plane, or no triangle
        *depth = 0;
        return 1;
    }
    Vec3 down = v3_scale(q, 1.0f / q_length);
    Vec3 low = v3_add(centre, v3_scale(down, ring_radius));
    Vec3 high = v3_sub(centre, v3_scale(down, ring_radius));
    Vec3 edges[3], outward[3];
    for (int i = 0; i < 3; i++) {
        edges[i] = v3_sub(triangle[(i + 1) % 3], triangle[i]);
        outward[i] = v3_cross(edges[i], n_raw);
    }
    float n_squared = v3_length_squared(n_raw);
    Vec3 n = v3_scale(n_raw, 1.0f / sqrtf(n_squared));
    float low_height = v3_dot(v3_sub(low, triangle[0]), n_raw);
    if (low_height > 0) { // the whole ring above the plane
        if (!over_triangle(low, triangle, outward)) return 0;
        Vec3 foot = v3_sub(low, v3_scale(n_raw, low_height / n_squared));
        float gap = v3_length(v3_sub(foot, low));
        Vec3 rim = nearest_point_on_circle(centre, axle, ring_radius, foot);
        *point = v3_sub(rim, v3_scale(n, tube_radius));
        *normal = n;
        *depth = tube_radius - gap;
        return 1;
    }
    if (v3_dot(v3_sub(high, triangle[0]), n_raw) > 0) { // the ring crosses the plane
        Vec3 crossing;
        intersect_ray_plane(&crossing, centre, q, triangle[0], n_raw);
        if (over_triangle(crossing, triangle, outward)) {
            float below = distance_along_axis(triangle[0], n_raw, low);
            Vec3 rim = nearest_point_on_circle(centre, axle, ring_radius, low);
            *point = v3_sub(rim, v3_scale(n, tube_radius));
            *normal = n;
            *depth = below + tube_radius;
            return 1;
        }
        // An edge may pass through the wheel's disc inside the ring (a ridge).
        int side[3];
        for (int j = 0; j < 3; j++) side[j] = v3_dot(v3_sub(triangle[j], centre), axle) <= 0;
        for (int i = 0; i < 3; i++) {
            if (!(v3_dot(v3_sub(crossing, triangle[i]), outward[i]) > 0)) continue;
            if (side[i] == side[(i + 1) % 3]) continue;
            Vec3 through;
            intersect_ray_plane(&through, triangle[i], edges[i], centre, axle);
            Vec3 d = v3_sub(through, centre);
            if (!(v3_length_squared(d) < ring_radius * ring_radius)) continue;
            Vec3 w = v3_cross(d, axle);
            if (v3_dot(w, n_raw) < 0) w = v3_scale(w, -1);
            Vec3 push = v3_normalise(v3_cross(edges[i], w));
            Vec3 rim = nearest_point_on_circle(centre, axle, ring_radius, through);
            *point = v3_sub(rim, v3_scale(push, tube_radius));
            *normal = push;
            *depth = tube_radius - contact_epsilon;
            return 1;
        }
        return 0;
    }
    // The whole ring below the plane: only a centre inside the vertical prism is lifted.
    Vec3 up = v3(0, 1, 0);
    for (int i = 0; i < 3; i++)
        if (v3_dot(v3_sub(centre, triangle[i]), v3_cross(edges[i], up)) > 0) return 0;
    *point = low;
    *normal = up;
    *depth = 2 * ring_radius;
    return 1;
}

} // namespace

float wheel_triangle_edge_depth(Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle,
                                float ring_radius, float tube_radius, const Vec3 triangle[3],
                                Vec3 triangle_normal) {
    float k = 1.0f / v3_length_squared(axle);
    Vec3 edge_points[3];
    float distances[6];
    for (int i = 0; i < 3; i++) {
        Vec3 edge = v3_sub(triangle[(i + 1) % 3], triangle[i]);
        Vec3 g = v3_sub(centre, triangle[i]);
        float edge_squared = v3_length_squared(edge);
        EdgeQuartic quartic = edge_quartic(edge, g, axle, k, ring_radius);
        // Start on both sides of the centre's projection, half the ring's extent along the edge
        // apart.
        float t_centre = v3_dot(edge, g) / edge_squared;
        Vec3 u = v3_cross(v3_cross(edge, axle), axle);
        float u_squared = v3_length_squared(u);
        float spread =
            u_squared >= ring_radius * 1e-6f
                ? fabsf(v3_dot(v3_scale(u, ring_radius / sqrtf(u_squared)), edge)) / edge_squared
                : 0.001f * ring_radius;
        float starts[2] = {t_centre - spread, t_centre + spread};
        for (int s = 0; s < 2; s++) {
            float t = clamp_unit(quartic_refine(&quartic, starts[s]));
            Vec3 p = v3_add(triangle[i], v3_scale(edge, t));
            float distance =
                v3_length(v3_sub(p, nearest_point_on_circle(centre, axle, ring_radius, p)));
            if (s == 0 || distance < distances[i]) {
                distances[i] = distance;
                edge_points[i] = p;
            }
        }
    }
    for (int j = 0; j < 3; j++) {
        // The distance from the vertex to the flat disc of the wheel.
        Vec3 d = v3_sub(triangle[j], centre);
        Vec3 across = v3_sub(d, v3_scale(axle, k * v3_dot(d, axle)));
        float across_squared = v3_length_squared(across);
        if (across_squared > ring_radius * ring_radius)
            across = v3_scale(across, ring_radius / sqrtf(across_squared));
        distances[3 + j] = v3_length(v3_sub(v3_add(centre, across), triangle[j]));
    }
    int best = 0;
    for (int i = 1; i < 6; i++)
        if (distances[i] < distances[best]) best = i;
    if (best < 3) {
        Vec3 p = edge_points[best];
        Vec3 rim = nearest_point_on_circle(centre, axle, ring_radius, p);
        if (distances[best] > contact_epsilon) {
            *point = p;
            *normal = v3_sub(rim, p); // made unit length by the search
        } else {
            // The edge touches the ring itself: push across the edge, out of the ground.
            Vec3 edge = v3_sub(triangle[(best + 1) % 3], triangle[best]);
            Vec3 w = v3_cross(v3_sub(rim, centre), axle);
            if (v3_dot(w, triangle_normal) < 0) w = v3_scale(w, -1);
            Vec3 n = v3_cross(edge, w);
            if (v3_length_squared(n) < contact_epsilon) n = triangle_normal;
            n = v3_normalise(n);
            *point = v3_sub(rim, v3_scale(n, tube_radius));
            *normal = n;
        }
    } else {
        // A vertex pokes at the side of the wheel: push the wheel away from it along the axle.
        Vec3 vertex = triangle[best - 3];
        *point = vertex;
        *normal = v3_dot(v3_sub(vertex, centre), axle) > 0 ? v3_scale(axle, -1) : axle;
    }
    return distances[best];
}

float wheel_triangle_depth(Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle, float ring_radius,
                           float tube_radius, const Vec3 triangle[3]) {
    float depth;
    Vec3 triangle_normal;
    if (wheel_triangle_face_depth(&depth, point, normal, centre, axle, ring_radius, tube_radius,
                                  triangle, &triangle_normal))
        return depth;
    return tube_radius - wheel_triangle_edge_depth(point, normal, centre, axle, ring_radius,
                                                   tube_radius, triangle, triangle_normal);
}

float point_triangle_distance_squared(Vec3 p, const Vec3 triangle[3]) {
    // The nearest point by the feature regions: a vertex, an edge or the face.
    Vec3 a = triangle[0], b = triangle[1], c = triangle[2];
    Vec3 ab = v3_sub(b, a), ac = v3_sub(c, a), ap = v3_sub(p, a);
    float d1 = v3_dot(ab, ap), d2 = v3_dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return v3_length_squared(ap);
    Vec3 bp = v3_sub(p, b);
    float d3 = v3_dot(ab, bp), d4 = v3_dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return v3_length_squared(bp);
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return v3_length_squared(v3_sub(ap, v3_scale(ab, d1 / (d1 - d3))));
    Vec3 cp = v3_sub(p, c);
    float d5 = v3_dot(ab, cp), d6 = v3_dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return v3_length_squared(cp);
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return v3_length_squared(v3_sub(ap, v3_scale(ac, d2 / (d2 - d6))));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return v3_length_squared(
            v3_sub(bp, v3_scale(v3_sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    float denominator = 1.0f / (va + vb + vc);
    Vec3 nearest =
        v3_add(a, v3_add(v3_scale(ab, vb * denominator), v3_scale(ac, vc * denominator)));
    return v3_length_squared(v3_sub(p, nearest));
}

float wheel_triangle_ground_depth(Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle,
                                  float ring_radius, float tube_radius, const Vec3 triangle[3]) {
    float depth;
    Vec3 triangle_normal;
    if (wheel_triangle_face_depth(&depth, point, normal, centre, axle, ring_radius, tube_radius,
                                  triangle, &triangle_normal))
        return depth;
    // Every point of the ring is ring_radius from the centre, so a triangle further than the
    // ring and tube together keeps the tube out: the edge and vertex test could only find a
    // depth below 0. The margin covers the rounding of both tests.
    float reach = ring_radius + tube_radius + 0.01f;
    if (point_triangle_distance_squared(centre, triangle) > reach * reach) return 0;
    return tube_radius - wheel_triangle_edge_depth(point, normal, centre, axle, ring_radius,
                                                   tube_radius, triangle, triangle_normal);
}

float wheel_triangle_first_hit_depth(Vec3* point, Vec3* normal, Vec3 centre, Vec3 axle,
                                     float ring_radius, float tube_radius, const Vec3 triangle[3]) {
    float depth;
    Vec3 triangle_normal;
    if (wheel_triangle_face_depth(&depth, point, normal, centre, axle, ring_radius, tube_radius,
                                  triangle, &triangle_normal))
        return depth;
    return 0; // the roost search does without the costly edge and vertex test
}
