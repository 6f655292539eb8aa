/*
 * Runs the special raids by overriding the requests and a few hooks of ScoutScene. Each
 * `createScene` stores its id in a static member and then builds the layer, whose `setupHome`,
 * `startAttackReq` and `finishAttackReq` read the id back when they compose their requests.
 * Because the ids are static, a kind of raid has one current target at a time, and creating
 * another scene of that kind replaces it. Results go out through the base scene's sender after the
 * body has been adapted. The challenge also handles its entry fee, its reward and a closing
 * message.
 */
#include "combat/AttackVariants.h"

#include <cmath>

#include "base/FundManager.h"
#include "base/OilManager.h"
#include "combat/WinPage.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/InfoLayer.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneManager.h"
#include "core/TutorialsBillboard.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "village/PageServices.h"

namespace {

constexpr const char* kTag = "attack";

// Strict: a missing member, the number 1 or the text "true" all count as false.
bool isTrue(const rapidjson::Value& reply, const char* name) {
    if (!reply.IsObject()) return false;
    const auto it = reply.FindMember(name);
    return it != reply.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// Accepts a number sent as text, so 12 and "12" both give 12. A missing member, null, a fraction
// or an integer too large for int gives the fallback.
int intMember(const rapidjson::Value& reply, const char* name, int fallback = 0) {
    if (!reply.IsObject()) return fallback;
    const auto it = reply.FindMember(name);
    if (it == reply.MemberEnd()) return fallback;
    if (it->value.IsInt()) return it->value.GetInt();
    if (it->value.IsString()) return HHelper::stoi(it->value.GetString());
    return fallback;
}

// The engine scene with the variant's layer named "mainLayer" (none when the
// scene cannot be made; an empty scene when the layer cannot).
template <class Variant>
eng::Scene* makeScene() {
    eng::Scene* engineScene = eng::Scene::create();
    if (!engineScene) return nullptr;
    // These statics belong to ScoutScene and are shared by every kind of raid. They are set before
    // the layer is created, so its construction already sees the new scene and no tutorial mode
    // left over from an earlier raid.
    ScoutScene::scene = engineScene;
    ScoutScene::tutorialMode = false;
    if (Variant* layer = Variant::create())
        engineScene->addChild(layer, 0, ScoutScene::kLayerName);
    else
        eng::Log::error(kTag, "the attack layer could not be built; the scene stays empty");
    return engineScene;
}

}  // namespace

// ---- The variants' home button ------------------------------------------------------

eng::ui::Button* VariantHome::install(ScoutScene* raid, bool keepHome) {
    if (raid->nextButton) raid->nextButton->setVisible(false);
    // Null is the normal result here, not a failure: the scene's own home button stays in use.
    if (keepHome) return nullptr;
    if (raid->homeButton) raid->homeButton->setVisible(false);
    eng::Layer* hud = raid->world ? raid->world->infoLayer : nullptr;
    eng::ui::Button* button =
        hud ? eng::ui::Button::create("buttons/btn_yellow.png", "buttons/btn_yellow_selected.png") : nullptr;
    if (!button) return nullptr;
    button->setName(kButtonName);
    button->setTitleText(Lang::getString("home"));
    button->setTitleFontSize(60);
    button->setTitleColor(eng::Color3B(0, 0, 0));
    const float natural = button->contentSize().width;
    // Scales the picture to 120 units wide, so a natural width of 240 gives 0.5. The test above
    // keeps a picture without a width from dividing by zero.
    if (natural > 0) button->setScale(120 / natural);
    button->setPosition(900, 60);
    button->setTouchEnabled(true);
    // The callback holds the raid weakly: it doesn't keep the scene alive, and a press after the
    // scene is gone finds null and does nothing.
    eng::WeakRef<ScoutScene> self(raid);
    button->setTouchCallback([self](eng::ui::Widget* pressed, eng::ui::TouchEventType type) {
        if (type != eng::ui::TouchEventType::Ended) return;
        ScoutScene* layer = self.get();
        // One press leaves; a second touch of the same frame finds it spent.
        if (!layer || !layer->homeAllowed) return;
        layer->homeAllowed = false;
        pressed->setTouchEnabled(false);
        layer->setTouchEnabled(false);
        // goHome hands action stepping back whatever the battle's state:
        // the next scene's clouds are actions.
        layer->goHome();
    });
    hud->addChild(button);
    return button;
}

// Only the first occurrence changes, so the same word further back, for instance in the replay
// text, survives. With "DuelManager", "ns=AttackManager&m=finishAttack" becomes
// "ns=DuelManager&m=finishAttack"; a body without the word comes back unchanged.
std::string AttackVariants::renamed(const std::string& body, const std::string& ns) {
    static const std::string kAttack = "AttackManager";
    std::string out = body;
    const std::size_t at = out.find(kAttack);
    if (at != std::string::npos) out.replace(at, kAttack.size(), ns);
    return out;
}

// Must run before a page opens one of these raids through its slot. Running it again just assigns
// the same functions.
void AttackVariants::registerAll() {
    PageServices::WarSceneCreate = [](int userId) { return WarScene::createScene(userId); };
    PageServices::DuelSceneCreate = [](int duelId) { return DuelScene::createScene(duelId); };
    PageServices::ChallengeSceneCreate = [](int challengeId, int cost) {
        return ChallengeScene::createScene(challengeId, cost);
    };
    PageServices::RevengeSceneCreate = [](int logId) { return RevengeScene::createScene(logId); };
}

// ---- Challenge -----------------------------------------------------------------------

eng::Scene* ChallengeScene::createScene(int id, int cost) {
    // Stored before the scene is made, because `create` takes no arguments and the layer finds its
    // challenge and fee only through these statics.
    challengeId = id;
    entryCost = cost;
    return makeScene<ChallengeScene>();
}

ChallengeScene* ChallengeScene::create() {
    return eng::makeObject<ChallengeScene>();
}

bool ChallengeScene::init() {
    // Cleared before the base `init`, so the reset cannot wipe anything that call sets in motion.
    // The entry fee is left alone: `createScene` has just set it.
    bestDestruction = 0;
    reward = Reward();
    closingMessage.clear();
    return ScoutScene::init();
}

void ChallengeScene::initHome() {
    // The base goes first because `install` hides the buttons it finds on the raid; called
    // earlier, it could find none to hide.
    ScoutScene::initHome();
    VariantHome::install(this, false);
}

void ChallengeScene::setupHome() {
    sendSetup(kSetupRequest + std::to_string(challengeId));
}

void ChallengeScene::setupHome2(const rapidjson::Value& reply) {
    // Anything but a true "success" is a refusal, and the base is then not loaded. The best result
    // is read before the base class takes over, as the reward is measured against it later.
    if (!isTrue(reply, "success")) {
        setupRefused("the challenge was refused");
        return;
    }
    bestDestruction = intMember(reply, "best_destruction");
    // The base is the player's now: the fee stays paid.
    entryCost = 0;
    ScoutScene::setupHome2(reply);
}

void ChallengeScene::setupRefused(const std::string& why) {
    if (entryCost > 0) {
        // The home deducted the fee before leaving; the server took nothing.
        FundManager::addMoneyUnclamped(entryCost);
        eng::Log::info(kTag, "challenge refused; " + std::to_string(entryCost) + " money given back");
        // Zeroed after paying, so a second refusal gives nothing back. `setupHome2` zeroes it as
        // well, which rules out a refund once the reply was accepted.
        entryCost = 0;
    }
    ScoutScene::setupRefused(why);
}

// The enemy id passed in is ignored; the request names the challenge.
void ChallengeScene::startAttackReq(int) {
    sendStart(kStartRequest + std::to_string(challengeId));
}

void ChallengeScene::finishAttackReq(const std::string& body) {
    // Reports the time used, not the time left.
    const float spent = kAttackSeconds - remainingTime;
    ScoutScene::finishAttackReq(AttackVariants::renamed(body, "ChallengeManager") + "&challengeid=" +
                                std::to_string(challengeId) + "&time=" + HHelper::toString(spent));
}

// Pays the part of the remaining gap to 100 that this raid closed. With best 40, percent 70.6,
// funds 6000 and oil 3000, p is 70 and the share 30/60, giving 3000 money and 1500 oil.
ChallengeScene::Reward ChallengeScene::rewardFor(float percent, int best, int funds, int oil) {
    Reward reward;
    reward.shownPercent = percent;
    // Without an improvement the percentage is shown unrounded and the reward is zero. A best of
    // 100 must stop here, since the share would divide by zero. The test uses the unfloored value,
    // so 40.5 against 40 passes, but floors to a share of 0.
    if (!(percent > static_cast<float>(best)) || best >= 100) return reward;
    const float p = std::floor(percent);
    reward.shownPercent = p;
    const float share = (p - static_cast<float>(best)) / (100.0f - static_cast<float>(best));
    reward.money = HHelper::round(static_cast<float>(funds) * share);
    reward.oil = HHelper::round(static_cast<float>(oil) * share);
    return reward;
}

// The loot amounts passed in are ignored. The reward is worked out from the money and oil held at
// this moment and kept in `reward` for the page; this method does not credit it.
void ChallengeScene::showWin(float percent, int stars, int, int) {
    if (music) {
        music->StopPlaying();
        music->PlayForeGroundSound("sounds/victory.mp3");
    }
    reward = rewardFor(percent, bestDestruction, FundManager::funds, OilManager::oil);
    eng::WeakRef<ScoutScene> self(this);
    WinPage::Show(world, stars, reward.money, reward.oil, reward.shownPercent, 0, [self] {
        if (ScoutScene* raid = self.get()) raid->goHome();
    });
}

// Shares the win page, with no stars, because a raid below 50 percent can still beat the best so
// far: 45 against 20 earns 25/80 of the funds.
void ChallengeScene::showLose(float percent) {
    showWin(percent, 0, 0, 0);
}

// Replaces the base handling instead of extending it. Only a "msg_type" of 2 picks the semi text;
// any other or missing value picks the full one, and a missing rank reads as 0.
void ChallengeScene::finishAttackReqResponse(rapidjson::Document* document) {
    if (!document) return;
    const rapidjson::Value& reply = *document;
    const char* key =
        intMember(reply, "msg_type") == 2 ? "challenge_semi_desutruction" : "challenge_full_desutruction";
    // Set before the overlay is looked up, so the message is recorded even when no board can be
    // shown.
    closingMessage = HHelper::ReplaceStringPieceBy(Lang::getString(key), "%XXX%",
                                                   std::to_string(intMember(reply, "rank")));
    eng::Layer* overlay = world ? world->popupLayer : nullptr;
    TutorialsBillboard* board = overlay ? TutorialsBillboard::create() : nullptr;
    if (!board) return;
    board->setName("challengeMessage");
    overlay->addChild(board, 10000);
    board->ShowMessage(closingMessage, false, true, "tutorial_man01.png", [] {});
}

// ---- War -----------------------------------------------------------------------------

eng::Scene* WarScene::createScene(int id) {
    // Must precede `makeScene`, as the set-up and start requests both read it.
    userId = id;
    return makeScene<WarScene>();
}

WarScene* WarScene::create() {
    return eng::makeObject<WarScene>();
}

void WarScene::initHome() {
    ScoutScene::initHome();
    VariantHome::install(this, false);
}

void WarScene::setupHome() {
    sendSetup(kSetupRequest + std::to_string(userId));
}

void WarScene::startAttackReq(int) {
    sendStart(kStartRequest + std::to_string(userId));
}

void WarScene::finishAttackReq(const std::string& body) {
    // Only the namespace changes; unlike the challenge and the duel, a war result carries no extra
    // member.
    ScoutScene::finishAttackReq(AttackVariants::renamed(body, "WarManager"));
}

// ---- Duel ----------------------------------------------------------------------------

eng::Scene* DuelScene::createScene(int id) {
    duelId = id;
    return makeScene<DuelScene>();
}

DuelScene* DuelScene::create() {
    return eng::makeObject<DuelScene>();
}

void DuelScene::initHome() {
    ScoutScene::initHome();
    VariantHome::install(this, false);
}

void DuelScene::setupHome() {
    sendSetup(kSetupRequest + std::to_string(duelId));
}

void DuelScene::startAttackReq(int) {
    // Uses the stored duel id for the start as well and ignores the enemy id handed in.
    sendStart(kStartRequest + std::to_string(duelId));
}

void DuelScene::finishAttackReq(const std::string& body) {
    // The duel id is appended after the renaming, since the shared body names only the enemy.
    ScoutScene::finishAttackReq(AttackVariants::renamed(body, "DuelManager") +
                                "&duelId=" + std::to_string(duelId));
}

// ---- Revenge -------------------------------------------------------------------------

eng::Scene* RevengeScene::createScene(int id) {
    logId = id;
    return makeScene<RevengeScene>();
}

RevengeScene* RevengeScene::create() {
    return eng::makeObject<RevengeScene>();
}

void RevengeScene::initHome() {
    ScoutScene::initHome();
    // Keeps the attack scene's own home button; only the next button is hidden.
    VariantHome::install(this, true);
}

void RevengeScene::setupHome() {
    sendSetup(kSetupRequest + std::to_string(logId));
}

void RevengeScene::startAttackReq(int id) {
    // The one variant that uses the id passed in: `logId` serves the set-up request alone, and the
    // start must name the enemy.
    sendStart(kStartRequest + std::to_string(id));
}

// The body keeps its "AttackManager" namespace, so `renamed` is not called; the added member alone
// marks the result as a revenge.
void RevengeScene::finishAttackReq(const std::string& body) {
    // The attack scene's own sending keeps the result until the server
    // answered; a refusal is a consistency failure there too.
    ScoutScene::finishAttackReq(body + "&revenge=1");
}
