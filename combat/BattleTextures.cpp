/*
 * Builds lists of picture paths from the building table and loads them into the texture cache. A
 * caller fills a queue with one of the queue methods and hands it to load(), which empties it from
 * the back, so the shared pictures queued last are loaded first.
 */
#include "combat/BattleTextures.h"

#include "base/StructureManager.h"
#include "engine/AssetSizes.h"
#include "engine/FileUtils.h"
#include "engine/TextureCache.h"

namespace {

constexpr int kLevels = 5;

// Without a table object no type is queued, and the caller still adds the shared pictures.
void queueTypes(std::vector<std::string>& queue, bool everyLevel) {
    const rapidjson::Document& table = StructureManager::getStructuresInfo();
    if (!table.IsObject()) return;
    for (auto it = table.MemberBegin(); it != table.MemberEnd(); ++it) {
        const std::string type(it->name.GetString(), it->name.GetStringLength());
        const std::string folder = "buildings/" + type + "/";
        queue.push_back(folder + "icon.png");
        queue.push_back(folder + "0.png");
        if (!everyLevel) continue;
        // The animated defenses keep one picture per turn of their barrel.
        int frames = 0;
        if (type == "canon" || type == "turret")
            frames = 16;
        else if (type == "weaponry")
            frames = 14;
        // An animated type has a folder per level with frames from 0, so canon adds 5 x 16 = 80
        // paths such as canon/1/0.png; other types add five single pictures.
        for (int level = 1; level <= kLevels; ++level) {
            if (frames == 0) {
                queue.push_back(folder + std::to_string(level) + ".png");
                continue;
            }
            for (int frame = 0; frame < frames; ++frame)
                queue.push_back(folder + std::to_string(level) + "/" + std::to_string(frame) + ".png");
        }
    }
}

void queueShared(std::vector<std::string>& queue) {
    for (int ground = 2; ground <= 6; ++ground)
        queue.push_back("buildings/ground" + std::to_string(ground) + ".png");
    for (const char* picture : {"modal/frame.png", "modal/title_bar.png", "menu/button.png",
                                "menu/button_pressed.png", "bars/moneyEmpty.png", "bars/moneyFull.png"})
        queue.emplace_back(picture);
}

}  // namespace

void BattleTextures::queueCurrent(std::vector<std::string>& queue) {
    queueTypes(queue, false);
    queueShared(queue);
}

void BattleTextures::queueAll(std::vector<std::string>& queue) {
    queueTypes(queue, true);
    queueShared(queue);
}

int BattleTextures::load(std::vector<std::string>& queue) {
    eng::AssetSizes::ensureLoaded();
    int added = 0;
    while (!queue.empty()) {
        // Copied, not referenced, because pop_back destroys the string. Popping before the check
        // also lets an unknown picture leave the queue, so the loop ends.
        const std::string picture = queue.back();
        queue.pop_back();
        if (!eng::AssetSizes::manifestSize(picture) && !eng::FileUtils::exists(picture)) continue;
        if (eng::TextureCache::add(picture)) ++added;
    }
    return added;
}
