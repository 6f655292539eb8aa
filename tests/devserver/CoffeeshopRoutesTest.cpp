// The stand-in server's coffeeshops: one per cafe owner, founded with texts
// of the right length, listed and searched, joined up to capacity, left by
// anyone but the owner, and kicked and edited by the owner alone; the
// coffeeshop chat follows the membership.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/CoffeeshopRoutes.h"
#include "devserver/DevServer.h"
#include "devserver/FormFields.h"
#include "devserver/support/FormRequest.h"
#include "engine/Json.h"

namespace {

using namespace devserver;

// Sends each request to the coffeeshop handler or, for posting and reading, to the chat handler,
// both over one server's state. A membership changed through one is therefore what the other
// checks.
class CoffeeshopRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto state = server.lockState();
        for (const char* user : {"owner", "guest", "other"}) {
            Account account;
            account.username = user;
            account.name = std::string("The ") + user;
            account.userId = static_cast<int>(state.get<AccountBook>().accounts.size()) + 21;
            state.get<AccountBook>().accounts[user] = account;
        }
        // Owner alone gets a cafe, put straight into his base. The founding test needs guest to be
        // without one.
        BaseBuilding cafe;
        cafe.id = 99;
        cafe.type = "cafe";
        cafe.level = 1;
        state.get<BaseBook>().account("owner").buildings.push_back(cafe);
    }

    // The lock lasts just for the handler call. The chat handler takes its two books, while the
    // coffeeshop handler takes the whole locked state.
    rapidjson::Document ask(const std::string& user, const std::string& body) {
        const DevRequest request = devservertests::formRequest(user, body);
        std::string text;
        {
            auto state = server.lockState();
            text = isCoffeeshopRoute(request)
                       ? answerCoffeeshopRequest(state, request)
                       : answerChatRequest(state.get<ChatBook>(), state.get<AccountBook>(), request,
                                           1'700'000'000);
        }
        rapidjson::Document reply;
        eng::parseJson(reply, text);
        return reply;
    }
    // A missing or non-boolean field reads as false, so a refusal need not carry the field at all.
    static bool flag(const rapidjson::Document& reply, const char* name) {
        return reply.IsObject() && reply.HasMember(name) && reply[name].IsBool() && reply[name].GetBool();
    }
    int userId(const std::string& user) {
        auto state = server.lockState();
        return state.get<AccountBook>().find(user)->userId;
    }
    // One number carries both outcomes: the new room's id when it was founded, else the error id
    // negated. A result of -3 thus means error 3, and a refusal has to carry error_id.
    int create(const std::string& user, const std::string& title,
               const std::string& desc = "a quiet corner") {
        rapidjson::Document reply =
            ask(user, "ns=CoffeeshopManager&m=createCoffeeshop&title=" + formEncode(title) +
                          "&desc=" + formEncode(desc));
        return flag(reply, "done") ? reply["id"].GetInt() : -reply["error_id"].GetInt();
    }

    DevServer server;
};

TEST_F(CoffeeshopRoutesTest, FoundingNeedsACafeTextsOfTheRightLengthAndNoOtherCoffeeshop) {
    struct Case {
        const char* user;
        std::string title;
        std::string desc;
        int errorId;
    };
    // Each row breaks one rule: a title of four letters, one of 51, a description of four, and a
    // founder without a cafe. Text faults give error 1 and the missing cafe gives 3.
    const std::vector<Case> refused = {
        {"owner", "four", "long enough", 1},
        {"owner", std::string(51, 't'), "long enough", 1},
        {"owner", "Fine title", "four", 1},
        {"guest", "Fine title", "long enough", 3},
    };
    for (const Case& c : refused)
        EXPECT_EQ(create(c.user, c.title, c.desc), -c.errorId) << c.user << " " << c.title;
    // Five Persian letters are ten bytes and pass.
    const int id = create("owner", "قهوه", "five letters");
    EXPECT_EQ(id, -1) << "four Persian letters";
    const int room = create("owner", "قهوهٔ", "a quiet & warm corner");
    ASSERT_GT(room, 0);
    // The texts are fine and the cafe is there; error 2 stands for the coffeeshop he already has.
    EXPECT_EQ(create("owner", "Second room", "long enough"), -2);

    rapidjson::Document mine = ask("owner", "ns=CoffeeshopManager&m=getMyCoffeeshops&keyword=");
    ASSERT_EQ(mine["coffeeshops"].Size(), 1u);
    EXPECT_EQ(mine["coffeeshops"][0]["id"].GetInt(), room);
    EXPECT_TRUE(mine["coffeeshops"][0]["is_owner"].GetBool());
    // The owner counts as a member of his own room.
    EXPECT_EQ(mine["coffeeshops"][0]["members_count"].GetInt(), 1);
}

