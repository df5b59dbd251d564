// The ground mesh: the resumable error pass, node activation, and what the drawing emits,
// recorded through a sink instead of OpenGL.
#include <gtest/gtest.h>
#include <math.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "ground_test_support.h"

namespace {

// Draws the ground into a recording sink and checks the mesh as geometry, next to tests of the
// error pass and the window placement it draws on. The sink gets a bind call and then fans, so
// each recorded fan carries the level and texture bound last. Fans are split into triangles on
// integer sample indices, which makes area and shared edges exact to compare. A field needs its
// error arrays and a viewer before it is drawn, and drawing also updates the viewer cell and
// counters that some tests read afterwards.
struct RecordedFan {
    int32_t level;
    TextureId texture;
    std::vector<float> xyz, uv;
};

struct Recorder {
    std::vector<RecordedFan> fans;
    // No level is -1, so a fan that arrives before the first bind is recognisable.
    int32_t level = -1;
    TextureId texture = 0;
    int32_t binds = 0;
};

void record_bind(void* context, const Heightfield*, TextureId colour, TextureId, TextureId,
                 int32_t level) {
    Recorder* r = (Recorder*)context;
    r->level = level;
    r->texture = colour;
    r->binds++;
}

// The vertices are copied, so the recording does not depend on the drawing's buffers after the
// call.
void record_fan(void* context, const float* xyz, const float* uv, int32_t count) {
    Recorder* r = (Recorder*)context;
    r->fans.push_back({r->level, r->texture, std::vector<float>(xyz, xyz + 3 * count),
                       std::vector<float>(uv, uv + 2 * count)});
}

Recorder draw(Heightfield* hf) {
    Recorder recorder;
    // The sink points at the local recorder and is valid only for this one draw.
    GroundFanSink sink = {&recorder, record_bind, record_fan};
    terrain_draw_ground(hf, &sink);
    return recorder;
}

// Looking straight down from above the ground keeps the whole field in front of the viewer. The
// coverage tests rely on this, because ground behind the viewer is culled.
void look(Heightfield* hf, float x, float y, float z, float dx, float dy, float dz) {
    hf->view_position[0] = x, hf->view_position[1] = y, hf->view_position[2] = z;
    hf->view_direction[0] = dx, hf->view_direction[1] = dy, hf->view_direction[2] = dz;
}

// A triangle as three sample indices (i, j) with its signed area in cells (x right, z down).
struct Triangle {
    int32_t i[3], j[3];
    // Doubling keeps the area an integer; a triangle over half a cell has 1 or -1.
    long twice_area;
};

std::vector<Triangle> triangles_of(const Heightfield* hf, const Recorder& recorder) {
    std::vector<Triangle> out;
    float s = hf->grid_spacing;
    for (const RecordedFan& fan : recorder.fans) {
        int32_t count = (int32_t)fan.xyz.size() / 3;
        for (int32_t k = 1; k + 1 < count; k++) {
            Triangle t;
            // A fan shares vertex 0, so n vertices give the n - 2 triangles (0, k, k + 1).
            int32_t at[3] = {0, k, k + 1};
            for (int v = 0; v < 3; v++) {
                // Dividing by the spacing and rounding recovers the sample index. The exact height
                // comparison below then shows that vertices sit on samples and are not
                // interpolated.
                t.i[v] = (int32_t)lroundf(fan.xyz[3 * at[v]] / s);
                t.j[v] = (int32_t)lroundf(fan.xyz[3 * at[v] + 2] / s);
                EXPECT_EQ(fan.xyz[3 * at[v] + 1], test_height(hf, t.i[v], t.j[v]));
            }
            // The sign gives the winding. (0,0), (0,1), (1,0) gives 0 * 0 - 1 * 1 = -1, the
            // negative turn that the mesh must have everywhere.
            t.twice_area = (long)(t.i[1] - t.i[0]) * (t.j[2] - t.j[0]) -
                           (long)(t.j[1] - t.j[0]) * (t.i[2] - t.i[0]);
            out.push_back(t);
        }
    }
    return out;
}

// Watertight: every triangle turns the same way, they cover the field's area exactly, and
// every directed edge inside the field meets its reverse exactly once (no crack, no overlap).
void expect_watertight(const Heightfield* hf, const Recorder& recorder) {
    std::vector<Triangle> tris = triangles_of(hf, recorder);
    long cells = hf->grid_size - 1, area = 0;
    std::map<std::tuple<int, int, int, int>, int> edges;
    for (const Triangle& t : tris) {
        ASSERT_LT(t.twice_area, 0) << "degenerate or flipped triangle";
        area -= t.twice_area;
        for (int v = 0; v < 3; v++) {
            int w = (v + 1) % 3;
            // Edges are stored with their direction. Two neighbours that turn the same way run
            // along their common edge in opposite directions, so each directed edge may occur
            // once.
            edges[{t.i[v], t.j[v], t.i[w], t.j[w]}]++;
        }
    }
    // Twice the area of a square of cells by cells. Overlaps and holes of equal size would cancel
    // out here, which is why the edges are checked too.
    EXPECT_EQ(area, 2 * cells * cells);
    for (const auto& [edge, count] : edges) {
        auto [i0, j0, i1, j1] = edge;
        ASSERT_EQ(count, 1) << "edge drawn twice the same way";
        // An edge lying on the field's outline has a triangle on one side only, so no reverse is
        // expected.
        bool border =
            (i0 == i1 && (i0 == 0 || i0 == cells)) || (j0 == j1 && (j0 == 0 || j0 == cells));
        if (border) continue;
        // Catches T-junctions: if one side has a long edge and the other two halves, the long edge
        // has no exact reverse.
        auto back = edges.find({i1, j1, i0, j0});
        ASSERT_TRUE(back != edges.end())
            << "crack at (" << i0 << "," << j0 << ")-(" << i1 << "," << j1 << ")";
    }
}

TEST(GroundMeshErrors, ResultDoesNotDependOnTheBudget) {
    Heightfield* hf = make_random_field(7, 2.0f, 11, 3.0f);
    add_lod_arrays(hf);
    int32_t nodes = terrain_lod_node_count(7);
    // The reference is read straight after add_lod_arrays, so this relies on that helper leaving a
    // finished pass behind.
    std::vector<float> whole(hf->lod_errors, hf->lod_errors + nodes);
    for (int32_t budget : {0, 1, 37, 8000}) {
        // A new revision makes the stored errors stale; without it the next call would have
        // nothing to do.
        hf->height_revision++;
        // Starts at 1 because the loop does not count the call that finally reports completion.
        int32_t calls = 1;
        while (!terrain_update_lod_errors(hf, budget)) calls++;
        EXPECT_EQ(std::vector<float>(hf->lod_errors, hf->lod_errors + nodes), whole) << budget;
        if (budget == 0) {
            // Budget 0 must still make progress on each call, otherwise the loop above would never
            // end.
            EXPECT_GT(calls, 2 * nodes); // at least one row of a triangle a call
        }
        // With the errors up to date, even budget 0 reports completion at once.
        EXPECT_EQ(terrain_update_lod_errors(hf, budget), 1);
    }
    free_ground_field(hf);
}

TEST(GroundMeshErrors, RunningPassFinishesForTheRevisionItStarted) {
    Heightfield* hf = make_random_field(7, 2.0f, 5, 1.0f);
    add_lod_arrays(hf);
    hf->height_revision = 2;
    EXPECT_EQ(terrain_update_lod_errors(hf, 100), 0);
    // A negative value marks a pass still under way; the revision it was started for appears only
    // when it ends.
    EXPECT_LT(hf->lod_pass_revision, 0);
    hf->height_revision = 3; // an edit while the pass runs
    while (!terrain_update_lod_errors(hf, 8000)) {
    }
    // Completion does not mean the errors match the latest heights: the pass reports done for
    // revision 2 although the field is at 3.
    EXPECT_EQ(hf->lod_pass_revision, 2);
    // The stale revision is noticed on the next call, which starts over and cannot finish within
    // 8000.
    EXPECT_EQ(terrain_update_lod_errors(hf, 8000), 0); // a new pass for revision 3 begins
    free_ground_field(hf);
}

TEST(GroundMeshErrors, RaisedSampleRaisesItsNodeAndItsNeighbours) {
    Heightfield* hf = make_test_field(7, 2.0f, [](int32_t, int32_t) { return 0.0f; });
    add_lod_arrays(hf);
    int32_t nodes = terrain_lod_node_count(7);
    std::vector<float> flat(hf->lod_errors, hf->lod_errors + nodes);
    // Heights are stored row by row, so this is column 79, row 101. Both are odd, which puts the
    // sample in the middle of a leaf two samples wide.
    hf->heights[101 * hf->grid_size + 79] = 1.0f;
    hf->height_revision++;
    // The largest budget lets the pass finish in this single call.
    terrain_update_lod_errors(hf, 2147483647);
    int32_t leaf = terrain_node_index(7, 79 / 2, 101 / 2);
    EXPECT_GT(hf->lod_errors[leaf], flat[leaf]);
    // The level 6 node beside the leaf's parent (the leaf is on their common edge) is pulled up
    // by the edge rule.
    int32_t beside = terrain_node_index(6, 79 / 4 + 1, 101 / 4);
    EXPECT_GT(hf->lod_errors[beside], flat[beside]);
    for (int32_t k = 0; k < nodes; k++) ASSERT_GE(hf->lod_errors[k], flat[k]);
    free_ground_field(hf);
}

// A window is four units wide, each unit 2 << k samples, and is centred on the nearest unit
// boundary. Cell 100 at k 2 is 12.5 units, rounded to 13, less 2 gives 11. Origins are held
// between 0 and units - 4, so cell 511 at k 0 gives 252; fewer than four units give -1.
TEST(GroundMeshWindow, OriginsClampToTheFieldAndNeedFourUnits) {
    struct Case {
        int32_t cell, k, units, origin;
    } cases[] = {
        {0, 0, 256, 0},   {-50, 0, 256, 0},    {511, 0, 256, 252}, {100, 0, 256, 48},
        {100, 2, 64, 11}, {5000, 3, 32, 28},   {2, 0, 4, 0},       {100, 6, 2, -1},
        {100, 7, 1, -1},  {-1000000, 1, 8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(terrain_window_origin(c.cell, c.k, c.units), c.origin) << c.cell << " " << c.k;
}

TEST(GroundMeshDraw, RandomFieldsAndCamerasAreWatertight) {
    std::mt19937 random(1234);
    for (int trial = 0; trial < 24; trial++) {
        int32_t n = trial % 3 == 0 ? 8 : 7;
        // Flat fields are included on purpose: without height errors the mesh is at its coarsest,
        // with the largest steps between neighbouring levels.
        float amplitude = trial % 4 == 0 ? 0.0f : (float)(trial % 5) * 0.7f;
        Heightfield* hf = make_random_field(n, 1.5f, (uint32_t)trial, amplitude);
        add_lod_arrays(hf, trial % 2 ? 0.02f : 0.5f);
        // The viewer may stand up to 0.3 field sizes outside, so windows pushed against the border
        // are covered as well.
        std::uniform_real_distribution<float> where(-0.3f * hf->field_size, 1.3f * hf->field_size);
        look(hf, where(random), 10.0f, where(random), 0.0f, -1.0f, 0.0f);
        Recorder recorder = draw(hf);
        SCOPED_TRACE(trial);
        expect_watertight(hf, recorder);
        free_ground_field(hf);
    }
}

TEST(GroundMeshDraw, FlatFieldFarAwayDrawsBlocksAsSingleFans) {
    Heightfield* hf = make_test_field(8, 2.0f, [](int32_t, int32_t) { return 3.0f; });
    add_lod_arrays(hf);
    look(hf, -5000.0f, 100.0f, -5000.0f, 0.0f, -1.0f, 0.0f);
    Recorder recorder = draw(hf);
    // The rings sit in the corner nearest the viewer; the other blocks are eight triangles.
    int32_t whole_blocks = 0;
    float block = 128.0f * hf->grid_spacing;
    for (const RecordedFan& fan : recorder.fans) {
        float x = fan.xyz[0], z = fan.xyz[2];
        // A whole block is a fan from its centre with 10 vertices, 30 floats: the centre, eight
        // rim points and the first rim point again to close it. The centre lies half a block, 128
        // ft, past a multiple of 256 ft.
        if (fabsf(fmodf(x, block) - block / 2) < 1e-3f &&
            fabsf(fmodf(z, block) - block / 2) < 1e-3f && fan.xyz.size() == 30)
            whole_blocks++;
    }
    // 4 x 4 blocks; the 2 x 2 at the viewer's corner are refined by the level 3 ring.
    EXPECT_EQ(whole_blocks, 12);
    expect_watertight(hf, recorder);
    free_ground_field(hf);
}

TEST(GroundMeshDraw, CullingDropsOnlyWhatLiesBehindTheViewer) {
    Heightfield* hf = make_random_field(7, 2.0f, 77, 2.0f);
    add_lod_arrays(hf);
    // The same position is used for both draws, so they refine the ground alike and differ only in
    // culling.
    float mid = hf->field_size / 2;
    look(hf, mid, 5.0f, mid, 0.0f, -1.0f, 0.0f);
    std::vector<Triangle> all = triangles_of(hf, draw(hf));
    float dir[3] = {0.8f, -0.2f, 0.5656854f};
    look(hf, mid, 5.0f, mid, dir[0], dir[1], dir[2]);
    std::vector<Triangle> seen = triangles_of(hf, draw(hf));
    // Without this, a drawing that culls nothing would pass the loop below.
    EXPECT_LT(seen.size(), all.size());
    // The key keeps the vertex order, so it matches only if both draws emit a triangle from the
    // same fan centre in the same order.
    auto key = [](const Triangle& t) {
        return std::vector<int32_t>{t.i[0], t.j[0], t.i[1], t.j[1], t.i[2], t.j[2]};
    };
    std::map<std::vector<int32_t>, int> drawn;
    for (const Triangle& t : seen) drawn[key(t)]++;
    for (const Triangle& t : all) {
        if (drawn.count(key(t))) continue;
        for (int v = 0; v < 3; v++) {
            float x = (float)t.i[v] * 2.0f - mid, z = (float)t.j[v] * 2.0f - mid;
            float y = test_height(hf, t.i[v], t.j[v]) - 5.0f;
            // All three corners must be behind the plane through the viewer; a triangle with one
            // corner in front has to be drawn.
            ASSERT_LT(x * dir[0] + y * dir[1] + z * dir[2], 0.0f)
                << "a visible triangle was culled";
        }
    }
    free_ground_field(hf);
}

TEST(GroundMeshDraw, FansBindTheFinestUpToDateSlotWithCoordinatesInside) {
    Heightfield* hf = make_random_field(8, 2.0f, 3, 0.5f);
    add_lod_arrays(hf);
    int32_t side = 1 << (8 - 6);
    static TextureId blocks[16];
    for (int32_t b = 0; b < side * side; b++) blocks[b] = 500 + b;
    hf->block_textures = blocks;
    for (int32_t d = 0; d < TERRAIN_DETAIL_LEVELS; d++)
        for (int32_t r = 0; r < 4; r++)
            for (int32_t c = 0; c < 4; c++) {
                // Each slot gets its own number, so a wrong texture tells level, row and column:
                // 1000 + 16 * 2 + 4 * 1 + 3 = 1039 is level 2, row 1, column 3.
                hf->detail_textures[d][r][c] = 1000 + 16 * d + 4 * r + c;
                hf->detail_state[d][r][c] = d >= 2; // levels 0 and 1 not drawn yet
            }
    look(hf, 300.0f, 10.0f, 700.0f, 0.0f, -1.0f, 0.0f);
    Recorder recorder = draw(hf);
    int32_t per_level[7] = {0};
    for (const RecordedFan& fan : recorder.fans) {
        per_level[fan.level]++;
        for (float t : fan.uv) ASSERT_TRUE(t >= 0.0f && t <= 1.0f) << fan.level;
        int32_t ci = (int32_t)lroundf(fan.xyz[0] / 2.0f), cj = (int32_t)lroundf(fan.xyz[2] / 2.0f);
        int32_t tx = ci / 2, tz = cj / 2; // tile cell of the fan's centre
        if (fan.level == 6) {
            // Level 6 stands for the whole-block textures, numbered row by row over 4 x 4 blocks
            // of 64 tile cells.
            EXPECT_EQ(fan.texture, 500u + (uint32_t)((tz >> 6) * side + (tx >> 6)));
            continue;
        }
        int32_t d = fan.level;
        ASSERT_GE(d, 2);
        // The origins are computed from the viewer cell that the draw has just stored, so this has
        // to come after it. At x 300 the cell is 150, and level 2 windows start at unit 17.
        int32_t ox = terrain_window_origin(hf->viewer_cell_x, d, 1 << (8 - d));
        int32_t oz = terrain_window_origin(hf->viewer_cell_z, d, 1 << (8 - d));
        // The slot is the fan's unit relative to the window origin; a fan outside the 4 x 4 window
        // would give another slot's number or none.
        EXPECT_EQ(fan.texture,
                  1000u + (uint32_t)(16 * d + 4 * ((tz >> d) - oz) + ((tx >> d) - ox)));
    }
    // Ground that levels 0 and 1 would cover must fall back to a coarser texture while those slots
    // are not drawn.
    EXPECT_EQ(per_level[0] + per_level[1], 0);
    EXPECT_GT(per_level[2], 0);
    EXPECT_GT(per_level[6], 0);
    // Each bind is followed by at least one fan: repeated binds were skipped.
    EXPECT_LE(recorder.binds, (int32_t)recorder.fans.size());
    // The array is static, so it is detached before the field is freed.
    hf->block_textures = NULL;
    free_ground_field(hf);
}

TEST(GroundMeshDraw, CountsRingVerticesAndFrames) {
    Heightfield* hf = make_random_field(7, 2.0f, 9, 1.0f);
    add_lod_arrays(hf);
    look(hf, 100.0f, 10.0f, 100.0f, 0.0f, -1.0f, 0.0f);
    // Starting at the largest int checks the wrap: the next frame must be 1, neither negative nor
    // 0.
    hf->frame_count = 2147483647;
    Recorder recorder = draw(hf);
    int32_t ring = 0;
    // The counter leaves out each fan's centre, hence the minus 1; a closing rim vertex counts
    // again.
    for (const RecordedFan& fan : recorder.fans) ring += (int32_t)fan.xyz.size() / 3 - 1;
    EXPECT_EQ(hf->fan_vertex_count, ring);
    EXPECT_EQ(hf->frame_count, 1);
    // 100 ft at 2 ft a sample is cell 50, so viewer cells count sample steps, not the wider tile
    // cells.
    EXPECT_EQ(hf->viewer_cell_x, 50);
    EXPECT_EQ(hf->view_octant, 5);
    free_ground_field(hf);
}

} // namespace
