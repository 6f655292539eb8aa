/*
 * Builds the engine nodes that several social windows share, and turns action replies into
 * answers. addCell and addHighlight attach their sprite to the row they are given, while the other
 * builders return a node without a parent, which the caller must add to its own tree. makeRow
 * passes its tap through onRelease, so a row handles a tap as any widget given to onRelease does.
 * actionOrFailure touches no nodes: it sits between a reply and the code that acts on it.
 */
#include "social/PageKit.h"

#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "social/ChatWidgets.h"

namespace social {

eng::Sprite* addCell(eng::Node* row, float x, float y, eng::Size size) {
    eng::Sprite* cell = eng::Sprite::createWithFrameName(kCellFrame);
    cell->setAnchor(eng::Vec2(0, 0));
    cell->setPosition(x, y);
    stretchTo(cell, size);
    row->addChild(cell);
    return cell;
}

eng::Label* rowLabel(const std::string& text, float fontSize, eng::Color3B colour) {
    eng::Label* label = eng::Label::createWithSystemFont(text, Lang::TEXT_FONT, fontSize, eng::Size(),
                                                         eng::TextHAlign::Center, eng::TextVAlign::Center);
    label->setColor(colour);
    // The colour is set on the text as well as on the node, with alpha 255 so the letters are
    // fully opaque.
    label->setTextColor(eng::Color4B(colour.r, colour.g, colour.b, 255));
    return label;
}

eng::Sprite* addHighlight(eng::Node* row, eng::Vec2 at) {
    eng::Sprite* highlight = eng::Sprite::create(kHighlightPicture);
    highlight->setAnchor(eng::Vec2(0, 0));
    highlight->setPosition(at);
    highlight->setName(kHighlightName);
    stretchTo(highlight, row->contentSize());
    row->addChild(highlight);
    return highlight;
}

eng::Sprite* makeSpinner(eng::Vec2 at) {
    eng::Sprite* spinner = eng::Sprite::create(kSpinnerPicture);
    scaleToWidth(spinner, 50);
    spinner->setPosition(at);
    spinner->setName("loading_rotator");
    // One full turn of 360 degrees takes half a second, and the action repeats until it is stopped
    // or the node goes.
    spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.5, 360)));
    return spinner;
}

eng::ui::ListView* makeList(eng::Size size, eng::Vec2 anchor, eng::Vec2 at, float margin) {
    eng::ui::ListView* list = eng::ui::ListView::create();
    list->setTouchEnabled(true);
    list->setBounceEnabled(true);
    list->setContentSize(size);
    list->setAnchor(anchor);
    list->setPosition(at);
    list->setItemMargin(margin);
    return list;
}

eng::Sprite* makeHeader(eng::Vec2 at, eng::Size size,
                        std::initializer_list<std::pair<const char*, float>> labels) {
    eng::Sprite* header = eng::Sprite::create(kHeaderPicture);
    // The anchor is the top left corner, so the header hangs down from `at`, while the label
    // positions below count from its own bottom left.
    header->setAnchor(eng::Vec2(0, 1));
    header->setPosition(at);
    stretchTo(header, size);
    // Fading the header fades its labels with it.
    header->setCascadeOpacity(true);
    for (const auto& [key, x] : labels) {
        eng::Label* label = eng::Label::createWithSystemFont(Lang::getString(key), Lang::TEXT_FONT, 40);
        label->setAnchor(eng::Vec2(0.5f, 0));
        label->setPosition(x, 30);
        // The language key doubles as the node name, so a label can be found again by its key.
        label->setName(key);
        header->addChild(label);
    }
    return header;
}

eng::ui::Widget* makeRow(eng::Size size, int tag, std::function<void()> onTap) {
    eng::ui::Panel* row = eng::ui::Panel::create(size);
    row->setTouchEnabled(true);
    row->setAnchor(eng::Vec2(0, 0));
    row->setTag(tag);
    row->setCascadeOpacity(true);
    // Without a tap action the row gets no callback, because calling an empty std::function would
    // throw.
    if (onTap) onRelease(row, std::move(onTap));
    return row;
}

eng::ui::Button* okButton(const std::string& caption, float width, float captionSize) {
    eng::ui::Button* button =
        eng::ui::Button::create(kOkFrame, kOkPressedFrame, kOkPressedFrame, eng::ui::PictureSource::Frame);
    scaleToWidth(button, width);
    // The caption is a child of the button and lives in its unscaled space, so half the content
    // size is the middle at any width.
    const eng::Size own = button->contentSize();
    HHelper::addButtonCaption(button, caption, Lang::TEXT_FONT, captionSize, eng::Color3B(0, 0, 0),
                              eng::Vec2(own.width / 2, own.height / 2));
    return button;
}

std::optional<ActionReply> actionOrFailure(const rapidjson::Value* reply) {
    std::optional<ActionReply> answer = readActionReply(reply);
    // The failure is raised here, so a caller that gets no answer only has to stop.
    if (!answer) EventManager::onConsistencyFailed();
    return answer;
}

void onRelease(eng::ui::Widget* widget, std::function<void()> action) {
    // The callback owns the action, so whatever the action captured by value lives as long as the
    // callback does.
    widget->setClickCallback([action = std::move(action)](eng::ui::Widget*) { action(); });
}

}  // namespace social
