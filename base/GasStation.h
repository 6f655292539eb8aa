#pragma once
// A gas station: a small business that makes money.

#include "base/ISmallBusiness.h"

class GasStation : public ISmallBusiness {
public:
    GasStation(SceneManager* scene, int id, int level, eng::Vec2 location, int secondsSinceCollection);

    eng::Node* createMenu(bool readOnly) override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    eng::Node* showInfo() override;
};
