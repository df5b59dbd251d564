// The worker pool: a run returns only once every index has run, each exactly once, also when
// one index is slow enough that the caller goes to sleep waiting for it; runs follow each other
// without an index of one run leaking into the next.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>

#include "platform/kobl.h"

namespace {

struct Tally {
    std::atomic<int32_t> runs[64];
    std::atomic<int32_t> workers_seen[8];
    int32_t slow_index;
};

void count_index(void* context, int32_t index, int32_t worker) {
    Tally* tally = (Tally*)context;
    if (index == tally->slow_index) {
        // Long past the caller's spin: it has to sleep and be woken.
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    tally->runs[index].fetch_add(1);
    if (worker >= 0 && worker < 8) tally->workers_seen[worker].fetch_add(1);
}

class WorkerPool : public ::testing::Test {
  protected:
    void TearDown() override { kobl_workers_start(1); }
};

TEST_F(WorkerPool, EveryIndexRunsOnceBeforeTheRunReturns) {
    struct Case {
        int32_t threads;
        int32_t indices;
        int32_t slow_index; // -1: none
    };
    const Case cases[] = {{1, 40, 7}, {4, 1, 0}, {4, 64, -1}, {4, 64, 63}, {8, 5, 4}, {8, 64, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(kobl_workers_start(c.threads), 1);
        ASSERT_EQ(kobl_workers_count(), c.threads);
        for (int32_t round = 0; round < 20; round++) {
            Tally tally;
            for (auto& r : tally.runs) r.store(0);
            for (auto& w : tally.workers_seen) w.store(0);
            tally.slow_index = round % 5 == 0 ? c.slow_index : -1;
            kobl_workers_run(count_index, &tally, c.indices);
            for (int32_t i = 0; i < 64; i++)
                ASSERT_EQ(tally.runs[i].load(), i < c.indices ? 1 : 0)
                    << c.threads << " threads, index " << i << ", round " << round;
            for (int32_t w = c.threads; w < 8; w++) ASSERT_EQ(tally.workers_seen[w].load(), 0);
        }
    }
}

} // namespace
