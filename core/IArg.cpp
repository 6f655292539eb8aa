/*
 * Gives the event payloads their out-of-line parts: the destructors, the texts that name the
 * kinds, and the chat payload's constructor. Type() is not declared on IArg, so code holding an
 * IArg pointer gets only "i_arg" from _type() and must down-cast before it can ask for a kind's
 * own name. The virtual destructor of the base lets a payload be deleted through that pointer and
 * still free its strings.
 */
#include "core/IArg.h"

#include <utility>

// Destructors live here so that each kind's vtable is emitted in one object.

std::string IArg::_type() const {
    return "i_arg";
}
IArg::~IArg() = default;

Int1Arg::~Int1Arg() = default;
std::string Int1Arg::Type() const {
    return "int1_arg";
}

Int2Arg::~Int2Arg() = default;
std::string Int2Arg::Type() const {
    return "int2_arg";
}

Float1Arg::~Float1Arg() = default;
std::string Float1Arg::Type() const {
    return "float1_arg";
}

Vec2Arg::~Vec2Arg() = default;
std::string Vec2Arg::Type() const {
    return "vec2_arg";
}

String2Arg::~String2Arg() = default;
std::string String2Arg::Type() const {
    return "string2_arg";
}

NodeNameArg::~NodeNameArg() = default;
std::string NodeNameArg::Type() const {
    return "node_name_arg";
}

IGameObjectArg::~IGameObjectArg() = default;
std::string IGameObjectArg::Type() const {
    return "igameobject_arg";
}

TabScrollerArg::~TabScrollerArg() = default;
std::string TabScrollerArg::Type() const {
    return "tutorial_arg";
}

ReplayArg::~ReplayArg() = default;

// Members are initialized in field order, whatever the order of the parameters, so
// donationPerClick arrives before rank but is set last. Several neighbouring parameters are plain
// ints, and swapped arguments would compile without complaint.
ChatPackArg::ChatPackArg(int msgId, int userId, std::string username, std::string msg, std::string date,
                         std::int64_t time, std::string type, std::string scope, int currentEnergy,
                         int maxEnergy, int cost, int donationPerClick, std::string rank, int coffeeshopId,
                         bool refreshList, bool refreshFlag)
    : msgId(msgId),
      userId(userId),
      username(std::move(username)),
      msg(std::move(msg)),
      date(std::move(date)),
      time(time),
      type(std::move(type)),
      scope(std::move(scope)),
      currentEnergy(currentEnergy),
      maxEnergy(maxEnergy),
      refreshList(refreshList),
      refreshFlag(refreshFlag),
      cost(cost),
      rank(std::move(rank)),
      coffeeshopId(coffeeshopId),
      donationPerClick(donationPerClick) {}
ChatPackArg::~ChatPackArg() = default;
std::string ChatPackArg::Type() const {
    return "chat_pack_arg";
}
