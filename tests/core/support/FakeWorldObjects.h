#pragma once
// Small stand-ins for the kinds of game objects the world meets: buildings
// with the footprint rules of real buildings, roads and bridges (ground
// pieces), townsfolk and soldiers. They record what the world asks of them.
//
// The world's lists are typed with the kind classes of the higher folders,
// which a core test does not link; the stand-ins take those class names.

#include <string>
#include <utility>

#include "core/IGameObj.h"
#include "engine/Ref.h"

namespace fakes {

// Makes an object owned by the returned handle alone.
template <class T, class... Args>
eng::RefPtr<T> make(Args&&... args) {
    eng::RefPtr<T> handle(new T(std::forward<Args>(args)...));
    handle->release();
    return handle;
}

class FakeObject : public IGameObj {
public:
    explicit FakeObject(eng::Vec2 footprint = {1, 1}, int id = 0) : IGameObj(id) { size = footprint; }

    bool isFilled(eng::Vec2 t) override {
        return location.x <= t.x && t.x < location.x + size.x && location.y <= t.y &&
               t.y < location.y + size.y;
    }
    bool collide(IGameObj*, eng::Vec2) override { return false; }
    bool collideAccurate(eng::Vec2) override { return false; }
    bool collidePixelBased(eng::Vec2) override { return false; }
    bool attach() override { return true; }
    std::string getIconAddress() override { return "fake.png"; }
    bool hideMenu(eng::Layer*) override {
        ++menusHidden;
        return true;
    }

    int menusHidden = 0;
};

}  // namespace fakes

// The footprint rules every real building follows: rectangles that share an
// edge touch, and only the inner half-tiles block walking.
class Building : public fakes::FakeObject {
public:
    explicit Building(eng::Vec2 footprint = {2, 2}, std::string type = "home") : FakeObject(footprint) {
        this->type = std::move(type);
        blocksTile = true;
    }
    bool isBuilding() const override { return true; }
    std::string getBuildingType() const override { return type; }

    bool collide(IGameObj* other, eng::Vec2 t) override {
        const eng::Vec2 o = other->getSize();
        const float x = location.x, y = location.y, w = size.x, h = size.y;
        return !(x + w < t.x || t.x + o.x < x || y + h < t.y || t.y + o.y < y);
    }
    bool collideAccurate(eng::Vec2 p) override {
        const float x = location.x, y = location.y, w = size.x, h = size.y;
        return 2 * x < p.x && p.x <= 2 * (x + w - 1) && 2 * y < p.y && p.y <= 2 * (y + h - 1);
    }
    void activate() override {
        active = true;
        ++activations;
    }
    void deactivate() override { active = false; }
    void updateSprite(bool notifyNeighbours) override {
        ++spriteUpdates;
        lastNotify = notifyNeighbours;
    }

    std::string type;
    int activations = 0;
    int spriteUpdates = 0;
    bool lastNotify = true;
};

class Bridge : public Building {
public:
    Bridge() : Building({2, 2}, "bridge") {
        blocksTile = false;
        ++live;
    }
    ~Bridge() override { --live; }
    bool isGround() const override { return true; }
    bool isBridge() const override { return true; }
    bool isFilled(eng::Vec2) override { return false; }
    bool collide(IGameObj*, eng::Vec2) override { return false; }

    static inline int live = 0;
};

class Unit : public fakes::FakeObject {
public:
    Unit() : FakeObject({1, 1}) { ++live; }
    ~Unit() override { --live; }
    bool isUnit() const override { return true; }

    static inline int live = 0;
};

namespace fakes {

using FakeBuilding = ::Building;
using FakeBridge = ::Bridge;
using FakeUnit = ::Unit;

class FakeRoad : public Building {
public:
    FakeRoad() : Building({2, 2}, "road") {}
    bool isGround() const override { return true; }
};

class FakeSoldier : public Unit {
public:
    bool isSoldier() const override { return true; }
};

}  // namespace fakes
