// Reading log text back in tests: the time prefix "[h:mm:ss.cc] " of each entry.
#pragma once

#include <ctype.h>

#include <string>

// Length of the time prefix at text[at], or 0 when there is none.
inline size_t log_prefix_length(const std::string& text, size_t at) {
    size_t i = at;
    auto digits = [&](size_t min, size_t max) {
        size_t n = 0;
        while (i < text.size() && isdigit((unsigned char)text[i]) && n < max) i++, n++;
        return n >= min;
    };
    auto literal = [&](char c) { return i < text.size() && text[i++] == c; };
    if (literal('[') && digits(1, 10) && literal(':') && digits(2, 2) && literal(':') &&
        digits(2, 2) && literal('.') && digits(2, 2) && literal(']') && literal(' '))
        return i - at;
    return 0;
}

// The text with every time prefix taken out, wherever an entry starts.
inline std::string strip_log_prefixes(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t n = log_prefix_length(text, at);
        if (n) {
            at += n;
        } else {
            out += text[at++];
        }
    }
    return out;
}
