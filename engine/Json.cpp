#include "engine/Json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <locale.h>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace eng {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A RapidJSON input stream over exactly the given bytes. Past the end it
// reads NUL, which is how the reader learns the text is over; a NUL inside
// the text looks the same to it, so parseJson checks afterwards how far the
// reader really got.
class ByteStream {
public:
    using Ch = char;

    ByteStream(const char* begin, std::size_t size) : begin_(begin), at_(begin), end_(begin + size) {}

    Ch Peek() const { return at_ < end_ ? *at_ : '\0'; }
    Ch Take() { return at_ < end_ ? *at_++ : '\0'; }
    std::size_t Tell() const { return static_cast<std::size_t>(at_ - begin_); }

    // Read-only; the reader never writes without the in-situ flag.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    const char* begin_;
    const char* at_;
    const char* end_;
};

enum class Refusal { None, TooDeep, BadNumber, NumberTooBig };

// The C locale, for the rare number strtod must read: the host may have set
// another, and a decimal comma must not change what a file means.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Sits between the reader and the document: counts the depth and converts
// number texts itself. RapidJSON 1.1.0's own full-precision conversion has
// undefined behaviour on some inputs ("0e40"), and its normal one is not
// exact; the standard library's is both sound and exact.
class DocumentBuilder {
public:
    explicit DocumentBuilder(rapidjson::Document& doc) : doc_(doc) {}

    Refusal refusal() const { return refusal_; }

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(std::int64_t i) { return doc_.Int64(i); }
    bool Uint64(std::uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return enter() && doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return doc_.EndObject(members);
    }
    bool StartArray() { return enter() && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return doc_.EndArray(elements);
    }

    // The reader hands every number over as its text (NUL-terminated).
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const char* end = text + length;
        bool integral = true;
        for (const char* p = text; p < end; ++p)
            if (*p != '-' && (*p < '0' || *p > '9')) integral = false;
        if (integral) {
            // An integer too long for 64 bits falls through to a double.
            if (*text == '-') {
                std::int64_t value = 0;
                const auto [ptr, ec] = std::from_chars(text, end, value);
                if (ec == std::errc() && ptr == end) return doc_.Int64(value);
            } else {
                std::uint64_t value = 0;
                const auto [ptr, ec] = std::from_chars(text, end, value);
                if (ec == std::errc() && ptr == end) return doc_.Uint64(value);
            }
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(text, end, value);
        if (ec == std::errc::result_out_of_range) {
            // from_chars refuses both ends of the range; strtod rounds a
            // tiny value to 0 (or a subnormal) and a huge one to infinity.
            value = strtod_l(text, nullptr, cLocale());
            if (std::isinf(value)) return refuse(Refusal::NumberTooBig);
        } else if (ec != std::errc() || ptr != end) {
            return refuse(Refusal::BadNumber);
        }
        return doc_.Double(value);
    }

private:
    bool enter() {
        if (++depth_ > kMaxJsonDepth) return refuse(Refusal::TooDeep);
        return true;
    }

    bool refuse(Refusal why) {
        refusal_ = why;
        return false;
    }

    rapidjson::Document& doc_;
    int depth_ = 0;
    Refusal refusal_ = Refusal::None;
};

template <unsigned kFlags>
struct Generator {
    ByteStream& stream;
    rapidjson::ParseResult result;
    Refusal refusal = Refusal::None;

    bool operator()(rapidjson::Document& doc) {
        DocumentBuilder builder(doc);
        rapidjson::Reader reader;
        result = reader.Parse<kFlags>(stream, builder);
        refusal = builder.refusal();
        return !result.IsError();
    }
};

constexpr unsigned kBaseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

const char* refusalText(Refusal why) {
    switch (why) {
        case Refusal::TooDeep:
            return "Nested deeper than 512 levels.";
        case Refusal::BadNumber:
            return "Unreadable number.";
        case Refusal::NumberTooBig:
            return "Number too big to be stored in double.";
        case Refusal::None:
            break;
    }
    return "Terminated.";
}

bool fail(rapidjson::Document& doc, std::string* error, const std::string& why, std::size_t offset) {
    doc.SetNull();
    if (error) *error = why + " at offset " + std::to_string(offset);
    return false;
}

}  // namespace

bool parseJson(rapidjson::Document& doc, std::string_view text, std::string* error, JsonNumbers numbers) {
    static_assert(kMaxJsonDepth == 512, "refusalText names the depth");
    std::size_t skipped = 0;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) skipped = kByteOrderMark.size();
    ByteStream stream(text.data() + skipped, text.size() - skipped);

    rapidjson::ParseResult result;
    Refusal refusal = Refusal::None;
    if (numbers == JsonNumbers::WithNanAndInfinity) {
        Generator<kBaseFlags | rapidjson::kParseNanAndInfFlag> generate{stream, {}};
        doc.Populate(generate);
        result = generate.result;
        refusal = generate.refusal;
    } else {
        Generator<kBaseFlags> generate{stream, {}};
        doc.Populate(generate);
        result = generate.result;
        refusal = generate.refusal;
    }
    if (result.IsError()) {
        const std::string why =
            refusal != Refusal::None ? refusalText(refusal) : rapidjson::GetParseError_En(result.Code());
        return fail(doc, error, why, skipped + result.Offset());
    }
    // The reader stops at the first NUL as if the text ended there.
    if (skipped + stream.Tell() != text.size())
        return fail(doc, error, "A NUL byte in the text.", skipped + stream.Tell());
    return true;
}

}  // namespace eng
