#pragma once
// A circus: a small business that makes money.

#include "base/ISmallBusiness.h"

class Circus : public ISmallBusiness {
public:
    Circus(SceneManager* scene, int id, int level, eng::Vec2 location, int secondsSinceCollection);

    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    eng::Node* showInfo() override;
};
