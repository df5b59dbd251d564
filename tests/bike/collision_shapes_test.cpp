// Collision shape files: parsing, the cache by name, instances and the body-frame reads.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

#include "bike/bike.h"
#include "bike/bike_internal.h"
#include "core/core.h"

namespace {

// Runs the shape loader on small text files written to a temporary folder that is made afresh for
// each test. A test writes a file, passes its full path to shape_load or shape_instantiate, and
// inspects the returned structure directly. Loaded shapes live in a cache shared by the whole
// program, so teardown empties it and no shape carries over to the next test. Instances stand
// outside that cache: the test that makes one releases it with mem_free.
class ShapeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "shapes_XXXXXX";
        folder = pattern;
        // mkdtemp replaces the six X's in the string it is given, so folder must already hold a
        // writable copy of the pattern.
        ASSERT_NE(mkdtemp(&folder[0]), nullptr);
    }
    void TearDown() override {
        shape_free_all();
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    // Opening with "wb" truncates, so writing the same leaf twice replaces the text; the cache and
    // retry tests depend on that.
    std::string write(const char* leaf, const char* text) {
        std::string path = folder + "/" + leaf;
        FILE* file = fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        fputs(text, file);
        fclose(file);
        return path;
    }
    std::string folder;
};

// A count, then seven numbers per sphere: centre x, y, z, radius, friction, spring, damping. The
// second sphere is split over two lines to show that line breaks count as plain spacing.
const char two_spheres[] = "2\n"
                           "0 0.5 -1   0.25 0.8 20000 2000\n"
                           "3 4 0\n1 1 25000 2500\n";

} // namespace

TEST_F(ShapeFiles, ReadsSpheresAndBound) {
    std::string path = write("two.shp", two_spheres);
    CollisionShape* shape = shape_load(path.c_str());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->sphere_count, 2);
    EXPECT_EQ(shape->master, nullptr);
    EXPECT_STREQ(shape_get_name(shape), path.c_str());
    // Header, spheres and name lie back to back in memory, the name starting right after the last
    // sphere.
    EXPECT_EQ((void*)shape->spheres, (void*)(shape + 1));
    EXPECT_EQ((const void*)shape->name, (const void*)(shape->spheres + 2));
    const ShapeSphere& first = shape->spheres[0];
    EXPECT_EQ(first.centre[1], 0.5f);
    EXPECT_EQ(first.centre[2], -1);
    EXPECT_EQ(first.radius, 0.25f);
    EXPECT_EQ(first.friction, 0.8f);
    EXPECT_EQ(first.spring, 20000);
    EXPECT_EQ(first.damping, 2000);
    // |(3, 4, 0)| + 1.
    EXPECT_FLOAT_EQ(shape_get_bound_radius(shape), 6);
}

TEST_F(ShapeFiles, EmptyShapeTouchesNothing) {
    CollisionShape* shape = shape_load(write("empty.shp", "0\n").c_str());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->sphere_count, 0);
    EXPECT_EQ(shape_get_bound_radius(shape), 0);
    // Index 0 is already out of range here. The sevens are markers: a failed read must return 0
    // and leave the radius as it was.
    float centre[3] = {7, 7, 7}, radius = 7;
    EXPECT_EQ(shape_get_sphere(shape, 0, centre, &radius), 0);
    EXPECT_EQ(radius, 7);
}

TEST_F(ShapeFiles, BadFilesGiveNoShape) {
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"ends inside the seventh number", "1\n0 1 0 0.5 1 1000\n"},
        {"ends inside a centre", "2\n0 1 0 0.5 1 1000 100\n4 5"},
        {"a word for a number", "1\n0 one 0 0.5 1 1000 100\n"},
        {"no count", "spheres\n"},
        {"empty file", ""},
        {"negative count", "-3\n0 1 0 0.5 1 1000 100\n"},
        {"count far beyond any shape", "2000000000\n0 1 0 0.5 1 1000 100\n"},
        {"count just past the limit", "4097\n"},
    };
    for (const Case& c : cases) {
        // One name serves all the cases. That works because a failed load leaves nothing in the
        // cache; a shape cached under it would be returned for the later texts.
        std::string path = write("bad.shp", c.text);
        EXPECT_EQ(shape_load(path.c_str()), nullptr) << c.what;
        EXPECT_EQ(shape_instantiate(path.c_str()), nullptr) << c.what;
    }
    EXPECT_EQ(shape_load((folder + "/missing.shp").c_str()), nullptr);
}

