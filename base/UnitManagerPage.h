#pragma once
// The unit management page of the home: the player's soldiers as cards, the
// details of the one shown, the weapon types it may carry (four slots, a tick
// on the carried one) and its upgrade at the gym. Opened by the HUD's units
// button and by OpenUnitManager (the gym's menu).
//
// Each opening rebuilds the page from UnitManager::units and the tables. The
// page's state lives here while its window is open; main thread only.

#include <string>
#include <vector>

#include "base/Unit.h"
#include "core/ModalLayer.h"
#include "engine/Action.h"
#include "engine/Ref.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"

namespace eng {
class Action;
class Node;
namespace ui {
class ImageView;
class ScrollView;
class Text;
class Widget;
}  // namespace ui
}  // namespace eng

class ModalLayer;
class SceneManager;
class Unit;

class UnitManagerPage {
public:
    static constexpr int kSlotCount = 4;
    static constexpr double kChangeEffectSeconds = 0.8;

    // Opens the page in the scene; none when the scene has no window layer.
    static ModalLayer* show(SceneManager* world);
    // What a card's tap does: shows the soldier on the open page.
    static void showSoldier(Unit* soldier);
    // A slot's tap, for the soldier the slot was set up for. The slot acts
    // only while that soldier is the one shown.
    static void tapSlot(int slot, const std::string& weaponType, const std::string& title, Unit* soldier);
    // The upgrade button's tap: asks, then trains the shown soldier.
    static void tapUpgrade();

    // Whether the soldier can train now (a gym, below its top level, the gym's
    // level high enough for the next).
    static bool isUpgradable(Unit* soldier);
    // "speed_slow", "speed_moderate" or "speed_fast".
    static const char* speedClass(float speed);
    // The soldier's carried weapon type ("pistol" when it has none) and its
    // gender word for pictures.
    static std::string genderWord(const Unit* soldier);

    // ---- State of the open page -----------------------------------------------
    // The background of the card shown as selected.
    static inline eng::WeakRef<eng::ui::ImageView> selectedUnitCard;
    static inline int tickedWeaponSlot = 0;
    static inline eng::RefPtr<eng::Action> upgradeStampBlink;
    static inline eng::WeakRef<ModalLayer> window;
    static inline eng::WeakRef<eng::ui::Widget> content;
    static inline eng::WeakRef<eng::ui::ScrollView> cardList;
    // The soldier on show, and the card icon of each soldier.
    static inline eng::WeakRef<Unit> shown;
    struct Card {
        eng::WeakRef<Unit> soldier;
        eng::WeakRef<eng::ui::ImageView> background;
        eng::WeakRef<eng::ui::ImageView> icon;
    };
    static inline std::vector<Card> cards;

    // Forgets the page (scene change, tests).
    static void reset();
};
