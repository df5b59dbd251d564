// The track objects' generator step, in two files: the pictures and models the objects are
// drawn with (gen_track_art.cpp) and the object files of each default track
// (gen_track_objects.cpp).
#pragma once

#include <stdint.h>

#include <string>

// A path in the step's scratch folder for a file to be published under name.
std::string gen_scratch_path(const char* name);
// The shared pictures and models: statues, billboards, flaggers, sky and flare.
int gen_track_art(void);
// A well-mixed 32-bit hash: the same scatter of objects and grain on every run.
inline uint32_t gen_hash32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    return h ^ (h >> 16);
}
