// Engine torque curves. The engine-braking curves are one per kind of engine; each class has one
// measured full-throttle curve, and every other model of the class gets that curve carried to
// its own peak and cut-off: the rise stretched and scaled onto the model's peak entry and value,
// the fall stretched onto its first entry at or below 0, then the class's rev-limiter tail.
#include <math.h>
#include <string.h>

#include "bike/bike_internal.h"

namespace {

// A class's measured curve up to and including its first 0, with the tail that follows it.
struct TorqueCurveForm {
    const char* class_name;
    const char* model_name; // the model the curve was measured on
    const float* head;      // entries 0 .. zero_entry
    float flat_value;       // the start of the curve, held for flat_count entries
    int32_t flat_count;
    int32_t peak_entry;
    int32_t zero_entry;
    // Entry zero_entry + k, k >= 1: tail_start - tail_step x ((k - 1 + tail_phase) / tail_run).
    float tail_start;
    float tail_step;
    int32_t tail_run;
    int32_t tail_phase;
};

const float open_450f[] = {5,          5,          5,          5,          5,
                           6.55988f,   8.11976f,   9.679639f,  11.239518f, 12.799397f,
                           14.359278f, 27.903044f, 30.295938f, 31.747004f, 33.60602f,
                           33.95666f,  33.4297f,   33.39726f,  32.627293f, 30.1803f,
                           28.392923f, 26.515669f, 24.37458f,  12.18729f,  0};
const float open_250f[] = {5,          5,           5,          5,          5,          6.1799765f,
                           7.3599534f, 8.53993f,    9.719907f,  10.899883f, 12.100868f, 13.922874f,
                           14.810959f, 15.8452215f, 16.814264f, 17.892199f, 18.526829f, 19.136229f,
                           19.345284f, 19.178505f,  18.608236f, 17.907206f, 17.336748f, 16.898104f,
                           16.474129f, 15.966424f,  15.025084f, 7.512542f,  0};
const float open_250[] = {5,          5,          5,          5,          7.5f,       12.5f,
                          17.507044f, 20.558271f, 22.452784f, 21.825447f, 25.735353f, 28.074932f,
                          28.624018f, 30.13905f,  31.58771f,  32.843212f, 30.790512f, 27.867094f,
                          22.992584f, 17.027905f, 9.401282f,  0};
const float open_125[] = {5,          5,          5,          5,          5,          6,
                          7.1f,       8.2f,       9.3f,       10.4f,      11.554649f, 10.790705f,
                          10.504226f, 12.120261f, 13.130283f, 13.655494f, 13.786797f, 14.27339f,
                          14.880987f, 15.369342f, 15.861382f, 15.706319f, 15.660846f, 15.162622f,
                          13.655494f, 5.042029f,  0};
const float open_50[] = {1,         1,         1,         1,         1,         1,
                         1,         1,         1,         1,         1.100845f, 1.909859f,
                         1.750704f, 2.020044f, 2.100845f, 2.31093f,  2.823011f, 3.583795f,
                         4.143334f, 4.312261f, 3.729f,    3.601449f, 3.771972f, 3.562303f,
                         2.669824f, 1.680676f, 0.808017f, 0};

const TorqueCurveForm curve_forms[] = {
    {"450f", "450uxf(2017)", open_450f, 5, 5, 15, 24, -10, 1, 1, 0},
    {"250f", "jt250f(2017)", open_250f, 5, 5, 18, 28, -13.5f, 0.5f, 1, 0},
    {"250", "qa250(2007)", open_250, 5, 4, 15, 21, -10, 0.5f, 1, 0},
    {"125", "jt125", open_125, 5, 5, 20, 26, 0, 1, 2, 1},
    {"50", "tk50jt", open_50, 1, 10, 19, 27, -0.5f, 0.5f, 2, 0},
};

// "lm125" is the one curve without an exact 0: it falls from its last positive entry straight
// into the limiter, one step below the class's tail.
const char lm125_name[] = "lm125";
const float lm125_last_positive = 4.2795f;

const TorqueCurveForm* find_curve_form(const char* class_name) {
    for (const TorqueCurveForm& form : curve_forms)
        if (strcmp(form.class_name, class_name) == 0) return &form;
    return NULL;
}

// The measured head read between entries, linearly.
double form_value_at(const TorqueCurveForm* form, double position) {
    int32_t i = (int32_t)floor(position);
    if (i >= form->zero_entry) return form->head[form->zero_entry];
    double t = position - i;
    return form->head[i] + (form->head[i + 1] - form->head[i]) * t;
}

float tail_value(const TorqueCurveForm* form, int32_t k) {
    if (k == 0) return 0;
    return form->tail_start -
           form->tail_step * (float)((k - 1 + form->tail_phase) / form->tail_run);
}

} // namespace

void torque_curve_closed(const char* class_name, float curve[TORQUE_CURVE_ENTRIES]) {
    static const float two_stroke_head[24] = {
        2,      2,  1,      0,      -1, -1.2f, -1.4f, -1.6f, -1.8f, -2, -2.25f, -2.5f,
        -2.75f, -3, -3.33f, -3.67f, -4, -5,    -6,    -7,    -8,    -9, -10,    -10};
    int two_stroke = strcmp(class_name, "250") == 0 || strcmp(class_name, "125") == 0;
    int mini = strcmp(class_name, "50") == 0;
    if (!two_stroke && !mini) {
        // Four-strokes: 2, 2, 1, 0, then down by 1 every two entries.
        static const float start[4] = {2, 2, 1, 0};
        for (int32_t i = 0; i < TORQUE_CURVE_ENTRIES; i++)
            curve[i] = i < 4 ? start[i] : -(float)(1 + (i - 4) / 2);
        return;
    }
    for (int32_t i = 0; i < TORQUE_CURVE_ENTRIES; i++) {
        float value = i < 24 ? two_stroke_head[i] : -(float)(11 + (i - 24) / 2);
        // The minis brake with half the two-stroke torque once past the idle entries.
        curve[i] = mini && i >= 4 ? value * 0.5f : value;
    }
}

void torque_curve_open(const BikeModelRow* row, float curve[TORQUE_CURVE_ENTRIES]) {
    const TorqueCurveForm* form = find_curve_form(row->class_name);
    if (!form) form = &curve_forms[0];
    int32_t peak = row->peak_entry;
    int32_t zero = row->zero_entry;
    // The last flat entry anchors the rise on both curves.
    int32_t anchor = form->flat_count - 1;
    double flat = form->flat_value;
    double form_peak = form->head[form->peak_entry];
    for (int32_t i = 0; i < TORQUE_CURVE_ENTRIES; i++) {
        double value;
        if (i <= anchor) {
            value = flat;
        } else if (i < peak) {
            double position = anchor + (double)(i - anchor) * (form->peak_entry - anchor) /
                                           (double)(peak - anchor);
            value = flat + (form_value_at(form, position) - flat) * (row->peak_torque - flat) /
                               (form_peak - flat);
        } else if (i == peak) {
            value = row->peak_torque;
        } else if (i < zero) {
            double position = form->peak_entry + (double)(i - peak) *
                                                     (form->zero_entry - form->peak_entry) /
                                                     (double)(zero - peak);
            value = form_value_at(form, position) * row->peak_torque / form_peak;
        } else {
            value = tail_value(form, i - zero);
        }
        curve[i] = (float)value;
    }
    if (strcmp(row->model_name, lm125_name) == 0) {
        curve[zero - 1] = lm125_last_positive;
        for (int32_t i = zero; i < TORQUE_CURVE_ENTRIES; i++) curve[i] -= 1;
    }
}
