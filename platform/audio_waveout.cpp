// The waveOut driver: our own audio thread mixes 64 fragments a second with the software mixer
// and queues them on an SDL audio device, staying a fixed mix-ahead in front of the device.
// Every voice operation takes the mixer mutex, which the thread holds only while it mixes.
#include <SDL.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform_internal.h"

// Plays sound by mixing on a dedicated thread and pushing the result to an SDL device queue. The
// thread fills the next slot of a ring of fragments, queues it, then waits for the queue to drain
// to the mix-ahead. All state is in one static struct, so one device can be open at a time.
// Callers and the thread share the mixer under the mutex, while flags cross threads atomically:
// the closer raises WAVEOUT_STOP and the thread clears it on its way out. The thread must be gone
// before the mutex and buffers are released.
enum { WAVEOUT_ERROR = 0x01, WAVEOUT_STOP = 0x02 };

struct WaveoutState {
    // Doubles as the open marker: 0 means closed.
    SDL_AudioDeviceID device;
    // Counts from the open, which lets the thread skip waiting until the mix-ahead is first
    // filled.
    int32_t fragments_written;
    int32_t mixahead; // in fragments
    int32_t flags;    // WAVEOUT_ERROR, WAVEOUT_STOP; shared with the thread
    // A ring of WAVEOUT_FRAGMENTS slots, each fragment_bytes long.
    uint8_t* fragments;
    int32_t fragment_bytes;
    // Tells the closer whether a thread exists to answer the stop flag.
    int32_t thread_running;
    SDL_mutex* mutex;
    SDL_Thread* thread;
    // left owns the accumulator block; right points inside it for stereo and is NULL for mono.
    MixerOutput mixer;
};

static WaveoutState waveout_state;

int32_t waveout_clamp_rate(int32_t rate) {
    // A rate below 64 gives empty fragments and a thread that never waits.
    if (rate < WAVEOUT_MIN_RATE) return WAVEOUT_MIN_RATE;
    if (rate > WAVEOUT_MAX_RATE) return WAVEOUT_MAX_RATE;
    return rate;
}

// The remainder is dropped: 22050 / 64 gives 344 samples, so slightly more than 64 fragments are
// played in a second.
int32_t waveout_fragment_length(int32_t rate) {
    return rate / WAVEOUT_FRAGMENTS;
}

int32_t waveout_mixahead_fragments(int32_t milliseconds) {
    // In 64 bits: any int option times the fragment rate fits, so a huge value clamps to 32.
    int64_t fragments = (int64_t)milliseconds * WAVEOUT_FRAGMENTS / 1000;
    // 125 ms gives 8 fragments, 10 ms rounds down to 0 and becomes 1, and 5000 ms gives 320 and
    // becomes 32. The minimum of 1 keeps the queue limit from going negative.
    return fragments < 1 ? 1 : fragments > 32 ? 32 : (int32_t)fragments;
}

static int waveout_flag(int32_t flag) {
    return __atomic_load_n(&waveout_state.flags, __ATOMIC_SEQ_CST) & flag;
}

static void waveout_set_flag(int32_t flag) {
    // An atomic OR keeps a flag that the other thread sets at the same moment; a plain read and
    // write could lose it.
    __atomic_fetch_or(&waveout_state.flags, flag, __ATOMIC_SEQ_CST);
}

