// The program's list record: growth from 16 by doubling, removal, and freeing.
#include <gtest/gtest.h>
#include <stddef.h>

#include "core/core.h"

namespace {

// Pins the field order of the list record at compile time, then takes one list through growth,
// removal, freeing and reuse. The second test checks that equal texts share one stored copy that
// does not depend on the caller's buffer.
static_assert(offsetof(GrowableArray, data) == 0);
static_assert(offsetof(GrowableArray, capacity) < offsetof(GrowableArray, count));
static_assert(offsetof(GrowableArray, count) < offsetof(GrowableArray, element_size));

TEST(Array, AppendRemoveAndFree) {
    GrowableArray list;
    array_init(&list, (int32_t)sizeof(int32_t));
    EXPECT_EQ(list.capacity, 16);
    EXPECT_EQ(list.count, 0);
    for (int32_t i = 0; i < 33; i++) ASSERT_EQ(array_append(&list, &i), 1);
    // Capacity goes 16, 32, 64: the 17th and the 33rd element each force a doubling.
    EXPECT_EQ(list.capacity, 64);
    ASSERT_EQ(array_append(&list, NULL), 1);
    int32_t* values = (int32_t*)list.data;
    EXPECT_EQ(values[33], 0);
    // The list holds 0 to 32 and a zero. Dropping index 0 moves 11 to index 10, which goes next,
    // then the zero: 1 to 10 and 12 to 32 are left.
    array_remove(&list, 0);
    array_remove(&list, 10);
    array_remove(&list, list.count - 1);
    ASSERT_EQ(list.count, 31);
    values = (int32_t*)list.data;
    for (int32_t i = 0; i < 31; i++) EXPECT_EQ(values[i], i < 10 ? i + 1 : i + 2) << i;
    array_free(&list);
    EXPECT_EQ(list.data, nullptr);
    EXPECT_EQ(list.count, 0);
    int32_t value = 9;
    ASSERT_EQ(array_append(&list, &value), 1); // a freed list grows again
    EXPECT_EQ(list.capacity, 16);
    EXPECT_EQ(((int32_t*)list.data)[0], 9);
    array_free(&list);
}

TEST(InternString, OneCopyPerDistinctText) {
    char text[32] = "rabbithill";
    const char* first = intern_string(text);
    EXPECT_NE(first, text);
    text[0] = 'R';
    EXPECT_STREQ(first, "rabbithill");
    const char* capital = intern_string(text);
    EXPECT_NE(capital, first);
    EXPECT_EQ(intern_string("rabbithill"), first);
    const char* names[40];
    // Each temporary string dies with its statement, so the interned pointers must refer to
    // storage of their own.
    for (int i = 0; i < 40; i++) names[i] = intern_string(std::to_string(i).c_str());
    for (int i = 0; i < 40; i++) EXPECT_EQ(intern_string(std::to_string(i).c_str()), names[i]);
    EXPECT_EQ(intern_string("Rabbithill"), capital);
    EXPECT_STREQ(intern_string(""), "");
}

} // namespace
