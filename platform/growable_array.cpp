// KOBL's own list append: plain realloc, never the game's allocator.
#include <stdlib.h>
#include <string.h>

#include "platform/kobl.h"

int growable_array_append_with(KoblArray* array, const void* element,
                               void* (*grow)(void* block, size_t size)) {
    if (array->count == array->capacity) {
        // A list that was never given storage starts at the usual 16.
        int32_t capacity = array->capacity ? array->capacity * 2 : 16;
        void* data = grow(array->data, (size_t)capacity * (size_t)array->element_size);
        if (!data) return 0;
        array->data = data;
        array->capacity = capacity;
    }
    char* slot = (char*)array->data + (size_t)array->count * (size_t)array->element_size;
    if (element)
        memcpy(slot, element, (size_t)array->element_size);
    else
        memset(slot, 0, (size_t)array->element_size);
    array->count++;
    return 1;
}

int growable_array_append(KoblArray* array, const void* element) {
    return growable_array_append_with(array, element, realloc);
}
