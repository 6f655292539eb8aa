/*
 * Adds the gem sheet's frames to the cache unless already there.
 */
#include "competitive/GemSheet.h"

#include "engine/SpriteFrameCache.h"

void loadGemSheet() {
    if (!eng::SpriteFrameCache::hasFrameList(kGemSheet)) eng::SpriteFrameCache::addFrameList(kGemSheet);
}
