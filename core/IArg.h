#pragma once
// Payloads of named events. A raiser allocates one with new and hands it to
// EventManager::Raise, which deletes it after the listeners ran, also when no
// one listens. Listeners down-cast to the kind they expect and ignore the
// event when the cast fails; they never keep the pointer.
//
// Pointers inside a payload (the sender, a node, a game object, a panel) are
// borrowed from the scene and valid only during the dispatch.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/Types.h"

namespace eng {
class Node;
}
class IGameObj;
class TileListPanel;

class IArg {
public:
    IArg() = default;
    explicit IArg(eng::Node* sender) : sender(sender) {}
    // "i_arg" for every kind; the kind's own name comes from its Type().
    virtual std::string _type() const;
    virtual ~IArg();

    // Set only by a window or popup menu raising BeforeModalClosed about itself.
    eng::Node* sender = nullptr;
};

class Int1Arg : public IArg {
public:
    // -1 stands for "no value given".
    explicit Int1Arg(int value = -1) : value(value) {}
    ~Int1Arg() override;
    virtual std::string Type() const;

    int value;
};

class Int2Arg : public IArg {
public:
    Int2Arg(int value1, int value2) : value1(value1), value2(value2) {}
    ~Int2Arg() override;
    virtual std::string Type() const;

    int value1;
    int value2;
};

class Float1Arg : public IArg {
public:
    explicit Float1Arg(float value) : value(value) {}
    ~Float1Arg() override;
    virtual std::string Type() const;

    float value;
};

class Vec2Arg : public IArg {
public:
    explicit Vec2Arg(eng::Vec2 value) : value(value) {}
    ~Vec2Arg() override;
    virtual std::string Type() const;

    eng::Vec2 value;
};

class String2Arg : public IArg {
public:
    String2Arg(std::string first, std::string second) : first(std::move(first)), second(std::move(second)) {}
    ~String2Arg() override;
    virtual std::string Type() const;

    std::string first;
    std::string second;
};

// The widget a tutorial step points at, with its name.
class NodeNameArg : public IArg {
public:
    // Node first, unlike the field order; every raiser calls it that way.
    NodeNameArg(eng::Node* node, std::string name) : name(std::move(name)), node(node) {}
    ~NodeNameArg() override;
    virtual std::string Type() const;

    std::string name;
    eng::Node* node;
};

class IGameObjectArg : public IArg {
public:
    explicit IGameObjectArg(IGameObj* obj) : obj(obj) {}
    ~IGameObjectArg() override;
    virtual std::string Type() const;

    IGameObj* obj;
};

// A clicked build-shop tab header and the tile panel it shows.
class TabScrollerArg : public IArg {
public:
    TabScrollerArg(std::string tabName, TileListPanel* panel) : tabName(std::move(tabName)), panel(panel) {}
    ~TabScrollerArg() override;
    // "tutorial_arg": the tutorial listens for it under that name.
    virtual std::string Type() const;

    std::string tabName;
    TileListPanel* panel;
};

// One replayed action: which unit (for a deployment) and the tapped tile.
// It has no Type() of its own; the replay listeners know the kind by event.
class ReplayArg : public IArg {
public:
    ReplayArg(int unitId, float x, float y) : unitId(unitId), x(x), y(y) {}
    ~ReplayArg() override;

    int unitId;
    float x;
    float y;
};

// One chat message as the chat lists store it.
class ChatPackArg : public IArg {
public:
    // The constructor takes cost and donation per tap before the rank, the
    // order in which the ping reply and the chat pages read them; the fields
    // keep the order of the chat record. Keep both orders as they are.
    ChatPackArg(int msgId, int userId, std::string username, std::string msg, std::string date,
                std::int64_t time, std::string type, std::string scope, int currentEnergy, int maxEnergy,
                int cost, int donationPerClick, std::string rank, int coffeeshopId, bool refreshList,
                bool refreshFlag);
    ~ChatPackArg() override;
    virtual std::string Type() const;

    int msgId;
    int userId;
    std::string username;
    std::string msg;
    std::string date;
    std::int64_t time;
    std::string type;
    std::string scope;
    int currentEnergy;
    int maxEnergy;
    bool refreshList;
    bool refreshFlag;
    int cost;
    std::string rank;
    int coffeeshopId;
    int donationPerClick;
};
