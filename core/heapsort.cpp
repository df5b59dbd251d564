// The program's one sort. Races replay bit for bit only if equal elements land in the same
// order every time, so the exact sequence of comparisons and exchanges is fixed here.
#include "core/core.h"

static void heapsort_exchange(unsigned char* a, unsigned char* b, int32_t size) {
    for (int32_t i = 0; i < size; i++) {
        unsigned char t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

static void heapsort_sift_down(unsigned char* base, int32_t a, int32_t n, int32_t size,
                               int (*compare)(const void*, const void*)) {
    int32_t b = 2 * a + 1;
    while (b < n) {
        // On a tie the left child stays.
        if (b + 1 < n && compare(base + (size_t)(b + 1) * size, base + (size_t)b * size) > 0) b++;
        if (compare(base + (size_t)b * size, base + (size_t)a * size) <= 0) return;
        heapsort_exchange(base + (size_t)a * size, base + (size_t)b * size, size);
        a = b;
        b = 2 * b + 1;
    }
}

void heapsort(void* base, int32_t count, int32_t element_size,
              int (*compare)(const void* a, const void* b)) {
    unsigned char* bytes = (unsigned char*)base;
    for (int32_t i = count / 2 - 1; i >= 0; i--)
        heapsort_sift_down(bytes, i, count, element_size, compare);
    for (int32_t n = count; n > 0;) {
        n--;
        heapsort_exchange(bytes, bytes + (size_t)n * element_size, element_size);
        heapsort_sift_down(bytes, 0, n, element_size, compare);
    }
}
