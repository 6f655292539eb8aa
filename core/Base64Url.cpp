/*
 * Packs bytes into 6-bit values and back by shifting them through a 32-bit integer, first byte
 * highest. Both encoders share one loop, the string view form handing its bytes to the pointer
 * form. Decoding maps characters back through sextet and keeps no error state, so a caller gets
 * whatever came before the stop.
 */
#include "core/Base64Url.h"

#include <cstddef>
#include <cstdint>

namespace {

// A character's index is its 6-bit value. The ranges in sextet repeat this order, so the two must
// change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kPad = '.';

// Value of an alphabet character, or -1 for anything else (the pad included).
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string base64_encode(const unsigned char* data, unsigned len) {
    std::string out;
    if (data == nullptr || len == 0) return out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((static_cast<std::size_t>(len) + 2) / 3 * 4);
    unsigned i = 0;
    for (; i + 3 <= len; i += 3) {
        const std::uint32_t v =
            (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const unsigned rest = len - i;
    if (rest == 1) {
        // The missing bytes count as zero bits: 0x4D gives the values 19 and 16, so "TQ..".
        const std::uint32_t v = std::uint32_t{data[i]} << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kPad;
        out += kPad;
    } else if (rest == 2) {
        const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kPad;
    }
    return out;
}

std::string base64_encode(std::string_view bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                         static_cast<unsigned>(bytes.size()));
}

std::string base64_decode(std::string_view text) {
    std::string out;
    // The extra 2 covers a partial last group: 7 characters give 3 + 2 = 5 bytes.
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        const int v = sextet(c);
        if (v < 0) break;  // the pad, a blank or a stray character ends the data
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, the low 4 being filler: "TQ" is 19 * 64 + 16 = 1232, and 1232
    // >> 4 is 0x4D again.
    if (count == 2) {
        out += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        // Three characters hold 18 bits, of which the low 2 are dropped.
        out += static_cast<char>((group >> 10) & 0xFF);
        out += static_cast<char>((group >> 2) & 0xFF);
    }
    return out;
}
