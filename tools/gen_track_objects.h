// The track objects' generator step, in two files: the pictures and models the objects are
// drawn with (gen_track_art.cpp) and the object files of each default track
// (gen_track_objects.cpp).
#pragma once

#include <string>

// A path in the step's scratch folder for a file to be published under name.
std::string gen_scratch_path(const char* name);
// Hands a scratch file to the game folder as name (unchanged bytes stay as they are).
int gen_publish(const char* scratch, const char* name);
// The shared pictures and models: statues, billboards, flaggers, sky and flare.
int gen_track_art(void);
