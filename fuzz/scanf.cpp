// The formatted reader: the input is a file in the per-user folder, scanned with the formats
// the game's text files use until the data ends or stops matching.
#include "core/core_internal.h"
#include "fuzz/fuzz_support.h"

// Runs one open stream through eight scan formats in turn, each starting where the one before it
// stopped. What a format leaves unread therefore becomes input for the next.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* name = fuzz_write_user_file("fuzz/text", data, size);
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return 0;
    int i[4];
    short h;
    float f[3];
    double d;
    long double ld;
    long long ll;
    char word[64], set[64];
    // At most eight passes over the eight formats, which bounds the time spent on a long input.
    for (int round = 0; round < 64; round++) {
        int got = 0;
        switch (round % 8) {
        case 0:
            got = stream_scanf(stream, "%d %d %d %d", &i[0], &i[1], &i[2], &i[3]);
            break;
        case 1:
            got = stream_scanf(stream, " [%f %f %f]", &f[0], &f[1], &f[2]);
            break;
        case 2:
            got = stream_scanf(stream, "%63s %lf", word, &d);
            break;
        case 3:
            got = stream_scanf(stream, "%x %o %hd", &i[1], &i[0], &h);
            break;
        case 4:
            got = stream_scanf(stream, "%Lf %lld %i", &ld, &ll, &i[1]);
            break;
        case 5:
            // The width of 63 leaves room for the terminating zero in the 64-byte buffer.
            got = stream_scanf(stream, "%63[^\n]%*c", set);
            break;
        case 6:
            got = stream_scanf(stream, "%5c%n %*d %X", word, &i[2], &i[0]);
            break;
        case 7:
            got = stream_scanf(stream, "%%%3d:%f%lf", &i[3], &f[0], &d);
            break;
        }
        // A negative result alone does not end the loop: stream_getc must find no byte either.
        // When it finds one, that byte is used up and the next format starts after it.
        if (got < 0 && stream_getc(stream) < 0) break;
    }
    stream_close(stream);
    return 0;
}
