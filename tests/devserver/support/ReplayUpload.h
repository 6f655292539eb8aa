#pragma once
// A replay list as the game uploads it: base64url with "." fill. The
// stand-in server's tests build their uploads with it.

#include <initializer_list>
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

// A raid of these soldiers: each deployed at tick 120, then the end.
inline std::string soldiersReplay(std::initializer_list<int> unitIds) {
    std::string list = "[";
    for (int id : unitIds)
        list += R"({"e":"2","t":"120","u":")" + std::to_string(id) + R"(","p":"3,20","dt":"0.0166667"},)";
    return list + R"({"e":"4","t":"400","dt":"0.0166667"}])";
}

inline std::string oneSoldierReplay(int unitId) {
    return soldiersReplay({unitId});
}

}  // namespace testsupport
