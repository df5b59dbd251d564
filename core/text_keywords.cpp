// The line test of the keyword files (engine sound descriptions, the editor's gradients).
#include <ctype.h>
#include <string.h>

#include "core/core.h"

const char* text_after_keyword(const char* line, const char* keyword) {
    while (isspace((unsigned char)*line)) line++;
    size_t length = strlen(keyword);
    if (strncmp(line, keyword, length) != 0) return NULL;
    char next = line[length];
    if (next && !isspace((unsigned char)next)) return NULL;
    return line + length;
}
