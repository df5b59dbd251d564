// Whole scenes drawn into a frame buffer of our own and read back: sky over the generated
// track's ground, billboards sorted and counted, a bike from its bodies, a lens flare on a bright
// sky, and the TV view's lap box.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bike/bike.h"
#include "core/gl_test_context.h"
#include "race/race.h"
#include "render/render_internal.h"
#include "terrain/terrain.h"

namespace {

// Data names ("@rabbithill/...") resolve in the generated game folder.
const int game_root =
    (setenv("VT_HOME", getenv("VT_GAME_DIR") ? getenv("VT_GAME_DIR") : ".", 1), 0);

const int W = 128, H = 96;

TextureId solid_texture(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = a;
    }
    return upload_texture(pixels.data(), 4, 4, 4, UPLOAD_LEVEL0_ONLY);
}

struct Pixel {
    uint8_t r, g, b;
};

class GlScene : public GlTest {
  protected:
    GLuint fbo = 0, colour = 0, depth = 0;
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(gl_capabilities.has_framebuffer_object);
        (void)game_root;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
        glBindTexture(GL_TEXTURE_2D, 0);
        gl_ext.GenRenderbuffersEXT(1, &depth);
        gl_ext.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
        gl_ext.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, W, H);
        gl_ext.GenFramebuffersEXT(1, &fbo);
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        gl_ext.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                       colour, 0);
        gl_ext.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                          GL_RENDERBUFFER_EXT, depth);
        ASSERT_EQ(gl_ext.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
        glEnable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        render_settings.window_width = W;
        render_settings.window_height = H;
        render_settings.shaders = 0;
        render_settings.fugly = 0;
        render_settings.lens_flare = 1;
        memset(&race_state, 0, sizeof race_state);
        race_state.five_seconds = 640;
        first_lap_entry_count = normal_lap_entry_count = 0;
        for (TextureId& t : sky_textures) t = 0;
    }
    void TearDown() override {
        gl_ext.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        gl_ext.DeleteFramebuffersEXT(1, &fbo);
        gl_ext.DeleteRenderbuffersEXT(1, &depth);
        glDeleteTextures(1, &colour);
        for (TextureId& t : sky_textures) t = 0;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    void sky(TextureId t) {
        for (TextureId& face : sky_textures) face = t;
    }
    // A scene from the origin looking along +z; its centre pixel.
    Pixel centre_from_origin(float fov) {
        const float eye[3] = {0.0f, 0.0f, 0.0f};
        float rotation[9];
        build_camera_matrix(rotation, 0.0f, 0.0f);
        render_scene(eye, rotation, fov, -1);
        return read()[(size_t)(H / 2) * W + W / 2];
    }
    std::vector<Pixel> read() {
        std::vector<Pixel> p((size_t)W * H);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, p.data());
        return p;
    }
    // The share of the rows y0..y1 (from the bottom) whose pixels pass the test.
    template <class F> static double share(const std::vector<Pixel>& p, int y0, int y1, F test) {
        int n = 0, total = 0;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < W; x++, total++) n += test(p[(size_t)y * W + x]) ? 1 : 0;
        return (double)n / total;
    }
};

bool is_sky_blue(const Pixel& p) {
    return p.r == 0 && p.g == 0 && p.b == 255;
}

// Two learned lines across the view 10 ft ahead, one along x and one rising; x, y, z, speed, lean.
const float riding_lines[2][3][5] = {
    {{-3, 0, 10, 20, 0}, {0, 0, 10, 20, 0}, {3, 0, 10, 20, 0}},
    {{0, -3, 10, 20, 0}, {0, 1, 10, 20, 0}, {0, 3, 10, 20, 0}},
};

void visit_two_lines(SceneLineStrip strip, void* context) {
    for (const auto& line : riding_lines) strip(&line[0][0], 3, 5, context);
}

