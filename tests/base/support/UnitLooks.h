#pragma once
// What a unit's sprite shows: the frames of the picture loop it runs, and
// the frames of one of its walking loops.

#include <string>
#include <vector>

#include "base/Unit.h"
#include "engine/Action.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInterval.h"
#include "engine/Sprite.h"

namespace unittests {

struct ShownLoop {
    std::vector<std::string> frames;
    bool loops = false;
};

inline ShownLoop shownLoop(eng::Sprite* sprite) {
    ShownLoop shown;
    eng::Action* action = sprite->actionByTag(Unit::kAnimationTag);
    if (auto* forever = dynamic_cast<eng::RepeatForever*>(action)) {
        shown.loops = true;
        action = forever->inner();
    }
    if (auto* animation = dynamic_cast<eng::FrameAnimation*>(action)) shown.frames = animation->frameNames();
    return shown;
}

inline std::vector<std::string> walkFrames(Unit& unit, int direction) {
    auto* forever = dynamic_cast<eng::RepeatForever*>(unit.walkLoops.at(direction - 1).get());
    auto* animation = forever ? dynamic_cast<eng::FrameAnimation*>(forever->inner()) : nullptr;
    return animation ? animation->frameNames() : std::vector<std::string>();
}

}  // namespace unittests
