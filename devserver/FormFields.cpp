/*
 * Turns a form body into decoded key and value pairs and looks values up in them. The body is cut
 * at "&" and "=" first and each piece is decoded afterwards, so an encoded separator inside a
 * value does not split it. Lookups go through find, which scans in body order and stops at the
 * first match.
 */
#include "devserver/FormFields.h"

#include <cerrno>
#include <cstdlib>

namespace devserver {
namespace {

// Returns -1 for a character that is no hex digit, which formDecode takes as a sign to keep the
// "%" as text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Decodes in a single pass and never looks at its own output again, so "%2541" becomes "%41" and
// not "A".
std::string formDecode(std::string_view component) {
    std::string out;
    out.reserve(component.size());
    for (std::size_t i = 0; i < component.size(); ++i) {
        const char c = component[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // Both digits must lie inside the text; a "%4" at the very end falls through and is kept.
        // For "%2B" the digits are 2 and 11, giving 2 * 16 + 11 = 43, a "+".
        if (c == '%' && i + 2 < component.size()) {
            const int hi = hexValue(component[i + 1]);
            const int lo = hexValue(component[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string formEncode(std::string_view text) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed, and a negative value shifted right would index before the
        // start of the digits. Byte 0xE9 gives 14 and 9, so "%E9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += c;
            continue;
        }
        out += '%';
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

FormFields FormFields::parse(std::string_view body) {
    FormFields fields;
    std::size_t start = 0;
    // The last pair sets start to one past the size, which ends the loop. A body ending in "&"
    // gets one more turn with an empty pair, which is skipped.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            // Only the first "=" separates, so "a=b=c" stores "b=c" under "a".
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                fields.pairs_.emplace_back(formDecode(pair), std::string());
            else
                fields.pairs_.emplace_back(formDecode(pair.substr(0, eq)), formDecode(pair.substr(eq + 1)));
        }
        start = end + 1;
    }
    return fields;
}

const FormFields::Pair* FormFields::find(std::string_view key) const {
    for (const Pair& pair : pairs_)
        if (pair.first == key) return &pair;
    return nullptr;
}

bool FormFields::has(std::string_view key) const {
    return find(key) != nullptr;
}

std::string FormFields::get(std::string_view key, std::string_view fallback) const {
    const Pair* pair = find(key);
    return pair ? pair->second : std::string(fallback);
}

long long FormFields::getInt(std::string_view key, long long fallback) const {
    const Pair* pair = find(key);
    if (!pair || pair->second.empty()) return fallback;
    const char* text = pair->second.c_str();
    // strtoll would also take leading blanks and a "+"; the game sends neither.
    if (text[0] != '-' && (text[0] < '0' || text[0] > '9')) return fallback;
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an older error
    // would otherwise spoil a good number.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // The end must be the end of the whole value: "12x" stops after two characters and a lone "-"
    // converts nothing, so both give the fallback.
    if (errno != 0 || end != text + pair->second.size()) return fallback;
    return value;
}

}  // namespace devserver
