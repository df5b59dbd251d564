// One bike and its rider from the seven simulated bodies: the rigid parts, the skinned rider,
// the helmet, the number plates, then an additive pass for the reflective parts. The followed
// rider's own view leaves out what its camera cannot see.
#include <GL/gl.h>

#include "bike/bike.h"
#include "race/race.h"
#include "render/render_internal.h"

// Draws one bike in two passes that share a single rider frame and bone pose. The rider's frame is
// read from his body and tilted, the bones are posed from it once, and then the lit pass and the
// additive reflective pass draw from that same data. The two passes are ordered: the second adds
// light onto what the first left in the framebuffer. With shaders on, the texture helpers change
// units 1 and 2 but finish with unit 0 active, and later binds rely on that.
static void active_unit(GLenum unit) {
    gl_ext.ActiveTextureARB(unit);
}

// Puts a map on a unit (texturing follows whether there is one).
static void set_unit_texture(GLenum unit, TextureId texture) {
    // Both the texturing switch and the binding belong to the active unit, so the unit is chosen
    // first. It stays active afterwards, which is why callers go back to unit 0 when they are
    // done.
    active_unit(unit);
    if (texture)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Works down from unit 2 to unit 0, so the base map at the end lands on unit 0. The program
// follows the maps that remain: with a normal map of 0 and a specular map of 7, the specular map
// is dropped and SHADER_LIT is chosen. Without shaders only the base map is bound.
void bind_bike_textures(TextureId base, TextureId normal_map, TextureId spec_map) {
    if (render_settings.shaders) {
        // A specular map means nothing without the normal map it goes with.
        TextureId spec = normal_map ? spec_map : 0;
        set_unit_texture(GL_TEXTURE2_ARB, spec);
        set_unit_texture(GL_TEXTURE1_ARB, normal_map);
        active_unit(GL_TEXTURE0_ARB);
        gl_use_program(spec ? SHADER_NORM_SPEC_LIT : normal_map ? SHADER_NORM_LIT : SHADER_LIT);
    }
    glBindTexture(GL_TEXTURE_2D, base);
}

// Leaves the texture on unit 0 alone, so the environment map bound there at the start of the
// reflective pass serves every part after it.
void bind_bike_env_normal_map(TextureId normal_map) {
    if (!render_settings.shaders) return;
    set_unit_texture(GL_TEXTURE1_ARB, normal_map);
    active_unit(GL_TEXTURE0_ARB);
    gl_use_program(normal_map ? SHADER_NORM_ENV : SHADER_ENV);
}

// Emits bare vertices, four quads in all, so the caller must already have glBegin(GL_QUADS) open.
// The black square is 3 units wide at the height of the point, and the coloured ones are 2 wide at
// s above and below it.
void draw_debug_marker(const float p[3], const float colour[3], float s) {
    // Both windings: seen from above and below with culling on.
    glColor3f(0.0f, 0.0f, 0.0f);
    const float x0 = p[0] - 1.5f, x1 = p[0] + 1.5f, z0 = p[2] - 1.5f, z1 = p[2] + 1.5f;
    glVertex3f(x0, p[1], z0), glVertex3f(x0, p[1], z1), glVertex3f(x1, p[1], z1);
    glVertex3f(x1, p[1], z0);
    glVertex3f(x0, p[1], z0), glVertex3f(x1, p[1], z0), glVertex3f(x1, p[1], z1);
    glVertex3f(x0, p[1], z1);
    glColor3fv(colour);
    const float offsets[2] = {s, -s};
    for (float dy : offsets) {
        float y = p[1] + dy;
        glVertex3f(p[0] - 1.0f, y, p[2] - 1.0f), glVertex3f(p[0] - 1.0f, y, p[2] + 1.0f);
        glVertex3f(p[0] + 1.0f, y, p[2] + 1.0f), glVertex3f(p[0] + 1.0f, y, p[2] - 1.0f);
    }
}

// --super-debug: the riding line the bike drives, a marker per point (x, y, z, speed, lean), the
// point it drives to larger; airborne points (negative speed) blue.
static void draw_riding_line_markers(const Bike* bike) {
    if (debug_level != 2 || bike->ai_line.count <= 0) return;
    // Texturing would tint the markers, and the reflective pass has left additive blending on,
    // which would make the black squares invisible. Lighting is already off from that pass, so the
    // glColor values show as given.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    const float* points = (const float*)bike->ai_line.data;
    for (int32_t i = 0; i < bike->ai_line.count; i++) {
        // Five floats per point, so point 3 starts at float 15.
        const float* p = points + i * 5;
        static const float white[3] = {1.0f, 1.0f, 1.0f}, grey[3] = {0.5f, 0.5f, 0.5f},
                           blue[3] = {0.5f, 0.5f, 1.0f};
        if (i == bike->ai_line_point)
            draw_debug_marker(p, white, 0.25f);
        else
            draw_debug_marker(p, p[3] >= 0.0f ? grey : blue, 0.125f);
    }
    glEnd();
}

// A rigid part on its body, ordinary or reflective parts.
static void draw_part(Model* model, dBodyID body, const float eye[3], int reflective) {
    // Both early returns come before the matrix push, so the stack stays balanced when a part is
    // missing or does not reflect.
    if (!model) return;
    if (reflective && !model_is_reflective(model)) return;
    float position[3], rotation[9];
    gl_push_body_transform(body, position, rotation);
    if (reflective)
        model_draw_reflective(model, eye, position, rotation);
    else
        model_draw(model, eye, position, rotation);
    glPopMatrix();
}

// The pose the skinning takes: the bones carried into the rider body's own frame, drawn under
// the body's transform like every other part.
struct SkinnedPose {
    // The frame the bones are relative to. It is the tilted one, so it must be pushed for drawing
    // instead of the simulated body's transform.
    BodyFrame rider;
    float centres[RIDER_BONES][3];
    float translations[RIDER_BONES][3];
    // Three floats per axis image: the image of axis c starts at c * 3.
    float rotations[RIDER_BONES][9];
};

// The three pose functions write world-space origins and rotations into the same two arrays. The
// loop then takes the rider's own position and rotation back out, because draw_skinned applies
// them again through the matrix stack. The rest positions are copied unchanged.
static void make_skinned_pose(const Bike* bike, const BodyFrame* rider, SkinnedPose* pose) {
    float origins[RIDER_BONES][3], rotations[RIDER_BONES][9];
    pose_rider_arms(bike, rider, origins, rotations);
    pose_rider_legs(bike, rider, origins, rotations);
    pose_rider_torso(bike, rider, origins, rotations);
    pose->rider = *rider;
    const float* r = rider->rotation;
    for (int b = 0; b < RIDER_BONES; b++) {
        vec3_copy(pose->centres[b], bike->definition.bone_rest_positions[b]);
        // The rotation is row-major and orthonormal, so its transpose is its inverse and is read
        // by stepping three floats. If the rider's z axis points along world x, an offset of (1,
        // 0, 0) becomes (0, 0, 1) in his frame.
        float d[3];
        vec3_sub(d, origins[b], rider->position);
        // R^T d and R^T times each axis image.
        for (int i = 0; i < 3; i++)
            pose->translations[b][i] = r[i] * d[0] + r[3 + i] * d[1] + r[6 + i] * d[2];
        for (int c = 0; c < 3; c++) {
            const float* a = rotations[b] + c * 3;
            for (int i = 0; i < 3; i++)
                pose->rotations[b][c * 3 + i] = r[i] * a[0] + r[3 + i] * a[1] + r[6 + i] * a[2];
        }
    }
}

static void draw_skinned(Model* model, const SkinnedPose* pose, const float eye[3],
                         int reflective) {
    if (!model) return;
    if (reflective && !model_is_reflective(model)) return;
    gl_push_frame(&pose->rider);
    if (reflective)
        model_draw_reflective_skinned(model, eye, pose->rider.position, pose->rider.rotation,
                                      &pose->centres[0][0], &pose->translations[0][0],
                                      &pose->rotations[0][0], RIDER_BONES);
    else
        model_draw_skinned(model, eye, pose->rider.position, pose->rider.rotation,
                           &pose->centres[0][0], &pose->translations[0][0], &pose->rotations[0][0],
                           RIDER_BONES);
    glPopMatrix();
}

static void draw_helmet(Model* model, const Bike* bike, const BodyFrame* rider, const float eye[3],
                        int reflective) {
    if (!model) return;
    if (reflective && !model_is_reflective(model)) return;
    float position[3], basis[9];
    // The head is posed in world space, so the helmet is drawn under its own transform and not
    // under the rider's frame as the skinned parts are.
    pose_rider_head(bike, rider, position, basis);
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    gl_multiply_rotation(basis);
    if (reflective)
        model_draw_reflective(model, eye, position, basis);
    else
        model_draw(model, eye, position, basis);
    glPopMatrix();
}

// The rider leans toward the bars when his shoulders come close to them, so the arms are not
// folded up; only the drawing sees the tilt.
static void tilt_rider_toward_bars(const Bike* bike, BodyFrame* rider) {
    const BikeDefinition* d = &bike->definition;
    BodyFrame fork;
    read_body_frame(bike->bodies[BIKE_FORK_UPPER], &fork);
    // Sideways offsets are set to zero, so the gap is measured between the middle of the shoulders
    // and the middle of the grips. Only one side's points are needed.
    const float shoulder_local[3] = {0.0f, d->shoulder_points[0][1], d->shoulder_points[0][2]};
    const float grip_local[3] = {0.0f, d->grip_points[0][1], d->grip_points[0][2]};
    float cs[3], cg[3], gap[3];
    frame_point(rider, shoulder_local, cs);
    frame_point(&fork, grip_local, cg);
    vec3_sub(gap, cs, cg);
    // The tilt starts when the gap falls below 1.25 and reaches its full amount at 0.25. A gap of
    // 0.85 gives k = 0.4, which adds 0.15 of z to y, a lean of about 8.5 degrees; the limit of k =
    // 1 gives about 20.6.
    float k = 1.25f - vec3_length(gap);
    if (k <= 0.0f) return;
    if (k > 1.0f) k = 1.0f;
    float hip_before[3];
    frame_point(rider, d->hip_points[0], hip_before);
    float x[3], y[3], z[3], y1[3], z1[3], y2[3];
    mat3_column(x, rider->rotation, 0);
    mat3_column(y, rider->rotation, 1);
    mat3_column(z, rider->rotation, 2);
    // x is kept and the other two axes are rebuilt by cross products, so the frame stays
    // orthonormal and right-handed. That matters because make_skinned_pose inverts it by
    // transposing.
    vec3_add_scaled(y1, y, z, 0.375f * k);
    vec3_normalise(y1, y1);
    vec3_cross(z1, x, y1);
    vec3_cross(y2, z1, x);
    mat3_set_column(rider->rotation, 1, y2);
    mat3_set_column(rider->rotation, 2, z1);
    // The axes turned about the body's origin, which would slide the hips off the seat. Moving the
    // origin by the hip's displacement puts that point back where it was.
    float hip_after[3], shift[3];
    frame_point(rider, d->hip_points[0], hip_after);
    vec3_sub(shift, hip_before, hip_after);
    vec3_add(rider->position, rider->position, shift);
}

// Mode 0 draws the whole rider, mode 1 leaves out his body, helmet and plate, and mode 2 draws his
// body alone, with the first-person model if there is one. Parts sharing a texture set are drawn
// together so it is bound once.
static void draw_lit_pass(Bike* bike, int32_t mode, int first_person, const SkinnedPose* pose,
                          const BodyFrame* rider, const float eye[3]) {
    // Needed for each bike, since the reflective pass of the one before leaves lighting off and
    // blending additive.
    begin_lit_textured_pass();
    dBodyID* bodies = bike->bodies;
    bind_bike_textures(bike->bike_texture, bike->bike_normal_map, bike->bike_spec_map);
    draw_part(bike->frame_model, bodies[BIKE_FRAME], eye, 0);
    draw_part(bike->fork_upper_model, bodies[BIKE_FORK_UPPER], eye, 0);
    draw_part(bike->fork_lower_model, bodies[BIKE_FORK_LOWER], eye, 0);
    if (!first_person) draw_part(bike->swingarm_model, bodies[BIKE_SWINGARM], eye, 0);
    bind_bike_textures(bike->wheel_texture, bike->wheel_normal_map, bike->wheel_spec_map);
    draw_part(bike->front_wheel_model, bodies[BIKE_FRONT_WHEEL], eye, 0);
    if (!first_person) draw_part(bike->rear_wheel_model, bodies[BIKE_REAR_WHEEL], eye, 0);
    Model* body = mode == 2 && bike->body_model_first_person ? bike->body_model_first_person
                                                             : bike->body_model;
    if (mode != 1 && bike->body_model) {
        bind_bike_textures(bike->gear_texture, bike->gear_normal_map, bike->gear_spec_map);
        draw_skinned(body, pose, eye, 0);
    }
    if (mode == 0 && bike->head_model) {
        bind_bike_textures(bike->helmet_texture, bike->helmet_normal_map, bike->helmet_spec_map);
        draw_helmet(bike->head_model, bike, rider, eye, 0);
    }
    // The zeros clear the helmet's or gear's maps from units 1 and 2, which would otherwise shade
    // the plates.
    bind_bike_textures(bike->number_texture, 0, 0);
    draw_part(bike->front_plate_model, bodies[BIKE_FORK_UPPER], eye, 0);
    draw_part(bike->side_plates_model, bodies[BIKE_FRAME], eye, 0);
    if (mode == 0) draw_skinned(bike->rider_plate_model, pose, eye, 0);
}

static int reflects(const Model* model) {
    return model && model_is_reflective(model);
}

static void draw_reflective_pass(Bike* bike, int32_t mode, int first_person,
                                 const SkinnedPose* pose, const BodyFrame* rider,
                                 const float eye[3]) {
    glDisable(GL_LIGHTING);
    // Source and destination are simply summed, so black in a reflection changes nothing and the
    // lit colours stay underneath.
    glBlendFunc(GL_ONE, GL_ONE);
    if (render_settings.shaders) {
        set_unit_texture(GL_TEXTURE2_ARB, 0);
        active_unit(GL_TEXTURE0_ARB);
    }
    glBindTexture(GL_TEXTURE_2D, sky_env);
    dBodyID* bodies = bike->bodies;
    // Each group's normal map once, before the first of its parts that is drawn.
    int bound = 0;
    // First person drops more here than in the lit pass: the lower fork and front wheel are still
    // drawn lit but get no reflection. A NULL entry is skipped by reflects.
    Model* const bike_parts[4] = {bike->frame_model, bike->fork_upper_model,
                                  first_person ? NULL : bike->fork_lower_model,
                                  first_person ? NULL : bike->swingarm_model};
    const dBodyID bike_bodies[4] = {bodies[BIKE_FRAME], bodies[BIKE_FORK_UPPER],
                                    bodies[BIKE_FORK_LOWER], bodies[BIKE_SWINGARM]};
    // If the frame does not reflect but the upper fork does, the map is bound at i = 1 and kept
    // for the rest. A group with no reflective part binds nothing.
    for (int i = 0; i < 4; i++) {
        if (!reflects(bike_parts[i])) continue;
        if (!bound) bind_bike_env_normal_map(bike->bike_normal_map), bound = 1;
        draw_part(bike_parts[i], bike_bodies[i], eye, 1);
    }
    if (!first_person) {
        bound = 0;
        Model* const wheels[2] = {bike->front_wheel_model, bike->rear_wheel_model};
        const dBodyID wheel_bodies[2] = {bodies[BIKE_FRONT_WHEEL], bodies[BIKE_REAR_WHEEL]};
        for (int i = 0; i < 2; i++) {
            if (!reflects(wheels[i])) continue;
            if (!bound) bind_bike_env_normal_map(bike->wheel_normal_map), bound = 1;
            draw_part(wheels[i], wheel_bodies[i], eye, 1);
        }
    }
    Model* body = mode == 2 && bike->body_model_first_person ? bike->body_model_first_person
                                                             : bike->body_model;
    if (mode != 1 && reflects(body)) {
        bind_bike_env_normal_map(bike->gear_normal_map);
        draw_skinned(body, pose, eye, 1);
    }
    if (mode == 0 && reflects(bike->head_model)) {
        bind_bike_env_normal_map(bike->helmet_normal_map);
        draw_helmet(bike->head_model, bike, rider, eye, 1);
    }
    // The flag still speaks for an earlier group, while the gear's or helmet's map may be the one
    // bound now. The rider plate below belongs to this group too and binds only if neither rigid
    // plate did.
    bound = 0;
    Model* const plates[2] = {bike->front_plate_model, bike->side_plates_model};
    const dBodyID plate_bodies[2] = {bodies[BIKE_FORK_UPPER], bodies[BIKE_FRAME]};
    for (int i = 0; i < 2; i++) {
        if (!reflects(plates[i])) continue;
        if (!bound) bind_bike_env_normal_map(0), bound = 1;
        draw_part(plates[i], plate_bodies[i], eye, 1);
    }
    if (mode == 0 && reflects(bike->rider_plate_model)) {
        if (!bound) bind_bike_env_normal_map(0);
        draw_skinned(bike->rider_plate_model, pose, eye, 1);
    }
}

void draw_bike(Bike* bike, int32_t mode, const float eye[3]) {
    // A crashed followed rider is seen whole: the camera no longer rides in his seat.
    int first_person = mode != 0 && bike->crash_timer == 0;
    BodyFrame rider;
    read_body_frame(bike->bodies[BIKE_RIDER], &rider);
    // Must come before the pose is made: the bones, the helmet and both passes all take their
    // place from the tilted frame.
    tilt_rider_toward_bars(bike, &rider);
    SkinnedPose pose;
    make_skinned_pose(bike, &rider, &pose);
    draw_lit_pass(bike, mode, first_person, &pose, &rider, eye);
    draw_reflective_pass(bike, mode, first_person, &pose, &rider, eye);
    // Unit 2 was cleared when the reflective pass began, so unit 1 is the last one left. The
    // markers and whatever is drawn next then start from unit 0 and SHADER_FIXED.
    if (render_settings.shaders) {
        set_unit_texture(GL_TEXTURE1_ARB, 0);
        active_unit(GL_TEXTURE0_ARB);
        gl_use_program(SHADER_FIXED);
    }
    draw_riding_line_markers(bike);
}
