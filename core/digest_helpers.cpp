// Small text helpers beside the digest: a digest against its hexadecimal text, and file-name
// suffix swaps for companion files.
#include <string.h>

#include "core/core.h"

static int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text may come from a server or a file: a short or malformed one simply does not match.
int digest_equals_hex(const char* hex, const uint8_t digest[20]) {
    for (int i = 0; i < 20; i++) {
        int high = hex_digit_value(hex[2 * i]);
        if (high < 0) return 0;
        int low = hex_digit_value(hex[2 * i + 1]);
        if (low < 0 || (high << 4 | low) != digest[i]) return 0;
    }
    return 1;
}

char* replace_suffix(const char* name, const char* old_suffix, const char* new_suffix) {
    size_t name_length = strlen(name), old_length = strlen(old_suffix);
    if (name_length < old_length || memcmp(name + name_length - old_length, old_suffix, old_length))
        return NULL;
    size_t stem = name_length - old_length, new_length = strlen(new_suffix);
    char* result = (char*)xmalloc((uint32_t)(stem + new_length + 1));
    memcpy(result, name, stem);
    memcpy(result + stem, new_suffix, new_length + 1);
    return result;
}
