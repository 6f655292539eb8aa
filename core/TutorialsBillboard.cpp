/*
 * Shows tutorial text on a board beside a character, one message at a time. ShowMessage and
 * ShowMessages both go through build, which closes the current message and creates a new tree
 * under root; ShowMessages then makes the backdrop react to taps that turn the pages.
 * FadeOutMessage with close set ends in CloseMessage, which drops the tree and clears the node
 * pointers. Those pointers are valid only while root is set, so root is what the methods test.
 */
#include "core/TutorialsBillboard.h"

#include <memory>
#include <utility>

#include "core/Lang.h"
#include "core/SceneHelper.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/ui/ImageView.h"

namespace {

// The board flies in from the distance; the character swings up from lying
// back. Both only decorate.
constexpr float kBoardStartDepth = -1000;
constexpr double kBoardFlySeconds = 1.5;
constexpr float kCharacterStartTiltDegrees = -110;
constexpr double kCharacterSwingSeconds = 2.0;
constexpr float kPictureScale = 0.8f;
const eng::Color3B kTextColor{2, 2, 2};

}  // namespace

TutorialsBillboard* TutorialsBillboard::create() {
    return eng::makeObject<TutorialsBillboard>();
}

bool TutorialsBillboard::init() {
    if (!eng::Node::init()) return false;
    root = nullptr;
    return true;
}

void TutorialsBillboard::build(const std::string& firstText, bool animate, bool leftSide,
                               const std::string& picture, double fadeSeconds) {
    // The old tree has to go first, because the assignments below overwrite the only pointers to
    // it.
    CloseMessage();
    const float screenWidth = static_cast<float>(SceneHelper::CAMERA_WIDTH);
    const float screenHeight = static_cast<float>(SceneHelper::CAMERA_HEIGHT);
    const float side = leftSide ? 1.0f : -1.0f;

    root = eng::Node::create();
    // Opacity cascades, so the single fade on root at the end brings in character, board and text
    // together.
    root->setCascadeOpacity(true);
    root->setOpacity(0);
    addChild(root);

    backdrop = eng::ui::ImageView::create(kBackdropFrame, eng::ui::PictureSource::Frame);
    const eng::Size backdropSize = backdrop->contentSize();
    if (backdropSize.width > 0 && backdropSize.height > 0)
        backdrop->setScale(screenWidth / backdropSize.width, screenHeight / backdropSize.height);
    backdrop->setAnchor(eng::Vec2(0, 0));
    backdrop->setPosition(eng::Vec2(0, 0));
    // At zero opacity of its own the backdrop stays unseen even after root has faded in; it serves
    // to catch taps.
    backdrop->setOpacity(0);
    // Touch stays off unless ShowMessages turns it on, so a message from ShowMessage does not
    // close on a tap.
    backdrop->setTouchEnabled(false);
    backdrop->setSwallowTouches(false);
    root->addChild(backdrop);

    character = eng::ui::ImageView::create(picture, eng::ui::PictureSource::Frame);
    character->setAnchor(eng::Vec2(0.5f, 0));
    // A negative x scale mirrors the picture for the right side. The centred anchor makes it flip
    // in place, so the position needs no correction.
    character->setScale(side * kPictureScale, kPictureScale);
    const float characterWidth = character->contentSize().width;
    const float characterHeight = character->contentSize().height;
    character->setPosition(eng::Vec2(leftSide ? characterWidth / 2 : screenWidth - characterWidth / 2, 0));
    root->addChild(character, 2);

    board = eng::ui::ImageView::create(kBoardFrame, eng::ui::PictureSource::Frame);
    board->setAnchor(eng::Vec2(0.5f, 0.5f));
    board->setScale(side * kPictureScale, kPictureScale);
    const eng::Vec2 boardPlace(leftSide ? characterWidth : screenWidth - characterWidth,
                               characterHeight + 50);
    board->setPosition(boardPlace);
    board->setPositionZ(kBoardStartDepth);
    // The flight runs whether or not animate is set; that flag only controls the character's
    // swing.
    board->runAction(eng::EaseCircleOut::create(
        eng::MoveTo::create(kBoardFlySeconds, eng::Vec3(boardPlace.x, boardPlace.y, 0))));
    root->addChild(board, 3);

    if (animate) {
        character->setRotation3D(eng::Vec3(kCharacterStartTiltDegrees, 0, 0));
        character->runAction(eng::EaseElasticOut::create(
            eng::RotateTo3D::create(kCharacterSwingSeconds, eng::Vec3(0, 0, 0)), 0.3f));
    }

    // The label is a child of the board, so it is sized by the board as
    // drawn and mirrored back with it when the board is.
    const eng::Size boardSize = board->contentSize();
    // A board of 500 by 300 gives 400 by 240 here, so the label is 400 by 220 and centred at (235,
    // 150) in the board's space.
    const eng::Size drawn(boardSize.width * kPictureScale, boardSize.height * kPictureScale);
    text = eng::Label::createWithSystemFont(
        firstText, Lang::TEXT_FONT, kTextFontSize, eng::Size(drawn.width, drawn.height - 20),
        Lang::IsLangRTL() ? eng::TextHAlign::Right : eng::TextHAlign::Left, eng::TextVAlign::Center);
    text->setAnchor(eng::Vec2(0.5f, 0.5f));
    text->setColor(kTextColor);
    text->setPosition(eng::Vec2(drawn.width * 0.5f + 35, drawn.height * 0.5f + 30));
    text->setScaleX(side);
    board->addChild(text, 4);

    board->setVisible(true);
    board->setOpacity(255);
    root->runAction(eng::FadeIn::create(fadeSeconds));
}

