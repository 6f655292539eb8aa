#include "app/CompeteFlow.h"

#include <memory>

#include "app/SessionWords.h"
#include "base/FundManager.h"
#include "base/UserManager.h"
#include "combat/AttackVariants.h"
#include "combat/WinPage.h"
#include "competitive/ChallengeManager.h"
#include "competitive/WarManager.h"
#include "core/Comm.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/PopupMenu.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/BattleRoutes.h"
#include "devserver/ChallengeRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/WarRoutes.h"
#include "engine/Clock.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInjection.h"
#include "village/VillageScene.h"

namespace app {

namespace {

constexpr int kRivalGang = 2;
constexpr const char* kRivalGangTitle = "Crows";
constexpr int kWarSeconds = 24 * 3600;
constexpr int kChallengeId = 1;

struct CompeteState {
    std::string rival;
    int rivalId = 0;
    int phase = 0;
    int homesBefore = 0;
    int moneyBefore = 0;
};

template <class Layer>
Layer* shown() {
    for (eng::Scene* scene : {SceneLoader::pendingScene(), SceneLoader::currentScene()}) {
        if (!scene) continue;
        if (auto* layer = dynamic_cast<Layer*>(scene->childByName("mainLayer"))) return layer;
    }
    return nullptr;
}

bool backHome(Runner& r, int before) {
    return r.homesReady() > before && currentHome() && !SceneLoader::isSwitching();
}

PopupMenu* openPopup(SceneManager* world) {
    PopupMenu* menu = nullptr;
    if (world)
        for (eng::Node* child : world->popupLayer->children())
            if (auto* found = dynamic_cast<PopupMenu*>(child)) menu = found;
    return menu;
}

int serverMoney(Runner& r) {
    auto server = r.server().lockState();
    return server.get<devserver::BaseBook>().account(Comm::username).money;
}

// The raid begins as its first deployment begins it (deployment itself is
// not built yet) and ends by the surrender button, pressed and confirmed;
// its result page's return leads home.
SessionStep raidToItsResult(const std::string& name, std::shared_ptr<CompeteState> state) {
    return {
        name, [state](Runner&) { state->phase = 0; },
        [state](Runner& r) {
            ScoutScene* raid = shown<ScoutScene>();
            switch (state->phase) {
                case 0: {
                    if (!raid || !raid->loaded || SceneLoader::isSwitching()) return false;
                    eng::ui::tapWidget(raid->startButton);
                    raid->beginAttack();
                    r.note("pressed start; the attack began against enemy " + std::to_string(raid->enemyId));
                    state->phase = 1;
                    return false;
                }
                case 1: {
                    if (!linkIdle() || !raid->surrenderButton) return false;
                    eng::ui::tapWidget(raid->surrenderButton);
                    eng::ui::tapWidget(raid->surrenderButton);
                    state->phase = 2;
                    return false;
                }
                case 2: {
                    if (!raid->finished || !linkIdle() || !raid->resultAnswered) return false;
                    r.note("surrendered: " + std::to_string(raid->result.stars) + " stars, " +
                           HHelper::toString(raid->result.percent) + " %, money " +
                           std::to_string(raid->result.money) + ", oil " + std::to_string(raid->result.oil));
                    if (auto* challenge = dynamic_cast<ChallengeScene*>(raid))
                        r.note("the challenge says: \"" + challenge->closingMessage + "\"");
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

}  // namespace

void addCompeteSteps(std::vector<SessionStep>& steps, const std::string& rivalName) {
    auto state = std::make_shared<CompeteState>();

    steps.push_back({"the rival founds a gang that goes to war with the player's",
                     [state, rivalName](Runner& r) {
                         auto server = r.server().lockState();
                         for (auto& [user, account] : server.get<devserver::AccountBook>().accounts)
                             if (account.name == rivalName) {
                                 state->rival = user;
                                 state->rivalId = account.userId;
                             }
                         devserver::ChatBook& chat = server.get<devserver::ChatBook>();
                         chat.gang(kRivalGang).title = kRivalGangTitle;
                         devserver::placeInGang(chat, state->rival, kRivalGang, true);
                         const int war = devserver::declareWar(
                             server.get<devserver::WarBook>(), chat, chat.member(Comm::username).gangId,
                             kRivalGang, static_cast<std::int64_t>(eng::Clock::nowSecondsPrecise()),
                             kWarSeconds);
                         r.note("war " + std::to_string(war) + ": the player's gang against \"" +
                                kRivalGangTitle + "\" led by \"" + rivalName + "\"");
                     },
                     [](Runner&) { return true; }, 1});

    steps.push_back({"open the war page from the HUD",
                     [](Runner& r) {
                         VillageScene* home = currentHome();
                         const bool tapped = home && eng::ui::tapWidget(home->warButton);
                         r.note(std::string("tapped the war button") + (tapped ? "" : " (not there)"));
                     },
                     [](Runner& r) {
                         eng::Node* tab = WarManager::warInfoTab();
                         eng::Node* panel = tab ? tab->childByName("statusPanel") : nullptr;
                         auto* members =
                             tab ? dynamic_cast<eng::ui::ListView*>(tab->childByName("members")) : nullptr;
                         if (!panel || !members) return false;
                         const auto text = [panel](const char* name) {
                             auto* label = dynamic_cast<eng::Label*>(panel->childByName(name));
                             return label ? label->string() : std::string("?");
                         };
                         r.note("the war: \"" + text("homeTitle") + "\" " + text("homeStars") +
                                " against \"" + text("awayTitle") + "\" " + text("awayStars") + ", " +
                                std::to_string(members->items().size()) + " pairs of members");
                         return true;
                     },
                     10});

    steps.push_back(
        {"attack the rival from its card", [state](Runner&) { state->phase = 0; },
         [state](Runner& r) {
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
             eng::Node* card = members->items()[0]->childByName("awayCard");
             auto* touch = card ? dynamic_cast<eng::ui::Widget*>(card->childByName("touch")) : nullptr;
             if (!touch || !eng::ui::tapWidget(touch)) return false;
             PopupMenu* menu = openPopup(home->sceneManager);
             if (!menu) return false;
             for (const auto& item : menu->getItems())
                 if (item.text == Lang::getString("attack") && item.node) {
                     r.note("the rival's card offers \"" + item.text + "\"");
                     eng::ui::tapWidget(item.node.get());
                     state->phase = 1;
                 }
             return false;
         },
         20});
    steps.push_back(raidToItsResult("the war raid runs to its result", state));
    steps.push_back({"the war counts the attack",
                     [state](Runner& r) {
                         auto server = r.server().lockState();
                         devserver::ChatBook& chat = server.get<devserver::ChatBook>();
                         const devserver::StoredWar* war =
                             server.get<devserver::WarBook>().latestOf(chat.member(Comm::username).gangId);
                         const std::size_t attacks = war ? war->attacks.size() : 0;
                         r.note("the server's war has " + std::to_string(attacks) + " attack" +
                                (attacks == 1 ? "" : "s") +
                                (attacks ? ", " + std::to_string(war->attacks.back().stars) + " stars" : ""));
                     },
                     [](Runner&) { return true; }, 1});

    steps.push_back({"open the challenges page and the open challenge",
                     [state](Runner& r) {
                         state->phase = 0;
                         state->moneyBefore = serverMoney(r);
                         VillageScene* home = currentHome();
                         const bool tapped = home && eng::ui::tapWidget(home->challengeButton);
                         r.note(std::string("tapped the challenge button") + (tapped ? "" : " (not there)"));
                     },
                     [state](Runner& r) {
                         if (state->phase == 0) {
                             auto* card = ChallengeManager::sScrollView
                                              ? dynamic_cast<eng::ui::Widget*>(
                                                    ChallengeManager::sScrollView->childByName(
                                                        "card" + std::to_string(kChallengeId)))
                                              : nullptr;
                             if (!card) return false;
                             r.note(std::to_string(ChallengeManager::sScrollView->children().size()) +
                                    " challenges on the strip");
                             if (eng::ui::tapWidget(card)) state->phase = 1;
                             return false;
                         }
                         if (!ChallengeManager::sAttackButton) return false;
                         r.note("the challenge window of \"" +
                                ChallengeManager::sModalLayerInfo->getTitleLabel()->string() + "\" is open");
                         return true;
                     },
                     10});
    steps.push_back({"enter the challenge, paying its fee",
                     [](Runner& r) {
                         const bool tapped = eng::ui::tapWidget(ChallengeManager::sAttackButton);
                         r.note(std::string("tapped attack") + (tapped ? "" : " (not there)"));
                     },
                     [state](Runner& r) {
                         auto* raid = shown<ChallengeScene>();
                         if (!raid || !raid->loaded || SceneLoader::isSwitching()) return false;
                         r.note("the challenge base loaded; best so far " +
                                std::to_string(raid->bestDestruction) + " %; the server took " +
                                std::to_string(state->moneyBefore - serverMoney(r)) + " money");
                         return true;
                     },
                     20});
    steps.push_back(raidToItsResult("the challenge raid runs to its result", state));
}

}  // namespace app