TEST_F(GlScene, SuperDebugDrawsTheLearnedLinesAndOtherwiseNothing) {
    TextureId black = solid_texture(0, 0, 0);
    sky(black);
    scene_line_hooks.visit_lines = visit_two_lines;
    int32_t saved_level = debug_level;
    int32_t white[3] = {};
    for (int32_t level : {0, 1, 2}) {
        debug_level = level;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        centre_from_origin(90.0f);
        std::vector<Pixel> p = read();
        for (const Pixel& q : p) white[level] += q.r > 200 && q.g > 200 && q.b > 200;
    }
    debug_level = saved_level;
    scene_line_hooks.visit_lines = NULL;
    EXPECT_EQ(white[0], 0);
    EXPECT_EQ(white[1], 0);
    // Both strips cross the frame's middle: about a row and a column of it.
    EXPECT_GT(white[2], W / 4 + H / 4);
    glDeleteTextures(1, &black);
}

TEST_F(GlScene, SkyAboveAndTheComposedGroundBelow) {
    // The processor composes the ground: the other paths draw through the frame buffer.
    ASSERT_EQ(terrain_load(current_terrain, "@rabbithill", 1), 1);
    TextureId blue = solid_texture(0, 0, 255);
    sky(blue);
    float x = current_terrain->field_size * 0.5f, z = x;
    float eye[3] = {x, terrain_height_at(current_terrain, x, z) + 6.0f, z};
    float rotation[9];
    build_camera_matrix(rotation, -0.15f, 0.3f);
    render_scene(eye, rotation, 90.0f, -1);
    std::vector<Pixel> p = read();
    EXPECT_GT(share(p, H * 3 / 4, H, is_sky_blue), 0.9);
    EXPECT_LT(share(p, 0, H / 4, is_sky_blue), 0.05);
    // The ground is its composed textures: neither the black of an empty frame nor the white of
    // a texture that was never made.
    EXPECT_GT(share(p, 0, H / 4, [](const Pixel& q) { return q.r + q.g + q.b > 60; }), 0.9);
    EXPECT_GT(share(p, 0, H / 4, [](const Pixel& q) { return q.r + q.g + q.b < 600; }), 0.9);
    EXPECT_EQ(scene_camera.position[1], eye[1]);
    EXPECT_GE(render_stats.texture_binds, SKY_FACES);
    terrain_free(current_terrain);
    glDeleteTextures(1, &blue);
}

// The generated sky from the middle of its box, looking at each edge two faces share: across
// the edge the colours run on as they do between any two neighbouring columns or rows.
TEST_F(GlScene, GeneratedSkyFacesContinueAcrossTheirSharedEdges) {
    static const char* const names[SKY_FACES] = {"!@sky-n.ppm", "!@sky-e.ppm", "!@sky-s.ppm",
                                                 "!@sky-w.ppm", "!@sky-u.ppm"};
    for (int f = 0; f < SKY_FACES; f++) {
        sky_textures[f] = texture_load(names[f]);
        ASSERT_NE(sky_textures[f], 0u) << names[f];
    }
    const float quarter = 0.78539816f;
    struct Edge {
        const char* faces;
        float pitch, yaw;
        int vertical; // the edge runs up the middle of the picture, else across it
    };
    const Edge edges[] = {
        {"north/east", 0.25f, 3 * quarter, 1}, {"east/south", 0.25f, quarter, 1},
        {"south/west", 0.25f, -quarter, 1},    {"west/north", 0.25f, -3 * quarter, 1},
        {"north/up", quarter, 4 * quarter, 0}, {"east/up", quarter, 2 * quarter, 0},
        {"south/up", quarter, 0.0f, 0},        {"west/up", quarter, -2 * quarter, 0},
    };
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    for (const Edge& e : edges) {
        float rotation[9];
        build_camera_matrix(rotation, e.pitch, e.yaw);
        render_scene(eye, rotation, 90.0f, -1);
        std::vector<Pixel> p = read();
        auto at = [&](int a, int b) {
            return e.vertical ? p[(size_t)b * W + a] : p[(size_t)a * W + b];
        };
        int across = e.vertical ? W : H, along = e.vertical ? H : W;
        // Mean colour step between line k-1 and k, over the other direction and the channels.
        auto step = [&](int k) {
            double sum = 0;
            for (int b = 0; b < along; b++) {
                Pixel u = at(k - 1, b), v = at(k, b);
                sum += abs(u.r - v.r) + abs(u.g - v.g) + abs(u.b - v.b);
            }
            return sum / (3.0 * along);
        };
        double seam = step(across / 2), usual = 0;
        int count = 0;
        for (int k = 1; k < across; k++)
            if (abs(k - across / 2) > 2) usual += step(k), count++;
        usual /= count;
        EXPECT_LT(seam, 1.5 + 2.0 * usual) << e.faces << " (elsewhere " << usual << ")";
        // A face that is all one colour would pass the seam test: the sky has clouds.
        EXPECT_GT(usual, 0.05) << e.faces;
    }
    for (TextureId& t : sky_textures) glDeleteTextures(1, &t);
}

