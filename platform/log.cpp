// The log file: one time-stamped, flushed entry per kobl_log call. The first message decides
// where the log goes for the whole run.
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/kobl.h"
#include "platform/platform_internal.h"

static const char log_directive[] = "KOBL_LOGFILE=";
enum { LOG_DIRECTIVE_LENGTH = sizeof log_directive - 1 };

static struct {
    FILE* file;
    int initialised;
    // Held around the prefix, the message and the flush, so entries from the window and audio
    // threads never interleave inside one line.
    pthread_mutex_t lock;
} log_state = {NULL, 0, PTHREAD_MUTEX_INITIALIZER};

int log_format_prefix(char out[LOG_PREFIX_BYTES], int32_t seconds, int32_t microseconds) {
    int32_t hours = seconds / 3600;
    return snprintf(out, LOG_PREFIX_BYTES, "[%d:%02d:%02d.%02d] ", (int)hours,
                    (int)(seconds / 60 - 60 * hours), (int)(seconds % 60),
                    (int)(microseconds / 10000));
}

// The normal path of one message; the caller holds the lock.
static void log_write_locked(const char* format, va_list args) {
    if ((unsigned char)format[0] == 0x13) return;
    if (!log_state.file) return;
    int32_t seconds, microseconds;
    kobl_get_time(&seconds, &microseconds);
    char prefix[LOG_PREFIX_BYTES];
    log_format_prefix(prefix, seconds, microseconds);
    fputs(prefix, log_state.file);
    vfprintf(log_state.file, format, args);
    fflush(log_state.file);
}

static void log_write_locked_f(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void log_write_locked_f(const char* format, ...) {
    va_list args;
    va_start(args, format);
    log_write_locked(format, args);
    va_end(args);
}

// An environment variable that is set to something; an empty value counts as unset.
static const char* log_env(const char* name) {
    const char* value = getenv(name);
    return value && value[0] ? value : NULL;
}

// Opens the log on the first message. Returns 1 when that message was the directive, which
// is never written itself.
static int log_open_locked(const char* format, va_list args) {
    int directive = strncmp(format, log_directive, LOG_DIRECTIVE_LENGTH) == 0;
    char* text = NULL;
    const char* path = log_env("KOBL_LOGFILE");
    if (directive && !path) {
        // The directive's text is formatted once, as the message it is; the path that comes
        // out of it is data from here on.
        va_list copy;
        va_copy(copy, args);
        if (vasprintf(&text, format, copy) < 0) text = NULL;
        va_end(copy);
        if (text) path = text + LOG_DIRECTIVE_LENGTH;
    }
    if (path) {
        const char* mode = "w";
        if (path[0] == '>' && path[1] == '>') {
            path += 2;
            mode = "a";
        } else if (path[0] == '>') {
            path += 1;
        }
        const char* flags = log_env("KOBL_LOGFILE_FLAGS");
        if (flags) mode = flags;
        log_state.file = fopen(path, mode);
    }
    log_state.initialised = 1;
    if (path) {
        log_write_locked_f("Logfile \"%s\" opened\n", path);
        log_write_locked_f("KOBL 0.31\n");
    }
    free(text);
    return directive;
}

static void close_log_file_locked(void) {
    if (log_state.file) fclose(log_state.file);
    log_state.file = NULL;
}

void kobl_log(const char* format, ...) {
    pthread_mutex_lock(&log_state.lock);
    if (!format) {
        close_log_file_locked();
        pthread_mutex_unlock(&log_state.lock);
        return;
    }
    va_list args;
    va_start(args, format);
    int directive = 0;
    if (!log_state.initialised) directive = log_open_locked(format, args);
    if (!directive) log_write_locked(format, args);
    va_end(args);
    pthread_mutex_unlock(&log_state.lock);
}

void close_log_file(void) {
    pthread_mutex_lock(&log_state.lock);
    close_log_file_locked();
    pthread_mutex_unlock(&log_state.lock);
}

void set_last_error(const char* text) {
    kobl_log("Error: %s\n", text);
}

void log_reset(void) {
    pthread_mutex_lock(&log_state.lock);
    close_log_file_locked();
    log_state.initialised = 0;
    pthread_mutex_unlock(&log_state.lock);
}
