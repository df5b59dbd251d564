// A written stream tells at its close and its sync whether every byte reached the file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/core.h"

namespace {

TEST(StreamCloseResult, GoodWriteClosesWithOne) {
    char path[] = "/tmp/vt_close_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    FileStream* stream = stream_open(path, "wb");
    ASSERT_NE(stream, nullptr);
    stream_printf(stream, "fov=%f\n", 110.0);
    EXPECT_EQ(stream_sync(stream), 1);
    EXPECT_EQ(stream_close(stream), 1);
    stream = stream_open(path, "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream_close(stream), 1);
    unlink(path);
}

TEST(StreamCloseResult, FullDiskFailsSyncAndClose) {
    FileStream* stream = stream_open("/dev/full", "wb");
    ASSERT_NE(stream, nullptr);
    stream_printf(stream, "fov=%f\n", 110.0);
    EXPECT_EQ(stream_sync(stream), 0);
    EXPECT_EQ(stream_close(stream), 0);
    // Without the sync the close itself meets the error.
    stream = stream_open("/dev/full", "wb");
    ASSERT_NE(stream, nullptr);
    stream_puts(stream, "x");
    EXPECT_EQ(stream_close(stream), 0);
}

} // namespace
