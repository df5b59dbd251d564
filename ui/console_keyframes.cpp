// The console's camera keyframes: the free camera recorded at the current tick, and the
// keyframe nearest the current tick taken out again.
#include "race/race.h"
#include "render/render.h"
#include "ui/ui_internal.h"

void add_camera_keyframe(void) {
    const float position[3] = {free_camera.x, free_camera.y, free_camera.z};
    add_camera_keyframe(position, free_camera.yaw, free_camera.pitch, (float)fov_number.value,
                        race_state.current_tick);
}

void delete_camera_keyframe(void) {
    int32_t count = camera_keyframes.count;
    if (count < 2) {
        camera_keyframes.count = 0;
        return;
    }
    const CameraKeyframe* keys = (const CameraKeyframe*)camera_keyframes.data;
    int32_t tick = race_state.current_tick;
    int32_t next = 0;
    while (next < count && keys[next].tick <= tick) next++;
    int32_t doomed;
    if (next == count)
        doomed = count - 1;
    else if (next == 0)
        doomed = 0;
    else
        // The one before wins a tie.
        doomed = keys[next].tick - tick < tick - keys[next - 1].tick ? next : next - 1;
    array_remove(&camera_keyframes, doomed);
}
