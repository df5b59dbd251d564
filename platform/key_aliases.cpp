// Aliases: one name standing for another (one level deep), for keys, buttons and axes alike.
// The list lives for the run; the first alias of a name is the one that counts.
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

struct AliasEntry {
    AliasEntry* next;
    const char* name;
    const char* value;
};

static AliasEntry* alias_list;

const char* resolve_alias(const char* name) {
    for (AliasEntry* entry = alias_list; entry; entry = entry->next)
        if (strcmp(entry->name, name) == 0) return entry->value;
    return name;
}

int kobl_alias(const char* name, const char* value) {
    for (AliasEntry* entry = alias_list; entry; entry = entry->next) {
        if (strcmp(entry->name, name) == 0) {
            kobl_log("Second alias for '%s' ('%s') ignored\n", name, value);
            return 0;
        }
    }
    size_t name_size = strlen(name) + 1, value_size = strlen(value) + 1;
    AliasEntry* entry = (AliasEntry*)malloc(sizeof(AliasEntry) + name_size + value_size);
    if (!entry) {
        kobl_log("Can't alias %s to %s -- out of memory\n", name, value);
        return 0;
    }
    char* texts = (char*)(entry + 1);
    memcpy(texts, name, name_size);
    memcpy(texts + name_size, value, value_size);
    entry->name = texts;
    entry->value = texts + name_size;
    entry->next = alias_list;
    alias_list = entry;
    return 1;
}
