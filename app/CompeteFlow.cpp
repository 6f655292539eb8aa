#include "app/CompeteFlow.h"

#include <functional>
#include <memory>

#include "app/SessionWords.h"
#include "base/FundManager.h"
#include "base/UserManager.h"
#include "combat/AttackVariants.h"
#include "combat/ReplayScene.h"
#include "combat/WinPage.h"
#include "competitive/ChallengeManager.h"
#include "competitive/WarLogs.h"
#include "competitive/WarManager.h"
#include "core/Comm.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/ChallengeRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/WarRoutes.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInjection.h"
#include "village/VillageScene.h"

namespace app {

namespace {

// Id under which the rival's gang is kept in the server's chat book; the ready request names the
// same one.
constexpr int kRivalGang = 2;
// Written into the server's book and later searched for on the ready tab, so both uses must share
// this one text.
constexpr const char* kRivalGangTitle = "Crows";
constexpr int kWarSeconds = 24 * 3600;
// The strip names its cards by id, so this one is looked up as "card1".
constexpr int kChallengeId = 1;

// Lives in a shared pointer held by the step lambdas, and so outlasts the call that adds them.
struct CompeteState {
    // The key of the rival's account in the server's book, not the display name the steps are
    // given.
    std::string rival;
    int rivalId = 0;
    // How far the running step has come. The steps share it, so a step that reads it sets it to 0
    // when it starts; the numbers mean something different in each.
    int phase = 0;
    // Count of homes loaded so far, taken just before the return button is tapped.
    int homesBefore = 0;
    // The server's figure, not the home's, taken before the challenge is entered so that the fee
    // shows as a difference.
    int moneyBefore = 0;
};

// Looks at the scene being switched to before the current one, so a raid is found while it is
// still coming in; callers therefore also check isSwitching. The cast accepts derived layers, so
// asking for a ScoutScene finds a ChallengeScene too. Null when neither scene has such a main
// layer.
template <class Layer>
Layer* shown() {
    for (eng::Scene* scene : {SceneLoader::pendingScene(), SceneLoader::currentScene()}) {
        if (!scene) continue;
        if (auto* layer = dynamic_cast<Layer*>(scene->childByName("mainLayer"))) return layer;
    }
    return nullptr;
}

// True only for a home loaded after the count was taken: with 3 before, it needs a fourth, and the
// switch must be over. Without the count, an earlier home could pass for the return.
bool backHome(Runner& r, int before) {
    return r.homesReady() > before && currentHome() && !SceneLoader::isSwitching();
}

// Keeps the last match in child order, so of several popups the one added last is returned; null
// if there is none.
PopupMenu* openPopup(SceneManager* world) {
    PopupMenu* menu = nullptr;
    if (world)
        for (eng::Node* child : world->popupLayer->children())
            if (auto* found = dynamic_cast<PopupMenu*>(child)) menu = found;
    return menu;
}

// Reads the account under the lock and returns a copy of the number, so the lock lasts only for
// this call.
int serverMoney(Runner& r) {
    auto server = r.server().lockState();
    return server.get<devserver::BaseBook>().account(Comm::username).money;
}

// The raid begins as its first deployment begins it (deployment itself is
// not built yet) and ends by the surrender button, pressed and confirmed;
// its result page's return leads home.
SessionStep raidToItsResult(const std::string& name, std::shared_ptr<CompeteState> state) {
    // Serves both the war and the challenge raid. The phases run from waiting for the scene,
    // through surrender and result, to the way home; each poll handles one phase and returns false
    // until home is back.
    return {
        name, [state](Runner&) { state->phase = 0; },
        [state](Runner& r) {
            // Looked up again on each poll instead of being kept. It may be null once the way home
            // has begun, and the last phase does not touch it.
            ScoutScene* raid = shown<ScoutScene>();
            switch (state->phase) {
                case 0: {
                    // Nothing is tapped before the raid has loaded and the scene switch is over.
                    if (!raid || !raid->loaded || SceneLoader::isSwitching()) return false;
                    eng::ui::tapWidget(raid->startButton);
                    raid->beginAttack();
                    r.note("pressed start; the attack began against enemy " + std::to_string(raid->enemyId));
                    state->phase = 1;
                    return false;
                }
                case 1: {
                    // An idle link means that the requests made by the start have been answered,
                    // so the surrender cannot overtake them.
                    if (!linkIdle() || !raid->surrenderButton) return false;
                    // The first tap presses the button, the second confirms the surrender.
                    eng::ui::tapWidget(raid->surrenderButton);
                    eng::ui::tapWidget(raid->surrenderButton);
                    state->phase = 2;
                    return false;
                }
                case 2: {
                    // Being finished is not enough: the server must have answered the result as
                    // well, because the lines below report its figures.
                    if (!raid->finished || !linkIdle() || !raid->resultAnswered) return false;
                    r.note("surrendered: " + std::to_string(raid->result.stars) + " stars, " +
                           HHelper::toString(raid->result.percent) + " %, money " +
                           std::to_string(raid->result.money) + ", oil " + std::to_string(raid->result.oil));
                    // Only a challenge has a closing message, so a war raid skips this note.
                    if (auto* challenge = dynamic_cast<ChallengeScene*>(raid))
                        r.note("the challenge says: \"" + challenge->closingMessage + "\"");
                    // Must be read before the tap. Taken afterwards, the count might already
                    // include the new home, and backHome would wait for one more.
                    state->homesBefore = r.homesReady();
                    const bool tapped = eng::ui::tapWidget(WinPage::GetReturnButton());
                    r.note(std::string("tapped return") + (tapped ? "" : " (not there)"));
                    state->phase = 3;
                    return false;
                }
                default:
                    return backHome(r, state->homesBefore);
            }
        },
        30};
}

// The row of the ready tab whose gang has that title.
eng::ui::Widget* readyRowOf(const std::string& title) {
    // The row's gang title sits in the label called "_labelGainedRespect", whatever that name
    // suggests. The first row with an equal title wins; null if none has it.
    for (eng::ui::Widget* row : WarLogs::rowsOf(WarLogs::kReadyTab)) {
        eng::Node* content = row->childByName("content");
        auto* name =
            content ? dynamic_cast<eng::Label*>(content->childByName("_labelGainedRespect")) : nullptr;
        if (name && name->string() == title) return row;
    }
    return nullptr;
}

// Builds one line for the note, such as "Crows", "?", where the question mark stands for a row
// without a title label.
std::string readyTitles() {
    std::string titles;
    for (eng::ui::Widget* row : WarLogs::rowsOf(WarLogs::kReadyTab)) {
        eng::Node* content = row->childByName("content");
        auto* name =
            content ? dynamic_cast<eng::Label*>(content->childByName("_labelGainedRespect")) : nullptr;
        titles += (titles.empty() ? "\"" : ", \"") + (name ? name->string() : std::string("?")) + "\"";
    }
    return titles;
}

// The texts of every label of the row with these names, in child order.
std::string rowText(eng::ui::Widget* row, std::initializer_list<const char*> names) {
    // Puts a space after each text, the last one included. The order follows the row's children
    // and not the list of names, and a missing row or content gives an empty text.
    std::string text;
    eng::Node* content = row ? row->childByName("content") : nullptr;
    if (!content) return text;
    for (eng::Node* child : content->children()) {
        auto* label = dynamic_cast<eng::Label*>(child);
        if (!label) continue;
        for (const char* name : names)
            if (label->name() == name) text += label->string() + " ";
    }
    return text;
}

// Follows content, the named node, its "menu" and that one's "label". A break anywhere in the
// chain gives a bare question mark, while a text that was found comes in quotes, so the note shows
// the difference.
std::string menuText(eng::ui::Widget* row, const char* name) {
    eng::Node* content = row ? row->childByName("content") : nullptr;
    eng::Node* menu = content ? content->childByName(name) : nullptr;
    eng::Node* item = menu ? menu->childByName("menu") : nullptr;
    auto* label = item ? dynamic_cast<eng::Label*>(item->childByName("label")) : nullptr;
    return label ? "\"" + label->string() + "\"" : std::string("?");
}

// Accepts the newest question box over the war page.
bool acceptQuestion() {
    // Taps without any opening wait and returns whether the tap went through, so callers can
    // simply poll it until the box is there.
    VillageScene* home = currentHome();
    if (!home || !home->sceneManager) return false;
    // A copy of the child list, because the tap may close the box and change the original.
    std::vector<eng::Node*> children = home->sceneManager->popupLayer->children();
    // Goes from the newest child to the oldest, so the box on top is answered first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* box = dynamic_cast<ModalLayer*>(*it);
        // The war page is a modal layer in the same popup layer and would otherwise be taken for a
        // question.
        if (!box || box == WarManager::sModalLayer) continue;
        for (eng::Node* child : box->children()) {
            auto* menu = dynamic_cast<eng::Menu*>(child);
            // The answer menu is known by having exactly two items and not being the close menu;
            // its second item accepts. A box without such a menu is passed over for an older one.
            if (!menu || menu == box->getCloseMenu() || menu->children().size() != 2) continue;
            return eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children()[1]));
        }
    }
    return false;
}

