#pragma once
// Base64 with the URL-safe alphabet ("-" and "_") and "." as the pad
// character, the form in which replays are uploaded. Every character the
// encoder writes is one a form body carries unchanged.

#include <string>
#include <string_view>

// Every 3 bytes give 4 characters; a last group of 1 byte gives 2 characters
// and "..", of 2 bytes 3 characters and ".". Null data encodes as "".
std::string base64_encode(const unsigned char* data, unsigned len);
std::string base64_encode(std::string_view bytes);

// Reads up to the end, the first "." or the first character outside the
// alphabet, whichever comes first; every 4 characters give 3 bytes, a last
// group of 2 characters 1 byte, of 3 characters 2 bytes. A lone last
// character carries fewer than 8 bits and gives nothing.
std::string base64_decode(std::string_view text);
