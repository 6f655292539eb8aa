#pragma once
// The one way the project reads JSON text, from a file or a reply alike.
//
// - Iterative, and no deeper than kMaxJsonDepth: a file or reply of a million
//   "[" costs a little heap and a clear error, never the stack. The depth cap
//   also keeps every later recursive walk of the value (a copy, a write, a
//   comparison) shallow.
// - By length: the whole text must be one JSON value with nothing but JSON
//   whitespace around it. A NUL byte ends nothing; one followed by anything
//   is refused. At most one whole UTF-8 byte-order mark may come first; a
//   lone 0xEF, 0xBB or 0xBF byte is refused like any stray byte.
// - Numbers are converted by the standard library, exactly and without
//   locale: integers become ints (int, unsigned, int64 or uint64, whichever
//   fits), everything else the nearest double; one too big for a double is
//   refused, one too small reads as 0.

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace eng {

constexpr int kMaxJsonDepth = 512;

enum class JsonNumbers {
    Standard,
    // Also "NaN", "Infinity" and "-Infinity" as numbers (the settings file
    // writes them as words).
    WithNanAndInfinity,
};

// Fills `doc` with the value of `text`. On failure `doc` is null and, when
// `error` is given, it receives why and where ("Invalid value. at offset 3").
// An error never quotes the text itself: it may hold secrets.
bool parseJson(rapidjson::Document& doc, std::string_view text, std::string* error = nullptr,
               JsonNumbers numbers = JsonNumbers::Standard);

}  // namespace eng
