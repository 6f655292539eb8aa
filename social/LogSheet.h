#pragma once
// The sprite sheet of the log rows and the duel and profile pages (row
// backgrounds, splashes, stars, the replay buttons), and the gem shop's
// sheet for the small stars. The home's loading does not count them: the
// pages load them the first time they are built.

#include "engine/SpriteFrameCache.h"

inline constexpr const char* kLogSheet = "icons3/logs.plist";
inline constexpr const char* kStarSheet = "icons3/gems.plist";

inline void loadLogSheets() {
    for (const char* sheet : {kLogSheet, kStarSheet})
        if (!eng::SpriteFrameCache::hasFrameList(sheet)) eng::SpriteFrameCache::addFrameList(sheet);
}
