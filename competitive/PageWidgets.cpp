/*
 * Builds the small nodes that pages share (spinner, labels, pictures) and checks a reply for
 * success. Each add function creates its node, sets it up and attaches it last. It returns null,
 * with nothing attached, when the node could not be made or there is no parent, so callers must
 * test the result.
 */
#include "competitive/PageWidgets.h"

#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

namespace compete {

void scaleToWidth(eng::Node* node, float width) {
    // One factor serves both axes: a node of 200 by 100 brought to width 50 gets 0.25 and shows 25
    // high. A node without width is left as it is, since it would divide by zero.
    if (node && node->contentSize().width > 0) node->setScale(width / node->contentSize().width);
}

eng::Sprite* addSpinner(eng::Node* parent, eng::Vec2 at, int z) {
    eng::Sprite* spinner = eng::Sprite::create(kSpinnerPicture);
    if (!spinner || !parent) return nullptr;
    spinner->setName(kSpinnerName);
    spinner->setAnchor(eng::Vec2(0.5f, 0.5f));
    scaleToWidth(spinner, 50);
    spinner->setPosition(at);
    spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(kSpinnerTurnSeconds, 360)));
    parent->addChild(spinner, z);
    return spinner;
}

void fadeOutSpinner(eng::Node* spinner) {
    if (!spinner) return;
    // Ends the endless turn, which would otherwise run on under the fade. The spinner stays
    // attached to its parent afterwards.
    spinner->stopAllActions();
    spinner->runAction(eng::FadeOut::create(kFadeSeconds));
}

eng::Label* addLabel(eng::Node* parent, const std::string& text, const std::string& font, float size,
                     eng::Color4B colour, eng::Vec2 anchor, eng::Vec2 at) {
    eng::Label* label = eng::Label::createWithSystemFont(text, font, size);
    if (!label || !parent) return nullptr;
    label->setTextColor(colour);
    label->setAnchor(anchor);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

eng::Sprite* addPicture(eng::Node* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 at,
                        float width) {
    // Pictures with a folder are files; bare names are frames of the
    // loaded sheets.
    eng::Sprite* picture = name.find('/') != std::string::npos ? eng::Sprite::create(name)
                                                               : eng::Sprite::createWithFrameName(name);
    if (!picture || !parent) return nullptr;
    picture->setAnchor(anchor);
    // A width of 0 or less keeps the picture's own size.
    if (width > 0) scaleToWidth(picture, width);
    picture->setPosition(at);
    parent->addChild(picture);
    return picture;
}

bool succeeded(const rapidjson::Value* document) {
    // No document counts as a failure, and so does a reply that is not an object, on which
    // FindMember must not be called.
    if (!document || !document->IsObject()) return false;
    const auto it = document->FindMember("success");
    return it != document->MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

}  // namespace compete