class GlBillboards : public GlScene {
  protected:
    void TearDown() override {
        array_free(&billboard_list);
        array_free(&billboard_sort_words);
        GlScene::TearDown();
    }
    void add(float x, float y, float z, TextureId t) {
        Billboard b = {};
        b.x = x, b.y = y, b.z = z;
        b.height = 4.0f;
        b.width_factor = 1.0f;
        b.texture = t;
        b.tint[0] = b.tint[1] = b.tint[2] = b.tint[3] = 255;
        if (billboard_list.element_size == 0) billboard_list.element_size = sizeof(Billboard);
        if (billboard_sort_words.element_size == 0) billboard_sort_words.element_size = 4;
        ASSERT_TRUE(array_append(&billboard_list, &b));
        ASSERT_TRUE(array_append(&billboard_sort_words, NULL));
        ASSERT_TRUE(array_append(&billboard_sort_words, NULL));
    }
};

TEST_F(GlBillboards, NearerBillboardCoversTheFartherAndOnlyThoseInFrontCount) {
    TextureId red = solid_texture(255, 0, 0), green = solid_texture(0, 255, 0);
    add(0.0f, -2.0f, 30.0f, red);   // far
    add(0.0f, -2.0f, 15.0f, green); // near: drawn last
    add(0.0f, -2.0f, -20.0f, red);  // behind the camera
    Pixel centre = centre_from_origin(90.0f);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(render_stats.billboards_drawn, 2);
    // Far to near in the sort buffer, the one behind the camera left out.
    const int32_t* order = (const int32_t*)billboard_sort_words.data;
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], -1);
    glDeleteTextures(1, &red);
    glDeleteTextures(1, &green);
}

TEST_F(GlScene, BrightSkyLightsAFlareAndADarkOneDoesNot) {
    TextureId white = solid_texture(255, 255, 255), blue = solid_texture(0, 0, 255);
    LensFlare flare = {};
    flare.kind = FLARE_VECTOR;
    vec3_set(flare.position, 0.0f, 0.0f, 1.0f); // straight ahead, at infinity
    flare.element_count = 1;
    flare.placement[0][1] = 1.0f; // on the flare's own point
    flare.size[0] = 0.1f;
    flare.color[0][0] = flare.color[0][1] = flare.color[0][2] = 1.0f;
    flare.texture[0] = white;
    lens_flares.element_size = sizeof(LensFlare);
    ASSERT_TRUE(array_append(&lens_flares, &flare));
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    float rotation[9];
    build_camera_matrix(rotation, 0.0f, 0.0f);
    sky(white);
    render_scene(eye, rotation, 90.0f, -1);
    const LensFlare* tested = (const LensFlare*)lens_flares.data;
    EXPECT_FLOAT_EQ(tested->intensity, 1.0f);
    EXPECT_NEAR(tested->screen_u, 0.0f, 1e-6f);
    sky(blue);
    render_scene(eye, rotation, 90.0f, -1);
    EXPECT_EQ(tested->intensity, 0.0f);
    render_settings.lens_flare = 0; // "No": not even tested
    ((LensFlare*)lens_flares.data)->intensity = 0.5f;
    sky(white);
    render_scene(eye, rotation, 90.0f, -1);
    EXPECT_EQ(tested->intensity, 0.5f);
    array_free(&lens_flares);
    glDeleteTextures(1, &white);
    glDeleteTextures(1, &blue);
}

