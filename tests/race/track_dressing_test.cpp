// The three small dressing files of a track: "lighting", "cameras" and "flaggers".
#include <math.h>

#include "race_test_support.h"

namespace {

// Feeds short texts to the loaders of lighting, cameras and flaggers and checks the shared tables
// they fill. Each helper writes a file into the track folder and loads it at once; a load of a
// missing file shows which defaults come back. Values out of range are clamped or dropped, and
// incomplete lines add nothing. Flaggers name timing gates by number, so their test loads a gate
// file first.
class Dressing : public TrackFolderTest {
  protected:
    void lighting_file(const std::string& text) {
        write_track_file("lighting", text);
        load_lighting(track_path("lighting").c_str());
    }
    void cameras_file(const std::string& text) {
        write_track_file("cameras", text);
        load_cameras(track_path("cameras").c_str());
    }
    // The list holds untyped storage, so the cast gives the element size for the step to i. The
    // index must be below the list's count, which the tests assert first.
    const TrackCamera* camera(int32_t i) { return (const TrackCamera*)track_cameras.data + i; }
    const LensFlare* flare(int32_t i) { return (const LensFlare*)lens_flares.data + i; }
};

struct PlaneCase {
    const char* text;
    float near_plane, far_plane;
};

// The results fit a near plane held between 1/1024 and 0.875, then a far plane held between that
// near plane and 1048576. With only far_plane 0.1 given, near comes out at 0.25 and far is raised
// to it. A nan falls to the lower bound, so both planes end at 1/1024.
TEST_F(Dressing, ClipPlanesAreClamped) {
    const PlaneCase cases[] = {
        {"near_plane 2\nfar_plane 1\n", 0.875f, 1.0f},
        {"near_plane 0\nfar_plane 3000000\n", 1.0f / 1024.0f, 1048576.0f},
        {"near_plane 0.5\n", 0.5f, 5000.0f},
        {"far_plane 0.1\n", 0.25f, 0.25f},
        {"near_plane nan\nfar_plane nan\n", 1.0f / 1024.0f, 1.0f / 1024.0f},
    };
    for (const PlaneCase& c : cases) {
        lighting_file(c.text);
        EXPECT_FLOAT_EQ(lighting.near_plane, c.near_plane) << c.text;
        EXPECT_FLOAT_EQ(lighting.far_plane, c.far_plane) << c.text;
    }
}

TEST_F(Dressing, SunIsAlwaysAUnitVector) {
    const float third = (float)(1.0 / sqrt(3.0));
    // The vector has length 2 and is divided by it. The terrain's copy of the sun must follow, or
    // ground and objects would be lit from different sides.
    lighting_file("sun_vector [ 0 2 0 ]\n");
    EXPECT_FLOAT_EQ(lighting.sun_vector[0], 0.0f);
    EXPECT_FLOAT_EQ(lighting.sun_vector[1], 1.0f);
    EXPECT_FLOAT_EQ(terrain_lighting.sun_vector[1], 1.0f);

    // No file: the default sun (1, 1, 1), as a unit vector.
    load_lighting(track_path("no_lighting").c_str());
    for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(lighting.sun_vector[i], third) << i;
    EXPECT_FLOAT_EQ(terrain_lighting.sun_vector[2], third);

    // A sun without a direction is refused; the default stays.
    lighting_file("sun_vector [0 0 0]\nambient [0.3 0.4 0.5]\n");
    for (int i = 0; i < 3; i++) {
        EXPECT_FALSE(isnan(lighting.sun_vector[i]));
        EXPECT_FLOAT_EQ(lighting.sun_vector[i], third) << i;
    }
    EXPECT_FLOAT_EQ(lighting.ambient[2], 0.5f);
    EXPECT_TRUE(console_has("sun_vector"));
}

TEST_F(Dressing, LightingKeysAndTheUnknownOne) {
    // Spaces before a key, a tab after it and blank lines are accepted. The ambient line stands
    // behind the unknown key on purpose, so that its default of 0.5 shows where reading stopped.
    lighting_file("  sun_color\t[0.9 0.8 0.7]  \n"
                  "\n"
                  "global_ambient [0.1 0.1 0.3]\n"
                  "fog [0.5 0.6 0.7] 0.002\n"
                  "dynamic_lighting 2\n"
                  "bogus 12\n"
                  "ambient [0 0 0]\n");
    EXPECT_FLOAT_EQ(lighting.sun_color[2], 0.7f);
    EXPECT_FLOAT_EQ(lighting.global_ambient[2], 0.3f);
    EXPECT_FLOAT_EQ(fog_color[1], 0.6f);
    EXPECT_FLOAT_EQ(fog_density, 0.002f);
    // The switch is held as 0 or 1; the file's 2 becomes 1.
    EXPECT_EQ(lighting.dynamic_lighting, 1);
    EXPECT_TRUE(console_has("Error reading lighting: Unknown identifier 'bogus'"));
    // Reading stopped at the unknown key.
    EXPECT_FLOAT_EQ(lighting.ambient[0], 0.5f);
    // A fog with three of its four values is not taken; the next file starts from the defaults.
    lighting_file("fog [0.1 0.1 0.1]\n");
    // Zero instead of the earlier 0.002 shows both that the short fog line was dropped and that
    // the load reset the old value.
    EXPECT_FLOAT_EQ(fog_density, 0.0f);
    EXPECT_EQ(lighting.dynamic_lighting, 0);
}

TEST_F(Dressing, FlaresGatherTheElementsBeforeTheirPoint) {
    std::string text = "flare_point [1 2 3]\n";
    // Nine elements for a flare that holds eight: the ninth is dropped, and index 7 below is the
    // last one kept.
    for (int i = 0; i < 9; i++) text += "flare_element [0.5 1] [1 0.5 0.25] 2 @flare.png\n";
    text += "flare_element [0.5 1] [1 0.5]\n"; // incomplete: not an element
    text += "flare_vector [0 1 0]\n";
    lighting_file(text);
    ASSERT_EQ(lens_flares.count, 2);
    // Elements belong to the next flare line after them, so the point at the top of the file has
    // none. Its unused sizes stand at 1.
    EXPECT_EQ(flare(0)->element_count, 0);
    EXPECT_EQ(flare(0)->kind, FLARE_POINT);
    EXPECT_FLOAT_EQ(flare(0)->position[2], 3.0f);
    EXPECT_EQ(flare(1)->element_count, 8);
    EXPECT_EQ(flare(1)->kind, FLARE_VECTOR);
    EXPECT_FLOAT_EQ(flare(1)->color[7][2], 0.25f);
    EXPECT_FLOAT_EQ(flare(1)->size[7], 2.0f);
    EXPECT_FLOAT_EQ(flare(0)->size[3], 1.0f);
}

TEST_F(Dressing, CamerasTakeTheirGatesFovAndHeight) {
    // A gate number out of range ends its list: 300 is refused and the 4 behind it is not read, so
    // gate 4 keeps -1. Negative sizes lose their sign. The word gatehouse must not be taken for
    // gate, and the addcamera line with two coordinates adds no camera but leaves gate 9 waiting
    // for the next one.
    cameras_file("gate 3 7 300 4\n"
                 "fov -60\n"
                 "autofovsize -12\n"
                 "addcamera 8 5 4\n"
                 "gatehouse 9\n"
                 "  gate 9\n"
                 "addcamera 16 2\n"
                 "addcamera 16 2 8\n");
    ASSERT_EQ(track_cameras.count, 2);
    EXPECT_EQ(gate_camera[3], 0);
    EXPECT_EQ(gate_camera[7], 0);
    EXPECT_EQ(gate_camera[4], -1);
    EXPECT_EQ(gate_camera[9], 1);
    EXPECT_FLOAT_EQ(camera(0)->fov, 60.0f);
    EXPECT_FLOAT_EQ(camera(0)->auto_fov_size, 12.0f);
    EXPECT_FLOAT_EQ(camera(0)->y, 0.5f * 8 + 5);
    // fov and autofovsize hold for one camera only; the second is back at 90 and 0.
    EXPECT_FLOAT_EQ(camera(1)->fov, 90.0f);
    EXPECT_FLOAT_EQ(camera(1)->auto_fov_size, 0.0f);
    EXPECT_FLOAT_EQ(camera(1)->yaw, 0.0f);
    // The next track starts with no cameras and no gates assigned.
    load_cameras(track_path("no_cameras").c_str());
    EXPECT_EQ(track_cameras.count, 0);
    EXPECT_EQ(gate_camera[3], -1);
}

TEST_F(Dressing, FlaggersBecomeBillboardsWithTheirGates) {
    std::string gates_file = "checkpoints:\n";
    // Ten gates, 0 to 9, give the section flagger's numbers a range to be checked against.
    for (int i = 0; i < 10; i++) gates_file += "5 [" + std::to_string(4 * i) + " 0 4] [1 0 0]\n";
    write_track_file("timing_gates", gates_file + "firstlap: 0 1 2\nnormallap: 3 4 5 6 7 8 9 0\n");
    load_timing_gates(track_path("timing_gates").c_str());
    ASSERT_EQ(timing_gate_count, 10);
    write_track_file("flaggers", "[4 0 8] [6 0 10] 6 0.5 2.5 @s1.png @s2.png @s3.png @s4.png "
                                 "@s5.png\n"
                                 "[20 1 8] 6 0.5 @f1.png @f2.png @f3.png @f4.png\n"
                                 "[12 0 6] 5 0.5 5 -3 -1 99 @idle.png @wave.png\n"
                                 "[14 0 6] 5 0.5 0 1 2 3 @idle.png\n");
    load_flaggers(track_path("flaggers").c_str());
    EXPECT_FLOAT_EQ(flaggers.starter_duration, 2.5f);
    EXPECT_FLOAT_EQ(flaggers.starter_end[2], 10.0f);
    ASSERT_EQ(flaggers.starter_billboard, 0);
    EXPECT_STREQ(billboard_at(0)->name, "@s1.png");
    ASSERT_EQ(flaggers.finish_billboard, 1);
    EXPECT_FLOAT_EQ(billboard_at(1)->y, 0.5f * 20 + 1);
    // The last line has one picture where a section flagger needs two, so it adds neither a
    // flagger nor a billboard.
    ASSERT_EQ(flaggers.section_flaggers.count, 1);
    const SectionFlagger* f = (const SectionFlagger*)flaggers.section_flaggers.data;
    EXPECT_EQ(f->billboard, 2);
    // Negative numbers become -1, no gate, and 99 is brought down to the last gate, 9.
    const int32_t gates[4] = {5, -1, -1, 9};
    for (int k = 0; k < 4; k++) EXPECT_EQ(f->gates[k], gates[k]) << k;
    EXPECT_EQ(billboard_list.count, 3);

    // Without a file: no starter, no finish flagger.
    load_flaggers(track_path("no_flaggers").c_str());
    // None has to be -1, since 0 is a real billboard index, the starter's above.
    EXPECT_EQ(flaggers.starter_billboard, -1);
    EXPECT_EQ(flaggers.finish_billboard, -1);
    EXPECT_FLOAT_EQ(flaggers.starter_duration, 1.0f);
}

} // namespace
