// Temporary data trees for the file-layer tests: a per-user root and a game root under one
// temporary folder, with the environment pointed at them and the index rebuilt per test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/core_internal.h"

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Everything left in an open FILE.
inline std::string read_rest(FILE* file) {
    std::string bytes;
    char piece[4096];
    size_t got;
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
    return bytes;
}

inline std::string read_bytes(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return "";
    std::string bytes = read_rest(file);
    fclose(file);
    return bytes;
}

// Everything a stream delivers through stream_getc.
inline std::string read_stream_getc(FileStream* stream) {
    std::string bytes;
    for (int c; (c = stream_getc(stream)) >= 0;) bytes.push_back((char)c);
    return bytes;
}

// The whole content of a name through the file layer, or "<none>" when it does not open.
inline std::string read_name(const char* name) {
    FileStream* stream = stream_open(name, "rb");
    if (!stream) return "<none>";
    std::string bytes = read_stream_getc(stream);
    stream_close(stream);
    return bytes;
}

// What a shell command writes on its standard output.
inline std::string run_output(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out = read_rest(pipe);
    pclose(pipe);
    return out;
}

class FileTree : public ::testing::Test {
  protected:
    std::string base, user, game; // user is root 0 (".../Vantrel/"), game is root 1

    void SetUp() override {
        char pattern[] = "/tmp/vt_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        user = base + "/share/Vantrel/";
        game = base + "/game/";
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(game);
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", (base + "/game").c_str(), 1);
        free_file_index();
    }
    void TearDown() override {
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }
};
