#pragma once
// The rankings window: the players' and the gangs' leaderboards in two
// tabs, each the top entries and, after a gap, the entries around the
// player's own place. The HUD's ranking button opens it (650 x 500);
// tapping a player opens his profile, tapping a gang its information
// window without a join button.
//
// A class of statics, like every page of the home. Main thread only; the
// window is the scene's and is forgotten on BeforeSceneChange, after which
// a late reply touches nothing.

#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "social/SocialReplies.h"

namespace eng {
class Sprite;
namespace ui {
class ListView;
}
}  // namespace eng
class ModalLayer;
class SceneManager;

class RankingManager {
public:
    RankingManager() = delete;

    using RankingInfoPack = social::RankingEntry;

    static constexpr int kPlayersTab = 0;
    static constexpr int kGangsTab = 1;
    static constexpr float kRowWidth = 620;
    static constexpr float kRowHeight = 52;
    static constexpr const char* kSpacerName = "spacer";
    static constexpr const char* kLevelIconName = "levelIcon";
    static constexpr const char* kFifthName = "fifth";

    static inline eng::WeakRef<ModalLayer> sModalLayer;
    static inline eng::WeakRef<eng::Sprite> sLoadingIcon;
    static inline eng::WeakRef<eng::ui::ListView> uListView;
    static inline eng::WeakRef<eng::ui::ListView> gListView;

    // Builds the window on the first call of a scene, else shows it again;
    // then asks for the players' ranking, whose reply asks for the gangs'.
    static void GetView(SceneManager* scene, eng::Size size);
    static ModalLayer* GetModal();

    // Fills `list`: the top rows, then (when there are any) a spacer and the
    // player's own rows; a tap raises ShowProfileEvent (players) or
    // ShowClanInfo with source 0 (gangs).
    static void FillList(eng::ui::ListView* list, const std::vector<RankingInfoPack>& top,
                         const std::vector<RankingInfoPack>& mine, bool players);

    // Fills the home's ranking slot (start-up).
    static void install();
    static void reset();

private:
    static void build(SceneManager* scene, eng::Size size);
    static void requestPlayers();
    static void requestGangs();
};