// Waits until no more than mix-ahead - 1 fragments are still queued, that is until the fragment
// mix-ahead places back has been played. 0 when a stop was requested meanwhile.
static int waveout_wait_fragment(void) {
    WaveoutState* s = &waveout_state;
    // With a mix-ahead of 8 and 688-byte fragments the limit is 4816 bytes, or 7 fragments, so the
    // next one queued brings it back to 8.
    uint32_t limit = (uint32_t)((s->mixahead - 1) * s->fragment_bytes);
    uint64_t since = kobl_get_time_ms();
    while (SDL_GetQueuedAudioSize(s->device) > limit) {
        if (waveout_flag(WAVEOUT_STOP)) return 0;
        // A device that has not drained far enough in a second is treated as stuck: its queue is
        // dropped, which lets the loop end and mixing go on.
        if (kobl_get_time_ms() - since >= 1000) {
            SDL_ClearQueuedAudio(s->device);
            kobl_log("Audio thread: Timeout on fragment %d\n", s->fragments_written);
            since = kobl_get_time_ms();
            continue;
        }
        kobl_sleep(0, 15000);
    }
    // Checked again because the loop may not have run at all.
    return !waveout_flag(WAVEOUT_STOP);
}

static int waveout_audio_thread(void* unused) {
    (void)unused;
    WaveoutState* s = &waveout_state;
    kobl_log("Audio thread begin\n");
    int32_t f = 0;
    while (!waveout_flag(WAVEOUT_STOP)) {
        s->fragments_written++;
        // Set outside the lock, which works because voice_create reads only the rate and stereo
        // fields of the mixer.
        s->mixer.output = s->fragments + f * s->fragment_bytes;
        // Held for the mix alone. Queueing and waiting stay outside, so a voice call is not held
        // up for the length of a wait.
        SDL_LockMutex(s->mutex);
        mixer_mix_block(&s->mixer);
        SDL_UnlockMutex(s->mutex);
        if (SDL_QueueAudio(s->device, s->mixer.output, (uint32_t)s->fragment_bytes) != 0) {
            kobl_log("Audio thread: Write error\n");
            // A failed write is recorded but does not end the thread.
            waveout_set_flag(WAVEOUT_ERROR);
        }
        f = (f + 1) % WAVEOUT_FRAGMENTS;
        if (waveout_flag(WAVEOUT_STOP)) break;
        // With a mix-ahead of 8 the first seven fragments are queued without a pause, and waiting
        // starts after the eighth.
        if (s->fragments_written >= s->mixahead && !waveout_wait_fragment()) break;
    }
    kobl_log("Audio thread end\n");
    // The closer waits for this.
    __atomic_fetch_and(&s->flags, ~WAVEOUT_STOP, __ATOMIC_SEQ_CST);
    return 0;
}

// Also cleans up after a failed open, so the thread, the mutex and the buffers may each be
// missing.
static void waveout_close(KoblAudio* audio) {
    (void)audio;
    WaveoutState* s = &waveout_state;
    if (!s->device) {
        kobl_log("Can't close audio, not open\n");
        return;
    }
    kobl_log("Closing audio\n");
    // Without a thread nobody would clear the stop flag and the loop below would spin forever.
    if (s->thread_running) {
        waveout_set_flag(WAVEOUT_STOP);
        while (waveout_flag(WAVEOUT_STOP)) sched_yield();
        // The cleared flag means the thread has left its loop, not that it has returned; the join
        // covers that last stretch and releases the handle.
        SDL_WaitThread(s->thread, NULL);
        s->thread = NULL;
        s->thread_running = 0;
    }
    if (s->mutex) SDL_DestroyMutex(s->mutex);
    s->mutex = NULL;
    SDL_ClearQueuedAudio(s->device);
    free(s->fragments);
    s->fragments = NULL;
    SDL_CloseAudioDevice(s->device);
    // Frees both accumulators, as right has no allocation of its own.
    free(s->mixer.left);
    s->mixer.left = s->mixer.right = NULL;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Cleared last, since the calls above need the id; from here a new open is accepted.
    s->device = 0;
}

// The device's own buffer: the largest power of two within one fragment.
static uint16_t waveout_device_samples(int32_t fragment_length) {
    // A fragment of 344 samples gives 256, as 512 would no longer fit. The result stays between 64
    // and 4096.
    uint16_t samples = 64;
    while (samples * 2 <= fragment_length && samples < 4096) samples = (uint16_t)(samples * 2);
    return samples;
}