void TutorialsBillboard::ShowMessage(const std::string& message, bool animate, bool leftSide,
                                     const std::string& picture, Callback callback) {
    build(message, animate, leftSide, picture, 0.5);
    // The callback runs at once, while the fade is still starting. Nothing of the message is used
    // after it, so it may show or close a message itself.
    if (callback) callback();
}

void TutorialsBillboard::ShowMessages(const std::vector<std::string>& texts, bool animate, bool leftSide,
                                      const std::string& picture, Callback callback) {
    // Returning before build leaves a message already on screen untouched.
    if (texts.empty()) return;
    build(texts.front(), animate, leftSide, picture, 1.0);
    // Taps reach the game below as well: the tutorial may ask the player to
    // tap something while the text shows.
    backdrop->setTouchEnabled(true);
    backdrop->setSwallowTouches(false);

    if (texts.size() == 1) {
        backdrop->setTouchCallback([this](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type == eng::ui::TouchEventType::Ended) FadeOutMessage(true);
        });
        if (callback) callback();
        return;
    }

    // The counter is shared so that copies of the tap callback advance the same page. The texts
    // are captured by value because the caller's list may be gone by the first tap.
    auto page = std::make_shared<std::size_t>(0);
    eng::Label* label = text;
    backdrop->setTouchCallback(
        [this, page, label, texts, callback](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type != eng::ui::TouchEventType::Ended) return;
            ++*page;
            // With three texts, the first tap shows the second, the second tap shows the last and
            // runs the callback, and the third starts the fade. Further taps during the fade also
            // land here, so texts is not read past its end.
            if (*page >= texts.size()) {
                FadeOutMessage(true);
                return;
            }
            label->setString(texts[*page]);
            if (*page == texts.size() - 1 && callback) callback();
        });
}

void TutorialsBillboard::FadeOutMessage(bool close) {
    if (!root) return;
    if (!close) {
        // Without close the message only turns invisible; its nodes and pointers stay until
        // CloseMessage or the next build.
        root->runAction(eng::FadeOut::create(1.0));
        return;
    }
    // The message is removed once the fade has run. A message shown
    // meanwhile replaces root, and the removal of the old root stops this
    // action with it, so the new message is never closed by the old fade.
    root->runAction(
        eng::Sequence::create({eng::FadeOut::create(1.0), eng::Call::create([this] { CloseMessage(); })}));
}

void TutorialsBillboard::CloseMessage() {
    if (!root) return;
    // The pointers are cleared before the tree is removed, so none of them refers to a node that
    // the removal may destroy. A second call finds no root and does nothing.
    eng::Node* leaving = root;
    root = nullptr;
    backdrop = nullptr;
    character = nullptr;
    board = nullptr;
    text = nullptr;
    leaving->setVisible(false);
    leaving->removeFromParent(true);
}
