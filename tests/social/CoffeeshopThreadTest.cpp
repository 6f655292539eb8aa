// Coffeeshops over the stand-in server, the game signed in as Amir: a cafe
// owner founds his coffeeshop from the room's cafe button (the lengths
// checked on the device, the texts form-encoded) and edits it from its
// detail page; a guest joins and leaves another's; the owner kicks a
// member, and a kick the server refuses keeps the row and says so.

#include <gtest/gtest.h>

#include <string>

#include "core/TabView.h"
#include "devserver/BaseRoutes.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "social/ClanChatManager.h"
#include "social/PageKit.h"
#include "social/support/ServerSocialWorld.h"
#include "village/VillageScene.h"

namespace {

using namespace socialtests;
using Chat = ClanChatManager;

// Drives the game's coffeeshop pages with taps and compares two sides: what the pages show and
// what the server's books hold. The tests put their server data in place first, then sign in, open
// the room and alternate taps with runUntil, because an answer arrives some frames after its tap.
// Widgets are looked up by name at the moment of use, since the detail page gets its content only
// once the server has answered. Server records are read as copies taken under the state lock.
class CoffeeshopTest : public ServerSocialWorld {
protected:
    // Writes a level 1 cafe straight into the account. The id comes from the account's own
    // counter, which is advanced, so the next structure gets another id. The tests call it before
    // startSignedIn, so that the cafe is already there when the game signs in.
    void giveCafe(const std::string& user) {
        auto state = server.lockState();
        devserver::BaseAccount& base = state.get<devserver::BaseBook>().account(user);
        devserver::BaseBuilding cafe;
        cafe.id = base.nextStructureId++;
        cafe.type = "cafe";
        cafe.level = 1;
        cafe.x = 8;
        cafe.y = 30;
        base.buildings.push_back(cafe);
    }
    // Founds a coffeeshop by a request sent as the user, past the game's pages. The title is
    // encoded here, while the description is written already encoded. An answer without an id
    // gives 0, so callers check for an id above 0 before using it.
    int foundAs(const std::string& user, const std::string& title) {
        giveCafe(user);
        rapidjson::Document reply;
        eng::parseJson(reply, as(user, "ns=CoffeeshopManager&m=createCoffeeshop&title=" +
                                           devserver::formEncode(title) + "&desc=a+quiet+corner"));
        return reply.IsObject() && reply.HasMember("id") ? reply["id"].GetInt() : 0;
    }
    // Returns a copy, so the expectations read it after the lock is gone. An unknown id gives an
    // empty record instead of a null pointer.
    devserver::StoredCoffeeshop room(int id) {
        auto state = server.lockState();
        devserver::StoredCoffeeshop* found = state.get<devserver::ChatBook>().findCoffeeshop(id);
        return found ? *found : devserver::StoredCoffeeshop();
    }

