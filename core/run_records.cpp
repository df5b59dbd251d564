// The run's frame clock and command-line options: the shell writes them, the subsystems below
// it read them.
#include "core/core.h"

FrameClock frame_clock = {1.0 / 128.0, 0.0, 0.0, 0.0, 1.0, 0.0, {}, 0.0f, 0};
CommandLineOptions command_line_options;
