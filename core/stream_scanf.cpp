// stream_scanf: the program's own scanf over a FileStream, reading through the stream's one
// character of push-back so the character that ended a scan stays for the other readers. Close
// to the standard scanf, with its own fixed rules (no locale, 32-bit integers whatever the size
// letter, float by default for "%f").
#include <stdarg.h>
#include <string.h>

#include "core/core_internal.h"

// Walks a format string and a stream side by side, storing converted values through the variadic
// pointers. Input passes through scan_peek, which shows the next byte without using it up, and
// scan_consume, which drops that byte and counts it; a byte that ends a field thus stays in the
// stream for the next directive or a later reader. Each conversion reports 1 for success, 0 for no
// match or -1 for ended input, and the main loop turns the first result that is not 1 into the
// return value.
enum { SCAN_NO_WIDTH = 1000000 };

int scan_peek(ScanCursor* cursor) {
    FileStream* stream = cursor->stream;
    // A negative value means that no byte is held, so the end of input is not remembered and the
    // next peek asks the stream again.
    if (stream->pushed < 0) stream->pushed = stream_take_byte(stream);
    return stream->pushed;
}

// Must follow a scan_peek: it drops the held byte and reads nothing itself.
void scan_consume(ScanCursor* cursor) {
    cursor->stream->pushed = -1;
    cursor->consumed++;
}

static int is_scan_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space; 0 when the input ends there.
static int skip_space(ScanCursor* cursor) {
    while (is_scan_space(scan_peek(cursor))) scan_consume(cursor);
    return scan_peek(cursor) >= 0;
}

static int digit_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is above any base in use, so a character that is no digit ends the number through the
    // same test as a digit too large for the base.
    return 99;
}

int stream_scan_integer(ScanCursor* cursor, va_list* args, int base, int32_t width, int flags,
                        int suppress) {
    if (scan_peek(cursor) < 0) return -1;
    int32_t left = width ? width : SCAN_NO_WIDTH;
    int negative = 0, digits = 0;
    uint32_t value = 0;
    int c = scan_peek(cursor);
    if (c == '-' || c == '+') {
        negative = c == '-';
        scan_consume(cursor);
        left--;
    }
    if (base == 0 && left > 0) {
        c = scan_peek(cursor);
        if (c >= '1' && c <= '9') {
            base = 10;
        } else if (c == '0') {
            scan_consume(cursor);
            left--;
            // The leading 0 is a digit in its own right, so a lone "0" converts to 0 and "017" to
            // 15.
            digits = 1;
            base = 8;
            c = scan_peek(cursor);
            if (left > 0 && (c == 'x' || c == 'X')) {
                scan_consume(cursor);
                left--;
                // After "0x" a hex digit is required: "0x1F" gives 31, while "0x" alone is no
                // match, with both characters already consumed.
                digits = 0;
                base = 16;
            }
        } else {
            return 0;
        }
    }
    for (; left > 0 && base > 0; left--) {
        int digit = digit_value(scan_peek(cursor));
        if (digit >= base) break;
        scan_consume(cursor);
        // Unsigned arithmetic wraps modulo 2^32, so "4294967295" is stored as -1.
        value = value * (uint32_t)base + (uint32_t)digit;
        digits = 1;
    }
    if (!digits) return 0;
    if (negative) value = 0u - value;
    if (!suppress) {
        if (flags & SCAN_SHORT)
            *va_arg(*args, int16_t*) = (int16_t)(uint16_t)value;
        else
            *va_arg(*args, int32_t*) = (int32_t)value;
    }
    return 1;
}

// "%s": up to the next white space; "%c": exactly width characters, stored as they come.
static int scan_chars(ScanCursor* cursor, va_list* args, int32_t width, int stop_at_space,
                      int suppress) {
    char* out = suppress ? NULL : va_arg(*args, char*);
    int32_t taken = 0;
    for (; taken < width; taken++) {
        int c = scan_peek(cursor);
        // "%c" needs its full width; for "%s" the end of input just ends the word.
        if (c < 0 && !stop_at_space) return 0;
        if (c < 0 || (stop_at_space && is_scan_space(c))) break;
        scan_consume(cursor);
        if (out) out[taken] = (char)c;
    }
    // "%s" needs room for width + 1 characters, whereas "%c" gets no terminator.
    if (out && stop_at_space) out[taken] = 0;
    return 1;
}

