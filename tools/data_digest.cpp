// Build step: the accepted game-data digest. Digests the first MiB of the generated archive
// the way the game's start-up check does and writes it as a source file, rewriting that file
// only when the digest changed so an unchanged archive relinks nothing.
#include <stdio.h>
#include <string.h>

#include "core/core.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: vt_data_digest <zzzz.saf> <output.cpp>\n");
        return 2;
    }
    uint8_t digest[20];
    if (!digest_file_head(argv[1], digest)) {
        fprintf(stderr, "vt_data_digest: can't read '%s'\n", argv[1]);
        return 1;
    }
    char hex[41];
    for (int i = 0; i < 20; i++) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    char source[256];
    snprintf(source, sizeof source,
             "// Made by the build from the generated zzzz.saf: the accepted game-data digest.\n"
             "extern const char game_data_digest_hex[];\n"
             "const char game_data_digest_hex[] = \"%s\";\n",
             hex);
    char old[256] = "";
    if (FILE* existing = fopen(argv[2], "rb")) {
        old[fread(old, 1, sizeof old - 1, existing)] = 0;
        fclose(existing);
    }
    if (!strcmp(old, source)) return 0;
    FILE* out = fopen(argv[2], "wb");
    if (!out || fputs(source, out) < 0 || fclose(out) != 0) {
        fprintf(stderr, "vt_data_digest: can't write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
