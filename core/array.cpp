// The program's list idiom: elements back to back, capacity 16 to start, doubled when full.
#include <string.h>

#include "core/core.h"

void array_init(GrowableArray* array, int32_t element_size) {
    array->data = xmalloc(16u * (uint32_t)element_size);
    array->capacity = 16;
    array->count = 0;
    array->element_size = element_size;
}

static void* grow_with_game_allocator(void* block, size_t size) {
    return mem_realloc(block, (uint32_t)size);
}

// A freed list grows again from the usual 16.
int array_append(GrowableArray* array, const void* element) {
    return growable_array_append_with(array, element, grow_with_game_allocator);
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
