// The table of default pictures; see default_pictures.h.
#include "tools/default_pictures.h"

#include <stddef.h>

// clang-format off
const char* const robot_bike_picture_names[] = {
    "zv125-alt1.png", "jt125-alt1.png", "qa125-alt1.png", "lm125-alt1.png",
    "qaf250-alt1.png", "qaf250-alt2.png", "zv250f-alt1.png", "zv250f-alt2.png",
    "jt250f-alt1.png", "jt250f-alt2.png", "lmz250-alt1.png", "lmz250-alt2.png",
    NULL,
};

// The last twelve names repeat robot_bike_picture_names in the same order. Nothing ties the two
// arrays together in code, so a robot picture added above has to be added here as well to keep
// that list a subset. New names go before the NULL, because a walk over the table stops there, and
// carry their exact extension, .png or .ppm.
const char* const default_picture_names[] = {
    "colors/white.png",
    "font.png", "numbers.png", "numbers-condensed.png",
    "title.png",
    "tach.png", "shifter.png", "pitboard.png",
    "roost.png",
    "sky-n.ppm", "sky-e.ppm", "sky-s.ppm", "sky-w.ppm", "sky-u.ppm", "sky-env.ppm",
    "startgate.ppm",
    "wheels.png", "wheels-alt1.png", "wheels-alt2.png",
    "rider_body.png", "rider_body-alt1.png", "rider_body-alt2.png", "rider_body-alt3.png",
    "rider_head.png", "rider_head-alt1.png", "rider_head-alt2.png", "rider_head-alt3.png",
    "450uxfv2016.png", "jt250f_se.png",
    "zv125-alt1.png", "jt125-alt1.png", "qa125-alt1.png", "lm125-alt1.png",
    "qaf250-alt1.png", "qaf250-alt2.png", "zv250f-alt1.png", "zv250f-alt2.png",
    "jt250f-alt1.png", "jt250f-alt2.png", "lmz250-alt1.png", "lmz250-alt2.png",
    NULL,
};
// clang-format on
