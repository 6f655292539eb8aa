/*
 * Checks the event payload classes derived from IArg: the names they answer to and the fields
 * their constructors fill. A payload has two names, a common one from _type() and its own from
 * Type(), and listeners can tell kinds apart by the second. The field tests pass distinct values,
 * so two swapped constructor arguments show up.
 */
#include "core/IArg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(EventPayloads, EachKindAnswersItsTypeNameAndTheBaseName) {
    // The payloads are held and destroyed through base pointers, which the language allows only
    // with a virtual destructor in IArg.
    const std::unique_ptr<IArg> keep[] = {
        std::make_unique<Int1Arg>(),
        std::make_unique<Int2Arg>(1, 2),
        std::make_unique<Float1Arg>(0.5f),
        std::make_unique<Vec2Arg>(eng::Vec2(1, 2)),
        std::make_unique<String2Arg>("a", "b"),
        std::make_unique<NodeNameArg>(nullptr, "n"),
        std::make_unique<IGameObjectArg>(nullptr),
        std::make_unique<TabScrollerArg>("defense", nullptr),
        std::make_unique<ReplayArg>(3, 4.f, 5.f),
    };
    for (const auto& arg : keep) EXPECT_EQ(arg->_type(), "i_arg");
    EXPECT_EQ(IArg()._type(), "i_arg");

    struct Case {
        std::string type;
        const char* expected;
    };
    // These strings are spelled out because they are compared as text: renaming a class does not
    // change them, and changing one breaks code that matches it.
    const Case cases[] = {
        {Int1Arg().Type(), "int1_arg"},
        {Int2Arg(1, 2).Type(), "int2_arg"},
        {Float1Arg(1).Type(), "float1_arg"},
        {Vec2Arg({}).Type(), "vec2_arg"},
        {String2Arg("", "").Type(), "string2_arg"},
        {NodeNameArg(nullptr, "").Type(), "node_name_arg"},
        {IGameObjectArg(nullptr).Type(), "igameobject_arg"},
        // The tutorial knows this one by the name of its use, not of the class.
        {TabScrollerArg("", nullptr).Type(), "tutorial_arg"},
        {ChatPackArg(0, 0, "", "", "", 0, "", "", 0, 0, 0, 0, "", 0, false, false).Type(), "chat_pack_arg"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.type, c.expected);
}

TEST(EventPayloads, ConstructorsFillTheFieldsOfTheSameMeaning) {
    EXPECT_EQ(Int1Arg().value, -1) << "no value given reads as -1";
    EXPECT_EQ(Int1Arg(7).value, 7);
    // Two different values are needed here, since equal ones would hide a swap.
    const Int2Arg two(1000, 1500);
    EXPECT_EQ(two.value1, 1000);
    EXPECT_EQ(two.value2, 1500);
    const NodeNameArg node(nullptr, "shop_tab_defense");
    EXPECT_EQ(node.name, "shop_tab_defense");
    EXPECT_EQ(node.node, nullptr);
    const ReplayArg replay(12, 3.f, 40.f);
    EXPECT_EQ(replay.unitId, 12);
    EXPECT_EQ(replay.x, 3.f);
    EXPECT_EQ(replay.y, 40.f);
    EXPECT_EQ(Vec2Arg(eng::Vec2(2, 9)).value, eng::Vec2(2, 9));
    EXPECT_EQ(IArg().sender, nullptr);
}

TEST(EventPayloads, ChatPackKeepsCostAndDonationPerTapApart) {
    // Sixteen distinct values in constructor order; cost and donation per tap
    // come before the rank there but after it in the record.
    const ChatPackArg chat(101, 202, "Kaveh", "salam", "2024-5-3 14-7-9", 9000000000LL, "donate", "clan", 3,
                           10,
                           /*cost*/ 25, /*donationPerClick*/ 2, "leader", 77, true, false);
    EXPECT_EQ(chat.msgId, 101);
    EXPECT_EQ(chat.userId, 202);
    EXPECT_EQ(chat.username, "Kaveh");
    EXPECT_EQ(chat.msg, "salam");
    EXPECT_EQ(chat.date, "2024-5-3 14-7-9");
    // Nine billion does not fit in 32 bits. Cut down to that width it would read 410065408.
    EXPECT_EQ(chat.time, 9000000000LL) << "the time stamp is 64-bit";
    EXPECT_EQ(chat.type, "donate");
    EXPECT_EQ(chat.scope, "clan");
    EXPECT_EQ(chat.currentEnergy, 3);
    EXPECT_EQ(chat.maxEnergy, 10);
    // Cost and donation per tap are both ints, so the compiler accepts them in the wrong order.
    // Only the values, 25 and 2, reveal a mix-up.
    EXPECT_EQ(chat.cost, 25);
    EXPECT_EQ(chat.donationPerClick, 2);
    EXPECT_EQ(chat.rank, "leader");
    EXPECT_EQ(chat.coffeeshopId, 77);
    // The two flags differ for the same reason.
    EXPECT_TRUE(chat.refreshList);
    EXPECT_FALSE(chat.refreshFlag);
}

}  // namespace
