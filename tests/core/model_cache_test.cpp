// The model cache: lookups by name, the case warning, generations and purges, and the
// level-of-detail chain made from "_lod" siblings.
#include <string.h>

#include "console_lines.h"
#include "file_layer_fixture.h"

namespace {

// A one-part model of n triangles (a fan), so that each file can be told apart by its count.
std::string fan_model(int triangles) {
    // The header promises triangles + 2 vertices: the hub written here and triangles + 1 rim
    // vertices from the next loop. For one triangle that is 3 vertices and 1 triangle.
    std::string text = "HM1\n32 1 1 1 1 " + std::to_string(triangles + 2) + " " +
                       std::to_string(triangles) + "\n0 0 0 0 0 1 0 0\n";
    // Rim points (1 + i, i * i) lie on a curve, so no fan triangle is flat: the first has corners
    // (0, 0), (1, 0), (2, 1). The reader drops triangles without area, which would spoil the
    // counts that tell the files apart.
    for (int i = 0; i <= triangles; i++)
        text += std::to_string(1 + i) + " " + std::to_string(i * i) + " 0 0 0 1 0 0\n";
    for (int i = 0; i < triangles; i++)
        text += "0 " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    return text;
}

// The cache, generation, camera and level-of-detail settings are globals, so each test starts from
// generation 0, the camera at the origin, no bias and a scale of 1.
class ModelCache : public FileTree {
  protected:
    void SetUp() override {
        FileTree::SetUp();
        console_clear();
        model_generation = 0;
        camera_position[0] = camera_position[1] = camera_position[2] = 0.0f;
        lod_bias = 0.0f;
        lod_scale = 1.0f;
    }
    void TearDown() override {
        // With 1 the purge also takes generation 0, which 0 would keep, so no cached model reaches
        // the next test.
        model_purge(1);
        model_generation = 0;
        debug_level = 0;
        FileTree::TearDown();
    }
};

TEST_F(ModelCache, LoadsOnceAndWarnsOnACaseMismatch) {
    write_bytes(game + "Foo.hm", fan_model(1));
    std::string name = game + "Foo.hm";
    Model* a = model_load(name.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(model_load(name.c_str()), a);
    EXPECT_EQ(console_lines_with("case mismatch"), 0);
    std::string lower = game + "foo.hm";
    // The other spelling finds the cached model instead of loading a second one, and the model
    // keeps the name it was first loaded under.
    EXPECT_EQ(model_load(lower.c_str()), a);
    EXPECT_EQ(console_lines_with("Warning: case mismatch on '"), 1);
    EXPECT_STREQ(model_name(a), name.c_str());
    EXPECT_EQ(model_load((game + "nothing.hm").c_str()), nullptr);
}

TEST_F(ModelCache, PurgeKeepsGenerationZeroAndTheCurrentOne) {
    write_bytes(game + "start.hm", fan_model(1));
    write_bytes(game + "old.hm", fan_model(2));
    write_bytes(game + "again.hm", fan_model(3));
    model_load((game + "start.hm").c_str()); // before the first track: kept to the end
    model_generation = 1;
    model_load((game + "old.hm").c_str());
    model_load((game + "again.hm").c_str());
    model_generation = 2;
    // A cache hit moves the model to the current generation. old.hm stays at 1 and is the only one
    // the first purge deletes.
    model_load((game + "again.hm").c_str()); // used again by the new track
    debug_level = 1;
    model_purge(0);
    EXPECT_EQ(console_lines_with("deleting model"), 1);
    EXPECT_EQ(console_lines_with("old.hm"), 1);
    console_clear();
    model_generation = 3;
    // again.hm was last used in generation 2, so it goes now; start.hm, at 0, still stays.
    model_purge(0);
    EXPECT_EQ(console_lines_with("deleting model"), 1);
    EXPECT_EQ(console_lines_with("again.hm"), 1);
    console_clear();
    model_purge(1);
    EXPECT_EQ(console_lines_with("start.hm"), 1);
}

TEST_F(ModelCache, LodSiblingsFormAnAscendingChain) {
    write_bytes(game + "bikes/a.hm", fan_model(1));
    write_bytes(game + "bikes/a_lod2.hm", fan_model(2));
    // A compressed sibling counts too. It is written after level 2, yet must come first in the
    // chain, since the order follows the number in the name.
    write_bytes(game + "bikes/a_lod1.hm.gz",
                run_output("printf '%s' '" + fan_model(3) + "' | gzip -c -n"));
    write_bytes(game + "bikes/a_lodx.hm", fan_model(4));  // no number: not a sibling
    write_bytes(game + "bikes/ab_lod1.hm", fan_model(5)); // another model's sibling
    Model* a = model_load("@bikes/a.hm");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->next_lod, nullptr);
    EXPECT_EQ(a->next_lod->triangle_count, 3);
    EXPECT_FLOAT_EQ(a->next_lod->lod_distance, 2.0f);
    ASSERT_NE(a->next_lod->next_lod, nullptr);
    EXPECT_EQ(a->next_lod->next_lod->triangle_count, 2);
    EXPECT_FLOAT_EQ(a->next_lod->next_lod->lod_distance, 4.0f);
    EXPECT_EQ(a->next_lod->next_lod->next_lod, nullptr);

    struct Case {
        // The limits are inclusive: 1.99 still gives the base model, while 2.0 gives level 1 with
        // its 3 triangles.
        float distance;
        int triangles;
    } cases[] = {{0.0f, 1}, {1.99f, 1}, {2.0f, 3}, {3.99f, 3}, {4.0f, 2}, {100.0f, 2}};
    for (const Case& c : cases) {
        const float position[3] = {0.0f, 0.0f, c.distance};
        EXPECT_EQ(model_choose_lod(a, position)->triangle_count, c.triangles) << c.distance;
    }
    // The bias brings the levels nearer; the scale stretches the distance.
    const float near[3] = {0.0f, 1.5f, 0.0f};
    // Level 1 now starts at 2 - 0.5 = 1.5, exactly the distance of this point.
    lod_bias = 0.5f;
    EXPECT_EQ(model_choose_lod(a, near)->triangle_count, 3);
    lod_bias = 0.0f;
    // The distance becomes 1.5 * 3 = 4.5, past the 4 where level 2 starts.
    lod_scale = 3.0f;
    EXPECT_EQ(model_choose_lod(a, near)->triangle_count, 2);
    lod_bias = 5.0f; // every distance at or below 0: the last level always
    lod_scale = 1.0f;
    EXPECT_EQ(model_choose_lod(a, camera_position)->triangle_count, 2);
}

TEST_F(ModelCache, PlainPathsGetNoLevelsOfDetail) {
    write_bytes(game + "bikes/a.hm", fan_model(1));
    write_bytes(game + "bikes/a_lod1.hm", fan_model(2));
    // The sibling exists here as well; only the full path, in place of the "@" form, keeps the
    // chain empty.
    Model* a = model_load((game + "bikes/a.hm").c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->next_lod, nullptr);
}

} // namespace
