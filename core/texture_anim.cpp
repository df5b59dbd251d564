// Animated textures: ".seq" files ("ANIM1") whose frames are kept as pixels and played into one
// texture, re-sending only when the frame changes.
#include <ctype.h>

#include "core/core_internal.h"

// Bounds of a sequence file: far beyond what the game's data uses, small enough that a damaged
// header cannot ask for more than a few megabytes before its frames are read.
enum { ANIMATION_MAX_FRAMES = 1024, ANIMATION_MAX_STEPS = 65536 };

// Holds pointers, so an AnimatedTexture keeps its address when the list grows. Entries are added
// only after all frames are read and the texture is uploaded.
static GrowableArray animations; // of AnimatedTexture*
static int animations_created;

// The frame table and the sequence live in the same block as the struct, so one mem_free covers
// them. frames_read limits the loop to frames that really own pixels.
static void free_animation(AnimatedTexture* a, int32_t frames_read) {
    for (int32_t i = 0; i < frames_read; i++) mem_free(a->frames[i].pixels);
    mem_free(a);
}

// Reads one frame: an inline "H7" picture or "PNG" and the name of a PNG file on its line.
static int read_frame(FileStream* stream, int32_t index, AnimationFrame* frame) {
    char word[16];
    if (!read_magic_word(stream, word)) {
        console_print("EOF while reading .seq");
        return 0;
    }
    if (strcmp(word, "H7") == 0) {
        frame->bytes_per_pixel = 4;
        if (read_predicted_image(word, stream, 4, &frame->pixels, &frame->width, &frame->height))
            return 1;
        console_printf("Error reading .seq frame %d", (int)index);
        return 0;
    }
    if (strcmp(word, "PNG") != 0) {
        console_printf("Error reading .seq frame %d", (int)index);
        return 0;
    }
    char line[1024];
    if (!stream_gets(stream, line, sizeof line)) {
        console_print("EOF while reading .seq");
        return 0;
    }
    // The rest of the line still carries its line end and perhaps leading blanks; both must go
    // before the text can serve as a file name.
    char* start = line;
    while (*start && isspace((unsigned char)*start)) start++;
    char* end = start + strlen(start);
    while (end > start && isspace((unsigned char)end[-1])) *--end = 0;
    char* info = NULL;
    if (!read_png_texture(start, &frame->pixels, &frame->width, &frame->height,
                          &frame->bytes_per_pixel, &info)) {
        console_printf("Can't read %.900s", start);
        return 0;
    }
    // The PNG's info text has no use for a frame, but it is handed over to this function and has
    // to be freed here.
    if (info) mem_free(info);
    return 1;
}

// The header and the sequence; 0 for counts out of range, a step time of 0 or less, or a step
// naming a frame the file does not have.
static AnimatedTexture* read_sequence(FileStream* stream) {
    int32_t length = 0, count = 0, step_time = 0, loop = 0;
    if (stream_scanf(stream, "%d %d %d %d", &length, &count, &step_time, &loop) != 4) return NULL;
    if (length < 1 || length > ANIMATION_MAX_STEPS || count < 1 || count > ANIMATION_MAX_FRAMES ||
        step_time < 1)
        return NULL;
    // One block holds the struct, then count frames, then length step numbers. The limits checked
    // above keep the sum well inside 32 bits; the longest sequence takes 65536 * 4 = 262144 bytes.
    size_t bytes = sizeof(AnimatedTexture) + (size_t)count * sizeof(AnimationFrame) +
                   (size_t)length * sizeof(int32_t);
    AnimatedTexture* a = (AnimatedTexture*)xmalloc((uint32_t)bytes);
    memset(a, 0, bytes);
    a->sequence_length = length;
    a->frame_count = count;
    a->step_time = step_time;
    a->loop = loop;
    a->frames = (AnimationFrame*)(a + 1);
    a->sequence = (int32_t*)(a->frames + count);
    // Each step is checked here because playback indexes frames with it without another test.
    for (int32_t i = 0; i < length; i++) {
        if (stream_scanf(stream, "%d", &a->sequence[i]) != 1 || a->sequence[i] < 0 ||
            a->sequence[i] >= count) {
            mem_free(a);
            return NULL;
        }
    }
    return a;
}

