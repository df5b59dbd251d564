// The game-data archive "zzzz.saf": a text header of "<size> <name>" lines and a "-" line, then
// the members back to back, in the order the steps added them. Its first MiB is what the
// game's start-up check digests.
#include <stdio.h>
#include <string.h>

#include "core/core.h"
#include "tools/gen.h"

// data is a heap copy the member owns, so a step may free or reuse its buffer after adding it.
struct GenMember {
    char name[256];
    uint8_t* data;
    uint32_t size;
};

static GrowableArray gen_members;

int gen_archive_add(const char* name, const void* data, uint32_t size) {
    // The static array starts zeroed; an element size of 0 means that no member has been added
    // yet.
    if (!gen_members.element_size) array_init(&gen_members, (int32_t)sizeof(GenMember));
    size_t length = strlen(name);
    // The name must fit with its ending zero, 255 characters at most, and a newline would break
    // the header's line structure.
    if (!length || length >= sizeof(GenMember::name) || strchr(name, '\n')) return 0;
    const GenMember* members = (const GenMember*)gen_members.data;
    for (int32_t i = 0; i < gen_members.count; i++)
        if (!strcmp(members[i].name, name)) return 0;
    GenMember member;
    memcpy(member.name, name, length + 1);
    member.data = (uint8_t*)xmalloc(size ? size : 1);
    memcpy(member.data, data, size);
    member.size = size;
    return array_append(&gen_members, &member);
}

int gen_write_archive(void) {
    const GenMember* members = (const GenMember*)gen_members.data;
    // Starts at 2 for the closing "-\n". A 300-byte "readme" adds 11 for "300 readme\n" and 300
    // for its data, 313 in all.
    uint32_t total = 2;
    char line[300];
    for (int32_t i = 0; i < gen_members.count; i++)
        total +=
            (uint32_t)snprintf(line, sizeof line, "%u %s\n", members[i].size, members[i].name) +
            members[i].size;
    uint8_t* image = (uint8_t*)xmalloc(total);
    uint32_t at = 0;
    // snprintf also writes an ending zero after each line. It fits because the "-\n" is still to
    // come, and the next write covers it.
    for (int32_t i = 0; i < gen_members.count; i++)
        at += (uint32_t)snprintf((char*)image + at, total - at, "%u %s\n", members[i].size,
                                 members[i].name);
    memcpy(image + at, "-\n", 2);
    at += 2;
    for (int32_t i = 0; i < gen_members.count; i++) {
        memcpy(image + at, members[i].data, members[i].size);
        at += members[i].size;
    }
    int written = gen_write_file("zzzz.saf", image, total);
    mem_free(image);
    return written;
}

static const char gen_readme[] =
    "Vantrel game data\n"
    "\n"
    "This archive holds the game's default data. The game looks for every data file first\n"
    "in the per-user folder, then in the game folder, then in the \".saf\" archives of both;\n"
    "a loose file of the same name wins over an archive member, so any member can be\n"
    "replaced by putting a file of that name beside the game.\n";

int gen_archive(void) {
    // The - 1 leaves the string's ending zero out of the archive.
    return gen_archive_add("readme", gen_readme, sizeof gen_readme - 1);
}
