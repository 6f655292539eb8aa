/*
 * Keeps the HUD's clickable items in an ordered list and ties each one's place in it to its node
 * being a child of the layer. addObject and removeObject change both together, and offerTap reads
 * both to decide which callbacks a tap runs.
 */
#include "core/InfoLayer.h"

#include <algorithm>

#include "engine/Log.h"

namespace {
constexpr const char* kLogTag = "hud";
}

HMenuItem* HMenuItem::create(eng::Node* node, Callback callback) {
    return eng::makeObject<HMenuItem>(node, std::move(callback));
}

bool HMenuItem::init(eng::Node* node, Callback callback) {
    if (!node) {
        eng::Log::warn(kLogTag, "a HUD item needs a node");
        return false;
    }
    node_ = node;
    callback_ = std::move(callback);
    return true;
}

InfoLayer* InfoLayer::create() {
    return eng::makeObject<InfoLayer>();
}

bool InfoLayer::addObject(HMenuItem* item) {
    if (!item || !item->getNode()) {
        eng::Log::warn(kLogTag, "addObject: no item");
        return false;
    }
    eng::Node* node = item->getNode();
    if (node->parent() && node->parent() != this) {
        eng::Log::warn(kLogTag, "addObject: the item's node is shown elsewhere");
        return false;
    }
    // The list may hold the same item twice: the node is added only the first time, and a tap then
    // runs the callback once per entry.
    items_.emplace_back(item);
    if (!node->parent()) addChild(node);
    return true;
}

bool InfoLayer::removeObject(HMenuItem* item) {
    if (!item) return true;
    // The list may hold the last reference, and the item's node is still read after the erase.
    eng::RefPtr<HMenuItem> keep(item);
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [item](const eng::RefPtr<HMenuItem>& entry) { return entry.get() == item; }),
                 items_.end());
    if (eng::Node* node = item->getNode(); node && node->parent() == this) removeChild(node, true);
    return true;
}

bool InfoLayer::offerTap(eng::Vec2 screenPoint) {
    // The items' boxes are in this layer's space; the HUD normally sits at
    // the origin unscaled, where both spaces agree.
    const eng::Vec2 local = worldToLocal(screenPoint);
    // The copy also keeps items alive that a callback removes during the walk.
    const std::vector<eng::RefPtr<HMenuItem>> snapshot = items_;
    bool taken = false;
    for (const auto& item : snapshot) {
        eng::Node* node = item->getNode();
        // The parent is checked at each step, so an item that an earlier callback took off the HUD
        // is skipped.
        if (node->parent() != this || !node->boundingBoxContains(local)) continue;
        if (item->activate()) taken = true;
    }
    return taken;
}