TEST_F(ShapeFiles, FailedLoadIsTriedAgain) {
    std::string path = write("late.shp", "1\n0 1 0 0.5 1 1000");
    EXPECT_EQ(shape_load(path.c_str()), nullptr);
    // The seventh number, missing the first time, is now there, so the same name must load.
    write("late.shp", "1\n0 1 0 0.5 1 1000 100\n");
    CollisionShape* shape = shape_load(path.c_str());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->spheres[0].damping, 100);
}

TEST_F(ShapeFiles, CacheIsByExactName) {
    std::string path = write("cached.shp", two_spheres);
    CollisionShape* shape = shape_load(path.c_str());
    ASSERT_NE(shape, nullptr);
    // The file is not read again, whatever it holds now.
    write("cached.shp", "0\n");
    EXPECT_EQ(shape_load(path.c_str()), shape);
    CollisionShape* instance = shape_instantiate(path.c_str());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->master, shape);
    mem_free(instance);
    // A name differing only in case is another file, loaded separately.
    std::string upper = write("CACHED.shp", "1\n0 0 0 2 1 1 1\n");
    CollisionShape* other = shape_load(upper.c_str());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, shape);
    EXPECT_EQ(other->sphere_count, 1);
    // After the cache is freed, the file is read afresh.
    shape_free_all();
    CollisionShape* reread = shape_load(path.c_str());
    ASSERT_NE(reread, nullptr);
    // Zero comes from the text written over cached.shp after the first load. This needs a file
    // system that tells case apart, or CACHED.shp would have replaced that text.
    EXPECT_EQ(reread->sphere_count, 0);
}

TEST_F(ShapeFiles, InstancesAreSeparateCopies) {
    std::string path = write("parts.shp", two_spheres);
    CollisionShape* a = shape_instantiate(path.c_str());
    CollisionShape* b = shape_instantiate(path.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The first shape_instantiate already loaded and cached the master, so this returns that same
    // object.
    CollisionShape* master = shape_load(path.c_str());
    EXPECT_NE(a, b);
    EXPECT_EQ(a->master, master);
    EXPECT_EQ(b->master, master);
    EXPECT_EQ((void*)a->spheres, (void*)(a + 1));
    EXPECT_NE(a->spheres, b->spheres);
    EXPECT_NE(a->name, master->name);
    EXPECT_STREQ(a->name, master->name);
    EXPECT_EQ(a->bound_radius, master->bound_radius);

    // Placing an instance writes world centres into it alone; the body-frame read still comes
    // from the cached shape.
    const float position[3] = {100, 0, 0};
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // With no rotation the centre just moves by the position: 3 + 100 = 103.
    shape_place(a, position, identity);
    EXPECT_EQ(a->spheres[1].centre[0], 103);
    EXPECT_EQ(b->spheres[1].centre[0], 3);
    EXPECT_EQ(master->spheres[1].centre[0], 3);
    float centre[3], radius;
    ASSERT_EQ(shape_get_sphere(a, 1, centre, &radius), 1);
    EXPECT_EQ(centre[0], 3);
    EXPECT_EQ(centre[1], 4);
    EXPECT_EQ(radius, 1);
    // Two spheres make 0 and 1 the valid indices; 2 is one past the end.
    EXPECT_EQ(shape_get_sphere(a, 2, centre, &radius), 0);
    mem_free(a);
    mem_free(b);
}