// Taps the open challenge's card on the strip once it is there.
bool tapChallengeCard(Runner& r) {
    // Returns false while the strip or the card does not exist yet, so it can be polled as the
    // page fills.
    auto* card = ChallengeManager::sScrollView
                     ? dynamic_cast<eng::ui::Widget*>(
                           ChallengeManager::sScrollView->childByName("card" + std::to_string(kChallengeId)))
                     : nullptr;
    if (!card) return false;
    r.note(std::to_string(ChallengeManager::sScrollView->children().size()) + " challenges on the strip");
    return eng::ui::tapWidget(card);
}

// Only taps and notes; whether the page opened is found out later, when openChallengeWindow polls
// for the card.
void tapChallengeButton(Runner& r) {
    VillageScene* home = currentHome();
    const bool tapped = home && eng::ui::tapWidget(home->challengeButton);
    r.note(std::string("tapped the challenge button") + (tapped ? "" : " (not there)"));
}

// Opens the open challenge's window from its card; true once it is open.
bool openChallengeWindow(Runner& r, CompeteState& state) {
    // Expects phase 0 at the start of a step. The poll that taps the card moves to phase 1 and
    // still returns false, so the window is looked for on the next poll and the card is not tapped
    // twice.
    if (state.phase == 0) {
        if (tapChallengeCard(r)) state.phase = 1;
        return false;
    }
    return ChallengeManager::sAttackButton != nullptr;
}

