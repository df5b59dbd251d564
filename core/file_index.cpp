// The file index: every regular file under the search roots and every member of the ".saf"
// archives among them, sorted by name (case-insensitive) and priority, built once per run.
#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include "core/core_internal.h"

// Walks each search root depth first, sorts the loose files, then appends the members of the
// archives found among them and sorts again. The result lives in this one global: a sorted entry
// array, and a list of distinct names borrowed from it. Lookups are binary searches, so they
// depend on the final sort. Freeing the index clears the built mark, and the next build walks the
// disk again.
FileIndex file_index;

// A symlinked folder that leads back up the walk would loop forever, and a farm of links
// could multiply the walk: folders already on the way down are skipped, and so is any deeper
// than this.
enum { MAX_FOLDER_DEPTH = 64 };

// Each record lives in the stack frame of the call that descends, so the chain needs no
// allocation. Device and inode identify a folder whatever path or link led to it.
struct WalkAncestor {
    dev_t device;
    ino_t inode;
    const WalkAncestor* parent;
};

static int is_on_walk(const WalkAncestor* walk, const struct stat* status) {
    for (; walk; walk = walk->parent)
        if (walk->device == status->st_dev && walk->inode == status->st_ino) return 1;
    return 0;
}

// Takes ownership of path: the entry keeps it, or it is freed when the append fails. The root text
// must end in exactly one slash for names to come out relative: root "data/" (length 5) turns
// "data/maps/a.txt" into "maps/a.txt".
static void add_loose_file(char* path, size_t root_length, int32_t priority, off_t size) {
    FileIndexEntry entry;
    entry.alloc = path;
    entry.path = path;
    entry.name = path + root_length;
    entry.offset = 0;
    entry.size = size > STREAM_NO_LIMIT ? STREAM_NO_LIMIT : (int32_t)size;
    entry.priority = priority;
    if (!array_append(&file_index.entries, &entry)) mem_free(path);
}

static void index_directory_tree(const char* folder, size_t root_length, int32_t priority,
                                 const WalkAncestor* walk, int32_t depth) {
    DIR* listing = opendir(folder);
    if (!listing) return;
    // Trailing slashes are trimmed so that the join below adds exactly one; a root of "/" shrinks
    // to length 0 and still yields "/name".
    size_t folder_length = strlen(folder);
    while (folder_length > 0 && folder[folder_length - 1] == '/') folder_length--;
    while (const struct dirent* item = readdir(listing)) {
        if (!strcmp(item->d_name, ".") || !strcmp(item->d_name, "..")) continue;
        size_t item_length = strlen(item->d_name);
        char* path = (char*)mem_alloc((uint32_t)(folder_length + item_length + 2));
        if (!path) continue;
        memcpy(path, folder, folder_length);
        path[folder_length] = '/';
        memcpy(path + folder_length + 1, item->d_name, item_length + 1);
        struct stat status;
        // stat follows links, so a link to a file is indexed like the file, and a dangling link is
        // dropped here.
        if (stat(path, &status) != 0) {
            mem_free(path);
        } else if (S_ISREG(status.st_mode)) {
            add_loose_file(path, root_length, priority, status.st_size);
        } else {
            if (S_ISDIR(status.st_mode) && depth < MAX_FOLDER_DEPTH && !is_on_walk(walk, &status)) {
                WalkAncestor here = {status.st_dev, status.st_ino, walk};
                index_directory_tree(path, root_length, priority, &here, depth + 1);
            }
            // The recursion only borrows path and builds its own strings from it, so a folder's
            // path can go once the call returns.
            mem_free(path);
        }
    }
    closedir(listing);
}

static void index_root(const char* root, int32_t priority) {
    struct stat status;
    if (stat(root, &status) != 0 || !S_ISDIR(status.st_mode)) return;
    WalkAncestor top = {status.st_dev, status.st_ino, NULL};
    index_directory_tree(root, strlen(root), priority, &top, 0);
}

static int lower_ascii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

int compare_index_names(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = lower_ascii((unsigned char)*a), cb = lower_ascii((unsigned char)*b);
        if (ca != cb) return ca - cb;
        if (!ca) return 0;
    }
}

