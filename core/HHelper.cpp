#include "core/HHelper.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <locale>
#include <sstream>

#include "engine/Clock.h"

std::string HHelper::toString(int value) {
    return std::to_string(value);
}

std::string HHelper::toString(float value) {
    std::ostringstream out;
    // The classic locale keeps "." as the decimal point whatever the device's
    // locale: these texts go into requests and replays.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

int HHelper::stoi(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // A failed read stores 0 and an overflowing one the nearest limit.
    int value = 0;
    in >> value;
    return value;
}

int HHelper::round(float x) {
    const double d = x;
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    const int t = static_cast<int>(d);
    return d - 0.5 > t ? t + 1 : t;
}

std::string HHelper::trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::vector<std::string> HHelper::split(const std::string& text, char sep) {
    std::vector<std::string> pieces;
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, sep)) pieces.push_back(piece);
    return pieces;
}

std::string HHelper::ReplaceStringPieceBy(const std::string& text, const std::string& piece,
                                          const std::string& by) {
    if (piece.empty()) return text;
    const std::size_t at = text.find(piece);
    if (at == std::string::npos) return text;
    std::string out = text;
    out.replace(at, piece.size(), by);
    return out;
}

unsigned HHelper::getCharArrayLength(const char* text) {
    if (text == nullptr) return 0;
    return getCharArrayLength(std::string_view(text));
}

unsigned HHelper::getCharArrayLength(std::string_view text) {
    unsigned count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

std::string HHelper::GetCurrentDateTime() {
    const std::tm t = eng::Clock::localTimeNow();
    return std::to_string(t.tm_year + 1900) + "-" + std::to_string(t.tm_mon + 1) + "-" +
           std::to_string(t.tm_mday) + " " + std::to_string(t.tm_hour) + "-" + std::to_string(t.tm_min) +
           "-" + std::to_string(t.tm_sec);
}

std::string HHelper::getOsFixedFont(const std::string& font) {
    return font;
}

std::string HHelper::urlEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string HHelper::urlDecode(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        if (c == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}
