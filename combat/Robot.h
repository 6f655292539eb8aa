#pragma once
// A heal or freeze robot of an attack: it carries its spell to the tapped
// tile, sets it off where it stops and destroys itself. It cannot be hurt
// and shows team 0, so that targeting and the defenses pass over it.

#include <string>

#include "base/Unit.h"

class Robot : public Unit {
public:
    static constexpr float kSpeed = 2.0f;
    static constexpr float kHealth = 10000;
    // Action tag of the fade at the goal.
    static constexpr int kFadeTag = 100001;

    // Type "heal" or "freeze"; the title is "robot_" + type.
    Robot(SceneManager* scene, std::string type, int id, std::string title, int level, eng::Vec2 location);

    // Once its walk has ended: fades out, sets its spell off at its tile and
    // destroys itself. Nothing before it is sent out, nor after it arrived.
    void tick(float dt) override;
    // Ignored.
    void Hit(float damage) override;
    // Keeps the absolute team as its real team and shows team 0.
    void SetTeamId(int team) override;

    // Enters at the bridge nearest to the tile and walks to it, or to the
    // nearest border cell of the building on it. False, and nothing sent
    // out, when the world has no bridge.
    virtual bool Deploy(eng::Vec2 tile);
    // The border cell of the building's footprint nearest to the robot; of
    // equal distances the last scanned (columns, then rows) wins.
    virtual eng::Vec2 GetAccessPoint(IGameObj* building);

    int realTeam = 0;
    // True until it is sent out, and again once it stopped at its goal.
    bool arrived = true;
};
