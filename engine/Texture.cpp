/*
 * Recognises picture names by their case-sensitive ending and sets up a texture, refusing an empty
 * name or a size that is not positive.
 */
#include "engine/Texture.h"

namespace eng {
namespace {

bool endsWith(const std::string& s, const char* suffix) {
    std::string_view tail(suffix);
    // Strictly longer, so a bare ".png" does not count.
    return s.size() > tail.size() && std::string_view(s).substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool Texture::isPictureName(const std::string& name) {
    return endsWith(name, ".png") || endsWith(name, ".jpg") || endsWith(name, ".pvr.ccz");
}

bool Texture::init(std::string name, Size pixels) {
    if (name.empty() || pixels.width <= 0 || pixels.height <= 0) return false;
    name_ = std::move(name);
    pixels_ = pixels;
    return true;
}

}  // namespace eng