TextureId texture_load_animation(FileStream* stream, int32_t flags, int32_t* width,
                                 int32_t* height) {
    if (!animations_created) {
        array_init(&animations, (int32_t)sizeof(AnimatedTexture*));
        animations_created = 1;
    }
    AnimatedTexture* a = read_sequence(stream);
    if (!a) return 0;
    for (int32_t i = 0; i < a->frame_count; i++) {
        AnimationFrame* f = &a->frames[i];
        if (!read_frame(stream, i, f)) {
            // Frame i failed, so only the i frames before it are freed.
            free_animation(a, i);
            return 0;
        }
        // Runs before the size check, so frames of 100x64 and 64x64 both arrive as 64x64 and are
        // accepted. No levels are dropped on request; only the pixel limit shrinks a frame, at the
        // default 65536 from 512x512 to 256x256.
        resample_to_power_of_two(&f->pixels, &f->width, &f->height, f->bytes_per_pixel,
                                 animation_pixel_limit, 0);
        const char* mismatch = NULL;
        // All frames are sent into one texture, so each must match frame 0 in size and depth.
        if (f->width != a->frames[0].width || f->height != a->frames[0].height)
            mismatch = "Width/height mismatch reading .seq";
        else if (f->bytes_per_pixel != a->frames[0].bytes_per_pixel)
            mismatch = "Depth mismatch reading .seq";
        if (mismatch) {
            console_print(mismatch);
            // This frame was read, so it is freed as well: i + 1.
            free_animation(a, i + 1);
            return 0;
        }
    }
    AnimationFrame* first = &a->frames[a->sequence[0]];
    a->tid = upload_texture(first->pixels, first->width, first->height, first->bytes_per_pixel,
                            flags & (UPLOAD_REPEAT_S | UPLOAD_REPEAT_T));
    // current names the frame whose pixels the texture holds; the update compares against it to
    // avoid needless uploads.
    a->current = a->sequence[0];
    a->start = 0;
    a->paused = 0;
    if (!array_append(&animations, &a)) {
        // Not playable without its list entry.
        GLuint tid = a->tid;
        glDeleteTextures(1, &tid);
        free_animation(a, a->frame_count);
        return 0;
    }
    *width = first->width;
    *height = first->height;
    return a->tid;
}

static AnimatedTexture* animation_at(int32_t index) {
    return ((AnimatedTexture**)animations.data)[index];
}

void texture_update_animations(int32_t time) {
    if (time < 0 || !animations_created) return;
    for (int32_t i = 0; i < animations.count; i++) {
        AnimatedTexture* a = animation_at(i);
        if (a->paused) continue;
        // The difference is taken in 64 bits so that extreme times cannot overflow. A time before
        // the start counts as step 0.
        int64_t since = (int64_t)time - a->start;
        int64_t step = (since > 0 ? since : 0) / a->step_time;
        // With 4 steps of 100 and 950 elapsed, step 9 becomes 9 % 4 = 1 in a loop; without a loop
        // it stays on the last step, 3.
        step = a->loop ? step % a->sequence_length
                       : (step < a->sequence_length - 1 ? step : a->sequence_length - 1);
        int32_t frame = a->sequence[step];
        // Neighbouring steps may name the same frame, which then costs no upload.
        if (frame == a->current) continue;
        const AnimationFrame* f = &a->frames[frame];
        glBindTexture(GL_TEXTURE_2D, a->tid);
        texture_replace_levels(f->pixels, f->width, f->height, f->bytes_per_pixel);
        // Leaves no 2D texture bound, so code that draws afterwards has to bind its own.
        glBindTexture(GL_TEXTURE_2D, 0);
        a->current = frame;
    }
}

static AnimatedTexture* animation_of(TextureId tid) {
    if (!animations_created) return NULL;
    for (int32_t i = 0; i < animations.count; i++)
        if (animation_at(i)->tid == tid) return animation_at(i);
    return NULL;
}

// Playback restarts from step 0 at the given time. The picture itself changes only at the next
// texture_update_animations. An id without an animation is ignored.
void texture_start_animation(TextureId tid, int32_t time) {
    AnimatedTexture* a = animation_of(tid);
    if (!a) return;
    a->paused = 0;
    a->start = time;
}

// The texture keeps the frame it shows. The start time is not saved as a pause position:
// texture_start_animation clears the flag and begins again.
void texture_stop_animation(TextureId tid) {
    AnimatedTexture* a = animation_of(tid);
    if (a) a->paused = 1;
}

void texture_purge_animations(int32_t all) {
    if (!animations_created) return;
    // Walks backwards so that removing entry i disturbs only positions already visited.
    for (int32_t i = animations.count - 1; i >= 0; i--) {
        AnimatedTexture* a = animation_at(i);
        // Without all, an animation lives as long as the texture cache holds its id. texture_purge
        // therefore clears the cache first, and the GL texture is deleted there, not here.
        if (!all && texture_cache_holds(a->tid)) continue;
        if (debug_level > 0) console_printf("deleting anim %d for tid %d", (int)i, (int)a->tid);
        free_animation(a, a->frame_count);
        array_remove(&animations, i);
    }
    if (all) {
        array_free(&animations);
        // Lets the next texture_load_animation create the list again.
        animations_created = 0;
    }
}
