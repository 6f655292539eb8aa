#pragma once
// A decoded form body ("ns=UserManager&m=setupHome&id=3"). The game builds
// its bodies by hand, so the decoder is forgiving: empty pairs (as in "&&")
// are skipped, a pair without "=" has an empty value, a stray "%" is kept as
// it is, and for a repeated key the first value wins.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

class FormFields {
public:
    using Pair = std::pair<std::string, std::string>;

    static FormFields parse(std::string_view body);

    bool has(std::string_view key) const;
    // The first value of `key`, or `fallback` when it is absent.
    std::string get(std::string_view key, std::string_view fallback = {}) const;
    // The first value read as a decimal integer; `fallback` when it is absent
    // or not entirely a number that fits.
    long long getInt(std::string_view key, long long fallback = 0) const;
    // Every pair in body order, repeats included.
    const std::vector<Pair>& pairs() const { return pairs_; }

private:
    const Pair* find(std::string_view key) const;

    std::vector<Pair> pairs_;
};

// Percent-decoding with "+" as a space, as for a form component.
std::string formDecode(std::string_view component);
// Percent-encodes every byte but letters, digits and "-._~", for building
// bodies in tests and handlers.
std::string formEncode(std::string_view text);

}  // namespace devserver