    // The chat page open on the cafe tab with the coffeeshop room slid out.
    void openRoom() {
        // The ASSERT macros return from the function they stand in, which must be void, so this
        // helper reports through them and hands nothing back.
        ASSERT_TRUE(tap(currentHome()->chatButton));
        seconds(1.2);
        ASSERT_TRUE(Chat::IsPageShown());
        Chat::sTabView->OnSelectByItem(Chat::sTabView->GetTabItems()[Chat::kCafeTab]);
        // The search for the toggle starts at the container's parent, so it also finds a toggle
        // that lies beside the container and not in it.
        ASSERT_TRUE(tap(Chat::sCoffeeshopContainer->parent()->findDescendant(Chat::kCafeToggleName)));
        seconds(3);
        ASSERT_TRUE(Chat::sCoffeeshopOpened);
    }
    eng::Node* inRoom(const char* name) const { return Chat::sCoffeeshopContainer->findDescendant(name); }
    eng::ui::ListView* roomList(const char* name) const {
        return dynamic_cast<eng::ui::ListView*>(inRoom(name));
    }
    ModalLayer* detail() const { return dynamic_cast<ModalLayer*>(Chat::sCafeInfoPage); }
    // Gives null while there is no detail page, so that runUntil can poll it before the page
    // exists.
    eng::Node* inDetail(const char* name) const {
        return detail() ? detail()->findDescendant(name) : nullptr;
    }
    // Null until the page has its list, so a wait on the row count has to test the pointer first.
    eng::ui::ListView* detailMembers() const {
        return dynamic_cast<eng::ui::ListView*>(inDetail("listView"));
    }
    // Looks only at the direct children and takes the first label. A missing button or label gives
    // "(none)", which makes a comparison fail with a readable value and lets a wait start before
    // the button exists.
    static std::string captionOf(eng::Node* button) {
        if (!button) return "(none)";
        for (eng::Node* child : button->children())
            if (auto* label = dynamic_cast<eng::Label*>(child)) return label->string();
        return "(none)";
    }
};

// Follows one coffeeshop from the founding window, through two refused attempts, to an edit in the
// owner's form.
TEST_F(CoffeeshopTest, ACafeOwnerFoundsHisCoffeeshopAndEditsIt) {
    giveCafe("amir");
    startSignedIn();
    openRoom();
    EXPECT_EQ(captionOf(inRoom(Chat::kCafeButtonName)), Lang::getString("new_cafe"));
    ASSERT_TRUE(tap(inRoom(Chat::kCafeButtonName)));
    frames(2);
    ModalLayer* window = topWindow();
    ASSERT_NE(window, nullptr);
    // A weak reference, because the window is expected to be destroyed after the founding; the raw
    // pointer could not tell that.
    eng::WeakRef<ModalLayer> creation(window);
    auto* title = dynamic_cast<eng::ui::EditBox*>(window->findDescendant(Chat::kCafeTitleBoxName));
    auto* description = dynamic_cast<eng::ui::EditBox*>(window->findDescendant(Chat::kCafeDescriptionName));
    eng::Node* create = window->findDescendant(Chat::kCafeCreateName);
    ASSERT_TRUE(title && description && create);

    // Four letters are too few; five Persian letters (ten bytes) are enough,
    // and then a description of four letters is the one that fails.
    ASSERT_TRUE(eng::ui::typeIntoEditBox(title, "abcd", false));
    ASSERT_TRUE(eng::ui::typeIntoEditBox(description, "long enough", false));
    ASSERT_TRUE(tap(create));
    // Compares the latest text, so a message shown earlier cannot satisfy the check.
    EXPECT_EQ(shown.back(), Lang::getString("title_between_5_to_50"));
    title->setText("قهوهٔ");
    description->setText("four");
    ASSERT_TRUE(tap(create));
    EXPECT_EQ(shown.back(), Lang::getString("desc_between_5_to_200"));
    // The box is emptied so that nothing of "four" can mix with the text typed next.
    description->setText("");
    // These 20 characters fit the 5 to 200 limit. Sent raw, the "&" would end the field after
    // "coffee ", so an equal text on the server proves the encoding.
    const std::string text = "coffee & cake = 100%";
    ASSERT_TRUE(eng::ui::typeIntoEditBox(description, text, false));
    ASSERT_TRUE(tap(create));
    // The id turning positive is the sign that the answer was handled; it is read only after that.
    ASSERT_TRUE(runUntil([] { return UserManager::_cafeId > 0; }));
    const int id = UserManager::_cafeId;
    EXPECT_TRUE(sawText("cafe_created"));
    EXPECT_EQ(room(id).title, "قهوهٔ");
    EXPECT_EQ(room(id).description, text) << "the description travels form-encoded";
    ASSERT_TRUE(runUntil([&] { return !creation; })) << "the creation window closes";
    EXPECT_EQ(Chat::selectedCoffeeshopId, id);
    ASSERT_TRUE(runUntil([&] { return rowTagged(roomList(Chat::kMyCafesName), id) != nullptr; }))
        << "the own list reloads with the new coffeeshop";
    // The selection is held as the row widget itself, so it is compared with the row found by its
    // tag and not with the id.
    EXPECT_EQ(Chat::lastSelecedCoffeeshop, rowTagged(roomList(Chat::kMyCafesName), id));
    EXPECT_EQ(captionOf(inRoom(Chat::kCafeButtonName)), Lang::getString("view_my_cafe_detail"));

    // The cafe button now opens the owner's form.
    ASSERT_TRUE(tap(inRoom(Chat::kCafeButtonName)));
    // The form is built after the tap, so the test waits for its title box before it casts the
    // fields.
    ASSERT_TRUE(runUntil([this] { return inDetail(Chat::kCafeTitleBoxName) != nullptr; }));
    auto* ownTitle = dynamic_cast<eng::ui::EditBox*>(inDetail(Chat::kCafeTitleBoxName));
    auto* ownDescription = dynamic_cast<eng::ui::TextField*>(inDetail(Chat::kCafeDescriptionName));
    EXPECT_EQ(ownTitle->text(), "قهوهٔ");
    EXPECT_EQ(ownDescription->string(), "") << "the stored description is only the placeholder";
    seconds(2);
    ASSERT_TRUE(tap(inDetail(Chat::kCafeActionName)));
    EXPECT_EQ(shown.back(), Lang::getString("desc_between_5_to_200"))
        << "the empty field differs from a stored description and fails its length";
    ASSERT_TRUE(eng::ui::typeIntoTextField(ownDescription, "now with tea & cake"));
    ASSERT_TRUE(tap(inDetail(Chat::kCafeActionName)));
    ASSERT_TRUE(runUntil([this] { return sawText("cafe_edited"); }));
    EXPECT_EQ(room(id).description, "now with tea & cake");
    // The page object outlives its closing and is only marked as not shown, unlike the creation
    // window, which is destroyed.
    EXPECT_FALSE(detail()->shown) << "a done edit closes the page";
    EXPECT_EQ(consistencyFailures, 0);
}

// Runs a guest's whole visit: join from the list of all coffeeshops, then leave through the same
// detail page.
TEST_F(CoffeeshopTest, AGuestJoinsAnothersCoffeeshopAndLeavesIt) {
    const int id = foundAs("sara", "Blue Cup Corner");
    ASSERT_GT(id, 0);
    startSignedIn();
    openRoom();
    EXPECT_EQ(roomList(Chat::kMyCafesName)->itemCount(), 0u);
    ASSERT_TRUE(runUntil([&] { return rowTagged(roomList(Chat::kAllCafesName), id) != nullptr; }));
    ASSERT_TRUE(tap(rowTagged(roomList(Chat::kAllCafesName), id)));
    ASSERT_TRUE(runUntil([this] { return inDetail(Chat::kCafeActionName) != nullptr; }));
    seconds(2);
    EXPECT_EQ(captionOf(inDetail(Chat::kCafeActionName)), Lang::getString("join"));
    // The founder, Sara, is the single member at this point.
    EXPECT_EQ(detailMembers()->itemCount(), 1u);
    EXPECT_EQ(inDetail(Chat::kCafeKickName), nullptr) << "a guest kicks nobody";
    ASSERT_TRUE(tap(inDetail(Chat::kCafeActionName)));
    ASSERT_TRUE(runUntil([this] { return sawText("join_cafe_succeed"); }));
    EXPECT_FALSE(detail()->shown);
    ASSERT_TRUE(runUntil([id] { return Chat::selectedCoffeeshopId == id; }))
        << "with nothing chosen, the own list selects its first coffeeshop";
    EXPECT_EQ(room(id).members.count("amir"), 1u);

    ASSERT_TRUE(tap(rowTagged(roomList(Chat::kAllCafesName), id)));
    // Waits for the caption and not just for a button, because the button left from the first
    // visit would already satisfy a check for presence.
    ASSERT_TRUE(
        runUntil([this] { return captionOf(inDetail(Chat::kCafeActionName)) == Lang::getString("leave"); }));
    seconds(2);
    ASSERT_TRUE(tap(inDetail(Chat::kCafeActionName)));
    // Leaving asks for a confirmation first; joining above did not.
    ASSERT_TRUE(acceptQuestion());
    ASSERT_TRUE(runUntil([this] { return sawText("you_leaved_cafe"); }));
    EXPECT_EQ(Chat::selectedCoffeeshopId, 0) << "leaving the chosen coffeeshop clears the choice";
    EXPECT_EQ(room(id).members.count("amir"), 0u);
    ASSERT_TRUE(runUntil([this] { return roomList(Chat::kMyCafesName)->itemCount() == 0; }));
}

// The refused kick comes before the successful one, so the test also shows that a refusal does not
// block the next kick.
TEST_F(CoffeeshopTest, TheOwnerKicksAMemberAndARefusedKickKeepsTheRow) {
    const int id = foundAs("amir", "Amir's Corner");
    ASSERT_GT(id, 0);
    // Both guests join before the game signs in. With the founder that makes the three rows
    // expected below.
    for (const char* guest : {"sara", "rival"})
        ASSERT_TRUE(flagOf(guest, "ns=CoffeeshopManager&m=joinCoffeeshop&coffeeshopId=" + std::to_string(id),
                           "done"));
    startSignedIn();
    openRoom();
    ASSERT_TRUE(runUntil([id] { return UserManager::_cafeId == id; })) << "the own list names the owner";
    EXPECT_EQ(captionOf(inRoom(Chat::kCafeButtonName)), Lang::getString("view_my_cafe_detail"));
    ASSERT_TRUE(tap(inRoom(Chat::kCafeButtonName)));
    ASSERT_TRUE(runUntil([this] { return detailMembers() && detailMembers()->itemCount() == 3; }));
    seconds(2);
    eng::ui::Widget* own = rowTagged(detailMembers(), kAmirId);
    EXPECT_NE(own->childByName(social::kHighlightName), nullptr);
    EXPECT_EQ(own->childByName(Chat::kCafeKickName), nullptr) << "no kick on the owner's own row";

    // The rival left from his device meanwhile: the server refuses the kick.
    ASSERT_TRUE(flagOf("rival", "ns=CoffeeshopManager&m=leaveCoffeeshop&coffeeshop_id=" + std::to_string(id),
                       "done"));
    // The list was loaded before the rival left, so his row and its kick button are still there to
    // tap.
    ASSERT_TRUE(tap(rowTagged(detailMembers(), kRivalId)->childByName(Chat::kCafeKickName)));
    ASSERT_TRUE(acceptQuestion());
    ASSERT_TRUE(runUntil([this] { return sawText("request_failed"); }));
    EXPECT_NE(rowTagged(detailMembers(), kRivalId), nullptr);

    ASSERT_TRUE(tap(rowTagged(detailMembers(), kSaraId)->childByName(Chat::kCafeKickName)));
    ASSERT_TRUE(acceptQuestion());
    ASSERT_TRUE(runUntil([this] { return rowTagged(detailMembers(), kSaraId) == nullptr; }));
    EXPECT_EQ(room(id).members.count("sara"), 0u);
    // The refused kick is an ordinary failure and must not count as a mismatch between game and
    // server.
    EXPECT_EQ(consistencyFailures, 0);
}

}  // namespace