TEST_F(CoffeeshopRoutesTest, GuestsJoinSearchChatAndLeaveWhileTheOwnerKeepsHisRoom) {
    const int room = create("owner", "Blue Cup Corner");
    const std::string id = std::to_string(room);
    // The keyword decodes to "blue cup" and matches part of the title without regard to case.
    EXPECT_EQ(ask("guest", "ns=CoffeeshopManager&m=getCoffeeshops&keyword=blue+cup")["coffeeshops"].Size(),
              1u);
    EXPECT_EQ(ask("guest", "ns=CoffeeshopManager&m=getCoffeeshops&keyword=green")["coffeeshops"].Size(), 0u);
    EXPECT_EQ(ask("guest", "ns=CoffeeshopManager&m=getMyCoffeeshops&keyword=")["coffeeshops"].Size(), 0u);
    // The same post is accepted further down once guest has joined, so membership is what decides
    // here.
    EXPECT_FALSE(
        flag(ask("guest", "ns=CoffeeshopManager&m=sendMessage&msg=hi&coffeeshop_id=" + id), "success"));

    EXPECT_TRUE(flag(ask("guest", "ns=CoffeeshopManager&m=joinCoffeeshop&coffeeshopId=" + id), "done"));
    rapidjson::Document again = ask("guest", "ns=CoffeeshopManager&m=joinCoffeeshop&coffeeshopId=" + id);
    EXPECT_FALSE(flag(again, "done"));
    // In a refused join the id field holds a reason, not a room: 2 for someone already in it, 1
    // for a full room.
    EXPECT_EQ(again["id"].GetInt(), 2);
    EXPECT_TRUE(
        flag(ask("guest", "ns=CoffeeshopManager&m=sendMessage&msg=hi&coffeeshop_id=" + id), "success"));
    rapidjson::Document info = ask("other", "ns=CoffeeshopManager&m=getCoffeeshopInfo&id=" + id);
    EXPECT_STREQ(info["title"].GetString(), "Blue Cup Corner");
    EXPECT_FALSE(info["is_member"].GetBool());
    // An outsider may read the room's details. The two rows are owner and guest; other is not
    // added by asking.
    EXPECT_EQ(info["members"].Size(), 2u);

    // Both refusals leave the membership alone: the owner is bound to his room, and other was
    // never in it.
    EXPECT_FALSE(flag(ask("owner", "ns=CoffeeshopManager&m=leaveCoffeeshop&coffeeshop_id=" + id), "done"));
    EXPECT_FALSE(flag(ask("other", "ns=CoffeeshopManager&m=leaveCoffeeshop&coffeeshop_id=" + id), "done"));
    EXPECT_TRUE(flag(ask("guest", "ns=CoffeeshopManager&m=leaveCoffeeshop&coffeeshop_id=" + id), "done"));
    // Leaving closes the chat at once, for reading as well as posting.
    EXPECT_FALSE(flag(ask("guest", "ns=CoffeeshopManager&m=getMessages&coffeeshop_id=" + id), "success"));
}

TEST_F(CoffeeshopRoutesTest, OnlyTheOwnerKicksAndEdits) {
    const int room = create("owner", "Blue Cup Corner");
    const std::string id = std::to_string(room);
    ask("guest", "ns=CoffeeshopManager&m=joinCoffeeshop&coffeeshopId=" + id);
    ask("other", "ns=CoffeeshopManager&m=joinCoffeeshop&coffeeshopId=" + id);
    // Kick takes a user id and edit takes only texts. Neither names a room, so the room follows
    // from who asks.
    const std::string guest = std::to_string(userId("guest"));
    const std::string other = std::to_string(userId("other"));

    EXPECT_FALSE(flag(ask("guest", "ns=CoffeeshopManager&m=kick&user_id=" + other), "done"));
    rapidjson::Document edit =
        ask("guest", "ns=CoffeeshopManager&m=editCoffeeshop&title=Mine+now&desc=taken+over");
    EXPECT_FALSE(flag(edit, "done"));
    EXPECT_EQ(edit["error_id"].GetInt(), 2);
    // The owner cannot remove himself by a kick any more than by leaving.
    EXPECT_FALSE(
        flag(ask("owner", "ns=CoffeeshopManager&m=kick&user_id=" + std::to_string(userId("owner"))), "done"));

    EXPECT_TRUE(flag(ask("owner", "ns=CoffeeshopManager&m=kick&user_id=" + guest), "done"));
    EXPECT_FALSE(flag(ask("owner", "ns=CoffeeshopManager&m=kick&user_id=" + guest), "done"))
        << "gone already";
    EXPECT_FALSE(ask("guest", "ns=CoffeeshopManager&m=getCoffeeshopInfo&id=" + id)["is_member"].GetBool());

    // Three letters are too few here as well: an edit checks its texts as founding does, with the
    // same error 1.
    rapidjson::Document tooShort =
        ask("owner", "ns=CoffeeshopManager&m=editCoffeeshop&title=abc&desc=long+enough");
    EXPECT_EQ(tooShort["error_id"].GetInt(), 1);
    EXPECT_TRUE(flag(ask("owner", "ns=CoffeeshopManager&m=editCoffeeshop&title=" + formEncode("Red & Blue") +
                                      "&desc=" + formEncode("now 100% louder")),
                     "done"));
    // Other is still a member and reads back the decoded "&" and "%", so the edit reached the
    // stored room.
    rapidjson::Document info = ask("other", "ns=CoffeeshopManager&m=getCoffeeshopInfo&id=" + id);
    EXPECT_STREQ(info["title"].GetString(), "Red & Blue");
    EXPECT_STREQ(info["desc"].GetString(), "now 100% louder");
}

TEST_F(CoffeeshopRoutesTest, AFullRoomTurnsNewcomersAway) {
    const int room = create("owner", "Tiny Room");
    {
        auto state = server.lockState();
        // With the capacity cut to two, the owner holds one place and guest takes the other, so
        // the next to join meets a full room.
        state.get<ChatBook>().findCoffeeshop(room)->capacity = 2;
    }
    const std::string body = "ns=CoffeeshopManager&m=joinCoffeeshop&coffeeshopId=" + std::to_string(room);
    EXPECT_TRUE(flag(ask("guest", body), "done"));
    rapidjson::Document full = ask("other", body);
    EXPECT_FALSE(flag(full, "done"));
    EXPECT_EQ(full["id"].GetInt(), 1);
    // An unknown room fails with success false, while a full one just leaves done false.
    EXPECT_FALSE(flag(ask("other", "ns=CoffeeshopManager&m=joinCoffeeshop&coffeeshopId=777"), "success"));
}

}  // namespace
