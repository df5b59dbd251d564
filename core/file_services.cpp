// The small file-system services beside the index: replacing a file, showing the per-user
// folder, the working-set request and the check of names that come from outside.
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "core/core_internal.h"

extern char** environ;

// An "@" name lives in root 0 (empty when there is none); any other name is a plain path.
static void resolve_write_name(const char* name, char path[512]) {
    if (name[0] == '@') {
        const char* root = get_search_root(0);
        snprintf(path, 512, "%s%s", root ? root : "", root ? name + 1 : "");
    } else {
        snprintf(path, 512, "%s", name);
    }
}

int replace_file(const char* source, const char* target) {
    char source_path[512], target_path[512];
    resolve_write_name(source, source_path);
    resolve_write_name(target, target_path);
    if (!source_path[0] || !target_path[0]) return 0;
    // rename replaces the target atomically; removing it first would lose it when the rename
    // then fails (a missing source, another file system).
    return rename(source_path, target_path) == 0;
}

void open_home_folder(void) {
    const char* root = get_search_root(0);
    if (!root) return;
    make_folders_along(root);
    char folder[1024];
    snprintf(folder, sizeof folder, "%s", root);
    size_t length = strlen(folder);
    while (length > 1 && folder[length - 1] == '/') folder[--length] = 0;
    // The path is xdg-open's own argument: no shell ever sees it.
    char program[] = "xdg-open";
    char* arguments[] = {program, folder, NULL};
    // Not waited for: the file browser may outlive the call, and the shell ends right after.
    pid_t child;
    if (posix_spawnp(&child, program, NULL, NULL, arguments, environ) != 0)
        kobl_log("Can't start xdg-open for '%.900s'\n", folder);
}

int working_set_range(uint64_t physical_bytes, uint32_t* minimum, uint32_t* maximum) {
    const uint64_t mib = 1048576;
    if (physical_bytes < 64 * mib) return 0;
    uint64_t top = physical_bytes < 2048 * mib ? physical_bytes : 2048 * mib;
    *maximum = (uint32_t)(top - 32 * mib);
    *minimum = *maximum < 1024 * mib ? *maximum : (uint32_t)(1024 * mib);
    return 1;
}

void tune_working_set(void) {
    long pages = sysconf(_SC_PHYS_PAGES), page_bytes = sysconf(_SC_PAGE_SIZE);
    uint64_t physical = pages > 0 && page_bytes > 0 ? (uint64_t)pages * (uint64_t)page_bytes : 0;
    uint32_t minimum, maximum;
    if (!working_set_range(physical, &minimum, &maximum)) {
        kobl_log("Working set left alone - less than 64 MB physical memory\n");
        return;
    }
    // Linux has no per-process working-set range to ask for; the kernel keeps what is used.
    kobl_log("Setting working set range to %u - %u\n", minimum, maximum);
    kobl_log("Working set left to the system\n");
}

int is_safe_data_name(const char* name) {
    if (!name || name[0] != '@' || !name[1] || name[1] == '/') return 0;
    return !strstr(name, "..") && !strchr(name, '\\');
}
