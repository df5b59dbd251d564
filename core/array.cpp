// The program's list idiom: elements back to back, capacity 16 to start, doubled when full.
#include <string.h>

#include "core/core.h"

void array_init(GrowableArray* array, int32_t element_size) {
    array->data = xmalloc(16u * (uint32_t)element_size);
    array->capacity = 16;
    array->count = 0;
    array->element_size = element_size;
}

int array_append(GrowableArray* array, const void* element) {
    if (array->count == array->capacity) {
        // A freed list grows again from the usual 16.
        int32_t capacity = array->capacity ? array->capacity * 2 : 16;
        void* data = mem_realloc(array->data, (uint32_t)capacity * (uint32_t)array->element_size);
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

void array_remove(GrowableArray* array, int32_t index) {
    char* data = (char*)array->data;
    size_t size = (size_t)array->element_size;
    memmove(data + (size_t)index * size, data + (size_t)(index + 1) * size,
            (size_t)(array->count - index - 1) * size);
    array->count--;
}

void array_free(GrowableArray* array) {
    mem_free(array->data);
    array->data = NULL;
    array->capacity = 0;
    array->count = 0;
}
