// Frame-accurate recording: every drawn frame as a binary PPM on standard output, and the mixed
// audio of every stepped tick appended to a raw file.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "app/app_internal.h"

static FileStream* audio_capture;

int open_audio_capture(const char* name) {
    audio_capture = stream_open(name, "wb");
    if (!audio_capture) {
        fprintf(stderr, "Can't open \"%s\" to record audio\n", name);
        kobl_log("Can't open \"%s\" to record audio\n", name);
        return 0;
    }
    return 1;
}

void capture_audio_block(KoblAudio* audio) {
    if (!audio_capture || !audio) return;
    const uint8_t* block = kobl_audio_read(audio);
    if (!block) return;
    // 690 stereo samples of one byte a channel: 1380 bytes a tick.
    const int32_t bytes = CAPTURE_SAMPLES_PER_TICK * 2;
    if (stream_write(audio_capture, block, bytes) != bytes) {
        console_print("Audio recording stopped: the file can't be written\n");
        close_audio_capture();
    }
}

void close_audio_capture(void) {
    if (audio_capture) stream_close(audio_capture);
    audio_capture = NULL;
}

void capture_video_frame(int32_t width, int32_t height) {
    uint8_t* pixels = read_frame_pixels(width, height);
    if (!pixels) return; // no memory for this frame: it is skipped
    int ok = printf("P6\n%d %d\n255\n", (int)width, (int)height) > 0;
    // The screen's top row first: the read-back rows from the last to the first.
    for (int32_t row = height - 1; ok && row >= 0; row--)
        ok = fwrite(pixels + (size_t)row * width * 3, 3, (size_t)width, stdout) == (size_t)width;
    if (ok) ok = fflush(stdout) == 0;
    mem_free(pixels);
    if (!ok) {
        // The reader went away (a closed pipe) or the disk is full: stop, say why, play on.
        command_line_options.record_video = 0;
        console_printf("Video recording stopped: %s", strerror(errno));
        clearerr(stdout);
    }
}
