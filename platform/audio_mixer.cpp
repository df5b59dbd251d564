// The software mixer of the waveOut and readback drivers. Channels are filed in 32 level
// buckets so a block mixes the loudest first and stops hearing voices once the budget is spent;
// the rest only advance in time. A level change waits for a zero crossing to avoid clicks.
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

// A linked voice has a node in the left bucket of its level and, if stereo, one in a right bucket.
// Each block walks the buckets from the top level down, adds the heard channels to 32-bit
// accumulators through a table of scaled samples, then unlinks finished voices and writes clamped
// 8-bit output. The table must be built before voices are linked, since building it empties the
// lists. A node's level picks its bucket, so a node has to be taken out before its level changes
// and put back after.
MixerChannel* mixer_left_buckets[MIXER_LEVELS];
MixerChannel* mixer_right_buckets[MIXER_LEVELS];

// Rows for levels 1..31; level 0 is silence.
static int8_t (*mixer_volume_table)[256];

// Later calls keep the table and the lists, so voices already linked stay.
int mixer_build_volume_table(void) {
    if (mixer_volume_table) return 1;
    int8_t(*table)[256] = static_cast<int8_t(*)[256]>(malloc(31 * 256));
    if (!table) return 0;
    // Level 16 turns sample 228 into 99 * 16 / 32 = 49 and sample 28 into -49, so both sides of
    // 128 are scaled alike.
    for (int level = 1; level < MIXER_LEVELS; level++) {
        int8_t* row = table[level - 1];
        for (int m = 0; m < 256; m++) {
            int s = m - 128;
            int value;
            if (s == 0)
                value = 0;
            else if (s > 0)
                value = (s - 1) * level / 32;
            else if (s > -128)
                value = -((-s - 1) * level / 32);
            else
                value = -(127 * level / 32);
            row[m] = (int8_t)value;
        }
    }
    mixer_volume_table = table;
    // Only now: once voices exist their nodes live in these lists.
    memset(mixer_left_buckets, 0, sizeof mixer_left_buckets);
    memset(mixer_right_buckets, 0, sizeof mixer_right_buckets);
    return 1;
}

// Takes levels 1..31; 0 has no row, and the mixing code tests for it first.
const int8_t* mixer_volume_row(int level) {
    return mixer_volume_table[level - 1];
}

void mixer_bucket_insert(MixerChannel** buckets, MixerChannel* node) {
    MixerChannel** head = &buckets[node->level];
    node->previous = NULL;
    node->next = *head;
    if (*head) (*head)->previous = node;
    *head = node;
}

// For the head node the bucket is found through level, which must still be the one it was inserted
// with.
void mixer_bucket_remove(MixerChannel** buckets, MixerChannel* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        buckets[node->level] = node->next;
    if (node->next) node->next->previous = node->previous;
    node->next = node->previous = NULL;
}

// VOICE_STEREO must stay as it is until voice_unlink, which uses it to decide whether there is a
// right node to remove.
void voice_link(MixerVoice* voice) {
    mixer_bucket_insert(mixer_left_buckets, &voice->left);
    if (voice->flags & VOICE_STEREO) mixer_bucket_insert(mixer_right_buckets, &voice->right);
}

void voice_unlink(MixerVoice* voice) {
    mixer_bucket_remove(mixer_left_buckets, &voice->left);
    if (voice->flags & VOICE_STEREO) mixer_bucket_remove(mixer_right_buckets, &voice->right);
}

// One output sample further: the integer step plus the 2^-32 fraction with its carry.
static inline void mixer_step(const uint8_t** position, uint32_t* fraction, uint32_t step,
                              uint32_t step_fraction) {
    // A sum that wrapped is smaller than what it started from, and that is the carry: two halves
    // give 0 and one more sample.
    uint32_t f = *fraction + step_fraction;
    *position += step + (f < *fraction);
    *fraction = f;
}

