// Allocation with optional tracking of every live block ("VT_CHECK_ALLOC"), for debugging runs
// that look for leaks, double frees and stray pointers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/core.h"
#include "core/core_internal.h"

enum { TRACKED_BLOCKS_MAX = 0x100000 };

// Entries are kept in the order of recording, newest last, in three parallel tables.
static struct {
    int32_t mode; // -1 undecided, 0 off, 1 on
    int32_t live_count;
    int32_t next_serial;
    void* address[TRACKED_BLOCKS_MAX];
    int32_t serial[TRACKED_BLOCKS_MAX];
    uint32_t size[TRACKED_BLOCKS_MAX];
} tracker = {-1, 0, 0, {}, {}, {}};

static int tracking_on(void) {
    if (tracker.mode < 0) {
        const char* value = getenv("VT_CHECK_ALLOC");
        tracker.mode = value && atoi(value) > 0 ? 1 : 0;
    }
    return tracker.mode == 1;
}

static void tracker_record(void* block, uint32_t size) {
    if (tracker.live_count == TRACKED_BLOCKS_MAX) {
        fprintf(stderr, "Too many allocations to check!\n");
        tracker.mode = 0;
        return;
    }
    int32_t i = tracker.live_count++;
    tracker.address[i] = block;
    tracker.serial[i] = tracker.next_serial++;
    tracker.size[i] = size;
}

// Newest first: a block is most often freed soon after it was made.
static int32_t tracker_find(const void* block) {
    for (int32_t i = tracker.live_count - 1; i >= 0; i--)
        if (tracker.address[i] == block) return i;
    return -1;
}

static void tracker_remove(int32_t i) {
    size_t later = (size_t)(tracker.live_count - i - 1);
    memmove(&tracker.address[i], &tracker.address[i + 1], later * sizeof tracker.address[0]);
    memmove(&tracker.serial[i], &tracker.serial[i + 1], later * sizeof tracker.serial[0]);
    memmove(&tracker.size[i], &tracker.size[i + 1], later * sizeof tracker.size[0]);
    tracker.live_count--;
}

void* mem_alloc(uint32_t size) {
    void* block = malloc(size);
    if (tracking_on() && block) tracker_record(block, size);
    return block;
}

void* mem_realloc(void* block, uint32_t size) {
    // The old entry is looked up while the old pointer is still valid to compare.
    int32_t i = -1;
    if (tracking_on() && block) {
        i = tracker_find(block);
        if (i < 0) fprintf(stderr, "Allocation not found for %p!\n", block);
    }
    void* result = realloc(block, size);
    if (!tracking_on()) return result;
    // A failed resize leaves the old block live, so its entry stays; a resize to 0 bytes has
    // released it.
    if (i >= 0 && (result || size == 0)) tracker_remove(i);
    if (result) tracker_record(result, size);
    return result;
}

void mem_free(void* block) {
    if (!tracking_on()) {
        free(block);
        return;
    }
    if (!block) return;
    int32_t i = tracker_find(block);
    if (i < 0) {
        fprintf(stderr, "Allocation not found for %p!\n", block);
        return;
    }
    // Zeroed before release, so a use after free reads zeros instead of plausible data.
    memset(block, 0, tracker.size[i]);
    tracker_remove(i);
    free(block);
}

void mem_dump(void) {
    for (int32_t i = 0; i < tracker.live_count; i++)
        fprintf(stderr, "%p:%d\n", tracker.address[i], (int)tracker.serial[i]);
}

void mem_reset_tracking(void) {
    tracker.mode = -1;
    tracker.live_count = 0;
    tracker.next_serial = 0;
}
