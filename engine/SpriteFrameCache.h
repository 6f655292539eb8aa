#pragma once
// The shared sprite-frame cache, filled from frame-list files (JSON, kept
// under the "….plist" names the game uses) and looked up by frame name.
// Frames are kept until removed or cleared, so leak checks after a scene
// reset can return to their baseline.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/SpriteFrame.h"

namespace eng {

class SpriteFrameCache {
public:
    // Adds every frame of the list, or none of them: a missing or malformed
    // list (or one bad frame in it) gives a log line, the name in the missing
    // assets and false. A frame name already cached is replaced, so the list
    // read last wins. The sheet's texture comes from the texture cache; a
    // missing texture is recorded but its frames are still added. Main thread.
    static bool addFrameList(const std::string& listName);
    static bool hasFrameList(const std::string& listName);
    // Removes the frames that list added (and that no later list replaced).
    static std::size_t removeFrameList(const std::string& listName);

    // Adds or replaces a frame made in code, under its own name.
    static void add(SpriteFrame* frame);
    // The frame or none; a miss is not recorded here, the caller decides
    // whether it is an error.
    static SpriteFrame* find(const std::string& frameName);
    static bool remove(const std::string& frameName);
    static void clear();
    static std::size_t count();
    // Cached frame names, sorted.
    static std::vector<std::string> frameNames();
};

}  // namespace eng