// Both rates must be above 0, as each is a divisor here. An unheard channel still moves on, so it
// is at the right place when the budget reaches it again.
void mixer_mix_channel(MixerChannel* node, int32_t* accumulator, int32_t n, int audible) {
    MixerVoice* voice = node->voice;
    const uint8_t* start = sound_data_samples(voice->data);
    uint32_t length = (uint32_t)voice->data->length;
    const uint8_t* end = start + length;
    uint32_t output_rate = (uint32_t)voice->output_rate;
    uint32_t playback = (uint32_t)voice->playback_rate;
    uint32_t step = playback / output_rate;
    // The remainder as a 2^-32 fraction in 32-bit arithmetic: 11025 of 22050 gives 2147471550, a
    // little under the exact half of 2^31.
    uint32_t step_fraction = 2 * (playback % output_rate) * (0x80000000u / output_rate);
    int target = audible && !(voice->flags & VOICE_FINISHED) ? node->level : 0;
    const uint8_t* position = node->position;
    uint32_t fraction = node->fraction;
    int looping = voice->flags & VOICE_LOOP;
    int32_t i = 0;
    if (position >= end) position = start;

    // Keep the old level until the waveform crosses 128.
    if (node->applied_level && (target != node->applied_level || (voice->flags & VOICE_RESTART))) {
        const int8_t* row = mixer_volume_row(node->applied_level);
        // The top bit tells on which side of 128 a sample lies. The wait ends with the block at
        // the latest, as the new level is recorded below either way.
        uint8_t sign = *position & 0x80;
        while (i < n && (*position & 0x80) == sign) {
            accumulator[i++] += row[*position];
            mixer_step(&position, &fraction, step, step_fraction);
            if (position >= end) {
                position = start;
                fraction = 0;
                if (!looping) voice->flags |= VOICE_FINISHED;
                break;
            }
        }
    }
    node->applied_level = (uint8_t)target;
    // The rewind comes after the old waveform was led to its crossing, since a jump from mid-wave
    // would click.
    if (voice->flags & VOICE_RESTART) {
        position = start;
        fraction = 0;
    }

    if (!(voice->flags & VOICE_FINISHED) && i < n) {
        if (target == 0) {
            // Not heard: jump ahead in one step.
            uint64_t offset =
                (uint64_t)(position - start) + (uint64_t)(n - i) * playback / output_rate;
            // The jump counts whole samples, 256 for 512 outputs at half the rate, so no fraction
            // is carried.
            fraction = 0;
            if (offset >= length) {
                if (looping) {
                    offset %= length;
                } else {
                    voice->flags |= VOICE_FINISHED;
                    offset = 0;
                }
            }
            position = start + offset;
        } else {
            const int8_t* row = mixer_volume_row(target);
            // A run does not read at or past end, which spares the inner loops that test. With 10
            // samples left and three per output, 9 / 3 + 1 = 4 outputs read offsets 0, 3, 6 and 9.
            while (i < n) {
                // Output samples that can be taken before the last sample is passed.
                uint64_t run = (uint64_t)(end - position - 1) * output_rate / playback + 1;
                if (run > (uint64_t)(n - i)) run = (uint64_t)(n - i);
                int32_t count = (int32_t)run;
                int32_t* to = accumulator + i;
                if (step == 1 && step_fraction == 0) {
                    for (int32_t k = 0; k < count; k++) to[k] += row[position[k]];
                    position += count;
                } else {
                    for (int32_t k = 0; k < count; k++) {
                        to[k] += row[*position];
                        mixer_step(&position, &fraction, step, step_fraction);
                    }
                }
                i += count;
                if (position >= end) {
                    if (looping) {
                        // Keeps the overshoot, which can be longer than a very short sound.
                        position = start + (uint32_t)(position - start) % length;
                    } else {
                        voice->flags |= VOICE_FINISHED;
                        position = start;
                        fraction = 0;
                        break;
                    }
                }
            }
        }
    }
    node->position = position;
    node->fraction = fraction;
}

// Mixes one node of a bucket walk, heard while the budget lasts; gives the next node.
static MixerChannel* mixer_mix_budgeted(MixerChannel* node, int32_t* accumulator, int32_t n,
                                        int level, int32_t* budget) {
    MixerChannel* next = node->next;
    // The budget counts channels, so a stereo voice heard on both sides costs two; level 0 costs
    // nothing.
    int audible = *budget > 0 && level >= 1;
    mixer_mix_channel(node, accumulator, n, audible);
    *budget -= audible;
    return next;
}

int32_t mixer_voice_budget_option(void) {
    int32_t budget = kobl_option_int("sound-channels", 16);
    // 0 is accepted, and then no voice is heard.
    if (budget >= 0) return budget;
    kobl_log("sound-channels %d is negative, 16 taken\n", budget);
    return 16;
}

void mixer_mix_block(MixerOutput* out) {
    int32_t n = out->block_length;
    memset(out->left, 0, (size_t)n * sizeof(int32_t));
    if (out->stereo) memset(out->right, 0, (size_t)n * sizeof(int32_t));

    int32_t budget = out->voice_budget;
    // Level 0 is walked as well, so that silent voices advance and can end.
    for (int level = MIXER_LEVELS - 1; level >= 0; level--) {
        MixerChannel* left = mixer_left_buckets[level];
        MixerChannel* right = out->stereo ? mixer_right_buckets[level] : NULL;
        // Left and right take turns, so one side cannot use up the budget of a level before the
        // other is served.
        while (left || right) {
            if (left) left = mixer_mix_budgeted(left, out->left, n, level, &budget);
            if (right) right = mixer_mix_budgeted(right, out->right, n, level, &budget);
        }
    }

    // Both channels play the same samples; the left one leads.
    for (int level = 0; level < MIXER_LEVELS; level++) {
        MixerChannel* node = mixer_left_buckets[level];
        while (node) {
            // Read first, because voice_unlink clears the node's links.
            MixerChannel* next = node->next;
            MixerVoice* voice = node->voice;
            // Cleared only now, when both channels have acted on it.
            voice->flags &= (uint8_t)~VOICE_RESTART;
            voice->right.position = voice->left.position;
            voice->right.fraction = voice->left.fraction;
            if (voice->flags & VOICE_FINISHED) {
                voice->flags &= (uint8_t) ~(VOICE_FINISHED | VOICE_PLAYING);
                // Unlinked here and not during mixing, when the other channel of the voice may
                // still be waiting in its list.
                voice_unlink(voice);
            }
            node = next;
        }
    }

    // Left and right alternate in the output. Samples of 100 and 60 add up to 160, which is
    // clamped to 127 and stored as 255.
    uint8_t* to = out->output;
    for (int32_t k = 0; k < n; k++) {
        int32_t s = out->left[k];
        *to++ = (uint8_t)((s < -128 ? -128 : s > 127 ? 127 : s) + 128);
        if (out->stereo) {
            s = out->right[k];
            *to++ = (uint8_t)((s < -128 ? -128 : s > 127 ? 127 : s) + 128);
        }
    }
}