// A unit cube centred on the origin, one part, for drawing a body.
Model* make_cube(const char* name) {
    Model* m = model_alloc_part(name, 24, 12, 0);
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; f++) {
        // Two axes across the face, ordered so the face winds outward.
        float u[3] = {n[f][1], n[f][2], n[f][0]}, v[3];
        vec3_cross(v, n[f], u);
        for (int c = 0; c < 4; c++) {
            float su = (c == 1 || c == 2) ? 0.5f : -0.5f, sv = c >= 2 ? 0.5f : -0.5f;
            float* p = m->positions + (f * 4 + c) * 3;
            for (int k = 0; k < 3; k++) {
                p[k] = 0.5f * n[f][k] + su * u[k] + sv * v[k];
                m->normals[(f * 4 + c) * 3 + k] = n[f][k];
            }
        }
        int32_t* t = m->triangles + f * 6;
        const int32_t order[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; k++) t[k] = f * 4 + order[k];
    }
    m->color[0] = m->color[1] = m->color[2] = m->color[3] = 1.0f;
    m->shininess = 32.0f;
    return m;
}

class GlBike : public GlScene {
  protected:
    void SetUp() override {
        GlScene::SetUp();
        dInitODE2(0);
        physics_world = dWorldCreate();
        contact_joint_group = dJointGroupCreate(0);
        bike = bike_create("450uxf(2017)", 0, "7", NULL, NULL, NULL, NULL);
    }
    void TearDown() override {
        bike_free(bike);
        dJointGroupDestroy(contact_joint_group);
        dWorldDestroy(physics_world);
        physics_world = 0;
        contact_joint_group = 0;
        dCloseODE();
        GlScene::TearDown();
    }
    Bike* bike;
};

TEST_F(GlBike, DrawsItsPartsOnTheirBodiesAndLeavesTheSimulationUntouched) {
    TextureId red = solid_texture(255, 0, 0);
    Model* cube = make_cube("cube");
    bike->frame_model = cube;
    bike->bike_texture = red;
    // The rider body's exact state, to see the drawing's tilt never reaches it.
    dBodyID rider = bike->bodies[BIKE_RIDER];
    dReal before[7];
    memcpy(before, dBodyGetPosition(rider), 3 * sizeof(dReal));
    memcpy(before + 3, dBodyGetQuaternion(rider), 4 * sizeof(dReal));
    const dReal* frame = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    const float eye[3] = {(float)frame[0], (float)frame[1], (float)frame[2] - 6.0f};
    float rotation[9];
    build_camera_matrix(rotation, 0.0f, 0.0f); // looking along +z at the frame
    slot_bike[0] = bike;
    slot_kind[0] = SLOT_ROBOT;
    render_scene(eye, rotation, 60.0f, -1);
    slot_bike[0] = NULL;
    std::vector<Pixel> p = read();
    Pixel centre = p[(size_t)(H / 2) * W + W / 2];
    EXPECT_GT(centre.r, 40);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
    EXPECT_GT(render_stats.model_triangles, 0);
    dReal after[7];
    memcpy(after, dBodyGetPosition(rider), 3 * sizeof(dReal));
    memcpy(after + 3, dBodyGetQuaternion(rider), 4 * sizeof(dReal));
    EXPECT_EQ(memcmp(before, after, sizeof before), 0);
    bike->frame_model = NULL;
    bike->bike_texture = 0;
    model_free(cube);
    glDeleteTextures(1, &red);
}