// Null until the attack log's window exists and holds its list, which lets the callers use it as
// their wait.
eng::ui::ListView* challengeLogRows() {
    return ChallengeManager::sModalLayerAttackLogs
               ? dynamic_cast<eng::ui::ListView*>(
                     ChallengeManager::sModalLayerAttackLogs->findDescendant("logs"))
               : nullptr;
}

// Taps the replay button `find` gives, then plays the replay to its end
// and leaves it; the next step waits for home.
SessionStep watchReplay(const std::string& name, const std::string& what,
                        std::function<eng::ui::Widget*()> find) {
    // The button is searched for when the step starts and not when it is added, since the log rows
    // do not exist that early. That is why a function is passed and not a widget.
    return {name,
            [what, find](Runner& r) {
                eng::ui::Widget* button = find();
                const bool tapped = button && eng::ui::tapWidget(button);
                r.note("tapped the " + what + ": " + (tapped ? "yes" : "no"));
            },
            [what](Runner& r) {
                ReplayScene* replay = shown<ReplayScene>();
                // A replayState of 2 is what this step takes as played to the end; before that,
                // the scene must have loaded and the switch be over.
                if (!replay || SceneLoader::isSwitching() || !replay->loaded || replay->replayState != 2)
                    return false;
                r.note("the " + what + " of log " + std::to_string(ReplayScene::logId) +
                       " played to its end; going home");
                // Reset before leaving, so that the homeReady check of the following step can only
                // be met by the home this return loads.
                r.resetHomesReady();
                replay->leave();
                return true;
            },
            60};
}

// Has no action of its own, as the replay step has already left for home. It must come right after
// watchReplay, which resets the count it waits on.
SessionStep backHomeAfter(const std::string& what) {
    return {"back home after the " + what, nullptr,
            [](Runner& r) { return homeReady(r) && !SceneLoader::isSwitching() && currentHome(); }, 60};
}

}  // namespace

