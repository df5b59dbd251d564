// The mutex wrappers of the window: the frame lock and the event-queue lock. SDL's mutexes are
// recursive, which the frame lock relies on: the event pump may run inside a frame and handle a
// resize on the same thread.
#include "platform/platform_internal.h"

SDL_mutex* mutex_create(void) {
    return SDL_CreateMutex();
}

void mutex_destroy(SDL_mutex* mutex) {
    if (mutex) SDL_DestroyMutex(mutex);
}

int mutex_lock(SDL_mutex* mutex) {
    return mutex && SDL_LockMutex(mutex) == 0;
}

void mutex_unlock(SDL_mutex* mutex) {
    if (mutex) SDL_UnlockMutex(mutex);
}
