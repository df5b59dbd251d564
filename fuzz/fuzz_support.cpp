// The fuzz targets' temporary folders and the writing of their inputs.
#include "fuzz/fuzz_support.h"

#include <SDL.h>
#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/core_internal.h"

namespace {

// Builds a throwaway folder tree, points the environment at it and writes each input there as a
// real file. fuzz_start comes first: it fills base_folder, user_root and game_root, and the write
// functions put one of those roots in front of the relative name they get. Generated data is
// copied from VT_GAME_DIR, which fuzz_start sets, when it can, before it redirects VT_HOME. The
// name buffers are shared and unlocked, so calls belong on one thread.
char base_folder[256];
char user_root[320];
char game_root[320];
char at_name[1100];

// Every folder along path, as mkdir -p makes them.
void make_parents(const char* path) {
    char copy[1100];
    snprintf(copy, sizeof copy, "%s", path);
    // Starts past the leading slash and cuts at each later one: "/a/b/c" makes "/a" and "/a/b",
    // not "c". A path ending in a slash gets its last folder too, which fuzz_start relies on.
    for (char* p = copy + 1; *p; p++) {
        if (*p != '/') continue;
        *p = 0;
        mkdir(copy, 0700);
        *p = '/';
    }
}

int write_whole(const char* path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path, "wb");
    // Folders are made only after a failed open, so later inputs to the same place cost no mkdir
    // calls.
    if (!file) {
        make_parents(path);
        file = fopen(path, "wb");
    }
    if (!file) return 0;
    size_t written = size ? fwrite(data, 1, size, file) : 0;
    // fclose flushes what is still buffered, so its result counts as well as the byte count. An
    // empty input still leaves an empty file and returns 1.
    return fclose(file) == 0 && written == size;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

// At exit the temporary folders go with everything in them.
void remove_base_folder(void) {
    // FTW_DEPTH visits a folder's contents before the folder, since remove needs it empty;
    // FTW_PHYS keeps the walk from following symbolic links.
    nftw(base_folder, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

void fuzz_start(void) {
    if (base_folder[0]) return;
    // Every input is a file written and read again: memory-backed folders keep that cheap.
    const char* tmp = getenv("TMPDIR");
    struct stat shm;
    if (!tmp || !*tmp)
        tmp = stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm" : "/tmp";
    snprintf(base_folder, sizeof base_folder, "%s/vt_fuzz_XXXXXX", tmp);
    // mkdtemp replaces the X's in place, so the roots below must be built after it.
    if (!mkdtemp(base_folder)) {
        fprintf(stderr, "fuzz: can't make a temporary folder: %s\n", strerror(errno));
        exit(1);
    }
    snprintf(user_root, sizeof user_root, "%s/home/.local/share/Vantrel/", base_folder);
    snprintf(game_root, sizeof game_root, "%s/game/", base_folder);
    make_parents(user_root);
    make_parents(game_root);
    atexit(remove_base_folder);
    char home[300], share[300], game[300];
    snprintf(home, sizeof home, "%s/home", base_folder);
    snprintf(share, sizeof share, "%s/home/.local/share", base_folder);
    snprintf(game, sizeof game, "%s/game", base_folder);
    // Where the generated data is, before VT_HOME points away from it.
    if (!getenv("VT_GAME_DIR") && getenv("VT_HOME")) setenv("VT_GAME_DIR", getenv("VT_HOME"), 1);
    // setenv copies its strings, so these local buffers may go when the function returns.
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", share, 1);
    setenv("VT_HOME", game, 1);
    // Never a message box, and no log file: the console ring still gets every message.
    setenv("KOBL_OPTIONS", "[nomsgbox:on]", 1);
    setenv("KOBL_LOGFILE", "/dev/null", 1);
    free_file_index();
}

const char* fuzz_user_root(void) {
    return user_root;
}

const char* fuzz_game_root(void) {
    return game_root;
}

const char* fuzz_write_user_file(const char* relative, const uint8_t* data, size_t size) {
    char path[1100];
    snprintf(path, sizeof path, "%s%s", user_root, relative);
    write_whole(path, data, size);
    snprintf(at_name, sizeof at_name, "@%s", relative);
    return at_name;
}

int fuzz_write_game_file(const char* relative, const uint8_t* data, size_t size) {
    char path[1100];
    snprintf(path, sizeof path, "%s%s", game_root, relative);
    return write_whole(path, data, size);
}

void fuzz_write_game_text(const char* relative, const char* text) {
    fuzz_write_game_file(relative, (const uint8_t*)text, strlen(text));
}

int fuzz_copy_generated(const char* generated, const char* relative) {
    const char* folder = getenv("VT_GAME_DIR");
    if (!folder) return 0;
    char path[1100];
    snprintf(path, sizeof path, "%s/%s", folder, generated);
    FILE* file = fopen(path, "rb");
    if (!file) return 0;
    uint8_t* bytes = NULL;
    size_t size = 0, room = 0;
    for (;;) {
        // Growing whenever the buffer is full means fread is never asked for zero bytes, so a zero
        // result ends the file. A 100000-byte file takes 65536 bytes, doubles the room to 131072,
        // takes 34464 more, then stops.
        if (size == room) {
            room = room ? room * 2 : 65536;
            bytes = (uint8_t*)realloc(bytes, room);
        }
        size_t got = fread(bytes + size, 1, room - size, file);
        if (got == 0) break;
        size += got;
    }
    fclose(file);
    int ok = fuzz_write_game_file(relative, bytes, size);
    free(bytes);
    return ok;
}

void fuzz_copy_engine_samples(void) {
    static const char* const engines[] = {"four_stroke", "two_stroke"};
    for (const char* engine : engines)
        for (int row = 0; row < 2; row++)
            for (int column = 0; column < 2; column++) {
                char name[64];
                snprintf(name, sizeof name, "sounds/%s_%d_%d.raw", engine, row, column);
                fuzz_copy_generated(name, name);
            }
}

void fuzz_open_gl(void) {
    static SDL_Window* window;
    if (window) return;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "fuzz: no display: %s\n", SDL_GetError());
        exit(1);
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    window = SDL_CreateWindow("fuzz", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !SDL_GL_CreateContext(window)) {
        fprintf(stderr, "fuzz: no OpenGL context: %s\n", SDL_GetError());
        exit(1);
    }
    // SDL_GL_CreateContext has just made the context current, which the GL calls from here on
    // need.
    gl_detect_capabilities();
    // Rows are tightly packed: with GL's default alignment of 4, a row of two RGB pixels would be
    // taken as 8 bytes instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void fuzz_forget_files(void) {
    free_file_index();
}
