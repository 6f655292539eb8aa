#pragma once
// A stored battle shown again. The attack scene with the player's hands
// off: the defender's base comes from the server with the attacker's
// recorded inputs, and those inputs are fed back into the scene's own
// deployment and spell code on the ticks they were recorded at, so the
// soldiers, the defenses and the result are the battle code's own again.
// The viewer can pan, zoom, change the speed (1x to 4x) and leave.
//
// Ticks: the replay runs on the same fixed step as the raid, and its count
// starts when its base has loaded, as the raid's did, so every input falls
// on the step it was recorded at whatever the loading took and whatever the
// speed (speed n feeds n times the frame time into the step). Nothing is
// reported to the server.
//
// Four sources serve a record, by replay type: 0 the attack and defense
// logs ("UserManager"), 1 challenges, 2 gang wars, 3 duels.

#include <rapidjson/document.h>

#include <string>

#include "combat/ScoutScene.h"

class ReplayScene : public ScoutScene {
public:
    static inline int logId = 0;
    static inline int replayType = 0;
    static inline int replaySpeed = 1;

    // A new engine scene with a replay layer named "mainLayer".
    static eng::Scene* createScene(int logId, int replayType);
    static ReplayScene* create();
    // Fills the home's replay slot; beside ScoutScene::registerScene.
    static void registerScene();
    static void resetStatics();
    // The set-up request of a source ("ns=UserManager&m=setupHomeForReplay&logid=").
    static std::string requestFor(int replayType, int logId);

    bool init() override;
    void update(double dt) override;
    void setupHome() override;
    void startAttackReq(int enemyId) override;
    void finishAttackReq(const std::string& body) override;
    // A tap on the map does nothing in a replay.
    void onMapTap(eng::Vec2 tile, const std::vector<eng::Touch*>& touches) override;
    // The speed button: 1, 2, 3, 4, then 1 again.
    void nextSpeed();
    // The replay's own home button.
    void leave();

    // 1 while the record plays, 2 once the battle has ended.
    int replayState = 1;
    eng::ui::Button* replayHomeButton = nullptr;
    eng::ui::Button* speedButton = nullptr;

private:
    void listenToRecord();
    void onRecord(const rapidjson::Value& reply);
};
