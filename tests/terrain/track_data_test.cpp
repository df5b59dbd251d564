// The generated default tracks load without a window, as physics, race and benchmarks load them.
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "terrain_file_support.h"

namespace {

std::string game_track(const char* name) {
    const char* game = getenv("VT_GAME_DIR");
    return std::string(game ? game : ".") + "/" + name;
}

class TrackData : public ::testing::Test {
  protected:
    void SetUp() override { hf = new_empty_field(); }
    void TearDown() override {
        terrain_free(hf);
        free(hf);
    }
    Heightfield* hf;
};

TEST_F(TrackData, RabbitHillLoadsHeadlessWithItsSurfaces) {
    ASSERT_EQ(terrain_load(hf, game_track("rabbithill").c_str(), 2), 1);
    EXPECT_EQ(hf->render_path, 0);
    EXPECT_EQ(hf->log2_tiles, 9);
    EXPECT_FLOAT_EQ(hf->grid_spacing, 2.0f);
    EXPECT_EQ(hf->grid_size, 1025);
    EXPECT_GT(hf->max_height - hf->min_height, 15.0f); // the hill and the jumps
    // Dirt, loam and grass, then the fourteen corner transitions of loam to dirt and of grass
    // to loam, each with its code from its name.
    ASSERT_EQ(hf->tile_count, 31);
    for (int32_t t = 0; t < hf->tile_count; t++) {
        EXPECT_NE(hf->tile_names[t], nullptr);
        EXPECT_GT(hf->friction_speed[t][1], 0.0f); // a curve of several points
        EXPECT_GE(hf->roost_types[t][0].kind, 1);
        EXPECT_EQ(hf->tile_textures[t], 0u); // no GL: pictures are only named
    }
    EXPECT_GT(hf->friction_value[0][0], hf->friction_value[2][0]); // dirt grips over grass
    for (int32_t t = 0; t < 3; t++) EXPECT_EQ(hf->tile_transition[t], t << 16 | t << 8) << t;
    for (int32_t mask = 1; mask < 15; mask++) {
        EXPECT_EQ(hf->tile_transition[2 + mask], 1 << 16 | 0 << 8 | mask) << mask;
        EXPECT_EQ(hf->tile_transition[16 + mask], 2 << 16 | 1 << 8 | mask) << mask;
    }
    int counts[256] = {};
    for (int32_t k = 0; k < 512 * 512; k++) counts[hf->tilemap[k]]++;
    EXPECT_GT(counts[0], 5000);
    EXPECT_GT(counts[1], 1000);
    EXPECT_GT(counts[2], 100000);
    int transitions = 0;
    for (int32_t t = 3; t < 31; t++) transitions += counts[t];
    EXPECT_GT(transitions, 5000);
    // Neighbouring tiles agree on the material of the corners they share, so every edge
    // between materials runs on across the tiles instead of stepping along them.
    auto corner = [&](int32_t u, int32_t v, int32_t bit) {
        int32_t code = hf->tile_transition[hf->tilemap[v * 512 + u]];
        return (code & bit) ? (code >> 8) & 0xFF : (code >> 16) & 0xFF;
    };
    int disagreements = 0;
    for (int32_t v = 0; v < 511; v++)
        for (int32_t u = 0; u < 511; u++) {
            // Corner bits: 1 (+x, +z), 2 (-x, +z), 4 (+x, -z), 8 (-x, -z).
            disagreements += corner(u, v, 1) != corner(u + 1, v, 2);
            disagreements += corner(u, v, 4) != corner(u + 1, v, 8);
            disagreements += corner(u, v, 1) != corner(u, v + 1, 4);
            disagreements += corner(u, v, 2) != corner(u, v + 1, 8);
        }
    EXPECT_EQ(disagreements, 0);
    // Baked shading varies with the slopes and the shadows.
    int low = 255, high = 0;
    for (int32_t k = 0; k < 1025 * 1025; k++) {
        low = std::min(low, (int)hf->shading[k * 3]);
        high = std::max(high, (int)hf->shading[k * 3]);
    }
    EXPECT_LT(low + 40, high);
    int shadowed = 0;
    for (int32_t k = 0; k < 1025 * 1025; k++) shadowed += hf->shadows[k] > 0;
    EXPECT_GT(shadowed, 100);
}

TEST_F(TrackData, RabbitHillShadingIsTheShadingFormulaOfItsHeights) {
    ASSERT_EQ(terrain_load(hf, game_track("rabbithill").c_str(), 1), 1);
    std::vector<uint8_t> stored(hf->shading, hf->shading + 1025 * 1025 * 3);
    // The generator's sun, as the lighting file will give it.
    TerrainLighting saved = terrain_lighting;
    float sun[3] = {-0.6f, 0.45f, 0.55f};
    float length = sqrtf(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    terrain_lighting = {{sun[0] / length, sun[1] / length, sun[2] / length},
                        {0.95f, 0.9f, 0.8f},
                        {0.46f, 0.47f, 0.50f},
                        0};
    terrain_update_shading(hf, 0, 0, 1024, 1024);
    terrain_lighting = saved;
    // The saved heights are quantised to 16 bits, so a normal may differ in its last bit.
    int off = 0;
    for (size_t k = 0; k < stored.size(); k++) off += abs((int)stored[k] - hf->shading[k]) > 1;
    EXPECT_LT(off, 50);
}

TEST_F(TrackData, FlatTestTrackIsFlatAndSmall) {
    ASSERT_EQ(terrain_load(hf, game_track("flattest").c_str(), 1), 1);
    EXPECT_EQ(hf->log2_tiles, 7);
    EXPECT_EQ(hf->min_height, hf->max_height);
    EXPECT_EQ(terrain_height_at(hf, 100.0f, 100.0f), hf->min_height);
    EXPECT_GE(hf->tile_count, 2);
}

TEST(TrackDataDesc, EveryTrackNamesItselfInItsDesc) {
    for (const char* name : {"rabbithill", "flattest"}) {
        std::vector<uint8_t> desc = read_bytes(game_track(name) + "/desc");
        std::string text(desc.begin(), desc.end());
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.back(), '\n');
    }
    std::vector<uint8_t> desc = read_bytes(game_track("rabbithill") + "/desc");
    EXPECT_EQ(std::string(desc.begin(), desc.end()), "Rabbit Hill\n");
}

} // namespace
