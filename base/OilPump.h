#pragma once
// An oil pump: a small business that makes oil. Its pump animates with a
// pause that varies a little from call to call, so that pumps side by side
// do not move in step.

#include "base/ISmallBusiness.h"

class OilPump : public ISmallBusiness {
public:
    OilPump(SceneManager* scene, int id, int level, eng::Vec2 location, int secondsSinceCollection);

    eng::Node* createMenu(bool readOnly) override;
    using Building::updateSprite;
    void updateSprite(bool notifyNeighbours) override;
    eng::Node* showInfo() override;
    std::string getSound() override;
};
