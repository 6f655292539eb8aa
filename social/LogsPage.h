#pragma once
// The logs page: the raids the player made and suffered, the friendly duels
// and the messages, one tab each, built afresh from the home scene's four row
// lists every time it opens (PageServices::LogsPageShow). Battle rows carry
// their weapons, a replay button (through the home's replay listener) and,
// for suffered raids, a revenge button; a duel row opens the duel page.
//
// Duel answers change the home's duel items whether or not the page is
// open (applyDuelState), so a page opened later shows the true state.
//
// Main thread only.

#include <functional>
#include <map>
#include <string>

#include "engine/Ref.h"

class AttackLogItem;
class DefendLogItem;
class DuelLogItem;
class MessageLogItem;
class ModalLayer;
class SceneManager;
class VillageScene;

namespace eng::ui {
class ListView;
class Widget;
}  // namespace eng::ui

class LogsPage {
public:
    LogsPage() = delete;

    static constexpr int kWidth = 850;
    static constexpr int kHeight = 500;
    static constexpr float kRowWidth = 830;
    static constexpr float kRowDesignWidth = 1332;
    static constexpr float kRowDesignHeight = 179;
    static constexpr int kAttackTab = 0;
    static constexpr int kDefendTab = 1;
    static constexpr int kDuelTab = 2;
    static constexpr int kMessageTab = 3;

    // ---- Rows -----------------------------------------------------------------
    // "weapon:kind" -> count of a row's weapons text ("pistol-3-female,..."),
    // by key; entries of weapons the weapons table lacks, or of fewer than
    // three parts, are skipped, and a repeated key keeps its first count.
    static std::map<std::string, int> GetWeaponsList(const std::string& weapons);
    static eng::ui::Widget* attackRow(const AttackLogItem& item);
    static eng::ui::Widget* defendRow(const DefendLogItem& item);
    // A state outside 1..7 is stored as 3 (denied) when the row is built.
    static eng::ui::Widget* duelRow(DuelLogItem& item, SceneManager* world);
    static eng::ui::Widget* messageRow(const MessageLogItem& item);
    // The language key of a duel state.
    static const char* duelStateKey(int state);
    // What a tap on a duel row does: a text for a pending, denied or blocked
    // duel, else the duel page.
    static void tapDuelRow(const DuelLogItem& item, SceneManager* world);
    // Only http and https links are handed to the host.
    static bool isWebLink(const std::string& link);

    // ---- Page -----------------------------------------------------------------
    static void show(VillageScene* home, int tab);
    // The open page's list of that tab; none while the page is closed.
    static eng::ui::ListView* listOf(int tab);
    // Every duel item of the current home with that id takes the state, and
    // the open page's row shows it.
    static void applyDuelState(int duelId, int state);

    // The duel page of the competitive pages (DuelManager::showDuel); filled
    // at start-up by CompetitivePages::registerAll.
    static inline std::function<void(SceneManager* world, int duelId)> ShowDuel;

    // The open page and its duel list; empty once closed.
    static inline eng::WeakRef<ModalLayer> sWindow;
    static inline eng::WeakRef<eng::ui::ListView> sDuelList;
    // The home whose lists the page last showed.
    static inline eng::WeakRef<VillageScene> sHome;

    // Fills the home's logs slot (start-up).
    static void install();
    static void reset();
};
