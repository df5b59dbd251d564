// Link files ("LINK"): one texture name standing for another. While the target loads the link
// stands for the white texture, so a link that leads back to itself ends there.
#include <ctype.h>

#include "core/core_internal.h"

struct TextureLink {
    const char* name;   // interned
    const char* target; // interned
};

static GrowableArray texture_links; // of TextureLink
static int texture_links_created;

static const char white_texture[] = "@colors/white.png";

// Links to links load one inside the other; a chain longer than this ends at white, like a loop,
// before it can exhaust the stack.
enum { TEXTURE_LINK_DEPTH_MAX = 32 };
static int texture_link_depth;

const char* texture_link_target(const char* name) {
    if (!texture_links_created) return NULL;
    TextureLink* links = (TextureLink*)texture_links.data;
    for (int32_t i = 0; i < texture_links.count; i++)
        if (strcmp(links[i].name, name) == 0) return links[i].target;
    return NULL;
}

TextureId texture_load_link(const char* name, FileStream* stream) {
    if (!texture_links_created) {
        array_init(&texture_links, (int32_t)sizeof(TextureLink));
        texture_links_created = 1;
    }
    char target[1024];
    int32_t length = stream_read(stream, target, 1023);
    if (length < 0) length = 0;
    target[length] = 0;
    char* start = target;
    while (*start && isspace((unsigned char)*start)) start++;
    char* end = start + strlen(start);
    while (end > start && isspace((unsigned char)end[-1])) *--end = 0;

    TextureLink link = {intern_string(name), intern_string(white_texture)};
    if (!array_append(&texture_links, &link)) return 0;
    // The list may grow while the target loads (links to links): keep the index, not a pointer.
    int32_t index = texture_links.count - 1;
    if (texture_link_depth >= TEXTURE_LINK_DEPTH_MAX) {
        console_printf("Warning: links nested deeper than %d end at '%.900s'",
                       (int)TEXTURE_LINK_DEPTH_MAX, name);
        start = (char*)white_texture;
    }
    texture_link_depth++;
    TextureId tid = texture_load(start);
    texture_link_depth--;
    const char* loaded = texture_name(tid);
    if (loaded) ((TextureLink*)texture_links.data)[index].target = intern_string(loaded);
    return tid;
}

void texture_free_links(void) {
    if (texture_links_created) array_free(&texture_links);
    texture_links_created = 0;
}
