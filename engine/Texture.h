#pragma once
// A picture as the headless engine knows it: a name and a pixel size. Nothing
// is decoded; the size is all that layout, scaling and hit testing need.

#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Texture : public Ref {
public:
    // Accepted picture forms, judged by name alone: ".png", ".jpg", ".pvr.ccz".
    static bool isPictureName(const std::string& name);

    // Public only so makeObject can reach it; textures come from the cache.
    Texture() = default;
    bool init(std::string name, Size pixels);

    const std::string& name() const { return name_; }
    Size pixelSize() const { return pixels_; }
    float pixelsWide() const { return pixels_.width; }
    float pixelsHigh() const { return pixels_.height; }

private:
    std::string name_;
    Size pixels_;
};

}  // namespace eng
