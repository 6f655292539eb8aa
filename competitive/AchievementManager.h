#pragma once
// Seven achievements pay gems for reaching levels of seven measures of
// progress (money earned, bank level, oil earned, office level, roads,
// respect, attacks won). The stars gained are counted here from the game's
// own state whenever the event that moves a measure fires; the stars
// claimed come from the home record and grow by one per claim, which the
// server checks against the account before it pays.
//
// Two things differ from a claim that pays at once: the reward is credited
// from the server's reply (the server's figure when it gives one), and a
// refused claim credits nothing and changes no star; while a claim waits
// for its reply the tile's button stays disabled, so one star is never
// claimed twice.
//
// A class of statics; the tiles live from SetUp (the home record) to cleanUp
// (the home scene's destruction). Main thread only.

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TileListPanel.h"
#include "engine/Types.h"

namespace eng::ui {
class Button;
}

class TileItemAchievement : public TileItem {
public:
    static constexpr const char* kLayout = "AchievementItem.json";
    static constexpr const char* kParticle = "particles/achievementParticle/AchievementParticle.plist";
    static constexpr float kTileScale = 0.92f;
    static constexpr int kParticleZ = 20000;
    // The node the particle goes into, counted up from the tile's display.
    static constexpr int kParticleParentLevels = 5;

    TileItemAchievement(std::string title, std::string baseName, int gainedStar, int usedStar,
                        std::string starOnImage, std::string starOffImage, std::string diamondIcon,
                        const rapidjson::Value* entry);
    ~TileItemAchievement() override;

    // Builds the tile from its layout; false when the layout is missing.
    bool MakeDisplayObjects(eng::Size tileSize, int columnCount) override;

    // Both take the absolute value, kept within 0..3.
    void SetGainedStar(int stars);
    // Also moves reward and description to the level shown, min(used + 1, 3).
    void SetUsedStar(int stars);
    int GetGainedStar() const { return gainedStar_; }
    int GetUsedStar() const { return usedStar_; }
    int GetReward() const { return reward_; }
    const std::string& GetDescription() const { return description_; }
    const std::string& GetBaseName() const { return baseName_; }
    // Every star gained is claimed (or all three are).
    bool IsDone() const { return usedStar_ == 3 || usedStar_ >= gainedStar_; }
    bool IsClaiming() const { return claiming_; }

    // The claim of the next star: nothing when none is waiting or a claim is
    // under way; otherwise the request, and on its reply the credit.
    void Claim();
    // Stars, background, labels and button as the state says.
    void RefreshDisplay();
    eng::ui::Button* GetButton() const;

private:
    void onClaimReply(int level, int reward, bool success, int creditedGems);
    void showParticle();

    const rapidjson::Value* entry_;
    int reward_ = 0;
    int gainedStar_ = 0;
    int usedStar_ = 0;
    std::string baseName_;
    std::string description_;
    std::string starOnImage_;
    std::string starOffImage_;
    std::string diamondIcon_;
    bool claiming_ = false;
    // Reply callbacks hold it weakly: a reply after cleanUp finds no tile.
    std::shared_ptr<TileItemAchievement*> self_;
};

class AchievementManager {
public:
    static constexpr const char* kTableFile = "json/achievements.j";
    // Display order; also the members of the home record and the request.
    static const char* const kKeys[7];

    AchievementManager() = delete;

    static void SetUp(const rapidjson::Value& claimed);
    static void SetTotalWinCount(int wins);
    // A new strip of the seven tiles, or none before SetUp.
    static TileListPanel* Display(eng::Size size, int columns, float ignored, float distance);
    static void CheckHavingActiveItem();
    static const rapidjson::Value& getAchievementsInfo();
    // Null when the table has no such member.
    static const rapidjson::Value* getAchievementInfo(const std::string& key);
    // Frees the tiles and the table and forgets the win count.
    static void cleanUp();

    // Stars for a measure (0 below the first threshold).
    static int starsForTotal(long long total);  // rockefeller, oil_master
    static int starsForBankLevel(int level);    // banker
    static int starsForOfficeLevel(int level);  // the_boss
    static int starsForRoads(int roads);        // mayor
    static int starsForRespect(int respect);    // gentleman
    static int starsForWins(int wins);          // fighter

    // The checkers, as their events run them.
    static void checkRockefeller();
    static void checkBanker();
    static void checkOilMaster();
    static void checkTheBoss();
    static void checkMayor(class IGameObj* built);
    static void checkGentleman();
    static void checkFighter();

    static inline std::vector<TileItemAchievement*> _itemsList;
    static inline TileItemAchievement* _item01 = nullptr;
    static inline TileItemAchievement* _item02 = nullptr;
    static inline TileItemAchievement* _item03 = nullptr;
    static inline TileItemAchievement* _item04 = nullptr;
    static inline TileItemAchievement* _item05 = nullptr;
    static inline TileItemAchievement* _item06 = nullptr;
    static inline TileItemAchievement* _item07 = nullptr;
    static inline int _currentFighterWinCount = 0;
    static inline std::unique_ptr<rapidjson::Document> achievementsInfo;

private:
    static void gain(TileItemAchievement* tile, int stars);
    static void cleanUpTiles();
};
