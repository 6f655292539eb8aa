#pragma once
// The raids beside the plain one: a challenge (a mission base with an entry
// fee, paid for beating the best destruction so far), a gang-war attack, a
// friendly duel and a revenge on a player who raided us. Each is the attack
// scene with another base request, other start and result namespaces and
// another home button; deployment, the battle and scoring are the attack
// scene's.
//
// Leaving: every home button gives action stepping back to the scheduler
// before it switches (goHome), whatever the battle's state, so the next
// scene's clouds run. A refused set-up shows the error box that leads home;
// the challenge first gives back the entry fee the home took.

#include <string>

#include "combat/ScoutScene.h"

namespace eng {
class Scene;
}

// The home button that the challenge, war and duel add in place of the
// attack scene's next and home buttons.
class VariantHome {
public:
    static constexpr const char* kButtonName = "variantHome";
    // Hides the scene's next (and home, unless `keepHome`) button; without
    // keepHome adds the variant's own button, which leaves once.
    static eng::ui::Button* install(ScoutScene* raid, bool keepHome);
};

class ChallengeScene : public ScoutScene {
public:
    static constexpr const char* kSetupRequest = "ns=ChallengeManager&m=setupHome&id=";
    static constexpr const char* kStartRequest = "ns=ChallengeManager&m=startAttack&challengeid=";

    static inline int challengeId = 0;
    // What the home took for entering; given back once when the set-up is
    // refused, kept once the base has loaded.
    static inline int entryCost = 0;

    static eng::Scene* createScene(int challengeId, int cost);
    static ChallengeScene* create();
    bool init() override;
    void initHome() override;
    void setupHome() override;
    void setupHome2(const rapidjson::Value& reply) override;
    void startAttackReq(int enemyId) override;
    void finishAttackReq(const std::string& body) override;
    void showWin(float percent, int stars, int money, int oil) override;
    void showLose(float percent) override;
    void finishAttackReqResponse(rapidjson::Document* reply) override;

    // The improvement reward of a destruction over the best so far.
    struct Reward {
        float shownPercent = 0;
        int money = 0;
        int oil = 0;
    };
    static Reward rewardFor(float percent, int best, int funds, int oil);

    int bestDestruction = 0;
    // What the result page showed.
    Reward reward;
    // The closing message the result reply led to (empty before).
    std::string closingMessage;

protected:
    void setupRefused(const std::string& why) override;
};

class WarScene : public ScoutScene {
public:
    static constexpr const char* kSetupRequest = "ns=WarManager&m=setupHome&id=";
    static constexpr const char* kStartRequest = "ns=WarManager&m=startAttack&enemyId=";
    static inline int userId = 0;

    static eng::Scene* createScene(int userId);
    static WarScene* create();
    void initHome() override;
    void setupHome() override;
    // Names the war enemy chosen on the war page, whatever the base says.
    void startAttackReq(int enemyId) override;
    void finishAttackReq(const std::string& body) override;
};

class DuelScene : public ScoutScene {
public:
    static constexpr const char* kSetupRequest = "ns=DuelManager&m=setupHome&duelId=";
    static constexpr const char* kStartRequest = "ns=DuelManager&m=startAttack&duelId=";
    static inline int duelId = 0;

    static eng::Scene* createScene(int duelId);
    static DuelScene* create();
    void initHome() override;
    void setupHome() override;
    void startAttackReq(int enemyId) override;
    void finishAttackReq(const std::string& body) override;
};

class RevengeScene : public ScoutScene {
public:
    static constexpr const char* kSetupRequest = "ns=UserManager&m=setupHomeForRevenge&logid=";
    static constexpr const char* kStartRequest = "ns=AttackManager&m=startAttack&revenge=1&enemyId=";
    static inline int logId = 0;

    static eng::Scene* createScene(int logId);
    static RevengeScene* create();
    void initHome() override;
    void setupHome() override;
    void startAttackReq(int enemyId) override;
    // The result with "&revenge=1" behind the replay.
    void finishAttackReq(const std::string& body) override;
};

class AttackVariants {
public:
    // Fills the home's war, duel, challenge and revenge slots.
    static void registerAll();
    // The result body with its first "AttackManager" replaced by `ns`.
    static std::string renamed(const std::string& body, const std::string& ns);
};
