// The "%f" reader of stream_scanf: decimal digits accumulated and scaled in extended precision,
// then rounded once to the destination. It consults no locale, so a data file reads the same
// everywhere ("." is always the decimal point).
#include <stdarg.h>

#include "core/core_internal.h"

// Large enough to reach past every finite long double both ways; larger exponents saturate
// rather than overflow the counter.
enum { SCAN_EXPONENT_CAP = 100000 };

static int is_digit(int c) {
    return c >= '0' && c <= '9';
}

// 10^exponent for exponent >= 0: 10^4096 once per full 4096, then the set bits of the rest.
static long double power_of_ten(int32_t exponent) {
    static const long double binary_powers[] = {1e1L,  1e2L,   1e4L,   1e8L,   1e16L,   1e32L,
                                                1e64L, 1e128L, 1e256L, 1e512L, 1e1024L, 1e2048L};
    long double p = 1.0L;
    for (; exponent >= 4096; exponent -= 4096) p *= 1e4096L;
    for (int bit = 11; bit >= 0; bit--)
        if (exponent & (1 << bit)) p *= binary_powers[bit];
    return p;
}

// The number at the cursor; 1 and *value, or 0 when neither a digit nor a point came.
static int scan_decimal_number(ScanCursor* cursor, int32_t width, long double* value) {
    int32_t left = width ? width : INT32_MAX;
    int negative = 0, seen = 0, point = 0;
    int c = scan_peek(cursor);
    if (c == '-' || c == '+') {
        negative = c == '-';
        scan_consume(cursor);
    }
    long double mantissa = 0.0L;
    int32_t exponent = 0;
    for (; left > 0; left--) {
        c = scan_peek(cursor);
        if (is_digit(c)) {
            mantissa = mantissa * 10.0L + (long double)(c - '0');
            if (point && exponent > -SCAN_EXPONENT_CAP) exponent--;
        } else if (c == '.' && !point) {
            point = 1;
        } else {
            break;
        }
        seen = 1;
        scan_consume(cursor);
    }
    c = scan_peek(cursor);
    if (left > 0 && (c == 'e' || c == 'E')) {
        scan_consume(cursor);
        left--;
        int exponent_negative = 0;
        c = scan_peek(cursor);
        if (left > 0 && (c == '-' || c == '+')) {
            exponent_negative = c == '-';
            scan_consume(cursor);
            left--;
        }
        int32_t written = 0;
        for (; left > 0 && is_digit(scan_peek(cursor)); left--) {
            if (written < SCAN_EXPONENT_CAP) written = written * 10 + (scan_peek(cursor) - '0');
            scan_consume(cursor);
        }
        exponent += exponent_negative ? -written : written;
    }
    if (!seen) return 0;
    long double number = mantissa;
    // Zero stays zero: an overflowing power would otherwise make 0 * inf.
    if (mantissa != 0.0L && exponent != 0) {
        long double p = power_of_ten(exponent < 0 ? -exponent : exponent);
        number = exponent > 0 ? mantissa * p : mantissa * (1.0L / p);
    }
    *value = negative ? -number : number;
    return 1;
}

int stream_scan_float(ScanCursor* cursor, va_list* args, int32_t width, int flags, int suppress) {
    if (scan_peek(cursor) < 0) return -1;
    long double value;
    if (!scan_decimal_number(cursor, width, &value)) return 0;
    if (suppress) return 1;
    if (flags & SCAN_LONG_LONG)
        *va_arg(*args, long double*) = value;
    else if (flags & SCAN_LONG)
        *va_arg(*args, double*) = (double)value;
    else
        *va_arg(*args, float*) = (float)value;
    return 1;
}
