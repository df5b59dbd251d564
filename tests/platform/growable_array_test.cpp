// KOBL's list append: growth by doubling from 16, zero fill, and the record's field order.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdlib.h>

#include "platform/kobl.h"

namespace {

// Pins the append rules of KoblArray: the field order that brace initialisers such as {NULL, 0, 0,
// 4} rely on, growth, copying and zero fill. Each test passes a list to growable_array_append by
// address and frees the storage itself.
static_assert(offsetof(KoblArray, data) == 0);
static_assert(offsetof(KoblArray, capacity) < offsetof(KoblArray, count));
static_assert(offsetof(KoblArray, count) < offsetof(KoblArray, element_size));

TEST(GrowableArray, AppendsCopiesAndZerosAndDoubles) {
    KoblArray list = {calloc(16, 6), 16, 0, 6};
    for (int i = 0; i < 40; i++) {
        unsigned char element[6] = {(unsigned char)i, 1, 2, 3, 4, (unsigned char)(i * 3)};
        // A NULL element still adds an entry, one filled with zeros; every fifth append takes that
        // path.
        ASSERT_EQ(growable_array_append(&list, i % 5 == 4 ? NULL : element), 1);
    }
    EXPECT_EQ(list.count, 40);
    // Forty entries outgrow 16 and then 32, which leaves 64.
    EXPECT_EQ(list.capacity, 64);
    const unsigned char* bytes = (const unsigned char*)list.data;
    for (int i = 0; i < 40; i++) {
        const unsigned char* e = bytes + 6 * i;
        if (i % 5 == 4) {
            for (int b = 0; b < 6; b++) EXPECT_EQ(e[b], 0);
        } else {
            EXPECT_EQ(e[0], i);
            EXPECT_EQ(e[5], (unsigned char)(i * 3));
        }
    }
    free(list.data);
}

TEST(GrowableArray, ListWithoutStorageStartsAt16) {
    KoblArray list = {NULL, 0, 0, 4};
    int value = 7;
    ASSERT_EQ(growable_array_append(&list, &value), 1);
    EXPECT_EQ(list.capacity, 16);
    EXPECT_EQ(((int*)list.data)[0], 7);
    free(list.data);
}

} // namespace
