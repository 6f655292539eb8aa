/*
 * Makes a picture board scaled to a fixed width with an empty label inside, and later fills that
 * label, found by name, with a randomly picked tip.
 */
#include "core/TipBoard.h"

#include "core/HHelper.h"
#include "core/SceneHelper.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace {
constexpr float kScreenCentreX = 512;
constexpr float kBoxWidth = 460;
constexpr float kTextWidth = 440;
constexpr float kBoxBottom = 5;
constexpr int kFontSize = 35;
}  // namespace

eng::Sprite* TipBoard::create() {
    eng::Sprite* board = eng::Sprite::create(kPicture);
    if (!board) return nullptr;
    board->setAnchor(eng::Vec2(0.5f, 0));
    const float width = board->contentSize().width;
    // A picture 920 wide gets the scale 0.5. A picture without width keeps scale 1 instead of
    // dividing by zero.
    const float s = width > 0 ? kBoxWidth / width : 1.0f;
    board->setScale(s);
    board->setPosition(kScreenCentreX, kBoxBottom);
    const float scaledHeight = board->contentSize().height * s;
    // The label inherits the board's scale, so its box is divided by it: at 0.5 it is 880 wide
    // inside the board and 440 on screen.
    if (eng::Label* tip =
            createSystemFontLabel("", kFontSize, eng::Size(kTextWidth / s, (scaledHeight - 10) / s), true)) {
        tip->setName(kLabelName);
        tip->setHorizontalAlignment(eng::TextHAlign::Center);
        tip->setVerticalAlignment(eng::TextVAlign::Center);
        tip->setAnchor(eng::Vec2(0.5f, 0.5f));
        const eng::Size box = board->contentSize();
        tip->setPosition(box.width / 2, box.height / 2);
        tip->setTextColor(eng::Color4B(255, 255, 255, 255));
        board->addChild(tip);
    }
    return board;
}

void TipBoard::showRandomTip(eng::Sprite* board) {
    const std::vector<std::string>& tips = SceneHelper::msgTips;
    // With no tips the upper bound below would be -1.
    if (!board || tips.empty()) return;
    eng::RandomEngine random = eng::Random::makeEngine(eng::RandomUse::Cosmetic);
    const int index = random.uniformInt(0, static_cast<int>(tips.size()) - 1);
    // A board whose label could not be made is left unchanged.
    if (auto* tip = dynamic_cast<eng::Label*>(board->childByName(kLabelName)))
        tip->setString(tips[static_cast<std::size_t>(index)]);
}