static KoblAudio* waveout_open(KoblWindow* window) {
    (void)window; // an SDL device needs no window
    WaveoutState* s = &waveout_state;
    kobl_log("Opening waveOut audio...\n");
    // Must come before the memset, which would otherwise wipe the handles of a running thread and
    // device.
    if (s->device) {
        kobl_log("Audio already open\n");
        return NULL;
    }
    memset(s, 0, sizeof *s);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        kobl_log("No audio device\n");
        return NULL;
    }
    // The name serves the log only; the device opened below is SDL's default.
    const char* name = SDL_GetNumAudioDevices(0) > 0 ? SDL_GetAudioDeviceName(0, 0) : NULL;
    kobl_log("Found a %s\n", name ? name : SDL_GetCurrentAudioDriver());

    MixerOutput* m = &s->mixer;
    m->voice_budget = mixer_voice_budget_option();
    m->rate = waveout_clamp_rate(kobl_option_int("sound-rate", 22050));
    m->block_length = waveout_fragment_length(m->rate);
    s->mixahead = waveout_mixahead_fragments(kobl_option_int("sound-mixahead", 125));
    // Stereo unless the default device says it has one channel; drivers that cannot tell
    // (disk, dummy) get stereo.
    SDL_AudioSpec info;
    m->stereo = SDL_GetDefaultAudioInfo(NULL, &info, 0) != 0 || info.channels == 2;
    int channels = m->stereo ? 2 : 1;
    kobl_log("Waveout rate: %d\n", m->rate);
    // The number logged here is the voice budget, not the speaker channels.
    kobl_log("Waveout channels: %d\n", m->voice_budget);
    kobl_log("Waveout mixahead: %d\n", s->mixahead * 1000 / WAVEOUT_FRAGMENTS);

    SDL_AudioSpec want;
    SDL_zero(want);
    // The zeroed spec leaves the callback NULL, which is what puts the SDL device in queue mode.
    want.freq = m->rate;
    want.format = AUDIO_U8;
    want.channels = (uint8_t)channels;
    want.samples = waveout_device_samples(m->block_length);
    // No format changes are allowed, so SDL converts where the hardware differs and the mixer can
    // rely on the requested rate and channels.
    s->device = SDL_OpenAudioDevice(NULL, 0, &want, NULL, 0);
    if (!s->device) {
        kobl_log("Can't open waveOut\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return NULL;
    }
    // One byte per sample and channel: 344 samples in stereo make 688 bytes.
    s->fragment_bytes = m->block_length * channels;
    s->fragments = static_cast<uint8_t*>(malloc((size_t)WAVEOUT_FRAGMENTS * s->fragment_bytes));
    m->left = static_cast<int32_t*>(malloc((size_t)m->block_length * 4 * channels));
    m->right = m->stereo && m->left ? m->left + m->block_length : NULL;
    const char* failure = NULL;
    // The mutex is created only once both buffers exist, and the thread only after the mutex,
    // because it locks on its first pass.
    if (!s->fragments || !m->left)
        failure = "malloc() failed\n";
    else if (!(s->mutex = SDL_CreateMutex()))
        failure = "Can't create mutex\n";
    if (!failure) {
        SDL_PauseAudioDevice(s->device, 0);
        s->thread = SDL_CreateThread(waveout_audio_thread, "kobl audio", NULL);
        if (s->thread)
            s->thread_running = 1;
        else
            failure = "Can't create thread\n";
    }
    if (failure) {
        kobl_log("%s", failure);
        // thread_running is still 0 on every path to here, so the close skips the stop handshake.
        waveout_close(reinterpret_cast<KoblAudio*>(s));
        return NULL;
    }
    kobl_log("Audio opened!\n");
    return reinterpret_cast<KoblAudio*>(s);
}

static KoblAudio* waveout_open_readback(KoblWindow* window, int32_t rate, int32_t block_length) {
    (void)window;
    (void)rate;
    (void)block_length;
    return NULL;
}

