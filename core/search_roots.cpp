// The search roots: root 0 the per-user folder (where every write goes), root 1 VT_HOME or the
// executable's folder. Also the path helpers the file layer shares.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/core_internal.h"

static struct {
    int32_t count; // -1 until the list is built
    char* roots[3];
} search_roots = {-1, {NULL, NULL, NULL}};

char* join_path(const char* a, const char* b) {
    if (!a || !b) return NULL;
    size_t length_a = strlen(a), length_b = strlen(b);
    char* joined = (char*)mem_alloc((uint32_t)(length_a + length_b + 1));
    if (!joined) return NULL;
    memcpy(joined, a, length_a);
    memcpy(joined + length_a, b, length_b + 1);
    char* out = joined;
    for (const char* in = joined; *in; in++) {
        char c = *in == '\\' ? '/' : *in;
        if (c == '/' && out > joined && out[-1] == '/') continue;
        *out++ = c;
    }
    *out = 0;
    return joined;
}

// $XDG_DATA_HOME (when absolute) or ~/.local/share, then "/Vantrel/"; NULL when neither is known.
static char* make_user_root(void) {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return join_path(xdg, "/Vantrel/");
    const char* home = getenv("HOME");
    if (!home || !home[0]) return NULL;
    return join_path(home, "/.local/share/Vantrel/");
}

// VT_HOME, else the folder of /proc/self/exe; NULL when neither can be had.
static char* make_game_root(void) {
    const char* vt_home = getenv("VT_HOME");
    if (vt_home && vt_home[0]) return join_path(vt_home, "/");
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || length >= (ssize_t)sizeof exe) return NULL;
    exe[length] = 0;
    char* slash = strrchr(exe, '/');
    if (!slash) return NULL;
    slash[1] = 0;
    return join_path(exe, "");
}

static void build_search_roots(void) {
    search_roots.count = 0;
    char* made[2] = {make_user_root(), make_game_root()};
    for (char* root : made)
        if (root) search_roots.roots[search_roots.count++] = root;
    search_roots.roots[search_roots.count] = NULL;
}

const char* get_search_root(int32_t root) {
    if (search_roots.count < 0) build_search_roots();
    if (root < 0 || root >= search_roots.count) return NULL;
    return search_roots.roots[root];
}

int32_t search_root_count(void) {
    if (search_roots.count < 0) build_search_roots();
    return search_roots.count;
}

// Frees the roots; the next use builds them again from the environment.
void free_search_roots(void) {
    for (int32_t i = 0; i < search_roots.count; i++) mem_free(search_roots.roots[i]);
    search_roots.count = -1;
    search_roots.roots[0] = search_roots.roots[1] = search_roots.roots[2] = NULL;
}

void make_folders_along(const char* path) {
    char prefix[1024];
    size_t length = strlen(path);
    if (length >= sizeof prefix) return;
    memcpy(prefix, path, length + 1);
    for (size_t i = 1; i < length; i++) {
        if (prefix[i] != '/' || prefix[i - 1] == '/') continue;
        prefix[i] = 0;
        // A folder that cannot be made shows up when the file itself fails to open.
        (void)mkdir(prefix, 0777);
        prefix[i] = '/';
    }
}
