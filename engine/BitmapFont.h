#pragma once
// Bitmap fonts in our own JSON format (files keep the "….fnt" names the game
// uses): a line height and the advance of each character, which is all the
// text metrics model needs. Loaded fonts are kept by name.

#include <map>
#include <memory>
#include <string>

#include "engine/TextMetrics.h"

namespace eng {

class BitmapFont : public FontMetrics {
public:
    // The cached font, else the font read from the resource file; none (with
    // a log line) when the file is missing or malformed. Main thread.
    static std::shared_ptr<const BitmapFont> load(const std::string& name);
    static void clearCache();

    // Parses the file's text; `name` is only for log lines.
    static std::shared_ptr<const BitmapFont> parse(const std::string& name, std::string_view json);

    const std::string& name() const { return name_; }
    // A character missing from the file advances by the file's
    // "defaultAdvance" (0 when absent): the font has nothing to draw for it.
    float advance(char32_t codePoint) const override;
    float lineHeight() const override { return lineHeight_; }

private:
    std::string name_;
    float lineHeight_ = 0;
    float defaultAdvance_ = 0;
    std::map<char32_t, float> advances_;
};

}  // namespace eng