// Nothing to do per call: the audio thread keeps the queue filled.
static int waveout_update(KoblAudio* audio) {
    (void)audio;
    return 1;
}

static const uint8_t* waveout_read(KoblAudio* audio) {
    (void)audio;
    return NULL;
}

// The voice operations, each under the mixer mutex.
static void waveout_lock(void) {
    SDL_LockMutex(waveout_state.mutex);
}
static void waveout_unlock(void) {
    SDL_UnlockMutex(waveout_state.mutex);
}

static KoblSound* waveout_sound_create(KoblAudio* audio, int32_t length, const uint8_t* samples,
                                       int32_t rate) {
    (void)audio;
    waveout_lock();
    // Resampling happens under the lock too, so creating a long sound can delay the next fragment.
    MixerVoice* voice = voice_create(&waveout_state.mixer, length, samples, rate);
    waveout_unlock();
    return sound_of(voice);
}

static KoblSound* waveout_sound_clone(KoblSound* sound) {
    waveout_lock();
    // The clone shares its sample data through a plain, non-atomic reference count, which the lock
    // protects.
    MixerVoice* voice = voice_clone(voice_of(sound));
    waveout_unlock();
    return sound_of(voice);
}

static void waveout_sound_free(KoblSound* sound) {
    waveout_lock();
    // Unlinks a playing voice and frees it; the lock keeps the mixer from following it meanwhile.
    voice_free(voice_of(sound));
    waveout_unlock();
}

// The one-argument operations share this shape.
static int waveout_locked(int (*operation)(MixerVoice*), KoblSound* sound) {
    waveout_lock();
    int result = operation(voice_of(sound));
    waveout_unlock();
    return result;
}

// int32_t is int here, so voice_set_loop, which takes an int, fits this signature.
static int waveout_locked_value(int (*operation)(MixerVoice*, int32_t), KoblSound* sound,
                                int32_t value) {
    waveout_lock();
    int result = operation(voice_of(sound), value);
    waveout_unlock();
    return result;
}

static int waveout_sound_play(KoblSound* sound) {
    return waveout_locked(voice_play, sound);
}
static int waveout_sound_stop(KoblSound* sound) {
    return waveout_locked(voice_stop, sound);
}

static int waveout_sound_set_rate(KoblSound* sound, int32_t rate) {
    return waveout_locked_value(voice_set_rate, sound, rate);
}

static int waveout_sound_set_volume(KoblSound* sound, int32_t volume) {
    return waveout_locked_value(voice_set_volume, sound, volume);
}

static int waveout_sound_set_pan(KoblSound* sound, int32_t pan) {
    // On a mono device the voice is forced fully left, giving a left level of 31 at full volume
    // instead of the 15 of a centred stereo voice.
    return waveout_locked_value(voice_set_pan, sound, pan);
}

static int waveout_sound_set_loop(KoblSound* sound, int flag) {
    return waveout_locked_value(voice_set_loop, sound, flag);
}

static int32_t waveout_sound_position(KoblSound* sound) {
    return waveout_locked(voice_position, sound);
}

static int waveout_sound_write(KoblSound* sound, int32_t length, const uint8_t* bytes,
                               int32_t position) {
    waveout_lock();
    // Writes wrap: 300 bytes at position 900 of a 1000-sample sound put 100 at the end and 200 at
    // the start.
    int result = voice_write(voice_of(sound), length, bytes, position);
    waveout_unlock();
    return result;
}

const KoblAudioDriver waveout_driver = {
    waveout_open,          waveout_open_readback,  waveout_close,          waveout_update,
    waveout_read,          waveout_sound_create,   waveout_sound_clone,    waveout_sound_free,
    waveout_sound_play,    waveout_sound_stop,     waveout_sound_set_rate, waveout_sound_set_volume,
    waveout_sound_set_pan, waveout_sound_set_loop, waveout_sound_position, waveout_sound_write,
};
