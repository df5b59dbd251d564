// The library's string pool: every name KOBL hands out is stored here once, in ascending order,
// and never freed, so callers may keep the pointers for the run.
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

struct PoolNode {
    PoolNode* next;
    char text[1];
};

static PoolNode* pool;

const char* kobl_intern_string(const char* text) {
    PoolNode** link = &pool;
    for (; *link; link = &(*link)->next) {
        int order = strcmp((*link)->text, text);
        if (order == 0) return (*link)->text;
        if (order > 0) break;
    }
    size_t size = strlen(text) + 1;
    PoolNode* node = (PoolNode*)malloc(sizeof(PoolNode) + size);
    if (!node) return NULL;
    memcpy(node->text, text, size);
    node->next = *link;
    *link = node;
    return node->text;
}
