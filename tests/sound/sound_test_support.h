// A temporary game root (VT_HOME) for the engine-sound tests, with helpers to write data files
// into it and to read what the console printed since the test began.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/core.h"
#include "sound/sound_internal.h"

inline std::string raw_samples(std::initializer_list<int16_t> values) {
    std::string bytes;
    for (int16_t v : values) {
        bytes.push_back((char)(v & 0xff));
        bytes.push_back((char)((uint16_t)v >> 8));
    }
    return bytes;
}

class SoundFiles : public ::testing::Test {
  protected:
    std::string base, game;
    int32_t console_start;

    void SetUp() override {
        char pattern[] = "/tmp/vt_sound_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
        game = base + "/game/";
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(base + "/share");
        setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
        setenv("VT_HOME", (base + "/game").c_str(), 1);
        free_file_index();
        console_start = console_ring.next_line;
    }
    void TearDown() override {
        engine_sound_free_tables();
        engine_sound_free_samples();
        free_file_index();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
    }

    // Writes a file under the game root; the index is rebuilt so "@" names find it.
    void write(const std::string& name, const std::string& bytes) {
        std::string path = game + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        free_file_index();
    }

    // Everything printed to the console since SetUp, one line after another.
    std::string printed() const {
        std::string text;
        for (int32_t i = console_start; i != console_ring.next_line; i = (i + 1) % CONSOLE_LINES)
            text += console_ring.lines[i];
        return text;
    }
};
