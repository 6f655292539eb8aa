/*
 * Builds two lists of runner steps around a friendly duel, raids and a gang's oil request. The
 * other accounts' turns are played by calling the server's route functions in their name, while
 * the player's turns are taps on the widgets on screen. A step pairs an action with a condition
 * that returns false until the result shows, so the conditions are written to be called
 * repeatedly. The lambdas of one list share a DuelState that carries taps, ids and gem counts from
 * step to step, which makes the order of the steps matter.
 */
#include "app/DuelFlow.h"

#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "app/SessionWords.h"
#include "base/GemManager.h"
#include "base/UserManager.h"
#include "combat/ReplayScene.h"
#include "competitive/DuelManager.h"
#include "core/Base64Url.h"
#include "core/EventManager.h"
#include "core/IArg.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/TabView.h"
#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/FormFields.h"
#include "devserver/FriendlyDuelRoutes.h"
#include "devserver/LogRoutes.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/UiInjection.h"
#include "social/ClanChatManager.h"
#include "social/LogsPage.h"
#include "social/ProfileManager.h"
#include "village/VillageScene.h"

namespace app {

namespace {

const std::string kRivalName = "Darya";
// Sent as the invitation's prize and also the exact number of gems the player must lose on
// accepting before the accept step passes.
constexpr int kPrize = 30;
// Windows grow open before their buttons take touches.
constexpr double kWindowOpenSeconds = 2;
// A raid that takes two stars. It takes no loot, so the home the first
// process leaves stays the one the server keeps.
constexpr const char* kDestruction = "77";
// The raid's record: the soldier deployed at tick 120, the end at tick 400.
std::string raidUpload(int soldier) {
    // The id is spliced in as a JSON string, so soldier 7 gives "u":"7". Callers append the
    // encoded result to a form body as it is, without formEncode.
    return base64_encode(R"([{"e":"2","t":"120","u":")" + std::to_string(soldier) +
                         R"(","p":"3,20","dt":"0.0166667"},{"e":"4","t":"400","dt":"0.0166667"}])");
}

// Progress that must outlive a single call. The lambdas hold it through a shared_ptr because they
// run after the function that created it has returned.
struct DuelState {
    // The username the server routes act for, not the display name. The oil steps store the asking
    // gang mate's username here instead.
    std::string rival;
    int rivalId = 0;
    // The server's id of the duel. The donate step reuses the field for the asker's oil before the
    // gift.
    int duelId = 0;
    // Stays 0 until the server has answered the finished raid with a log id; the setup step waits
    // for a value above 0.
    int raidLogId = 0;
    int gemsBefore = 0;
    // Simulated time at which the current wait began; a negative value means that no wait has
    // started.
    double waitFrom = -1;
    // Set once a step's first tap has landed, so that repeated calls of the condition move on to
    // the next stage instead of tapping again.
    bool tapped = false;
    bool confirmed = false;
    int replayAsked = 0;
};

// True once `seconds` have passed since the first call after a reset.
bool waited(Runner& r, DuelState& state, double seconds = kWindowOpenSeconds) {
    // The first call starts the clock, so a wait begun at 40.0 passes from 42.0 on with the
    // default of 2 seconds. It keeps passing until waitFrom is set back to -1, so a second wait in
    // the same step needs that reset first.
    if (state.waitFrom < 0) state.waitFrom = r.simulatedSeconds();
    return r.simulatedSeconds() - state.waitFrom >= seconds;
}

// Clears the progress of one step but keeps the ids and the gem count, which later steps still
// read. Without it a `tapped` left from an earlier step would make the next one skip its first
// tap.
void nextTap(DuelState& state) {
    state.waitFrom = -1;
    state.tapped = false;
    state.confirmed = false;
}

// Taps the accept button of the newest question box once it has opened.
bool confirmNewest(Runner& r, DuelState& state) {
    // Stays true after the tap, so a condition can go on calling this while it waits for the
    // server's side of the result.
    if (state.confirmed) return true;
    const std::vector<ModalLayer*> windows = openWindows(currentHome());
    // The empty check comes first so that the clock does not start before a window is there.
    if (windows.empty() || !waited(r, state)) return false;
    for (eng::Node* child : windows.back()->children()) {
        auto* menu = dynamic_cast<eng::Menu*>(child);
        // The question's buttons are recognised as a menu of two items that is not the window's
        // own close menu.
        if (!menu || menu == windows.back()->getCloseMenu() || menu->children().size() != 2) continue;
        // The second item accepts. The donate step needs the first one and therefore walks the
        // menu itself.
        auto* accept = dynamic_cast<eng::MenuItem*>(menu->children()[1]);
        if (accept && eng::ui::tapMenuItem(accept)) {
            state.confirmed = true;
            r.note("accepted the question");
        }
        // The walk ends at the first matching menu even if the tap did not land; the next call
        // then tries again without a new wait.
        break;
    }
    return state.confirmed;
}

