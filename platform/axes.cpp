// Axes by name: handles on a device's axes, the device kept open while any handle is, and the
// list of absolute axis names the control menus offer.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

// Turns an axis name into an allocated handle holding a device and an index, through which reads
// go straight to the device's own function. Handles on one device share its open_count: the first
// opens it, later ones only count, and the last close shuts it. A failed open frees the handle and
// returns NULL. Separately, the window collects axis names for listing.
KoblAxis* kobl_open_axis(KoblWindow* window, const char* name) {
    name = resolve_alias(name);
    char device_name[DEVICE_NAME_MAX + 1];
    int index;
    if (sscanf(name, "%63[^.].axis[%d]", device_name, &index) != 2 &&
        sscanf(name, "%63s axis %d", device_name, &index) != 2)
        return NULL;
    KoblDevice* device = find_device_by_name(window, device_name);
    if (!device || index < 0 || index >= device->axis_count) return NULL;
    KoblAxis* axis = (KoblAxis*)malloc(sizeof(KoblAxis));
    if (!axis) return NULL;
    axis->device = device;
    axis->axis_index = index;
    if (device->open_count > 0) {
        device->open_count++;
    } else if (device->open(device)) {
        device->open_count = 1;
    } else {
        free(axis);
        return NULL;
    }
    return axis;
}

int32_t kobl_read_axis(KoblAxis* axis) {
    return axis->device->read_axis(axis->device, axis->axis_index);
}

void kobl_close_axis(KoblAxis* axis) {
    KoblDevice* device = axis->device;
    // With two handles the first close leaves 1 and the device stays open.
    if (--device->open_count <= 0) {
        device->close(device);
        device->open_count = 0;
    }
    free(axis);
}

const char* const* kobl_axis_names(KoblWindow* window) {
    // Gives callers a terminated empty list to walk instead of NULL.
    static const char* const none[] = {NULL};
    return window->axis_names ? window->axis_names : none;
}

void window_add_axis_name(KoblWindow* window, const char* name) {
    KoblArray* builder = window->axis_name_builder;
    if (!builder) return;
    const char** names = (const char**)builder->data;
    for (int32_t i = 0; i < builder->count; i++)
        if (strcmp(names[i], name) == 0) return;
    // The list stores the interned pointer, so the caller's string need not outlive the call.
    const char* pooled = kobl_intern_string(name);
    if (pooled) growable_array_append(builder, &pooled);
}