// Which parts each way of drawing a bike shows: one part at a time, a red cube on its body, seen
// from in front of the bike; the first-person rider body is a cube set off to one side.
TEST_F(GlBike, EachModeDrawsItsPartsAndACrashedFollowedRiderShowsTheWholeBike) {
    Model* Bike::*const parts[] = {
        &Bike::frame_model,       &Bike::fork_upper_model,  &Bike::fork_lower_model,
        &Bike::swingarm_model,    &Bike::front_wheel_model, &Bike::rear_wheel_model,
        &Bike::body_model,        &Bike::head_model,        &Bike::front_plate_model,
        &Bike::side_plates_model, &Bike::rider_plate_model, &Bike::body_model_first_person};
    TextureId Bike::*const textures[] = {&Bike::bike_texture, &Bike::wheel_texture,
                                         &Bike::helmet_texture, &Bike::gear_texture,
                                         &Bike::number_texture};
    Model* kept[12];
    TextureId kept_textures[5];
    TextureId red = solid_texture(255, 0, 0);
    for (int i = 0; i < 12; i++) kept[i] = bike->*parts[i], bike->*parts[i] = NULL;
    for (int i = 0; i < 5; i++) kept_textures[i] = bike->*textures[i], bike->*textures[i] = red;
    Model* cube = make_cube("cube");
    Model* aside = make_cube("aside");
    for (int v = 0; v < aside->vertex_count; v++) aside->positions[v * 3] += 3.0f;
    const dReal* frame = dBodyGetPosition(bike->bodies[BIKE_FRAME]);
    const float eye[3] = {(float)frame[0], (float)frame[1] + 1.0f, (float)frame[2] - 10.0f};
    float rotation[9];
    build_camera_matrix(rotation, 0.0f, 0.0f);
    slot_bike[0] = bike;
    slot_kind[0] = SLOT_PLAYER;
    // The red pixels of a scene and the mean column they lie in: mode 0 is any other rider, 1
    // the followed rider hidden, 2 the followed rider shown.
    auto draw = [&](int mode, int crashed, double* column) {
        render_settings.hide_rider = mode == 1;
        bike->crash_timer = crashed;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        render_scene(eye, rotation, 90.0f, mode == 0 ? -1 : 0);
        std::vector<Pixel> p = read();
        int reds = 0;
        double sum = 0;
        for (size_t i = 0; i < p.size(); i++)
            if (p[i].r > 30 && p[i].g < 10 && p[i].b < 10) reds++, sum += (double)(i % W);
        *column = reds ? sum / reds : -1;
        return reds;
    };
    // Per part: drawn in mode 0, 1, 2, then crashed in modes 1 and 2.
    const int shown[11][5] = {
        {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 0, 0, 1, 1},
        {1, 1, 1, 1, 1}, {1, 0, 0, 1, 1}, {1, 0, 1, 0, 1}, {1, 0, 0, 0, 0},
        {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 0, 0, 0, 0},
    };
    const int modes[5][2] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}};
    double column = 0;
    for (int i = 0; i < 11; i++) {
        bike->*parts[i] = cube;
        for (int m = 0; m < 5; m++) {
            int reds = draw(modes[m][0], modes[m][1], &column);
            EXPECT_EQ(reds > 20, shown[i][m] == 1) << "part " << i << " case " << m << ": " << reds;
        }
        bike->*parts[i] = NULL;
    }
    // With a first-person body the shown followed rider wears it; everybody else the ordinary one.
    bike->body_model = cube;
    bike->body_model_first_person = aside;
    double ordinary = 0;
    ASSERT_GT(draw(0, 0, &ordinary), 20);
    for (int m = 2; m < 5; m += 2) {
        ASSERT_GT(draw(modes[m][0], modes[m][1], &column), 20) << m;
        EXPECT_GT(fabs(column - ordinary), 5.0) << "case " << m;
    }
    EXPECT_EQ(draw(1, 0, &column), 0);
    slot_bike[0] = NULL;
    bike->crash_timer = 0;
    render_settings.hide_rider = 0;
    for (int i = 0; i < 12; i++) bike->*parts[i] = kept[i];
    for (int i = 0; i < 5; i++) bike->*textures[i] = kept_textures[i];
    model_free(cube);
    model_free(aside);
    glDeleteTextures(1, &red);
}

