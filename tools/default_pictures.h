// The pictures the game asks for by name when nothing else names one: the texture code's
// fallback, the fonts, the title, the HUD, roost, the sky, the starting gate, the default
// rider and wheels, every built-in model's bike picture and the robots' own colours. The
// generator writes each of them; its test checks the generated folder against this table.
#pragma once

// The names as the game looks them up, without the leading "@"; NULL-ended.
extern const char* const default_picture_names[];
// The graphics variants of the robots' bikes ("zv125-alt1.png", ...), a subset of the above.
extern const char* const robot_bike_picture_names[];
