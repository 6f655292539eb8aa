#pragma once
// An electric tower that throws lightning at everything on a tile. Its picture does not turn.

#include <vector>

#include "combat/IDefense.h"
#include "engine/DrawNode.h"

class Electro : public IDefenseArea {
public:
    // Sets the kind's own values after the base: interval, bullet speed,
    // arc, turning, shot sound, footprint and looks.
    Electro(SceneManager* scene, int id, int level, eng::Vec2 location);
    // No flight: 2 to 5 bolts from the tower to the target for 0.2 s, then
    // the hit on the target's cell.
    void PlayBulletAnimation(IGameObj* target, std::function<void()> onHit) override;
    // A bolt from a to b that forks and thins as it halves its displacement.
    void DrawLighting(eng::DrawNode* node, eng::Vec2 a, eng::Vec2 b, float displacement, float detail,
                      eng::Color4B colour);
    // The glowing knot at the tower's end of the bolts.
    void DrawLightMass(eng::Vec2 centre, eng::DrawNode* node, float width);

    float minDisplacement = 10;
    float boltThickness = 0;
    int massRadius = 15;
    int massCorners = 8;
    int massCounter = 0;
    std::vector<eng::WeakRef<eng::DrawNode>> bolts;

protected:
    eng::Vec2 kindArcOffset() override;
};
