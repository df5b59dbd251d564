// Temporary track folders and file helpers for the terrain file tests.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "terrain/terrain.h"

// A fresh folder under the build's test home, removed at the end of the test.
class TempFolder {
  public:
    TempFolder() {
        const char* base = getenv("HOME");
        std::string root = std::string(base && base[0] ? base : "/tmp") + "/terrain-test-XXXXXX";
        std::vector<char> buffer(root.begin(), root.end());
        buffer.push_back(0);
        mkdir(base && base[0] ? base : "/tmp", 0755);
        char* made = mkdtemp(buffer.data());
        EXPECT_NE(made, nullptr);
        path = made ? made : "/nonexistent";
    }
    ~TempFolder() {
        std::string command = "rm -rf '" + path + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline void write_bytes(const std::string& path, const void* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(fwrite(data, 1, size, f), size);
    fclose(f);
}

inline void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, text.data(), text.size());
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back((uint8_t)c);
    fclose(f);
    return bytes;
}

// The console lines printed since mark (a copy of the ring's next-line index).
inline std::vector<std::string> console_since(int32_t mark) {
    std::vector<std::string> lines;
    for (int32_t k = mark; k != console_ring.next_line; k = (k + 1) % CONSOLE_LINES)
        lines.push_back(console_ring.lines[k]);
    return lines;
}

inline bool console_has(int32_t mark, const std::string& text) {
    for (const std::string& line : console_since(mark))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A heap Heightfield in the empty state (the record holds a 4 MiB work area).
inline Heightfield* new_empty_field() {
    Heightfield* hf = (Heightfield*)calloc(1, sizeof(Heightfield));
    hf->viewer_cell_x = hf->viewer_cell_z = TERRAIN_NO_VIEWER_CELL;
    hf->block_texture_size = 128;
    return hf;
}
