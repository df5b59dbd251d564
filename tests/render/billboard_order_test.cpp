// Billboard depth keys, the byte-pass sort and the texture batching, on plain records.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/render_internal.h"

namespace {

struct Keyed {
    int32_t pad;
    int32_t key;
};

TEST(BillboardKeys, KeyIsDepthInThousandthsOffsetPositive) {
    const float back[3] = {0.0f, 0.0f, 1.0f};
    const float p[3] = {5.0f, 2.0f, -3.0f};
    EXPECT_EQ(billboard_depth_key(back, p, 0.0f), 16777216 - 3 * 1024);
    // A large billboard of the first 2000 counts its own size in front of its foot point.
    EXPECT_EQ(billboard_depth_key(back, p, 2.0f), 16777216 - 1 * 1024);
    const float q[3] = {0.0f, 0.0f, 0.0004f};
    EXPECT_EQ(billboard_depth_key(back, q, 0.0f), 16777216); // floor, not round
}

TEST(BillboardSort, OrdersLikeAStableSortOverEveryKeyByte) {
    std::vector<Keyed> records(300);
    uint32_t x = 12345;
    for (size_t i = 0; i < records.size(); i++) {
        x = x * 1103515245u + 12345u;
        // Keys that differ in every byte, and repeats, to see the passes keep earlier order.
        records[i].key = (int32_t)((x >> 1) & (i % 3 == 0 ? 0x7fffffffu : 0x00ff00ffu));
        if (i % 7 == 0) records[i].key = records[i / 2].key;
    }
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < (int32_t)records.size(); i += 1)
        if (i % 5 != 0) kept.push_back(i); // not every billboard is kept
    int32_t n = (int32_t)kept.size();
    std::vector<int32_t> work(2 * records.size(), 77);
    std::copy(kept.begin(), kept.end(), work.begin());
    radix_sort_billboard_indices(&records[0].key, (int32_t)sizeof(Keyed), work.data(), n);
    std::vector<int32_t> expected = kept;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int32_t a, int32_t b) { return records[a].key < records[b].key; });
    for (int32_t i = 0; i < n; i++) ASSERT_EQ(work[i], expected[i]) << i;
    EXPECT_EQ(work[n], -1);
}

TEST(BillboardSort, EmptyListIsJustTheEnd) {
    int32_t work[1] = {5};
    int32_t key = 0;
    radix_sort_billboard_indices(&key, 4, work, 0);
    EXPECT_EQ(work[0], -1);
}

// Billboards as spans: index i stands at x = positions[i] on the line z = 10, half width 1, seen
// from the origin looking along +z, where the camera's right axis is -x.
struct Scene {
    std::vector<float> x;
    std::vector<uint32_t> texture;
};

void span_of(int32_t index, BillboardSpan* span, void* context) {
    const Scene* s = (const Scene*)context;
    vec3_set(span->left, s->x[index] + 1.0f, 0.0f, 10.0f);
    vec3_set(span->right, s->x[index] - 1.0f, 0.0f, 10.0f);
    span->texture = s->texture[index];
}

struct BatchCase {
    const char* name;
    std::vector<float> x;
    std::vector<uint32_t> texture;
    int32_t lookahead;
    std::vector<int32_t> order; // after batching, before the -1
};

TEST(BillboardBatching, MovesSameTextureForwardOnlyPastNonOverlappingOnes) {
    const BatchCase cases[] = {
        // 0 and 2 share a texture; 1 stands well apart: 2 moves up behind 0.
        {"apart", {0.0f, 10.0f, -10.0f}, {1, 2, 1}, 8, {0, 2, 1}},
        // 1 overlaps 2 on screen: moving 2 in front of 1 could change what covers what.
        {"overlap", {0.0f, 4.5f, 4.0f}, {1, 2, 1}, 8, {0, 1, 2}},
        // A lookahead of 1 draws the sorted order unchanged.
        {"no_lookahead", {0.0f, 10.0f, -10.0f}, {1, 2, 1}, 1, {0, 1, 2}},
        // The match is beyond the lookahead window (W = 2 needs a lookahead of 3).
        {"window", {0.0f, 10.0f, -10.0f}, {1, 2, 1}, 2, {0, 1, 2}},
        // Neighbours of one texture stay; the next run is joined from further back.
        {"runs", {0.0f, 3.0f, 20.0f, -20.0f, 40.0f}, {1, 1, 2, 1, 2}, 8, {0, 1, 3, 2, 4}},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = {c.x, c.texture};
        std::vector<int32_t> list;
        for (int32_t i = 0; i < (int32_t)c.x.size(); i++) list.push_back(i);
        list.push_back(-1);
        batch_billboards_by_texture(list.data(), c.lookahead, span_of, &scene);
        std::vector<int32_t> got(list.begin(), list.end() - 1);
        EXPECT_EQ(got, c.order);
        EXPECT_EQ(list.back(), -1);
    }
}

TEST(BillboardBatching, OverlapIsSeenFromTheEye) {
    // Two quads side by side at different depths overlap when one hides part of the other.
    BillboardSpan near = {{1, 0, 5}, {-1, 0, 5}, 1};
    BillboardSpan far_behind = {{1, 0, 20}, {-1, 0, 20}, 1};
    BillboardSpan far_aside = {{11, 0, 20}, {9, 0, 20}, 1};
    EXPECT_TRUE(billboard_spans_overlap(&near, &far_behind));
    EXPECT_TRUE(billboard_spans_overlap(&far_behind, &near));
    EXPECT_FALSE(billboard_spans_overlap(&near, &far_aside));
}

} // namespace
