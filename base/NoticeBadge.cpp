/*
 * Builds a small node tree (holder, tappable picture, text), hangs it in the world layer and fades
 * it through actions on the holder. The methods share holder_: while it is set, create refuses,
 * and while it is empty, the fades and remove do nothing. A plain fade out leaves the tree in
 * place, so the owner can fade it in again or pass the removal to fadeOutThen.
 */
#include "base/NoticeBadge.h"

#include <utility>

#include "base/Building.h"
#include "base/Job.h"
#include "base/JobManager.h"
#include "core/HHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"

namespace {
// Height of one tile of footprint in the picture, for the badge's lift.
constexpr float kUnitsPerTileHeight = 44;
// The badge fades on an action of its own, so that a fade in cancels a fade
// out that is still running (and its removal at the end).
constexpr int kFadeTag = 4401;
}  // namespace

bool NoticeBadge::create(Building* building, const std::string& text, int fontSize, const Style& style) {
    if (holder_ || !building) return false;
    eng::Sprite* picture = eng::Sprite::create(kPicture);
    if (!picture) {
        eng::Log::warn("NoticeBadge", std::string("no picture \"") + kPicture + "\"; no badge");
        return false;
    }
    picture->setScale(1);
    if (!style.pictureName.empty()) picture->setName(style.pictureName);

    eng::Label* text_ = createSystemFontLabel(text, fontSize, eng::Size(), true);
    if (text_) {
        text_->setTextColor(eng::Color4B(0, 0, 0, 255));
        text_->setAnchor(eng::Vec2(0.5f, 0.4f));
        text_->setPosition(picture->contentSize().width / 2, picture->contentSize().height / 2);
        if (!style.labelName.empty()) text_->setName(style.labelName);
        picture->addChild(text_);
    }

    eng::MenuItemSprite* menuItem = eng::MenuItemSprite::create(picture);
    if (!menuItem) return false;
    menuItem->setAnchor(eng::Vec2(0.5f, 0.5f));
    // Scales the picture to the wanted width: one 700 units wide with a style width of 350 gets
    // 0.5. The test avoids a division by zero.
    if (menuItem->contentSize().width > 0) menuItem->setScale(style.width / menuItem->contentSize().width);
    // A building 6 tiles high with no raise puts the badge at 44 * 6 = 264 above the holder.
    menuItem->setPosition(0, kUnitsPerTileHeight * building->getSize().y + style.raise);
    if (!style.itemName.empty()) menuItem->setName(style.itemName);

    eng::Node* node = eng::Node::create();
    node->addChild(menuItem);
    building->attached.push_back(node);
    if (building->sceneManager && building->sceneManager->worldLayer) {
        const int z = building->getSprite() ? building->getSprite()->localZ() : 0;
        building->sceneManager->worldLayer->addChild(node, z);
    }
    node->setPosition(building->getIsoLocation());
    node->setOpacity(0);
    // The fades act on the holder alone; cascading carries its opacity to the picture and the
    // text.
    node->setCascadeOpacity(true);

    holder_ = node;
    label_ = text_;
    item_ = menuItem;
    fadeIn();
    return true;
}

void NoticeBadge::remove(Building* building) {
    if (!holder_) return;
    eng::Node* node = holder_.get();
    if (building) {
        auto& nodes = building->attached;
        for (auto it = nodes.begin(); it != nodes.end();) it = *it == node ? nodes.erase(it) : it + 1;
    }
    // holder_ is reset only after this, so its reference keeps the node alive while it is being
    // detached.
    if (node->parent()) node->removeFromParent(true);
    holder_.reset();
    label_.reset();
    item_.reset();
}

void NoticeBadge::fadeIn() {
    if (!holder_) return;
    holder_->stopAllActionsByTag(kFadeTag);
    holder_->runAction(eng::FadeIn::create(kFadeSeconds), kFadeTag);
}

void NoticeBadge::fadeOut() {
    if (!holder_) return;
    holder_->stopAllActionsByTag(kFadeTag);
    holder_->runAction(eng::FadeOut::create(kFadeSeconds), kFadeTag);
}

void NoticeBadge::fadeOutThen(std::function<void()> done) {
    // Without a badge, done is dropped, not called.
    if (!holder_) return;
    holder_->stopAllActionsByTag(kFadeTag);
    // Both steps run as one action under the fade tag, so a fadeIn before the end also stops the
    // pending call to done.
    holder_->runAction(
        eng::Sequence::create({eng::FadeOut::create(kFadeSeconds), eng::Call::create(std::move(done))}),
        kFadeTag);
}

void NoticeBadge::setText(const std::string& text) {
    if (label_) label_->setString(text);
}

bool NoticeBadge::hasRunningJob(Building* building, bool ignoreHostedConstructions) {
    for (Job* job : JobManager::getActiveJobsByStructure(building)) {
        // A finished job is still listed while the job-finish listeners run; with no time left it
        // must not count as running.
        if (!job || !(job->remainingSeconds > 0)) continue;
        // True for a job this building hosts for another building, such as a construction. A job
        // whose target is not a building, or is missing, is not hosted in this sense and still
        // counts.
        const bool hosted =
            job->parent == building && job->target != building && job->target && job->target->isBuilding();
        if (ignoreHostedConstructions && hosted) continue;
        return true;
    }
    return false;
}