// Only appends steps; nothing is played here. The rival is given by display name, and the first
// step finds the account behind it.
void addCompeteSteps(std::vector<SessionStep>& steps, const std::string& rivalName) {
    auto state = std::make_shared<CompeteState>();

    steps.push_back({"the rival founds a gang and makes it ready for war",
                     [state, rivalName](Runner& r) {
                         {
                             // The braces end the lock before answerAs turns to the server again
                             // below.
                             auto server = r.server().lockState();
                             // The book is keyed by user, so the display name has to be searched
                             // for. If two accounts shared it, the last one visited would be kept.
                             for (auto& [user, account] : server.get<devserver::AccountBook>().accounts)
                                 if (account.name == rivalName) {
                                     state->rival = user;
                                     state->rivalId = account.userId;
                                 }
                             devserver::ChatBook& chat = server.get<devserver::ChatBook>();
                             chat.gang(kRivalGang).title = kRivalGangTitle;
                             devserver::placeInGang(chat, state->rival, kRivalGang, true);
                         }
                         // The rival's own device, through the gang's route.
                         const std::string ready = devserver::answerAs(
                             r.server(), state->rival,
                             "ns=ClanManager&m=setWarState&ready=1&clanId=" + std::to_string(kRivalGang));
                         r.note("\"" + rivalName + "\" leads \"" + kRivalGangTitle +
                                "\", ready for war: " + ready);
                     },
                     [](Runner&) { return true; }, 1});

    steps.push_back({"open the war page from the HUD: the ready gangs",
                     [](Runner& r) {
                         VillageScene* home = currentHome();
                         const bool tapped = home && eng::ui::tapWidget(home->warButton);
                         r.note(std::string("tapped the war button") + (tapped ? "" : " (not there)"));
                     },
                     [](Runner& r) {
                         eng::Node* tab = WarManager::warInfoTab();
                         eng::Node* ready = WarLogs::tabContent(WarLogs::kReadyTab);
                         // Waits for both tabs and for the list on the ready tab. With the link
                         // idle as well, the rows counted next are the answered ones.
                         if (!tab || !ready || !ready->childByName("list") || !linkIdle()) return false;
                         r.note(std::string(tab->childByName("war_no_msg") ? "no war yet; " : "") +
                                std::to_string(WarLogs::rowsOf(WarLogs::kReadyTab).size()) +
                                " gang(s) ready for war: " + readyTitles());
                         return true;
                     },
                     10});

    steps.push_back(
        {"invite the rival's gang from the ready tab",
         [state](Runner& r) {
             state->phase = 0;
             // The ready tab is brought forward before a row on it is tapped.
             eng::ui::tapWidget(WarManager::tabView->GetTabItems()[WarLogs::kReadyTab]);
             eng::ui::Widget* row = readyRowOf(kRivalGangTitle);
             eng::Node* content = row ? row->childByName("content") : nullptr;
             // The row's background takes the tap, not the row itself; a missing row leaves
             // content null and is noted as not there.
             const bool tapped =
                 content &&
                 eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(content->childByName("_imgBackground")));
             r.note(std::string("tapped \"") + kRivalGangTitle + "\"" + (tapped ? "" : " (not there)"));
         },
         [state](Runner& r) {
             // Phase 0 polls for the question box and accepts it once; phase 1 waits for the war
             // page to come back with the war on it.
             if (state->phase == 0) {
                 if (!acceptQuestion()) return false;
                 r.note("accepted \"" + Lang::getString("sure_inviting_gang_to_war") + "\"");
                 state->phase = 1;
                 return false;
             }
             eng::Node* tab = WarManager::warInfoTab();
             eng::Node* panel = tab ? tab->childByName("statusPanel") : nullptr;
             auto* members = tab ? dynamic_cast<eng::ui::ListView*>(tab->childByName("members")) : nullptr;
             // The status panel and the member list together show that the page now holds a war;
             // before that the step keeps waiting.
             if (!panel || !members || !linkIdle()) return false;
             // A missing label becomes a question mark, so the note can be written even if the
             // panel lacks one.
             const auto text = [panel](const char* name) {
                 auto* label = dynamic_cast<eng::Label*>(panel->childByName(name));
                 return label ? label->string() : std::string("?");
             };
             r.note("the page opened again on the war: \"" + text("homeTitle") + "\" " + text("homeStars") +
                    " against \"" + text("awayTitle") + "\" " + text("awayStars") + ", " +
                    std::to_string(members->items().size()) + " pairs of members");
             return true;
         },
         20});

    steps.push_back(
        {"attack the rival from its card", [state](Runner&) { state->phase = 0; },
         [state](Runner& r) {
             // Phase 1 comes after the popup's attack item has been tapped and only waits for the
             // raid scene. Everything below belongs to phase 0 and starts afresh on the next poll
             // if a piece is not there yet.
             if (state->phase == 1) {
                 auto* raid = shown<WarScene>();
                 if (!raid || !raid->loaded || SceneLoader::isSwitching()) return false;
                 r.note("the war raid on user " + std::to_string(WarScene::userId) + " loaded with " +
                        std::to_string(raid->world->buildings.size()) + " buildings");
                 return true;
             }
             VillageScene* home = currentHome();
             eng::Node* tab = WarManager::warInfoTab();
             auto* members = tab ? dynamic_cast<eng::ui::ListView*>(tab->childByName("members")) : nullptr;
             if (!home || !members || members->items().empty()) return false;
             // The first pair of members is used, and the rival is on its away side; the node
             // called "touch" inside the card takes the tap.
             eng::Node* card = members->items()[0]->childByName("awayCard");
             auto* touch = card ? dynamic_cast<eng::ui::Widget*>(card->childByName("touch")) : nullptr;
             if (!touch || !eng::ui::tapWidget(touch)) return false;
             // Looked for in the same poll as the tap, since the popup is expected to be up as
             // soon as the card is touched.
             PopupMenu* menu = openPopup(home->sceneManager);
             if (!menu) return false;
             // The item is found by its text in the current language, so the test does not depend
             // on its place in the menu.
             for (const auto& item : menu->getItems())
                 if (item.text == Lang::getString("attack") && item.node) {
                     r.note("the rival's card offers \"" + item.text + "\"");
                     eng::ui::tapWidget(item.node.get());
                     state->phase = 1;
                 }
             return false;
         },
         20});
    // Picks up the raid scene that the step above has just seen loaded.
    steps.push_back(raidToItsResult("the war raid runs to its result", state));
    steps.push_back({"the war counts the attack",
                     [state](Runner& r) {
                         auto server = r.server().lockState();
                         devserver::ChatBook& chat = server.get<devserver::ChatBook>();
                         // Read from the server's war book through the player's gang, so the count
                         // is the server's own and not what the page shows.
                         const devserver::StoredWar* war =
                             server.get<devserver::WarBook>().latestOf(chat.member(Comm::username).gangId);
                         // No war counts as 0 attacks, and the stars are read only when there is
                         // at least one. A single surrendered raid may read "1 attack, 0 stars".
                         const std::size_t attacks = war ? war->attacks.size() : 0;
                         r.note("the server's war has " + std::to_string(attacks) + " attack" +
                                (attacks == 1 ? "" : "s") +
                                (attacks ? ", " + std::to_string(war->attacks.back().stars) + " stars" : ""));
                     },
                     [](Runner&) { return true; }, 1});

    steps.push_back({"open the war log and the attack log tabs",
                     [](Runner& r) {
                         VillageScene* home = currentHome();
                         const bool tapped = home && eng::ui::tapWidget(home->warButton);
                         r.note(std::string("tapped the war button") + (tapped ? "" : " (not there)"));
                     },
                     [](Runner& r) {
                         eng::Node* attacks = WarLogs::tabContent(WarLogs::kAttackLogTab);
                         // The attack log is the tab waited for; once its list is there and the
                         // link is idle, both logs are read.
                         if (!attacks || !attacks->childByName("list") || !linkIdle()) return false;
                         // The attack log is tapped last and so stays in front, which the replay
                         // step needs for its button.
                         for (int tab : {WarLogs::kWarLogTab, WarLogs::kAttackLogTab})
                             eng::ui::tapWidget(
                                 WarManager::tabView->GetTabItems()[static_cast<std::size_t>(tab)]);
                         for (eng::ui::Widget* row : WarLogs::rowsOf(WarLogs::kWarLogTab))
                             r.note("war log: " + rowText(row, {"_labelGainedRespect", "_labelRespect"}) +
                                    " (" + row->name() + ")");
                         for (eng::ui::Widget* row : WarLogs::rowsOf(WarLogs::kAttackLogTab))
                             r.note("attack log: " + rowText(row, {"_labelWinLost", "_labelRespect"}) +
                                    menuText(row, "attacker") + " -> " + menuText(row, "defender"));
                         return true;
                     },
                     10});
    // Takes the button from the first row of the attack log; no row or no button gives null, which
    // watchReplay notes as not tapped.
    steps.push_back(watchReplay("watch the war raid's replay from its row", "war replay", [] {
        const std::vector<eng::ui::Widget*> rows = WarLogs::rowsOf(WarLogs::kAttackLogTab);
        eng::Node* content = rows.empty() ? nullptr : rows.front()->childByName("content");
        return content ? dynamic_cast<eng::ui::Widget*>(content->childByName("replayButton")) : nullptr;
    }));
    steps.push_back(backHomeAfter("war replay"));

    steps.push_back({"open the challenges page and the open challenge",
                     [state](Runner& r) {
                         state->phase = 0;
                         // Read before the page is opened, so that nothing the challenge charges
                         // is missing from the difference noted later.
                         state->moneyBefore = serverMoney(r);
                         tapChallengeButton(r);
                     },
                     [state](Runner& r) {
                         if (!openChallengeWindow(r, *state)) return false;
                         r.note("the challenge window of \"" +
                                ChallengeManager::sModalLayerInfo->getTitleLabel()->string() + "\" is open");
                         return true;
                     },
                     10});
    steps.push_back({"enter the challenge, paying its fee",
                     [](Runner& r) {
                         // The button belongs to the challenge window that the step before left
                         // open.
                         const bool tapped = eng::ui::tapWidget(ChallengeManager::sAttackButton);
                         r.note(std::string("tapped attack") + (tapped ? "" : " (not there)"));
                     },
                     [state](Runner& r) {
                         auto* raid = shown<ChallengeScene>();
                         if (!raid || !raid->loaded || SceneLoader::isSwitching()) return false;
                         // The fee is the drop in the server's money: 1000 before and 900 now is
                         // noted as 100.
                         r.note("the challenge base loaded; best so far " +
                                std::to_string(raid->bestDestruction) + " %; the server took " +
                                std::to_string(state->moneyBefore - serverMoney(r)) + " money");
                         return true;
                     },
                     20});
    // The same state object is used again; the step sets the phase back to 0 itself.
    steps.push_back(raidToItsResult("the challenge raid runs to its result", state));

    steps.push_back({"open the challenge's attack log",
                     [state](Runner& r) {
                         state->phase = 0;
                         tapChallengeButton(r);
                     },
                     [state](Runner& r) {
                         // Phases 0 and 1 open the challenge window as before, and phase 2 begins
                         // once its attack log button has been tapped. A failed tap leaves the
                         // phase at 1, so the next poll tries again.
                         if (state->phase < 2) {
                             if (!openChallengeWindow(r, *state)) return false;
                             auto* logs = dynamic_cast<eng::ui::Widget*>(
                                 ChallengeManager::sModalLayerInfo->findDescendant("attackLog"));
                             if (logs && eng::ui::tapWidget(logs)) state->phase = 2;
                             return false;
                         }
                         eng::ui::ListView* rows = challengeLogRows();
                         // Waits for the list and for an idle link, so that the rows are not noted
                         // before the answer is in.
                         if (!rows || !linkIdle()) return false;
                         for (eng::ui::Widget* row : rows->items()) {
                             std::string text;
                             for (eng::Node* child : row->children())
                                 if (auto* label = dynamic_cast<eng::Label*>(child))
                                     text += label->string() + " ";
                             r.note("challenge attack log: " + text +
                                    (row->childByName("replay") ? "(replay)" : ""));
                         }
                         return true;
                     },
                     10});
    // Takes the last row here, where the war replay takes the first. The list can be missing or
    // empty, and both cases give null.
    steps.push_back(watchReplay("watch the challenge raid's replay from its row", "challenge replay", [] {
        eng::ui::ListView* rows = challengeLogRows();
        eng::Node* row = rows && !rows->items().empty() ? rows->items().back() : nullptr;
        return row ? dynamic_cast<eng::ui::Widget*>(row->childByName("replay")) : nullptr;
    }));
    // Ends the session's competitive part at home, so that steps added after these find the
    // village loaded.
    steps.push_back(backHomeAfter("challenge replay"));
}

}  // namespace app
