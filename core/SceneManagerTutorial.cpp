// The tutorial services of the world: the global flag and step name, the
// pointer arrow and the scene's message board.

#include <utility>

#include "core/SceneManager.h"
#include "core/TutorialsBillboard.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

constexpr float kArrowBobDistance = 20;
constexpr double kArrowBobSeconds = 0.25;

// The scene's board, made on first use; the popup layer owns it from then on
// and keeps it for the scene's life.
TutorialsBillboard* sceneBoard(SceneManager& world) {
    if (world.tutorialsBillboard) return world.tutorialsBillboard;
    if (!world.popupLayer) {
        eng::Log::error("tutorial", "no popup layer to show the tutorial board on");
        return nullptr;
    }
    world.tutorialsBillboard = TutorialsBillboard::create();
    world.popupLayer->addChild(world.tutorialsBillboard, SceneManager::kTutorialBoardZ);
    return world.tutorialsBillboard;
}

}  // namespace

void SceneManager::SetTutorialMode(bool mode, const std::string& state) {
    _tutorialMode = mode;
    if (!state.empty()) _tutorialState = state;
}

bool SceneManager::GetTutorialMode() {
    return _tutorialMode;
}

void SceneManager::SetTutorialState(const std::string& state) {
    _tutorialState = state;
}

std::string SceneManager::GetTutorialState() {
    return _tutorialState;
}

void SceneManager::ShowTutorialPointerArrow(eng::Node* node, eng::Vec2 offset, bool hideOld, float scale,
                                            float rotation) {
    if (!_tutorialMode || !node) return;
    // One arrow at a time, whatever hideOld says: an earlier arrow left
    // bobbing beside the new one points the player at a spent step.
    static_cast<void>(hideOld);
    hideTutorialPointerArrow();

    tutorialArrow = eng::Node::create();
    tutorialArrow->setAnchor(eng::Vec2(0.5f, 0.5f));
    tutorialArrow->setScale(scale);
    eng::Sprite* arrow = eng::Sprite::createWithFrameName(kTutorialArrowFrame);
    if (!arrow) arrow = eng::Sprite::create();
    tutorialArrow->addChild(arrow);

    const eng::Size size = node->contentSize();
    tutorialArrow->setPosition(eng::Vec2(size.width * 0.5f + offset.x, size.height + offset.y));

    const eng::Vec2 place = arrow->position();
    arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::MoveTo::create(kArrowBobSeconds, eng::Vec2(place.x, place.y - kArrowBobDistance)),
         eng::MoveTo::create(kArrowBobSeconds, eng::Vec2(place.x, place.y + kArrowBobDistance))})));

    tutorialArrowWatch = eng::WeakRef<eng::Node>(tutorialArrow);
    node->addChild(tutorialArrow);
    tutorialArrow->setRotation(rotation);
}

void SceneManager::hideTutorialPointerArrow() {
    // The arrow lives on the node it points at; once that node has gone the
    // arrow has gone with it and only the member needs clearing.
    if (tutorialArrow && tutorialArrowWatch.get() == tutorialArrow && tutorialArrow->parent()) {
        tutorialArrow->setVisible(false);
        tutorialArrow->removeFromParent(true);
    }
    tutorialArrow = nullptr;
    tutorialArrowWatch = eng::WeakRef<eng::Node>();
}

void SceneManager::ShowTutorialMessage(const std::string& text, bool animate, bool leftSide,
                                       std::function<void()> callback) {
    if (!_tutorialMode) return;
    TutorialsBillboard* board = sceneBoard(*this);
    if (!board) return;
    board->ShowMessage(text, animate, leftSide, kTutorialCharacterFrame, std::move(callback));
}

void SceneManager::ShowTutorialMessages(const std::vector<std::string>& texts, bool animate, bool leftSide,
                                        std::function<void()> callback) {
    if (!_tutorialMode) return;
    TutorialsBillboard* board = sceneBoard(*this);
    if (!board) return;
    board->ShowMessages(texts, animate, leftSide, kTutorialCharacterFrame, std::move(callback));
}