TEST_F(GlBike, LimbsKeepTheirBoneLengthsWithUnitAxes) {
    float origins[RIDER_BONES][3], rotations[RIDER_BONES][9];
    compute_rider_upper_body_pose(bike, origins, rotations);
    compute_rider_lower_body_pose(bike, origins, rotations);
    const BikeDefinition* d = &bike->definition;
    BodyFrame body;
    read_body_frame(bike->bodies[BIKE_RIDER], &body);
    float shoulder[3], hip[3], t[3];
    for (int side = 0; side < 2; side++) {
        frame_point(&body, d->shoulder_points[side], shoulder);
        // The elbow (the forearm's origin) lies an upper arm from the shoulder.
        vec3_sub(t, origins[side], shoulder);
        EXPECT_NEAR(vec3_length(t), d->upper_arm_length, 1e-3f) << side;
        // The thigh starts at the hip; the knee lies a thigh from it.
        frame_point(&body, d->hip_points[side], hip);
        vec3_sub(t, origins[6 + side], hip);
        EXPECT_NEAR(vec3_length(t), 0.0f, 1e-4f) << side;
        vec3_sub(t, origins[4 + side], origins[6 + side]);
        EXPECT_NEAR(vec3_length(t), d->thigh_length, 1e-3f) << side;
    }
    for (int b = 0; b < 8; b++)
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(vec3_length(rotations[b] + 3 * c), 1.0f, 1e-4f) << b << " " << c;
}

TEST_F(GlScene, StatuesDrawLitAndFarScaledOnesTurnToTheViewer) {
    TextureId yellow = solid_texture(255, 255, 0);
    Model* cube = make_cube("statue");
    Statue s = {};
    s.model = cube;
    s.texture = yellow;
    s.z = 8.0f;
    s.rotation[0] = s.rotation[4] = s.rotation[8] = 1.0f;
    Statue far = s;
    far.x = 30.0f;
    far.z = 40.0f;
    far.scale_code = 4.0f; // beyond 4 ft it faces the viewer
    statue_list.element_size = sizeof(Statue);
    ASSERT_TRUE(array_append(&statue_list, &s));
    ASSERT_TRUE(array_append(&statue_list, &far));
    Pixel centre = centre_from_origin(60.0f);
    EXPECT_GT(centre.r, 40);
    EXPECT_EQ(centre.r, centre.g);
    EXPECT_EQ(centre.b, 0);
    // Turned about the vertical: its third axis points from it toward the eye.
    const Statue* turned = statue_at(1);
    float d[3] = {-30.0f, 0.0f, -40.0f}, n[3];
    vec3_normalise(n, d);
    EXPECT_NEAR(turned->rotation[2], n[0], 1e-5f);
    EXPECT_NEAR(turned->rotation[8], n[2], 1e-5f);
    EXPECT_EQ(turned->rotation[4], 1.0f);
    EXPECT_EQ(statue_at(0)->rotation[0], 1.0f); // no scale code: left as placed
    array_free(&statue_list);
    model_free(cube);
    glDeleteTextures(1, &yellow);
}

TEST_F(GlScene, TvViewOfATrackCameraShowsTheLapBox) {
    TrackCamera camera = {0, 10, 0, 0, 0, 0, 0, 90, 0};
    track_cameras.element_size = sizeof(TrackCamera);
    ASSERT_TRUE(array_append(&track_cameras, &camera));
    tv_camera_index = 0;
    race_state.finishing_lap = 5;
    standings_count = 0;
    draw_tv_view();
    std::vector<Pixel> p = read();
    // The lap box's right end, 1.25 to 2.25 units of 40 below the top: green before the last lap.
    int row = H - 1 - (int)(H * 1.75f / 40.0f);
    Pixel box = p[(size_t)row * W + (W - 2)];
    EXPECT_EQ(box.r, 0);
    EXPECT_EQ(box.g, 255);
    EXPECT_EQ(box.b, 0);
    race_state.finishing_lap = 1; // the last lap: a white box
    draw_tv_view();
    p = read();
    box = p[(size_t)row * W + (W - 2)];
    EXPECT_EQ(box.r, 255);
    EXPECT_EQ(box.g, 255);
    tv_camera_index = -1;
    array_free(&track_cameras);
}

} // namespace
