// The worker pool: threads made once that wait for a run and take its indices from one shared
// counter. The caller takes indices too and returns once every index is done, without waiting
// for threads that woke too late to find any work (on a busy machine that may be long).
#include <atomic>
#include <thread>

#include "platform/kobl.h"

namespace {

// Spins of a waiting thread before it sleeps on the run counter: a few microseconds, so that
// threads left waiting give their cores back to the caller's serial work at once.
const int32_t SPINS_BEFORE_SLEEP = 200;

struct WorkerPool {
    std::thread* threads;
    int32_t count; // threads in all, the caller's included
    // The run's number (high 32 bits) and its next index (low 32 bits) in one word, so a
    // thread still holding an old run's number can never take an index of the next run.
    std::atomic<uint64_t> next;
    std::atomic<uint32_t> run_number;
    std::atomic<int32_t> done; // indices of the current run finished
    std::atomic<int32_t> stopping;
    KoblWorkerJob* job;
    void* context;
    std::atomic<int32_t> job_count;
    int made;
};

WorkerPool pool = {NULL, 1, {0}, {0}, {0}, {0}, NULL, NULL, {0}, 0};
thread_local int32_t inside_job;

void take_indices(uint32_t run, int32_t worker) {
    inside_job = 1;
    uint64_t state = pool.next.load(std::memory_order_acquire);
    for (;;) {
        if ((uint32_t)(state >> 32) != run) break;
        int32_t i = (int32_t)(uint32_t)state;
        if (i >= pool.job_count.load(std::memory_order_relaxed)) break;
        if (!pool.next.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel)) continue;
        pool.job(pool.context, i, worker);
        pool.done.fetch_add(1, std::memory_order_release);
        state = pool.next.load(std::memory_order_acquire);
    }
    inside_job = 0;
}

void worker_main(int32_t worker) {
    uint32_t seen = 0;
    for (;;) {
        uint32_t now = pool.run_number.load(std::memory_order_acquire);
        for (int32_t spin = 0; now == seen && spin < SPINS_BEFORE_SLEEP; spin++) {
            __builtin_ia32_pause();
            now = pool.run_number.load(std::memory_order_acquire);
        }
        if (now == seen) {
            pool.run_number.wait(seen, std::memory_order_acquire);
            continue;
        }
        seen = now;
        if (pool.stopping.load(std::memory_order_acquire)) return;
        take_indices(now, worker);
    }
}

} // namespace

void kobl_workers_stop(void) {
    if (!pool.threads) return;
    pool.stopping.store(1, std::memory_order_release);
    pool.run_number.fetch_add(1, std::memory_order_release);
    pool.run_number.notify_all();
    for (int32_t i = 0; i < pool.count - 1; i++) pool.threads[i].join();
    delete[] pool.threads;
    pool.threads = NULL;
    pool.count = 1;
    pool.stopping.store(0, std::memory_order_relaxed);
}

int kobl_workers_start(int32_t count) {
    kobl_workers_stop();
    if (count <= 0) count = kobl_option_int("worker_threads", 0);
    if (count <= 0) {
        // One thread unless asked: the parallel contact passes gain nothing measurable yet, and
        // a worker descheduled on a busy machine (the window's software renderer, other
        // programs) holds up every tick while the caller waits for its index.
        count = 1;
    }
    if (count <= 0) count = 1;
    if (count > 64) count = 64;
    pool.count = count;
    pool.made = 1;
    if (count > 1) {
        pool.threads = new std::thread[count - 1];
        for (int32_t i = 0; i < count - 1; i++) pool.threads[i] = std::thread(worker_main, i + 1);
    }
    kobl_log("worker threads: %d\n", (int)count);
    return 1;
}

int32_t kobl_workers_count(void) {
    return pool.made ? pool.count : 0;
}

void kobl_workers_run(KoblWorkerJob* job, void* context, int32_t count) {
    if (count <= 0) return;
    if (!pool.threads || inside_job || count == 1) {
        for (int32_t i = 0; i < count; i++) job(context, i, 0);
        return;
    }
    // Threads of an earlier run may still hold the old word: it is replaced by a closed one
    // of the new run before the job changes, so their taking fails.
    uint32_t run = pool.run_number.load(std::memory_order_relaxed) + 1;
    pool.next.store(((uint64_t)run << 32) | 0x7FFFFFFFu, std::memory_order_seq_cst);
    pool.job = job;
    pool.context = context;
    pool.job_count.store(count, std::memory_order_relaxed);
    pool.done.store(0, std::memory_order_relaxed);
    pool.next.store((uint64_t)run << 32, std::memory_order_release);
    pool.run_number.store(run, std::memory_order_release);
    pool.run_number.notify_all();
    take_indices(run, 0);
    while (pool.done.load(std::memory_order_acquire) != count) __builtin_ia32_pause();
}
