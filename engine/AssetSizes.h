#pragma once
// Pixel sizes of pictures. Nothing is decoded, yet scales, hit boxes and
// flight times of the game are computed from picture sizes, so every picture
// has a fixed size: from the manifest "sizes.json" under the resource root
// (name -> [w, h]), or, for a picture that is not listed, from the header of
// a real PNG file of that name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Types.h"

namespace eng {

class AssetSizes {
public:
    static constexpr const char* kManifestName = "sizes.json";

    // Replaces the file entries with those of the resource file `name`. A
    // missing or malformed file leaves an empty manifest and a log line; a bad
    // entry is skipped with a log line and the others are kept. Returns false
    // when the file could not be used at all. Main thread.
    static bool loadManifest(std::string_view name = kManifestName);
    // Loads the default manifest the first time it is needed. Main thread.
    static void ensureLoaded();
    // Forgets every entry, defined ones too; the next `ensureLoaded` reads
    // the file again.
    static void reset();

    // Adds or replaces one entry, for pictures made at run time and tests.
    // Defined entries win over the file's and survive a reload.
    static void define(std::string_view name, Size pixels);
    static std::optional<Size> manifestSize(std::string_view name);
    static std::size_t count();

    // Width and height from a PNG's signature and IHDR chunk; none when the
    // bytes are not a PNG or the header is cut short or has a zero side.
    static std::optional<Size> pngHeaderSize(std::string_view bytes);

    // The manifest entry, else the header of the PNG at `fullPath` (an
    // absolute path, "" for none). Safe on the texture loader thread: it
    // touches no resource-root state.
    static std::optional<Size> pictureSize(std::string_view name, const std::string& fullPath);
};

}  // namespace eng
