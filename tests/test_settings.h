// Tests below the menus own the few settings they read and put them into core's registry, as
// the menus put theirs in the game. Each record registers itself when made and empties the
// registry when it goes, so no test reads another's.
#pragma once

#include <stdio.h>

#include "core/core.h"

struct TestNumberSetting {
    UiNumber widget;
    TestNumberSetting(const char* key, double value, double lo, double hi)
        : widget{key, value, 1.0, lo, hi, {-1, -1, -1, -1}, 0, 0} {
        register_setting(key, SETTING_VALUE_NUMBER, &widget, 0, 0);
    }
    ~TestNumberSetting() { clear_setting_registry(); }
};

struct TestChoiceSetting {
    const char* entries[8] = {"0", "1", "2", "3", "4", "5", "6", "7"};
    UiChoice widget;
    TestChoiceSetting(const char* key, int32_t selected, int32_t count = 8)
        : widget{key, entries, count, selected, {-1, -1, -1, -1}} {
        register_setting(key, SETTING_VALUE_CHOICE, &widget, 0, 0);
    }
    ~TestChoiceSetting() { clear_setting_registry(); }
};

struct TestIntSetting {
    int32_t value;
    TestIntSetting(const char* key, int32_t start) : value(start) {
        register_setting(key, SETTING_VALUE_INT, &value, 0, 0);
    }
    ~TestIntSetting() { clear_setting_registry(); }
};

struct TestFloatSetting {
    float value;
    TestFloatSetting(const char* key, float start, double lo, double hi) : value(start) {
        register_setting(key, SETTING_VALUE_FLOAT, &value, lo, hi);
    }
    ~TestFloatSetting() { clear_setting_registry(); }
};

struct TestTextSetting {
    char text[128] = {0};
    UiTextField widget;
    TestTextSetting(const char* key, const char* start)
        : widget{key, 127, text, 0, 1, {-1, -1, -1, -1}} {
        snprintf(text, sizeof text, "%s", start);
        register_setting(key, SETTING_VALUE_TEXT, &widget, 0, 0);
    }
    ~TestTextSetting() { clear_setting_registry(); }
};