// Parses the set after "[" into member; the format position after "]", or NULL without one.
static const char* parse_scanset(const char* format, uint8_t member[256]) {
    int invert = *format == '^';
    if (invert) format++;
    memset(member, 0, 256);
    const char* at = format;
    // A "]" in first place is a member, not the end of the set, as in "[]a]".
    if (*at == ']') member[(uint8_t)*at++] = 1;
    for (; *at && *at != ']'; at++) {
        uint8_t first = (uint8_t)*at;
        // "a-f" adds both ends and what lies between; a "-" just before the closing "]" stands for
        // itself.
        if (at[1] == '-' && at[2] && at[2] != ']') {
            for (int c = first; c <= (uint8_t)at[2]; c++) member[c] = 1;
            at += 2;
        } else {
            member[first] = 1;
        }
    }
    if (!*at) return NULL;
    if (invert)
        for (int c = 0; c < 256; c++) member[c] = !member[c];
    return at + 1;
}

int stream_scanf(FileStream* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ScanCursor cursor = {stream, 0};
    int count = 0, result;
    for (;;) {
        int f = (uint8_t)*format++;
        if (!f) {
            result = count;
            break;
        }
        // White space in the format matches any amount of it, even none, and reaching the end of
        // input here is no failure.
        if (is_scan_space(f)) {
            skip_space(&cursor);
            continue;
        }
        if (f != '%') {
            // A literal that does not match returns -1 even after values were stored, unlike a
            // failed conversion, which returns the count.
            if (scan_peek(&cursor) != f) {
                result = -1;
                break;
            }
            scan_consume(&cursor);
            continue;
        }
        int32_t width = 0;
        int flags = 0, suppress = 0;
        // Width, "*" and size letters are accepted in any order. A width of 0 means none was
        // given, and a second "l" raises the size to SCAN_LONG_LONG.
        for (;; format++) {
            if (*format >= '0' && *format <= '9')
                width = width * 10 + (*format - '0');
            else if (*format == '*')
                suppress = 1;
            else if (*format == 'h')
                flags |= SCAN_SHORT;
            else if (*format == 'l')
                flags |= flags & SCAN_LONG ? SCAN_LONG_LONG : SCAN_LONG;
            else if (*format == 'L' || *format == 'q')
                flags |= SCAN_LONG_LONG;
            else
                break;
        }
        int conversion = (uint8_t)*format++;
        int done; // 1 converted, 0 the scan stops with the count, -1 input ended: stops too
        int counts = !suppress;
        switch (conversion) {
        case '%':
            if (scan_peek(&cursor) != '%') {
                va_end(args);
                return -1;
            }
            scan_consume(&cursor);
            done = 1;
            counts = 0;
            break;
        case 'd':
        case 'i':
        case 'o':
        case 'x':
        case 'X': {
            int base = conversion == 'd' ? 10 : conversion == 'i' ? 0 : conversion == 'o' ? 8 : 16;
            done = skip_space(&cursor)
                       ? stream_scan_integer(&cursor, &args, base, width, flags, suppress)
                       : -1;
            break;
        }
        case 'f':
            done = skip_space(&cursor) ? stream_scan_float(&cursor, &args, width, flags, suppress)
                                       : -1;
            break;
        case 's':
            done = skip_space(&cursor)
                       ? scan_chars(&cursor, &args, width ? width : SCAN_NO_WIDTH, 1, suppress)
                       : -1;
            break;
        case 'c':
            done = scan_chars(&cursor, &args, width ? width : 1, 0, suppress) ? 1 : -1;
            break;
        case '[': {
            uint8_t member[256];
            format = parse_scanset(format, member);
            if (!format) {
                done = 0;
                break;
            }
            if (scan_peek(&cursor) < 0) {
                done = -1;
                break;
            }
            char* out = suppress ? NULL : va_arg(args, char*);
            int32_t taken = 0, most = width ? width : SCAN_NO_WIDTH;
            // The width is tested before the peek, so a full field does not read another byte from
            // the stream.
            for (int c; taken < most && (c = scan_peek(&cursor)) >= 0 && member[c]; taken++) {
                scan_consume(&cursor);
                if (out) out[taken] = (char)c;
            }
            // An empty match fails and leaves the destination untouched.
            if (out && taken) out[taken] = 0;
            done = taken > 0;
            break;
        }
        case 'n':
            if (!suppress) {
                // The byte held by a peek is not counted until it is consumed.
                if (flags & SCAN_SHORT)
                    *va_arg(args, int16_t*) = (int16_t)cursor.consumed;
                else
                    *va_arg(args, int32_t*) = cursor.consumed;
            }
            done = 1;
            counts = 0;
            break;
        default:
            done = 0;
            break;
        }
        if (done <= 0) {
            // For "%d %d", the input "12" returns 1, "abc" returns 0 and empty input returns -1.
            result = done < 0 && count == 0 ? -1 : count;
            break;
        }
        count += counts;
    }
    va_end(args);
    return result;
}
