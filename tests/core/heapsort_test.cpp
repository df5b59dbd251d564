// The program's sort: ascending, a permutation of its input, and the exact order of equal
// elements that repeatable races rely on.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/core.h"

namespace {

// The sort is run on elements made of plain bytes: the first is the key and the rest identifies
// the element among equal keys. compare_key counts its calls in this variable, which is set to 0
// before each sort so that arrays of fewer than two elements can be shown to need no comparison.
int compare_calls;

// Elements begin with a one-byte key; the rest is payload that tells them apart.
int compare_key(const void* a, const void* b) {
    compare_calls++;
    // Both bytes are widened to int first, so the difference lies between -255 and 255 and cannot
    // overflow.
    return (int)*(const unsigned char*)a - (int)*(const unsigned char*)b;
}

TEST(Heapsort, SortsAndPermutesOverCountsAndSizes) {
    // The fixed seed makes a failure repeat with the same data.
    std::mt19937 generator(5);
    for (int32_t size : {1, 2, 4, 12, 33}) {
        for (int32_t count : {0, 1, 2, 3, 7, 16, 17, 100, 1000}) {
            std::vector<unsigned char> data((size_t)count * size);
            for (unsigned char& byte : data) byte = (unsigned char)generator();
            // Few distinct keys, so there are many ties.
            for (int32_t i = 0; i < count; i++) data[(size_t)i * size] %= 8;
            std::vector<unsigned char> before = data;
            compare_calls = 0;
            heapsort(data.data(), count, size, compare_key);
            if (count < 2) {
                EXPECT_EQ(compare_calls, 0);
                EXPECT_EQ(data, before);
                continue;
            }
            for (int32_t i = 1; i < count; i++)
                ASSERT_LE(data[(size_t)(i - 1) * size], data[(size_t)i * size])
                    << "size " << size << " count " << count << " at " << i;
            // Sorting whole elements removes their order, so equal lists mean that none was lost,
            // doubled or mixed with another.
            auto elements = [&](const std::vector<unsigned char>& bytes) {
                std::vector<std::vector<unsigned char>> list;
                for (int32_t i = 0; i < count; i++)
                    list.emplace_back(bytes.begin() + (size_t)i * size,
                                      bytes.begin() + (size_t)(i + 1) * size);
                std::sort(list.begin(), list.end());
                return list;
            };
            EXPECT_EQ(elements(data), elements(before)) << "size " << size << " count " << count;
        }
    }
}

TEST(Heapsort, OrderOfEqualElementsIsFixed) {
    const unsigned char keys[10] = {3, 1, 3, 2, 1, 3, 2, 1, 3, 2};
    unsigned char elements[10][2];
    for (int i = 0; i < 10; i++) {
        elements[i][0] = keys[i];
        elements[i][1] = (unsigned char)i;
    }
    heapsort(elements, 10, 2, compare_key);
    // Key 1 stood at positions 1, 4 and 7 but comes out as 1, 7, 4. The sort is not stable, and a
    // change that only reorders ties still fails here.
    const int expected[10] = {1, 7, 4, 6, 9, 3, 5, 2, 8, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(elements[i][1], expected[i]) << i;
}

TEST(Heapsort, EmptyArrayMayHaveNoStorage) {
    // Passes if the call returns without touching the null pointer.
    heapsort(NULL, 0, 4, compare_key);
}

} // namespace
