#pragma once
// A replay list as the game uploads it: base64url with "." fill. The
// stand-in server's tests build their uploads with it.

#include <string>

namespace testsupport {

inline std::string replayUpload(const std::string& text) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string encoded;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            encoded += alphabet[(buffer >> bits) & 63];
        }
    }
    if (bits > 0) encoded += alphabet[(buffer << (6 - bits)) & 63];
    while (encoded.size() % 4) encoded += '.';
    return encoded;
}

// A raid of one deployed soldier: its deployment at tick 120, then the end.
inline std::string oneSoldierReplay(int unitId) {
    return R"([{"e":"2","t":"120","u":")" + std::to_string(unitId) +
           R"(","p":"3,20","dt":"0.0166667"},{"e":"4","t":"400","dt":"0.0166667"}])";
}

}  // namespace testsupport