// The priorities are compared rather than subtracted, which cannot overflow.
int compare_file_index_entries(const void* a, const void* b) {
    const FileIndexEntry* ea = (const FileIndexEntry*)a;
    const FileIndexEntry* eb = (const FileIndexEntry*)b;
    int order = compare_index_names(ea->name, eb->name);
    if (order) return order;
    return (ea->priority > eb->priority) - (ea->priority < eb->priority);
}

static void sort_index(void) {
    heapsort(file_index.entries.data, file_index.entries.count, file_index.entries.element_size,
             compare_file_index_entries);
}

static FileIndexEntry* index_entry(int32_t i) {
    return (FileIndexEntry*)file_index.entries.data + i;
}

static int is_archive_name(const char* name) {
    size_t length = strlen(name);
    return length >= 5 && !compare_index_names(name + length - 4, ".saf");
}

int build_file_index(void) {
    if (file_index.built) return 1;
    array_init(&file_index.entries, (int32_t)sizeof(FileIndexEntry));
    file_index.built = 1;
    int32_t roots = search_root_count();
    for (int32_t root = 0; root < roots; root++) index_root(get_search_root(root), root);
    sort_index();
    // Archives are numbered in sorted name order, so a.saf wins over b.saf; members of an
    // archive are never searched for further archives.
    int32_t archive_priority = roots;
    // Archive members are appended behind the loose entries, so the count is taken first and the
    // loop stays on loose files. Sorting waits until the loop ends, because it would move the
    // entries that i refers to.
    int32_t loose_count = file_index.entries.count;
    for (int32_t i = 0; i < loose_count; i++) {
        if (!is_archive_name(index_entry(i)->name)) continue;
        read_data_archive(&file_index.entries, i, archive_priority);
        // The number advances even when an archive could not be read. With 2 roots the archives
        // get 2, 3 and so on, so a loose file beats any archive member of the same name.
        archive_priority++;
    }
    sort_index();
    int32_t count = file_index.entries.count;
    file_index.unique_names = (const char**)mem_alloc((uint32_t)((count + 1) * sizeof(char*)));
    if (!file_index.unique_names) return 0;
    int32_t unique = 0;
    for (int32_t i = 0; i < count; i++) {
        const char* name = index_entry(i)->name;
        // Equal names are neighbours after the sort, so checking the last kept name is enough, and
        // the winner's spelling is the one listed.
        if (unique && !compare_index_names(name, file_index.unique_names[unique - 1])) continue;
        file_index.unique_names[unique++] = name;
    }
    file_index.unique_names[unique] = NULL;
    return 1;
}

// Needs sorted entries. Equal names move hi down, so the search ends on the first of a run: for
// "b" in a, b, b, c, hi goes 4, 2, 1, lo stays 0 and then steps to 1.
int32_t file_index_find(const GrowableArray* entries, const char* name) {
    const FileIndexEntry* list = (const FileIndexEntry*)entries->data;
    int32_t lo = 0, hi = entries->count;
    if (hi <= 0) return -1;
    while (lo + 1 < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (compare_index_names(name, list[mid].name) > 0)
            lo = mid;
        else
            hi = mid;
    }
    if (compare_index_names(name, list[lo].name) > 0) lo++;
    if (lo < entries->count && !compare_index_names(name, list[lo].name)) return lo;
    return -1;
}

const char** list_all_files(void) {
    build_file_index();
    return file_index.unique_names;
}

int describe_file_entry(int32_t index, char* buffer, int32_t size) {
    if (index < 0 || index >= file_index.entries.count || size < 1) return 0;
    const FileIndexEntry* entry = index_entry(index);
    snprintf(buffer, (size_t)size, "%s -> %s", entry->name, entry->path);
    return 1;
}

// Only alloc is freed, since a member's path belongs to its archive's loose entry. Names handed
// out by list_all_files end here too.
void free_file_index(void) {
    for (int32_t i = 0; i < file_index.entries.count; i++) mem_free(index_entry(i)->alloc);
    if (file_index.entries.element_size) array_free(&file_index.entries);
    if (file_index.unique_names) mem_free(file_index.unique_names);
    file_index.unique_names = NULL;
    file_index.built = 0;
    free_search_roots();
}