// Selects the logs page's tab as a tap on its header does.
void selectTab(int tab) {
    // Does nothing while the logs page is closed. The tab number is used as an index without a
    // check, so it must be one of the page's tabs.
    ModalLayer* window = LogsPage::sWindow.get();
    if (!window) return;
    for (eng::Node* child : window->getContentArea()->children())
        if (auto* tabs = dynamic_cast<TabView*>(child)) tabs->OnSelectByItem(tabs->GetTabItems()[tab]);
}

// Gives null when the list is missing or empty. The row's fields are children of its "content"
// node, which is why that node is returned and not the row.
eng::Node* firstDefenseRow() {
    eng::ui::ListView* list = LogsPage::listOf(LogsPage::kDefendTab);
    return list && list->itemCount() > 0 ? list->item(0)->childByName("content") : nullptr;
}

// Searches depth first, starting with the node itself, and returns the first match. Null is
// accepted, so one lookup can be passed straight into another. Where a name occurs several times,
// narrow the search to a parent first, as the oil window's "val" labels need.
eng::Node* findNamed(eng::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->name() == name) return node;
    for (eng::Node* child : node->children())
        if (eng::Node* found = findNamed(child, name)) return found;
    return nullptr;
}

// The text of the label of that name anywhere below the node.
std::string labelText(eng::Node* parent, const char* name) {
    // A missing node and a node that is not a label both give an empty text, so notes can be put
    // together without checks.
    auto* label = dynamic_cast<eng::Label*>(findNamed(parent, name));
    return label ? label->string() : "";
}

const std::string kAskerName = "Kian";
// Also the key by which oilRequest finds this message among the others in the chat, so the text
// sent and the text compared must stay the same.
const std::string kOilAsk = "oil for the war, please";

// The gang mate's oil request as the chat shows it, with its row.
ClanChatManager::MessageInfoPack* oilRequest() {
    // A message without a row is passed over, since there would be nothing to tap. The result
    // points into the chat list itself, so callers look it up anew instead of keeping it between
    // calls.
    for (auto& message : ClanChatManager::sClansChatList)
        if (message.active && message.type == "donate_oil" && message.msg == kOilAsk && message.row)
            return &message;
    return nullptr;
}

// Looks at the row's direct children and takes the first button; buttons nested deeper are not
// found.
eng::ui::Button* donateButtonOf(eng::Node* row) {
    if (!row) return nullptr;
    for (eng::Node* child : row->children())
        if (auto* button = dynamic_cast<eng::ui::Button*>(child)) return button;
    return nullptr;
}

// Reads the oil from the server's book, so the donation is checked where it is kept and not by
// what the chat shows.
int serverOil(Runner& r, const std::string& user) {
    auto server = r.server().lockState();
    return server.get<devserver::BaseBook>().account(user).oil;
}

// Gives 0 when the duel is not in the book.
int serverDuelState(Runner& r, int duelId) {
    auto server = r.server().lockState();
    const auto& duels = server.get<devserver::FriendlyDuelBook>().duels;
    const auto it = duels.find(duelId);
    return it == duels.end() ? 0 : it->second.state;
}

}  // namespace

