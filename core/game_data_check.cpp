// The start-up check: the per-user folder and its log exist, and one root holds a genuine
// game-data archive "zzzz.saf" (RIPEMD-160 of its first MiB).
#include <string.h>

#include "core/core_internal.h"

enum { GAME_DATA_HEAD_BYTES = 1048576, DIGEST_PIECE_BYTES = 256 };

int digest_file_head(const char* path, uint8_t digest[20]) {
    FILE* file = open_regular_file(path);
    if (!file) return 0;
    Ripemd160Context context;
    ripemd160_init(&context);
    uint8_t piece[DIGEST_PIECE_BYTES];
    uint32_t total = 0;
    while (total < GAME_DATA_HEAD_BYTES) {
        size_t got = fread(piece, 1, sizeof piece, file);
        if (!got) break;
        ripemd160_update(&context, piece, (uint32_t)got);
        total += (uint32_t)got;
    }
    fclose(file);
    ripemd160_final(&context);
    memcpy(digest, context.digest, 20);
    return 1;
}

int check_game_data_against(const char* expected_hex) {
    const char* user_root = get_search_root(0);
    if (user_root) {
        make_folders_along(user_root);
        // The first message opens the log; the path is an argument, so a "%" in it is data.
        kobl_log("KOBL_LOGFILE=%.1000slastlog.txt", user_root);
    }
    for (int32_t root = 0; const char* folder = get_search_root(root); root++) {
        char path[1024];
        snprintf(path, sizeof path, "%szzzz.saf", folder);
        uint8_t digest[20];
        if (digest_file_head(path, digest) && digest_equals_hex(expected_hex, digest)) return 1;
    }
    return 0;
}
