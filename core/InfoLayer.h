#pragma once
// The HUD layer every scene hands to its scene manager. Beside the counters
// the HUD code adds to it as plain children, it keeps an ordered list of
// clickable items: a scene's tap handler offers each tap to them first,
// before the tap reaches the map.

#include <functional>
#include <vector>

#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Types.h"

// A node shown on the HUD and what a tap on it does. The callback answers
// true when it takes the tap (the map then never sees it).
class HMenuItem : public eng::Ref {
public:
    using Callback = std::function<bool()>;

    // None, with a log line, without a node.
    static HMenuItem* create(eng::Node* node, Callback callback);
    bool init(eng::Node* node, Callback callback);

    eng::Node* getNode() const { return node_.get(); }
    // Runs the callback; false when there is none.
    bool activate() const { return callback_ ? callback_() : false; }

private:
    eng::RefPtr<eng::Node> node_;
    Callback callback_;
};

class InfoLayer : public eng::Layer {
public:
    static InfoLayer* create();

    // Appends the item and shows its node on this layer; answers true. An
    // item without a node, or whose node has another parent, is refused
    // with a log line (false).
    bool addObject(HMenuItem* item);
    // Drops every entry equal to the item, keeping the others' order, and
    // takes its node off the layer with clean-up; answers true.
    bool removeObject(HMenuItem* item);

    // Offers a tap at a screen point to every item whose node's box holds
    // it, in list order; answers whether any callback took it. Every such
    // item runs, even after one has taken the tap. A callback may add or
    // remove items: the walk goes over the list as it was when the tap came.
    bool offerTap(eng::Vec2 screenPoint);

    const std::vector<eng::RefPtr<HMenuItem>>& items() const { return items_; }

private:
    std::vector<eng::RefPtr<HMenuItem>> items_;
};