void addDuelSetupSteps(std::vector<SessionStep>& steps) {
    // This state is not shared with addDuelFlow, which makes its own and finds the duel again from
    // the home's log and the server's book.
    auto state = std::make_shared<DuelState>();
    steps.push_back(
        {"a rival invites the player to a duel and raids the player's base",
         [state](Runner& r) {
             {
                 // The inner braces give the server's state back before the route calls below,
                 // which are handed the server itself.
                 auto server = r.server().lockState();
                 devserver::Account& rival = server.get<devserver::AccountBook>().createAccount();
                 rival.name = kRivalName;
                 state->rival = rival.username;
                 state->rivalId = rival.userId;
                 // An office that may invite to duels.
                 for (devserver::BaseBuilding& building :
                      server.get<devserver::BaseBook>().account(rival.username).buildings)
                     if (building.type == "office") building.level = 6;
             }
             const std::string invited = devserver::answerFriendlyDuelAs(
                 r.server(), state->rival,
                 "ns=DuelManager&m=createDuel&prize=" + std::to_string(kPrize) +
                     "&userId=" + std::to_string(UserManager::userId));
             r.note("\"" + kRivalName + "\" invites the player for " + std::to_string(kPrize) +
                    " gems: " + invited);
             // The raid's opponents take turns: ask until it is the player.
             int soldier = 0;
             // An answer may name another opponent, in which case the next try asks again. If the
             // player does not come up in ten tries, or an answer has no victim, raidLogId stays 0
             // and the step does not pass.
             for (int tries = 0; tries < 10; ++tries) {
                 rapidjson::Document setup;
                 if (!eng::parseJson(setup, devserver::answerLogAs(r.server(), state->rival,
                                                                   "ns=UserManager&m=setupHomeForAttack")) ||
                     !setup.IsObject() || !setup.HasMember("victim"))
                     break;
                 if (setup["victim"]["enemyId"].GetInt() != UserManager::userId) continue;
                 // Without units the soldier stays 0 and the record is sent with that id.
                 if (setup["units"]["units"].Size() > 0) soldier = setup["units"]["units"][0]["id"].GetInt();
                 const std::string enemy = "&enemyId=" + std::to_string(UserManager::userId);
                 // The raid is started against the same enemy id before it is finished, in the
                 // order a played raid would follow.
                 devserver::answerLogAs(r.server(), state->rival, "ns=AttackManager&m=startAttack" + enemy);
                 rapidjson::Document finished;
                 if (eng::parseJson(finished,
                                    devserver::answerLogAs(r.server(), state->rival,
                                                           "ns=AttackManager&m=finishAttack" + enemy +
                                                               "&destructionPercent=" + kDestruction +
                                                               "&moneyGained=0&oilGained=0&unitsStats=" +
                                                               std::to_string(soldier) +
                                                               "-55&replayInfo=" + raidUpload(soldier))) &&
                     finished.IsObject() && finished.HasMember("logId"))
                     state->raidLogId = finished["logId"].GetInt();
                 // One raid is enough: the loop ends here whether or not a log id came back.
                 break;
             }
             r.note("\"" + kRivalName + "\" raided the player: replay " + std::to_string(state->raidLogId));
         },
         [state](Runner&) { return state->raidLogId > 0; }, 5});
}

