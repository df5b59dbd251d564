// Allocation tracking, decided once per run from VT_CHECK_ALLOC, so each case runs in a child.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <string>

#include "child_process.h"
#include "core/core.h"
#include "core/core_internal.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

// Makes a request of a few GiB really fail in the child. The sanitizer has reserved its shadow
// memory already, so there the allocator's own size cap does it (see below).
void limit_address_space() {
    if (address_sanitizer) return;
    rlimit limit = {(rlim_t)2 << 30, (rlim_t)2 << 30};
    setrlimit(RLIMIT_AS, &limit);
}

// Standard error without the sanitizer's own warning lines ("==pid==WARNING: ...").
std::string without_sanitizer_notes(const std::string& text) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, 2, "==") != 0) kept += text.substr(at, end - at);
        at = end;
    }
    return kept;
}

ChildResult run_tracked(const char* value, const std::function<void()>& body) {
    return run_in_child([&] {
        if (value)
            setenv("VT_CHECK_ALLOC", value, 1);
        else
            unsetenv("VT_CHECK_ALLOC");
        unsetenv("KOBL_OPTIONS");
        mem_reset_tracking();
        body();
    });
}

TEST(MemoryTracking, DumpListsTheLiveBlocksOldestFirst) {
    ChildResult r = run_tracked("1", [] {
        void* a = mem_alloc(10);
        void* b = mem_alloc(20);
        void* c = mem_alloc(30);
        void* d = mem_alloc(40);
        mem_free(b);
        c = mem_realloc(c, 3000); // a resized block is recorded anew
        void* e = mem_realloc(NULL, 8);
        mem_free(e);
        printf("%p:0\n%p:3\n%p:4\n", a, d, c);
        fflush(stdout);
        mem_dump();
    });
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, r.out);
}

TEST(MemoryTracking, UnknownBlockIsReportedAndNotFreed) {
    ChildResult r = run_tracked("1", [] {
        static char not_allocated[16];
        mem_free(not_allocated);
        mem_free(NULL);
        void* block = mem_alloc(16);
        mem_free(block);
        fprintf(stderr, "still running\n");
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find("Allocation not found for 0x"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.find('!')), "!\nstill running\n");
}

// Reading a freed block is only possible by knowing the allocator: glibc keeps its free-list
// links in the first 16 bytes of a small freed block and leaves the rest alone.
TEST(MemoryTracking, FreedBlockIsZeroedBeforeRelease) {
    if (address_sanitizer) GTEST_SKIP() << "the sanitizer poisons freed memory";
    ChildResult r = run_tracked("1", [] {
        unsigned char* block = (unsigned char*)mem_alloc(256);
        memset(block, 0xAB, 256);
        mem_free(block);
        int nonzero = 0;
        for (int i = 16; i < 256; i++) nonzero += block[i] != 0;
        printf("%d", nonzero);
    });
    EXPECT_EQ(r.out, "0");
}

TEST(MemoryTracking, FailedResizeKeepsTheOldEntry) {
    ChildResult r = run_tracked("1", [] {
        limit_address_space();
        char* block = (char*)mem_alloc(64);
        strcpy(block, "still here");
        void* grown = mem_realloc(block, 0xF0000000u);
        printf("%s %s\n%p:0\n", grown ? "grown" : "failed", block, (void*)block);
        fflush(stdout);
        mem_dump();
        mem_free(block);
        mem_dump();
    });
    ASSERT_EQ(r.exit_code, 0);
    const std::string head = "failed still here\n";
    ASSERT_EQ(r.out.substr(0, head.size()), head);
    // The first dump lists the block under its serial 0; the free finds it, the second dump is
    // empty and nothing is reported.
    EXPECT_EQ(without_sanitizer_notes(r.err), r.out.substr(head.size()));
}

TEST(MemoryTracking, OffUnlessTheValueIsAPositiveNumber) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{NULL, false}, {"0", false}, {"abc", false}, {"-3", false},
                 {"", false},   {"1", true},  {"2x", true},   {" 7", true}};
    for (const Case& c : cases) {
        ChildResult r = run_tracked(c.value, [] {
            void* kept = mem_alloc(24);
            void* freed = mem_alloc(24);
            mem_free(freed);
            fprintf(stderr, "%p\n", kept);
            mem_dump();
        });
        ASSERT_EQ(r.exit_code, 0);
        std::string kept_line = r.err.substr(0, r.err.find('\n') + 1);
        std::string dump = r.err.substr(kept_line.size());
        EXPECT_EQ(dump, c.on ? kept_line.substr(0, kept_line.size() - 1) + ":0\n" : "")
            << (c.value ? c.value : "(unset)");
    }
}

TEST(MemoryTracking, FullTableSwitchesTrackingOffOnce) {
    ChildResult r = run_tracked("1", [] {
        for (int i = 0; i < 0x100000 + 3; i++) mem_alloc(1);
        void* after = mem_alloc(1);
        mem_free(after); // tracking is off: a plain free, no report
    });
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "Too many allocations to check!\n");
}

TEST(OutOfMemory, CleansUpShowsTheErrorAndExitsWithOne) {
    ChildResult r = run_tracked(NULL, [] {
        limit_address_space();
        set_fatal_cleanup([] { fprintf(stderr, "audio and window closed\n"); });
        xmalloc(0xF0000000u);
        fprintf(stderr, "not reached\n");
    });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(without_sanitizer_notes(r.err),
              "audio and window closed\nError: Out of virtual memory\n");
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// With the sanitizer, an allocation above 1 GiB returns NULL, as it would on a machine out of
// memory, instead of ending the test program.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#endif