void addDuelFlow(std::vector<SessionStep>& steps) {
    auto state = std::make_shared<DuelState>();

    steps.push_back({"the raid's warning opens the logs page", [state](Runner&) { nextTap(*state); },
                     [state](Runner& r) {
                         // The condition has two stages: first it taps the warning's button, then
                         // on later calls it waits for the page's lists.
                         if (!state->tapped) {
                             const std::vector<ModalLayer*> windows = openWindows(currentHome());
                             auto* show =
                                 windows.empty()
                                     ? nullptr
                                     : dynamic_cast<eng::ui::Button*>(findNamed(windows.back(), "vButton"));
                             // The button is checked before the clock, so the wait counts from the
                             // time it is found. A tap that fails leaves `tapped` false, and the
                             // stage is tried again after another wait.
                             if (!show || !waited(r, *state)) return false;
                             state->tapped = eng::ui::tapWidget(show);
                             // Restarts the clock so that the logs page gets its own time to open.
                             state->waitFrom = -1;
                             r.note("the home warns of the raid; tapped show");
                             return false;
                         }
                         eng::ui::ListView* duels = LogsPage::listOf(LogsPage::kDuelTab);
                         eng::ui::ListView* defenses = LogsPage::listOf(LogsPage::kDefendTab);
                         // Both lists need a row here, because the later steps tap the first duel
                         // and the first defense.
                         if (!duels || !defenses || duels->itemCount() == 0 || defenses->itemCount() == 0)
                             return false;
                         if (!waited(r, *state)) return false;
                         VillageScene* home = currentHome();
                         r.note("the logs page: " + std::to_string(home->attackLogItems.size()) +
                                " attacks, " + std::to_string(defenses->itemCount()) + " defenses, " +
                                std::to_string(duels->itemCount()) + " duels, " +
                                std::to_string(home->messageLogItems.size()) + " messages");
                         eng::Node* defense = firstDefenseRow();
                         r.note("defense row: " + labelText(defense, "labelResult") + ", respect " +
                                labelText(defense, "labelGainedRespect") + ", money " +
                                labelText(defense, "labelMoney") + ", oil " + labelText(defense, "labelOil"));
                         r.note("duel row: " + labelText(duels->item(0), "labelState"));
                         return true;
                     },
                     10});

    steps.push_back(
        {"open the duel from its row and accept it",
         [state](Runner& r) {
             nextTap(*state);
             // Taken before the tap, so that the price shows as a difference afterwards.
             state->gemsBefore = GemManager::gems;
             VillageScene* home = currentHome();
             if (!home || home->duelLogItems.empty()) return;
             // The id comes from the first log item and the tap goes to the first row, so the two
             // must stay in the same order.
             state->duelId = home->duelLogItems[0]->id;
             selectTab(LogsPage::kDuelTab);
             eng::ui::ListView* duels = LogsPage::listOf(LogsPage::kDuelTab);
             const bool tapped = duels && eng::ui::tapWidget(duels->item(0));
             r.note(std::string("tapped the duel row: ") + (tapped ? "yes" : "no"));
         },
         [state](Runner& r) {
             eng::Node* page = DuelManager::container;
             auto* accept =
                 page ? dynamic_cast<eng::ui::Button*>(page->childByName("acceptButton")) : nullptr;
             if (!state->tapped) {
                 if (!accept || !waited(r, *state)) return false;
                 state->tapped = eng::ui::tapWidget(accept);
                 // The question box that follows needs a wait of its own; without this reset
                 // confirmNewest would tap at once.
                 state->waitFrom = -1;
                 r.note("the duel page: cost " + labelText(page, "labelCost") + ", reward " +
                        labelText(page, "labelReward") + "; tapped accept");
                 return false;
             }
             if (!confirmNewest(r, *state)) return false;
             // Both sides must agree: the server has the duel running and the client's gems have
             // dropped by exactly the prize, for example from 100 to 70. Any other change of the
             // gems in between keeps the step waiting.
             if (serverDuelState(r, state->duelId) != devserver::FriendlyDuelBook::Running ||
                 GemManager::gems != state->gemsBefore - kPrize)
                 return false;
             r.note("the duel is under way on the server; gems " + std::to_string(state->gemsBefore) +
                    " -> " + std::to_string(GemManager::gems));
             return true;
         },
         20});

    steps.push_back(
        {"the rival raids the player in the accepted duel",
         [state](Runner& r) {
             {
                 // The duel's inviter, found on the server.
                 auto server = r.server().lockState();
                 const auto& duels = server.get<devserver::FriendlyDuelBook>().duels;
                 const auto found = duels.find(state->duelId);
                 // This list's state has no rival yet, so the username is taken from the duel the
                 // player has just accepted.
                 if (found != duels.end()) state->rival = found->second.inviter;
             }
             const std::string duel = "&duelId=" + std::to_string(state->duelId);
             const std::string enemy = "&enemyId=" + std::to_string(UserManager::userId);
             rapidjson::Document setup;
             int soldier = 0;
             // One call is enough here, unlike the setup raid: the duel id is sent along, so there
             // is no turn of opponents to wait for.
             if (eng::parseJson(setup, devserver::answerFriendlyDuelAs(
                                           r.server(), state->rival, "ns=DuelManager&m=setupHome" + duel)) &&
                 setup.IsObject() && setup.HasMember("units") && setup["units"]["units"].Size() > 0)
                 soldier = setup["units"]["units"][0]["id"].GetInt();
             devserver::answerFriendlyDuelAs(r.server(), state->rival, "ns=DuelManager&m=startAttack" + duel);
             const std::string finished = devserver::answerFriendlyDuelAs(
                 r.server(), state->rival,
                 "ns=DuelManager&m=finishAttack" + enemy + duel + "&destructionPercent=" + kDestruction +
                     "&moneyGained=0&oilGained=0&unitsStats=&replayInfo=" + raidUpload(soldier));
             r.note("\"" + kRivalName + "\" raided the player in the duel: " + finished);
         },
         [state](Runner& r) {
             auto server = r.server().lockState();
             const auto& duels = server.get<devserver::FriendlyDuelBook>().duels;
             const auto duel = duels.find(state->duelId);
             // An attack id of 0 means the duel has not counted a raid by the inviter yet.
             if (duel == duels.end() || duel->second.inviterAttackId == 0) return false;
             r.note("the server's duel counts the rival's raid " +
                    std::to_string(duel->second.inviterAttackId) + " with " +
                    std::to_string(duel->second.inviterStars) + " stars");
             return true;
         },
         5});

    steps.push_back({"open the rival's profile from the defense row",
                     [](Runner& r) {
                         // The accept step left the duel tab selected, so the defense tab is
                         // brought forward before its row is tapped.
                         selectTab(LogsPage::kDefendTab);
                         eng::Node* defense = firstDefenseRow();
                         // The raider's name is a menu whose item is called "menu"; the item takes
                         // the tap, not the label.
                         auto* menu =
                             defense ? dynamic_cast<eng::Menu*>(defense->childByName("enemyName")) : nullptr;
                         auto* item =
                             menu ? dynamic_cast<eng::MenuItem*>(menu->childByName("menu")) : nullptr;
                         const bool tapped = item && eng::ui::tapMenuItem(item);
                         r.note(std::string("tapped the raider's name: ") + (tapped ? "yes" : "no"));
                     },
                     [](Runner& r) {
                         eng::Node* profile = ProfileManager::widget;
                         if (!profile) return false;
                         r.note("profile of \"" + labelText(profile, "labelName") + "\": level " +
                                labelText(profile, "labelLevel") + ", attacks won " +
                                labelText(profile, "labelAttacksWon") + ", defenses won " +
                                labelText(profile, "labelDefensesWon") +
                                (profile->childByName("duelButton") ? ", duel button" : ""));
                         // Closed here so that the profile does not lie over the defense row the
                         // next step taps.
                         if (ModalLayer* window = ProfileManager::sModalLayer) window->close();
                         return true;
                     },
                     10});

    steps.push_back(
        {"replay the defense from its row",
         [state](Runner& r) {
             nextTap(*state);
             eng::Node* defense = firstDefenseRow();
             auto* replay =
                 defense ? dynamic_cast<eng::ui::Button*>(defense->childByName("replayButton")) : nullptr;
             const bool tapped = replay && eng::ui::tapWidget(replay);
             r.note(std::string("tapped the defense's replay: ") + (tapped ? "yes" : "no"));
         },
         [state](Runner& r) {
             eng::Scene* scene = SceneLoader::currentScene();
             auto* replay = scene ? dynamic_cast<ReplayScene*>(scene->childByName("mainLayer")) : nullptr;
             // Waits until the scene switch is over, the replay is loaded and its state is 2,
             // which this step takes as played to the end.
             if (!replay || SceneLoader::isSwitching() || !replay->loaded || replay->replayState != 2)
                 return false;
             state->replayAsked = ReplayScene::logId;
             r.note("the replay of raid " + std::to_string(state->replayAsked) +
                    " played to its end; going home");
             // Reset before leaving, so that homeReady in the next step answers for the home that
             // opens now and not for an earlier one.
             r.resetHomesReady();
             replay->leave();
             return true;
         },
         60});

    // Needs no action of its own, as the step before has already left the replay.
    steps.push_back({"back home after the replay", nullptr,
                     [](Runner& r) { return homeReady(r) && !SceneLoader::isSwitching() && currentHome(); },
                     60});

    steps.push_back(
        {"a gang mate asks the gang for oil",
         [state](Runner& r) {
             {
                 auto server = r.server().lockState();
                 devserver::Account& asker = server.get<devserver::AccountBook>().createAccount();
                 asker.name = kAskerName;
                 // From here on `rival` holds the asker; the donate step reads this account's oil
                 // through it.
                 state->rival = asker.username;
                 // The asker must be in the player's gang before the request is sent, so that it
                 // reaches the chat the player sees.
                 devserver::placeInGang(server.get<devserver::ChatBook>(), asker.username,
                                        UserManager::_clanId);
             }
             // The text holds spaces and a comma, so it is encoded before it goes into the form
             // body.
             devserver::answerAs(r.server(), state->rival,
                                 "ns=ClanManager&m=oilRequest&msg=" + devserver::formEncode(kOilAsk));
             nextTap(*state);
         },
         [state](Runner& r) {
             // The home may still be opening: the chat button is tapped once it is.
             if (!ClanChatManager::IsPageShown()) {
                 VillageScene* home = currentHome();
                 // The checks run from left to right: the one-second wait starts once a home
                 // exists, and the button is tapped after it has passed.
                 if (!state->tapped && home && waited(r, *state, 1) && eng::ui::tapWidget(home->chatButton)) {
                     state->tapped = true;
                     r.note("tapped the HUD chat button");
                 }
                 return false;
             }
             ClanChatManager::MessageInfoPack* request = oilRequest();
             if (!request) return false;
             // Brings the gang's tab to the front, where the next step taps the request's row.
             if (ClanChatManager::sTabView)
                 ClanChatManager::sTabView->OnSelectByItem(
                     ClanChatManager::sTabView->GetTabItems()[ClanChatManager::kClanTab]);
             // The amount asked for is what is still missing: with a maximum of 10 and 4 already
             // given, the note says 6.
             r.note("\"" + request->username + "\" asks for " +
                    std::to_string(request->maxEnergy - request->currentEnergy) + " oil");
             return true;
         },
         40});

    steps.push_back(
        {"donate oil with gems",
         [state](Runner& r) {
             nextTap(*state);
             state->gemsBefore = GemManager::gems;
             // Holds the asker's oil before the gift, not a duel. With 500 here and 650 on the
             // server later, the asker has received 150.
             state->duelId = serverOil(r, state->rival);
             ClanChatManager::MessageInfoPack* request = oilRequest();
             eng::ui::Button* donate = donateButtonOf(request ? request->row.get() : nullptr);
             const bool tapped = donate && eng::ui::tapWidget(donate);
             r.note(std::string("tapped the request's donate button: ") + (tapped ? "yes" : "no"));
         },
         [state](Runner& r) {
             // Three stages follow, one per group of calls: tap give in the oil window, pay in the
             // question box, then wait for the result. `tapped` and `confirmed` mark which are
             // done.
             if (!state->tapped) {
                 const std::vector<ModalLayer*> windows = openWindows(currentHome());
                 auto* give = windows.empty()
                                  ? nullptr
                                  : dynamic_cast<eng::ui::Button*>(findNamed(windows.back(), "donateButton"));
                 if (!give || !waited(r, *state)) return false;
                 // The three amounts are all labels called "val", so each is looked up below its
                 // own parent node.
                 r.note("the oil window: give " + labelText(findNamed(windows.back(), "topNode"), "val") +
                        ", get back " + labelText(findNamed(windows.back(), "centerNode"), "val") + ", " +
                        labelText(findNamed(windows.back(), "belowNode"), "val") + " gems");
                 state->tapped = eng::ui::tapWidget(give);
                 state->waitFrom = -1;
                 return false;
             }
             if (!state->confirmed) {
                 // The question's first button pays with gems.
                 const std::vector<ModalLayer*> windows = openWindows(currentHome());
                 if (windows.empty() || !waited(r, *state)) return false;
                 for (eng::Node* child : windows.back()->children()) {
                     auto* menu = dynamic_cast<eng::Menu*>(child);
                     // The same test for the question's menu as in confirmNewest.
                     if (!menu || menu == windows.back()->getCloseMenu() || menu->children().size() != 2)
                         continue;
                     auto* gems = dynamic_cast<eng::MenuItem*>(menu->children()[0]);
                     state->confirmed = gems && eng::ui::tapMenuItem(gems);
                     // The tap closes the box: its children are not walked further.
                     break;
                 }
                 if (state->confirmed) r.note("paid with gems");
                 // Returns false even after paying; the result is checked from the next call on.
                 return false;
             }
             const int received = serverOil(r, state->rival) - state->duelId;
             // Waits for the server's oil to rise and the client's gems to change. The price
             // itself is not compared, just noted.
             if (received <= 0 || GemManager::gems == state->gemsBefore) return false;
             r.note("\"" + kAskerName + "\" received " + std::to_string(received) + " oil; gems " +
                    std::to_string(state->gemsBefore) + " -> " + std::to_string(GemManager::gems));
             return true;
         },
         30});

    steps.push_back(
        {"close the chat page", [](Runner&) { ClanChatManager::Display(); },
         [](Runner&) { return !ClanChatManager::IsPageShown() && ClanChatManager::sActiveToOpenClose; }, 5});
}

}  // namespace app
