// The coffeeshop room of the chat's cafe tab: its decor and toggle, the
// lists of all and of the player's own coffeeshops, the detail page with
// join, leave and the owner's kick and form, and the creation window.

#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneHelper.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"
#include "engine/Easing.h"
#include "engine/Label.h"
#include "engine/MainThread.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/TextField.h"
#include "social/ChatWidgets.h"
#include "social/ClanChatManager.h"
#include "social/PageKit.h"
#include "social/SocialReplies.h"

namespace {

using Chat = ClanChatManager;

constexpr int kInfoWidth = 850;
constexpr int kInfoHeight = 550;
constexpr int kNewWidth = 450;
constexpr int kNewHeight = 400;
// Tints multiply the picture's colours, so white leaves a slice as drawn and 180 darkens it to
// about 70 per cent. tintRow fades between the two to mark the selected row of the player's own
// list.
const eng::Color3B kSelectedTint(180, 180, 180);
const eng::Color3B kPlainTint(255, 255, 255);

// The scene last given to buildCoffeeshopRoom or ShowCoffeeshopInfo. Button handlers read it when
// they are pressed, not when they are made, to open confirmation boxes, the detail window and the
// creation window.
SceneManager* sScene = nullptr;

// The decor the toggle moves, and the two lengths that size the room.
struct Room {
    // Weak handles, because the scene owns the sprites. placeRoom and ToggleCoffeeshopView test
    // each one before use, so a missing piece is skipped and the rest still move.
    eng::WeakRef<eng::Sprite> leftWall, rightWall, shelf, blobs, table, chairs[3];
    float width = 0;   // W: the screen left of the chat page, plus 20
    float height = 0;  // H: the visible height
    // The scale at which one wall picture covers half the room. It stays 1 when the left wall's
    // picture has no width to divide by.
    float wallScale = 1;
};
Room sRoom;

// The shown detail page's coffeeshop and what the owner's form started from.
struct Detail {
    int coffeeshopId = 0;
    // The title and description as the server last gave them. The owner's OK button compares its
    // fields with these to find out whether anything changed, so applyInfo must set them before it
    // builds the form.
    std::string title;
    std::string description;
};
Detail sDetail;
// The open creation window, if any.
eng::WeakRef<ModalLayer> sNewCafePage;

void showText(const char* key) {
    EventManager::showError(Lang::getString(key));
}

// The panel holding both columns, looked up by name on each call instead of being stored. The
// answer is null when the container is gone or the panel is not built yet, and the two lookups
// below pass that null on.
eng::Node* listsContainer() {
    return Chat::sCoffeeshopContainer ? Chat::sCoffeeshopContainer->childByName(Chat::kCafeListsName)
                                      : nullptr;
}

// Null when the panel is missing, no child has the name, or the child is not a list. Server
// replies call this again on arrival because the widgets may have gone while the request was under
// way.
eng::ui::ListView* listNamed(const char* name) {
    eng::Node* lists = listsContainer();
    return lists ? dynamic_cast<eng::ui::ListView*>(lists->childByName(name)) : nullptr;
}

eng::ui::EditBox* searchBox(const char* name) {
    eng::Node* lists = listsContainer();
    return lists ? dynamic_cast<eng::ui::EditBox*>(lists->childByName(name)) : nullptr;
}

// The detail window, open or merely hidden, or null before ShowCoffeeshopInfo has built one. A
// non-null answer therefore does not mean that the window is on screen.
ModalLayer* infoWindow() {
    return dynamic_cast<ModalLayer*>(Chat::sCafeInfoPage);
}

eng::Sprite* decor(eng::Node* parent, const char* picture, eng::Vec2 anchor, eng::Vec2 at) {
    eng::Sprite* piece = eng::Sprite::create(picture);
    piece->setAnchor(anchor);
    piece->setPosition(at);
    parent->addChild(piece);
    return piece;
}

// Places every piece in the state `open` gives, at once.
void placeRoom(bool open) {
    // The values below are the end positions of the animation in ToggleCoffeeshopView. Change both
    // together, or a room built open will not match a room that was toggled open.
    const float w = sRoom.width;
    const float h = sRoom.height;
    const float s = sRoom.wallScale;
    // Opening slides the whole container left by w. With w = 700 it goes from x = 15 to x = -685,
    // which brings the room, drawn from 0 to w inside it, into the space beside the chat page.
    if (Chat::sCoffeeshopContainer) Chat::sCoffeeshopContainer->setPosition(open ? 15 - w : 15, 0);
    if (eng::Sprite* left = sRoom.leftWall.get()) {
        // A closed wall is tilted by 20 degrees and drawn at twice its scale; the right wall
        // mirrors the angle. An open wall stands straight at wallScale.
        left->setRotation(open ? 0 : 20);
        left->setScale(open ? s : 2 * s);
    }
    if (eng::Sprite* right = sRoom.rightWall.get()) {
        right->setRotation(open ? 0 : -20);
        right->setScale(open ? s : 2 * s);
    }
    if (eng::Sprite* shelf = sRoom.shelf.get())
        shelf->setRotation3D(open ? eng::Vec3(0, 0, 0) : eng::Vec3(120, 0, 0));
    // Closed, the blobs wait 100 above the top edge and the table 200 below the bottom one. The
    // clipping node hides what lies outside the room's rectangle.
    if (eng::Sprite* blobs = sRoom.blobs.get()) blobs->setPosition(50, open ? h - 80 : h + 100);
    if (eng::Sprite* table = sRoom.table.get()) table->setPosition(w / 2, open ? 0 : -200);
    const float chairScales[3] = {0.4f, 0.45f, 0.5f};
    for (int i = 0; i < 3; ++i)
        if (eng::Sprite* chair = sRoom.chairs[i].get()) chair->setScale(open ? chairScales[i] : 0);
}

// Builds one row with a title cell and a "members / capacity" cell. `named` gives the two cells
// the names tintRow searches for, so rows built without it cannot be highlighted. The caller
// attaches the press handler.
eng::ui::Widget* coffeeshopRow(const social::CoffeeshopRow& shop, bool named) {
    eng::ui::Widget* row = social::makeRow(eng::Size(620, 50), shop.id, nullptr);
    eng::Sprite* titleCell = social::addCell(row, 10, 0, eng::Size(207, 50));
    eng::Sprite* countCell = social::addCell(row, 223, 0, eng::Size(102, 50));
    if (named) {
        titleCell->setName("backSlice01");
        countCell->setName("backSlice02");
    }
    eng::Label* title = social::rowLabel(shop.title, 15);
    // Each label is centred in its cell: the title cell starts at 10 and is 207 wide, so x =
    // 113.5; the count cell starts at 223 and is 102 wide, so x = 274.
    title->setPosition(10 + 207 / 2.0f, 25);
    row->addChild(title);
    eng::Label* count =
        social::rowLabel(std::to_string(shop.membersCount) + " / " + std::to_string(shop.capacity), 15);
    count->setPosition(223 + 102 / 2.0f, 25);
    row->addChild(count);
    return row;
}

// Fades both cells of a row to `tint`. A null row, or a row whose cells have no names, is left as
// it is.
void tintRow(eng::ui::Widget* row, eng::Color3B tint) {
    if (!row) return;
    for (const char* name : {"backSlice01", "backSlice02"})
        if (eng::Node* slice = row->childByName(name))
            slice->runAction(eng::TintTo::create(social::kFadeSeconds, tint));
}

// A system-font label in a box, with the edit-box picture behind it.
void framedText(eng::Node* parent, const std::string& text, eng::Size box, eng::Vec2 at) {
    // Picture and label share the anchor (1, 1), so `at` is the top right corner of both and the
    // box grows to the left and down from it.
    eng::Sprite* back = eng::Sprite::create("editbox.png");
    back->setAnchor(eng::Vec2(1, 1));
    back->setPosition(at);
    social::stretchTo(back, box);
    parent->addChild(back);
    eng::Label* label = eng::Label::createWithSystemFont(text, Lang::TEXT_FONT, 21, box,
                                                         eng::TextHAlign::Center, eng::TextVAlign::Center);
    label->setColor(eng::Color3B(0, 0, 0));
    label->setAnchor(eng::Vec2(1, 1));
    label->setPosition(at);
    parent->addChild(label);
}

// The one button under the right column: OK for the owner, join or leave for others. Its centre is
// x = 850 - 161 = 689, close to the middle of the boxes above it, which end at 837 and are about
// 294.5 wide.
eng::ui::Button* actionButton(const std::string& caption) {
    eng::ui::Button* button = social::okButton(caption, 180, 40);
    button->setAnchor(eng::Vec2(0.5f, 0.5f));
    button->setPosition(kInfoWidth - 161, 50);
    button->setName(Chat::kCafeActionName);
    return button;
}

// A refusal for the texts' lengths ("error_id" 1) shows both rules, as the
// server does not say which text failed.
bool shownLengthRefusal(const social::ActionReply& answer) {
    // True means the refusal has been explained to the player and the caller should stop; false
    // leaves the caller to show its own message.
    if (answer.errorId != 1) return false;
    showText("title_between_5_to_50");
    showText("desc_between_5_to_200");
    return true;
}

void refreshMine(bool selectFirst) {
    // Reloads the player's own list through the event that buildCoffeeshopRoom listens to. The
    // first value (1) asks for the reload, the second says whether a row should be selected and
    // its messages loaded.
    EventManager::Raise(EventManager::refreshMyCafeContacts, new Int2Arg(1, selectFirst ? 1 : 0));
}

// Sends the kick and, once the server agrees, takes the member's row out of the open window
// without fetching the details again.
void sendKick(int userId) {
    Comm::get("ns=CoffeeshopManager&m=kick&user_id=" + std::to_string(userId),
              [userId](rapidjson::Document* reply) {
                  const std::optional<social::ActionReply> answer = social::actionOrFailure(reply);
                  if (!answer) return;
                  ModalLayer* window = infoWindow();
                  // The reply comes later, when the chat page or the window may be gone. Without
                  // both there is no row to remove and nothing to tell the player.
                  if (!Chat::sChatPage || !window) return;
                  // The server kicks only for the coffeeshop's owner: a refusal keeps
                  // the row and says so.
                  if (!answer->done) {
                      showText("request_failed");
                      return;
                  }
                  // The container is looked up before its child because either can be missing; the
                  // cast turns a missing or different widget into null.
                  auto* list = dynamic_cast<eng::ui::ListView*>(
                      window->childByName("permanent_container")
                          ? window->childByName("permanent_container")->childByName("listView")
                          : nullptr);
                  if (!list) return;
                  // The row is found by its tag, which has to be the member id handed to makeRow
                  // in memberRows. The loop stops right after the removal, so it does not go on
                  // walking a list that has just changed.
                  for (eng::ui::Widget* row : list->items())
                      if (row->tag() == userId) {
                          list->removeItem(list->indexOf(row));
                          break;
                      }
              });
}

// Replaces the rows of the member list. The list outlives a single coffeeshop, since the window is
// reused, so the previous rows are removed first. `owner` narrows the name column to make room for
// the kick buttons.
void memberRows(eng::ui::ListView* list, const std::vector<social::PlayerRow>& members, bool owner) {
    const float r = 0.6f * kInfoWidth;
    list->removeAllItems();
    for (const social::PlayerRow& member : members) {
        const int id = member.id;
        eng::ui::Widget* row = social::makeRow(eng::Size(r, 34), id, [id] {
            EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(id));
        });
        // The row is 0.6 * 850 = 510 wide. For a visitor the gaps take 12 and leave 498: cells of
        // about 355.7, 71.1 and 71.1, which with four gaps of 3 fill the 510. For the owner the
        // name cell drops from 5/7 to 3/7 of the span, and a fourth cell of 2/7 of the row takes
        // the kick button.
        const float span = owner ? r - 15 : r - 12;
        const float widths[4] = {owner ? span * 3 / 7 : span * 5 / 7, span / 7, span / 7, r * 2 / 7};
        float x = 3;
        float centres[4];
        for (int i = 0; i < 4; ++i) {
            eng::Sprite* cell = social::addCell(row, x, 0, eng::Size(widths[i], 34));
            // The fourth cell is made for every viewer but shown to the owner alone, which keeps
            // the loop and the `centres` array the same in both cases.
            cell->setVisible(i < 3 || owner);
            centres[i] = x + widths[i] / 2;
            x += widths[i] + 3;
        }
        eng::Label* name = social::rowLabel(member.title, 20);
        name->setPosition(centres[0], 17);
        row->addChild(name);
        eng::Sprite* levelIcon = eng::Sprite::createWithFrameName("level_icon.png");
        // The icon is scaled to the row's height of 34. A picture with no height keeps its own
        // scale, which avoids a division by zero.
        if (levelIcon->contentSize().height > 0) levelIcon->setScale(34 / levelIcon->contentSize().height);
        levelIcon->setPosition(centres[1], 17);
        row->addChild(levelIcon);
        // Shares the icon's centre and is added after it, so the number is drawn on top of the
        // icon.
        eng::Label* level = social::rowLabel(std::to_string(member.level), 10, eng::Color3B(255, 255, 255));
        level->setPosition(centres[1], 17);
        row->addChild(level);
        eng::Label* respect = social::rowLabel(std::to_string(member.respect), 20);
        // The number sits 17 left of the cell's centre and its icon 13 right of it, so that the
        // pair reads as one item.
        respect->setPosition(centres[2] - 17, 17);
        row->addChild(respect);
        eng::Sprite* respectIcon = eng::Sprite::createWithFrameName("respect_icon.png");
        if (respectIcon->contentSize().height > 0)
            respectIcon->setScale(34 / respectIcon->contentSize().height);
        respectIcon->setPosition(centres[2] + 13, 17);
        row->addChild(respectIcon);
        if (id == UserManager::userId) social::addHighlight(row);
        // The owner's own row gets the highlight but no kick button, so owners cannot kick
        // themselves from here.
        if (owner && id != UserManager::userId) {
            eng::ui::Button* kick = social::okButton(Lang::getString("kick"), 68, 40);
            kick->setName(Chat::kCafeKickName);
            kick->setAnchor(eng::Vec2(0.5f, 1));
            kick->setPosition(centres[3], 34);
            // Two steps: the press opens a confirmation box, and its confirmation sends the
            // request. The id is captured by value, so neither step depends on the row still being
            // there.
            social::onRelease(kick, [id] {
                ConfirmBox::create(
                    sScene, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_to_kick"),
                    [id] { sendKick(id); }, true);
            });
            row->addChild(kick);
        }
        list->pushBackItem(row);
    }
}

// Sends the owner's new texts. Success closes the window and reloads the list, so the row shows
// the new title; a refusal leaves the window open with the typed text still in the form.
void sendEdit(const std::string& title, const std::string& description) {
    Comm::get(Chat::editCoffeeshopBody(title, description), [](rapidjson::Document* reply) {
        const std::optional<social::ActionReply> answer = social::actionOrFailure(reply);
        if (!answer) return;
        ModalLayer* window = infoWindow();
        if (!Chat::sChatPage || !window) return;
        if (answer->done) {
            showText("cafe_edited");
            window->close();
            // False keeps the current selection: the reloaded row is tinted again, but the cafe
            // messages are not fetched again.
            refreshMine(false);
            return;
        }
        if (shownLengthRefusal(*answer)) return;
        // Refused for another reason (the player owns no coffeeshop any
        // more): say so rather than leave the press unanswered.
        showText("request_failed");
    });
}

// The owner's form in the detail page: the title box holds the stored
// title; the description field starts empty with the stored description
// as its placeholder, so an owner who changes the title retypes it.
void ownerForm(eng::Node* temp) {
    // (850 - 8.5) * 0.35 is about 294.5, the same width applyInfo uses for a visitor's boxes, so
    // both versions of the page line up.
    const float boxWidth = (kInfoWidth - 8.5f) * 0.35f;
    eng::ui::EditBox* title = HHelper::createFormEditBox(
        eng::Size(boxWidth, 60), "editbox.png", 21, Lang::getString("cafe_title"), Chat::kOwnerTitleTyping);
    title->setPlaceholderFontColor(eng::Color4B(0, 0, 0, 255));
    title->setAnchor(eng::Vec2(1, 1));
    title->setPosition(kInfoWidth - 13, 445);
    title->setText(sDetail.title);
    title->setName(Chat::kCafeTitleBoxName);
    temp->addChild(title);

    const eng::Vec2 at(kInfoWidth - 13, 378);
    eng::Sprite* back = eng::Sprite::create("editbox.png");
    back->setAnchor(eng::Vec2(1, 1));
    back->setPosition(at);
    // The picture is 20 larger than the field each way. Both hang from the same top right corner,
    // so the extra shows on the left and at the bottom.
    social::stretchTo(back, eng::Size(boxWidth + 20, 244 + 20));
    temp->addChild(back);
    eng::ui::TextField* description =
        eng::ui::TextField::create("", HHelper::getOsFixedFont(Lang::TEXT_FONT), 25);
    description->setFixedSize(eng::Size(boxWidth, 244));
    description->setHorizontalAlignment(eng::TextHAlign::Center);
    description->setVerticalAlignment(eng::TextVAlign::Center);
    description->setMaxLengthEnabled(true);
    // This limits typing only. The lengths that may be sent are checked by coffeeshopFormFault
    // when OK is pressed.
    description->setMaxLength(Chat::kOwnerDescriptionTyping);
    description->setTextColor(eng::Color4B(0, 0, 0, 255));
    description->setPlaceholder(sDetail.description);
    description->setPlaceholderColor(eng::Color4B(0, 0, 0, 255));
    description->setAnchor(eng::Vec2(1, 1));
    description->setPosition(at);
    description->setName(Chat::kCafeDescriptionName);
    temp->addChild(description);

    eng::ui::Button* ok = actionButton(Lang::getString("ok"));
    // The handler holds weak handles because the form goes whenever its container is emptied or
    // removed: on closing, on another opening, or when a reply is applied.
    eng::WeakRef<eng::ui::EditBox> weakTitle(title);
    eng::WeakRef<eng::ui::TextField> weakDescription(description);
    social::onRelease(ok, [weakTitle, weakDescription] {
        eng::ui::EditBox* t = weakTitle.get();
        eng::ui::TextField* d = weakDescription.get();
        if (!t || !d) return;
        // The comparison comes before the length check, so texts equal to the stored ones are
        // never sent, whatever their length. In that case the window simply closes.
        if (t->text() == sDetail.title && d->string() == sDetail.description) {
            showText("there_is_no_change");
            if (ModalLayer* window = infoWindow()) window->close();
            return;
        }
        if (const char* fault = Chat::coffeeshopFormFault(t->text(), d->string())) {
            showText(fault);
            return;
        }
        sendEdit(t->text(), d->string());
    });
    temp->addChild(ok);
}

// Fills the open detail window from a reply: the title, description and button go into
// temp_container, the members into the permanent list, and then both fade in. It picks the owner's
// form or the visitor's view by comparing the id with the player's own cafe.
void applyInfo(int coffeeshopId, const social::CoffeeshopInfo& info) {
    ModalLayer* window = infoWindow();
    eng::Node* temp = window ? window->childByName("temp_container") : nullptr;
    eng::Node* permanent = window ? window->childByName("permanent_container") : nullptr;
    // Closing the window removes temp_container, so a reply that arrives after the close ends here
    // instead of filling a hidden window.
    if (!temp || !permanent) return;
    // Replies to two quick openings both land in the container present at the time. Emptying it
    // first keeps the second from being drawn over the first.
    temp->removeAllChildren();
    // Has to come before ownerForm, which reads its starting texts from here.
    sDetail = {coffeeshopId, info.title, info.description};
    // An id below 1 means the player owns no coffeeshop, so it must not count as a match even if
    // the shown id were also 0.
    const bool owner = UserManager::_cafeId > 0 && UserManager::_cafeId == coffeeshopId;
    if (eng::Node* header = permanent->childByName("itemsHeader")) {
        // The headings move with the columns of memberRows. The owner's first three stand closer
        // together to leave space for the fourth, which is hidden from everyone else.
        const float xs[3] = {owner ? 212.0f : 398.0f, owner ? 600.0f : 975.0f, owner ? 800.0f : 1150.0f};
        const char* names[3] = {"l1", "l2", "l3"};
        for (int i = 0; i < 3; ++i)
            if (eng::Node* label = header->childByName(names[i])) label->setPosition(xs[i], 35);
        if (eng::Node* l4 = header->childByName("l4")) l4->setVisible(owner);
    }
    if (owner) {
        ownerForm(temp);
    } else {
        const float boxWidth = (kInfoWidth - 8.5f) * 0.35f;
        framedText(temp, info.title, eng::Size(boxWidth, 60), eng::Vec2(kInfoWidth - 13, 445));
        framedText(temp, info.description, eng::Size(boxWidth, 244), eng::Vec2(kInfoWidth - 13, 378));
        // One button in one place serves both cases; isMember decides its caption and which of the
        // two handlers below it gets.
        eng::ui::Button* action = actionButton(Lang::getString(info.isMember ? "leave" : "join"));
        if (info.isMember)
            social::onRelease(action, [coffeeshopId] {
                ConfirmBox::create(
                    sScene, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_to_leave_cafe"),
                    [coffeeshopId] {
                        Comm::get("ns=CoffeeshopManager&m=leaveCoffeeshop&coffeeshop_id=" +
                                      std::to_string(coffeeshopId),
                                  [coffeeshopId](rapidjson::Document* reply) {
                                      const std::optional<social::ActionReply> answer =
                                          social::actionOrFailure(reply);
                                      if (!answer) return;
                                      if (!answer->done) {
                                          // A refusal is reported before the window is looked for,
                                          // so the player hears of it even after closing the page.
                                          showText("failed_cafe_leave_request");
                                          return;
                                      }
                                      ModalLayer* w = infoWindow();
                                      if (!Chat::sChatPage || !w) return;
                                      w->close();
                                      showText("you_leaved_cafe");
                                      // Remembered before the id is cleared, because the refresh
                                      // needs the old answer. Leaving 7 while 7 is selected clears
                                      // the selection and lets the reload pick the first remaining
                                      // row; leaving 7 while 9 is selected reloads the list and
                                      // keeps 9.
                                      const bool wasSelected = coffeeshopId == Chat::selectedCoffeeshopId;
                                      if (wasSelected) Chat::selectedCoffeeshopId = 0;
                                      refreshMine(wasSelected);
                                  });
                    },
                    true);
            });
        else
            social::onRelease(action, [coffeeshopId] {
                Comm::get(
                    "ns=CoffeeshopManager&m=joinCoffeeshop&coffeeshopId=" + std::to_string(coffeeshopId),
                    [](rapidjson::Document* reply) {
                        const std::optional<social::ActionReply> answer = social::actionOrFailure(reply);
                        if (!answer) return;
                        ModalLayer* w = infoWindow();
                        if (!Chat::sChatPage || !w) return;
                        if (!answer->done) {
                            // In a refused join, an id of 1 means that the coffeeshop is full.
                            if (answer->id == 1) showText("cafe_is_full");
                            return;
                        }
                        showText("join_cafe_succeed");
                        w->close();
                        // A row is selected only if none was, so joining another coffeeshop does
                        // not switch the player away from the messages being read. With nothing
                        // selected, the first listed row is taken, which need not be the one just
                        // joined.
                        refreshMine(Chat::selectedCoffeeshopId == 0);
                    });
            });
        temp->addChild(action);
    }
    if (auto* list = dynamic_cast<eng::ui::ListView*>(permanent->childByName("listView")))
        memberRows(list, info.members, owner);
    // Both containers have stood at opacity 0 since they were made or last closed, so the
    // half-filled page is not seen. The spinner fades out as they fade in.
    permanent->runAction(eng::FadeIn::create(social::kFadeSeconds));
    temp->runAction(eng::FadeIn::create(social::kFadeSeconds));
    if (eng::Node* spinner = window->childByName("loading_rotator"))
        spinner->runAction(eng::FadeOut::create(social::kFadeSeconds));
}

// Builds the parts that stay for as long as the window exists: frame, member header, member list
// and spinner. The parts that depend on the coffeeshop go into temp_container, which
// ShowCoffeeshopInfo makes anew for each opening.
ModalLayer* buildInfoWindow(SceneManager* scene) {
    ModalLayer* window = scene->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString("cafe_detail"));
    window->setSize(kInfoWidth, kInfoHeight);
    const float w = kInfoWidth;
    eng::Node* permanent = eng::Node::create();
    permanent->setName("permanent_container");
    permanent->setAnchor(eng::Vec2(0, 0));
    // Lets the container's opacity reach its children, so one fade covers the header and the list
    // together.
    permanent->setCascadeOpacity(true);
    permanent->setOpacity(0);
    window->addChild(permanent);
    // The header gets no captions of its own. The four labels are added by hand below, with names,
    // because applyInfo has to move or hide them for each viewer.
    eng::Sprite* header = social::makeHeader(eng::Vec2(0.6f * w + 17, 445), eng::Size(0.6f * w, 68), {});
    header->setAnchor(eng::Vec2(1, 1));
    header->setName("itemsHeader");
    const char* keys[4] = {"title_of_member", "member_level", "member_respect", "management_tools"};
    const char* names[4] = {"l1", "l2", "l3", "l4"};
    for (int i = 0; i < 4; ++i) {
        eng::Label* label = eng::Label::createWithSystemFont(Lang::getString(keys[i]), Lang::TEXT_FONT, 35);
        label->setAnchor(eng::Vec2(0.5f, 0));
        label->setName(names[i]);
        // Only the fourth heading has a fixed place, as it is either shown there or hidden. The
        // other three get theirs from applyInfo.
        if (i == 3) label->setPosition(1080, 35);
        header->addChild(label);
    }
    permanent->addChild(header);
    eng::ui::ListView* list =
        social::makeList(eng::Size(0.6f * w, 380), eng::Vec2(1, 1), eng::Vec2(0.6f * w + 17, 372), 8.5f);
    list->setName("listView");
    list->setCascadeOpacity(true);
    permanent->addChild(list);
    window->addChild(social::makeSpinner(eng::Vec2(w / 2, kInfoHeight / 2.0f)));
    eng::WeakRef<ModalLayer> weak(window);
    // Answers false so that closing hides the window instead of destroying it, which lets
    // ShowCoffeeshopInfo reuse it. It also resets what the next opening relies on: no members,
    // permanent part and spinner transparent, no temp_container. The weak handle keeps the window
    // from holding a reference to itself through its own callback.
    window->canClose = [weak] {
        ModalLayer* self = weak.get();
        if (!self) return true;
        if (eng::Node* kept = self->childByName("permanent_container")) {
            if (auto* members = dynamic_cast<eng::ui::ListView*>(kept->childByName("listView")))
                members->removeAllItems();
            kept->setOpacity(0);
        }
        if (eng::Node* spinner = self->childByName("loading_rotator")) spinner->setOpacity(0);
        if (eng::Node* temp = self->childByName("temp_container")) temp->removeFromParent();
        self->hide();
        return false;
    };
    return window;
}

}  // namespace

// ---- Lengths and bodies -------------------------------------------------------------

const char* ClanChatManager::coffeeshopFormFault(const std::string& title, const std::string& description) {
    // Returns the text key of the first broken rule, the title being checked before the
    // description, or null when both lengths fit. The limits are inclusive. The creation window
    // and the owner's form both call it before they send anything.
    const unsigned titleLength = HHelper::getCharArrayLength(title);
    if (titleLength < kCafeTitleLeast || titleLength > kCafeTitleMost) return "title_between_5_to_50";
    const unsigned descriptionLength = HHelper::getCharArrayLength(description);
    if (descriptionLength < kCafeDescriptionLeast || descriptionLength > kCafeDescriptionMost)
        return "desc_between_5_to_200";
    return nullptr;
}

// Both texts are encoded because the player types them freely: a raw "&" or "=" would otherwise be
// read as the start of another parameter.
std::string ClanChatManager::createCoffeeshopBody(const std::string& title, const std::string& description) {
    return "ns=CoffeeshopManager&m=createCoffeeshop&title=" + HHelper::urlEncode(title) +
           "&desc=" + HHelper::urlEncode(description);
}

// The body carries no coffeeshop id, just the two texts, so the server has to know from the player
// which coffeeshop is meant.
std::string ClanChatManager::editCoffeeshopBody(const std::string& title, const std::string& description) {
    return "ns=CoffeeshopManager&m=editCoffeeshop&title=" + HHelper::urlEncode(title) +
           "&desc=" + HHelper::urlEncode(description);
}

// ---- The room -----------------------------------------------------------------------

void ClanChatManager::buildCoffeeshopRoom(SceneManager* scene, eng::Node* cafePane) {
    // Builds the room and both lists into sCoffeeshopContainer, which must already be set, as it
    // is used below without a test. State from an earlier build goes first: the highlighted row is
    // a plain pointer into the old list, and sRoom holds handles to the old decor.
    sScene = scene;
    lastSelecedCoffeeshop = nullptr;
    const float w = SceneHelper::CAMERA_WIDTH - kPageWidth + 20;
    const float h = static_cast<float>(SceneHelper::CAMERA_HEIGHT);
    sRoom = Room();
    sRoom.width = w;
    sRoom.height = h;

    // The stencil limits drawing to the room's w by h rectangle. Pieces parked above or below it
    // stay hidden until the opening animation brings them in.
    eng::DrawNode* stencil = eng::DrawNode::create();
    stencil->drawSolidRect(eng::Vec2(0, 0), eng::Vec2(w, h), eng::Color4B(255, 255, 255, 255));
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    sCoffeeshopContainer->addChild(clip);
    eng::Sprite* left = decor(clip, "icons3/chatbox/sideWallLeft.png", eng::Vec2(0, 1), eng::Vec2(0, h));
    // With w = 1000 and a picture 250 wide the scale is 500 / 250 = 2, so each wall covers half
    // the room when open and is drawn at 4 when closed.
    if (left->contentSize().width > 0) sRoom.wallScale = w / 2 / left->contentSize().width;
    sRoom.leftWall = left;
    sRoom.rightWall = decor(clip, "icons3/chatbox/sideWallRight.png", eng::Vec2(1, 1), eng::Vec2(w, h));
    eng::Sprite* shelf = decor(clip, "icons3/chatbox/shelf.png", eng::Vec2(0.5f, 1), eng::Vec2(w / 2, h));
    social::scaleToWidth(shelf, 600);
    sRoom.shelf = shelf;
    eng::Sprite* blobs = decor(clip, "icons3/chatbox/blobs.png", eng::Vec2(0, 0.5f), eng::Vec2(50, h + 100));
    social::scaleToWidth(blobs, 250);
    sRoom.blobs = blobs;
    eng::Sprite* table = decor(clip, "icons3/chatbox/table.png", eng::Vec2(0.5f, 0), eng::Vec2(w / 2, -200));
    social::scaleToWidth(table, w);
    sRoom.table = table;
    const char* chairs[3] = {"icons3/chatbox/chair01.png", "icons3/chatbox/chair02.png",
                             "icons3/chatbox/chair03.png"};
    const float chairXs[3] = {w - 150, w / 2, 150};
    // The chairs get only their places here. Their scale, 0 when closed, comes from placeRoom at
    // the end of this function.
    for (int i = 0; i < 3; ++i)
        sRoom.chairs[i] = decor(clip, chairs[i], eng::Vec2(0.5f, 0), eng::Vec2(chairXs[i], 0));

    eng::ui::Button* toggle =
        eng::ui::Button::create("icons3/Icon_Range.png", "icons3/Icon_Range.png", "icons3/Icon_Range.png");
    social::scaleToWidth(toggle, 40);
    toggle->setPosition(25, 465);
    toggle->setName(kCafeToggleName);
    social::onRelease(toggle, [] { ToggleCoffeeshopView(); });
    cafePane->addChild(toggle);

    eng::ui::Panel* lists = eng::ui::Panel::create();
    lists->setName(kCafeListsName);
    lists->setAnchor(eng::Vec2(0, 0));
    // The whole panel is faded through its own opacity. It starts transparent and is made visible
    // below only when the room is built already open.
    lists->setCascadeOpacity(true);
    lists->setOpacity(0);
    sCoffeeshopContainer->addChild(lists);
    // What differs between the two columns, all coffeeshops on the left and the player's own on
    // the right, so that one loop can build both.
    struct Column {
        float x;
        const char* search;
        const char* list;
        float listHeight;
        eng::Vec2 listAt;
        float headerHeight;
        std::function<void()> find;
    };
    // The left list stops at y = 70 to leave room for the cafe button beneath it; the right one
    // runs down to y = 10. Their tops nearly meet, at 70 + 350 = 420 and 10 + 414 = 424.
    const Column columns[2] = {
        {10, kAllCafesSearchName, kAllCafesName, 350, eng::Vec2(15, 70), 50, [] { SearchCoffeeshops(); }},
        {350, kMyCafesSearchName, kMyCafesName, 414, eng::Vec2(355, 10), 45,
         [] { RefreshMyCoffeeshops(true, false); }},
    };
    for (const Column& column : columns) {
        eng::Sprite* frame = eng::Sprite::create(ModalLayer::kFramePicture);
        frame->setAnchor(eng::Vec2(0, 0));
        frame->setPosition(column.x, 0);
        social::stretchTo(frame, eng::Size(340, h));
        frame->setOpacity(200);
        lists->addChild(frame);
        eng::ui::EditBox* box = eng::ui::EditBox::create(eng::Size(260, 50), "editbox.png");
        box->setAnchor(eng::Vec2(0, 0));
        box->setPosition(column.x + 10, h - 80);
        box->setPlaceholder(Lang::getString("chat_enterance"));
        box->setPlaceholderFontColor(eng::Color4B(0, 0, 0, 255));
        box->setFontName(HHelper::getOsFixedFont(Lang::TEXT_FONT));
        box->setFontColor(eng::Color4B(0, 0, 0, 255));
        box->setFontSize(20);
        box->setMaxLength(240);
        box->setName(column.search);
        lists->addChild(box);
        eng::ui::Button* find = eng::ui::Button::create("find_normal.png", "find_press.png",
                                                        "find_normal.png", eng::ui::PictureSource::Frame);
        find->setAnchor(eng::Vec2(0, 0));
        social::stretchTo(find, eng::Size(40, 40));
        // The x value 10 also serves as the mark of the left column, here and on the next line.
        // Moving that column means changing these two tests as well.
        find->setPosition(column.x == 10 ? 290 : 629, h - 80 + 5);
        if (column.x != 10) find->setName("myContactsSearchBtn");
        // The function is copied because `columns` is local to this call and is gone by the time
        // the button is pressed.
        const std::function<void()> action = column.find;
        social::onRelease(find, [action] { action(); });
        lists->addChild(find);
        lists->addChild(social::makeHeader(eng::Vec2(column.x + 4, h - 120),
                                           eng::Size(330, column.headerHeight),
                                           {{"cafe_title", 400.0f}, {"members_count", 1000.0f}}));
        eng::ui::ListView* list =
            social::makeList(eng::Size(344, column.listHeight), eng::Vec2(0, 0), column.listAt, 0);
        list->setName(column.list);
        lists->addChild(list);
    }
    eng::ui::Button* cafe = social::okButton(
        Lang::getString(UserManager::_cafeId < 1 ? "new_cafe" : "view_my_cafe_detail"), 130, 20);
    cafe->setAnchor(eng::Vec2(0.5f, 0));
    cafe->setPosition(165, 5);
    cafe->setName(kCafeButtonName);
    // Reads the cafe id at the time of the press, so the same button goes from founding to viewing
    // without being rebuilt. A player without a coffeeshop needs a "cafe" building before the
    // creation window opens.
    social::onRelease(cafe, [] {
        if (UserManager::_cafeId > 0) {
            ShowCoffeeshopInfo(sScene, UserManager::_cafeId);
            return;
        }
        if (StructureManager::getBuildingsByType("cafe").empty()) {
            showText("please_create_cafe");
            return;
        }
        EventManager::Raise(EventManager::OpenNewCafeCreationPage);
    });
    lists->addChild(cafe);

    EventManager::Listen(EventManager::OpenCloseCoffeeshopPage, [](IArg*) { ToggleCoffeeshopView(); });
    EventManager::Listen(EventManager::refreshMyCafeContacts, [](IArg* arg) {
        // Turns the two numbers sent by refreshMine back into flags. A raise with another kind of
        // argument is ignored.
        if (auto* values = dynamic_cast<Int2Arg*>(arg))
            RefreshMyCoffeeshops(values->value1 > 0, values->value2 > 0);
    });
    EventManager::Listen(EventManager::OpenNewCafeCreationPage, [](IArg*) { ShowNewCoffeeshopPage(); });
    // Needed only while the player has no coffeeshop, as its one job is to change the cafe
    // button's caption once there is one.
    if (UserManager::_cafeId < 1)
        EventManager::ListenByTag(
            EventManager::myCafeWasBuilt,
            [](IArg*) {
                // A raise that comes while the id is still unset changes nothing and leaves the
                // listener in place for the next one.
                if (UserManager::_cafeId <= 0) return;
                // Dropped after this raise: the bus goes on by position, so
                // dropping it now would skip the next listener (the cafe's).
                eng::MainThread::post(
                    [] { EventManager::CleanByTag(EventManager::myCafeWasBuilt, kCafeListenerTag); });
                eng::Node* lists = listsContainer();
                eng::Node* button = lists ? lists->childByName(kCafeButtonName) : nullptr;
                if (!button) return;
                // The caption is a label among the button's children, so it is found by type.
                for (eng::Node* child : button->children())
                    if (auto* caption = dynamic_cast<eng::Label*>(child))
                        caption->setString(Lang::getString("view_my_cafe_detail"));
            },
            kCafeListenerTag);

    // Comes after every piece has been stored in sRoom, since placeRoom skips those it does not
    // find. It applies the remembered open or closed state at once, without animation.
    placeRoom(sCoffeeshopOpened);
    if (sCoffeeshopOpened) lists->setOpacity(255);
    SearchCoffeeshops();
    // Selects a row as well, which also loads that coffeeshop's messages.
    RefreshMyCoffeeshops(true, true);
}

// Flips the room between open and closed and animates each piece to the values placeRoom uses.
// Opening is staggered, with the walls first and the chairs last; closing starts every piece at
// once.
void ClanChatManager::ToggleCoffeeshopView() {
    if (!sActiveToOpenClose || !sCoffeeshopContainer) return;
    sCoffeeshopOpened = !sCoffeeshopOpened;
    const bool open = sCoffeeshopOpened;
    const float w = sRoom.width;
    const float h = sRoom.height;
    const float s = sRoom.wallScale;
    // Stops whatever an earlier toggle left running, so that a second press turns the pieces round
    // from where they are. This also drops a pending FadeCafeListPage call, so a room closed
    // halfway through opening does not show its lists afterwards.
    sCoffeeshopContainer->stopAllActions();
    eng::Sprite* pieces[] = {sRoom.leftWall.get(),  sRoom.rightWall.get(), sRoom.shelf.get(),
                             sRoom.blobs.get(),     sRoom.table.get(),     sRoom.chairs[0].get(),
                             sRoom.chairs[1].get(), sRoom.chairs[2].get()};
    for (eng::Sprite* piece : pieces)
        if (piece) piece->stopAllActions();
    const auto after = [](double delay, eng::Action* action) {
        return eng::Sequence::create({eng::Delay::create(delay), action});
    };
    // Scale and rotation run side by side for 1.5 seconds. Opening waits for `delay` and springs
    // into place; closing ignores the delay.
    const auto wall = [&](eng::Sprite* piece, float angle, double delay) {
        if (!piece) return;
        auto* scale = eng::ScaleTo::create(1.5, open ? s : 2 * s);
        auto* turn = eng::RotateTo::create(1.5, open ? 0 : angle);
        if (open) {
            piece->runAction(after(delay, eng::EaseElasticOut::create(scale)));
            piece->runAction(after(delay, eng::EaseElasticOut::create(turn)));
        } else {
            piece->runAction(eng::EaseCircleIn::create(scale));
            piece->runAction(eng::EaseCircleIn::create(turn));
        }
    };
    wall(sRoom.leftWall.get(), 20, 0.2);
    wall(sRoom.rightWall.get(), -20, 0.2);
    // A factor for the delays below: they hold when opening and become 0 when closing. The table,
    // for example, waits 0.9 * 1 = 0.9 seconds or 0.9 * 0 = 0.
    const double lag = open ? 1 : 0;
    if (eng::Sprite* shelf = sRoom.shelf.get())
        shelf->runAction(after(0.3 * lag, eng::EaseElasticOut::create(eng::RotateTo3D::create(
                                              3, open ? eng::Vec3(0, 0, 0) : eng::Vec3(120, 0, 0)))));
    if (eng::Sprite* blobs = sRoom.blobs.get())
        blobs->runAction(after(0.8 * lag, eng::EaseElasticOut::create(eng::MoveTo::create(
                                              2, eng::Vec2(50, open ? h - 80 : h + 100)))));
    if (eng::Sprite* table = sRoom.table.get())
        table->runAction(after(0.9 * lag, eng::EaseCircleOut::create(
                                              eng::MoveTo::create(1, eng::Vec2(w / 2, open ? 0 : -200)))));
    const float chairScales[3] = {0.4f, 0.45f, 0.5f};
    const double chairDelays[3] = {1.1, 1.3, 1.5};
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* chair = sRoom.chairs[i].get();
        if (!chair) continue;
        eng::Action* grow = eng::EaseCircleOut::create(eng::ScaleTo::create(0.7, open ? chairScales[i] : 0));
        // The third chair also gives the signal for the lists: it waits 1.5 seconds, grows for
        // 0.7, and at 2.2 seconds raises FadeCafeListPage with 1.
        if (open && i == 2)
            chair->runAction(eng::Sequence::create(
                {eng::Delay::create(chairDelays[i]), grow, eng::Call::create([] {
                     EventManager::Raise(EventManager::FadeCafeListPage, new Int1Arg(1));
                 })}));
        else
            chair->runAction(open ? after(chairDelays[i], grow) : grow);
    }
    if (open)
        sCoffeeshopContainer->runAction(eng::MoveTo::create(0.5, eng::Vec2(15 - w, 0)));
    else
        sCoffeeshopContainer->runAction(eng::Sequence::create(
            {eng::Delay::create(0.2), eng::MoveTo::create(0.5, eng::Vec2(15, 0)), eng::Call::create([] {
                 EventManager::Raise(EventManager::FadeCafeListPage, new Int1Arg(0));
             })}));
}

// ---- The lists ----------------------------------------------------------------------

void ClanChatManager::SearchCoffeeshops() {
    eng::ui::ListView* all = listNamed(kAllCafesName);
    eng::ui::EditBox* box = searchBox(kAllCafesSearchName);
    if (!all || !box) return;
    all->removeAllItems();
    Comm::get("ns=CoffeeshopManager&m=getCoffeeshops&keyword=" + HHelper::urlEncode(box->text()),
              [](rapidjson::Document* reply) {
                  const std::optional<std::vector<social::CoffeeshopRow>> shops =
                      social::readCoffeeshopListReply(reply);
                  // An unreadable reply is reported before any widget is looked for, so it is
                  // noticed even if the page has closed meanwhile.
                  if (!shops) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  // The list is looked up afresh instead of being captured, because the page may
                  // have been closed or rebuilt since the request went out.
                  eng::ui::ListView* list = sChatPage ? listNamed(kAllCafesName) : nullptr;
                  if (!list) return;
                  for (const social::CoffeeshopRow& shop : *shops) {
                      // Rows here carry no cell names, as this list has no highlighted row. A
                      // press opens the detail window and leaves the selection alone.
                      eng::ui::Widget* row = coffeeshopRow(shop, false);
                      const int id = shop.id;
                      social::onRelease(row, [id] { ShowCoffeeshopInfo(sScene, id); });
                      list->pushBackItem(row);
                  }
              });
}

// Reloads the player's own coffeeshops, filtered by the search box. `refresh` false does nothing
// at all. `selectFirst` makes the reload choose a row and load its messages; otherwise it only
// tints the row already selected.
void ClanChatManager::RefreshMyCoffeeshops(bool refresh, bool selectFirst) {
    if (!refresh) return;
    eng::ui::EditBox* box = searchBox(kMyCafesSearchName);
    if (!box) return;
    Comm::get("ns=CoffeeshopManager&m=getMyCoffeeshops&keyword=" + HHelper::urlEncode(box->text()),
              [selectFirst](rapidjson::Document* reply) {
                  const std::optional<std::vector<social::CoffeeshopRow>> shops =
                      social::readCoffeeshopListReply(reply);
                  if (!shops) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  eng::ui::ListView* list = sChatPage ? listNamed(kMyCafesName) : nullptr;
                  if (!list) return;
                  // Emptied when the reply is in, not when the request is sent, so the old rows
                  // stay on screen while waiting. The highlight pointer has to be cleared along
                  // with them, as it refers to one of those rows.
                  list->removeAllItems();
                  lastSelecedCoffeeshop = nullptr;
                  for (const social::CoffeeshopRow& shop : *shops) {
                      // A coffeeshop marked as the player's own fills in a cafe id that is not
                      // known yet; a known id is not overwritten.
                      if (shop.isOwner && UserManager::_cafeId < 1) UserManager::SetMyCafeId(shop.id);
                      eng::ui::Widget* row = coffeeshopRow(shop, true);
                      const int id = shop.id;
                      list->pushBackItem(row);
                      if (selectFirst) {
                          // With nothing selected, the first row takes the selection. For rows 4
                          // and 9, row 4 sets the id to 4 and is selected, and row 9 then matches
                          // neither test. If 9 was selected before, row 4 is passed over and 9 is
                          // selected again.
                          if (selectedCoffeeshopId == 0) selectedCoffeeshopId = id;
                          if (id == selectedCoffeeshopId) SelectCoffeeshop(id, row);
                      } else if (id == selectedCoffeeshopId) {
                          // Marks the row without SelectCoffeeshop, which would fetch the messages
                          // again although the selection has not changed.
                          lastSelecedCoffeeshop = row;
                          tintRow(row, kSelectedTint);
                      }
                      // The handler belongs to the row itself, so a strong handle in it would make
                      // the row keep itself alive.
                      eng::WeakRef<eng::ui::Widget> weakRow(row);
                      social::onRelease(row, [id, weakRow] {
                          // Pressing the selected row does nothing, which avoids loading its
                          // messages again.
                          if (id != selectedCoffeeshopId && weakRow) SelectCoffeeshop(id, weakRow.get());
                      });
                  }
              });
}

void ClanChatManager::SelectCoffeeshop(int coffeeshopId, eng::ui::Widget* row) {
    // The old row is restored before the pointer is overwritten, and the new id is stored before
    // RefreshCafeMessages, which takes no argument and so depends on what is stored.
    eng::ui::ListView* mine = listNamed(kMyCafesName);
    // The highlighted row may have gone with an emptied list.
    if (lastSelecedCoffeeshop && mine && mine->indexOf(lastSelecedCoffeeshop) >= 0)
        tintRow(lastSelecedCoffeeshop, kPlainTint);
    lastSelecedCoffeeshop = row;
    tintRow(row, kSelectedTint);
    selectedCoffeeshopId = coffeeshopId;
    RefreshCafeMessages();
}

// ---- The detail page ----------------------------------------------------------------

void ClanChatManager::ShowCoffeeshopInfo(SceneManager* scene, int coffeeshopId) {
    if (!sChatPage || !scene) return;
    sScene = scene;
    ModalLayer* window = infoWindow();
    if (!window) {
        window = buildInfoWindow(scene);
        if (!window) return;
        sCafeInfoPage = window;
    } else {
        // The spinner was faded out by the last reply or by closing, so a reused window has to
        // make it visible again before it is shown.
        if (eng::Node* spinner = window->childByName("loading_rotator")) spinner->setOpacity(255);
        window->show();
    }
    if (eng::Node* old = window->childByName("temp_container")) old->removeFromParent();
    eng::Node* temp = eng::Node::create();
    temp->setName("temp_container");
    temp->setAnchor(eng::Vec2(0, 0));
    temp->setCascadeOpacity(true);
    // Stays transparent until applyInfo has filled it and fades it in.
    temp->setOpacity(0);
    window->addChild(temp);
    Comm::get("ns=CoffeeshopManager&m=getCoffeeshopInfo&id=" + std::to_string(coffeeshopId),
              [coffeeshopId](rapidjson::Document* reply) {
                  const std::optional<social::CoffeeshopInfo> info = social::readCoffeeshopInfoReply(reply);
                  if (!info) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  if (!sChatPage) return;
                  applyInfo(coffeeshopId, *info);
              });
}

// ---- Creation -----------------------------------------------------------------------

void ClanChatManager::ShowNewCoffeeshopPage() {
    // The creation window is for players without a coffeeshop. It also needs the scene that
    // buildCoffeeshopRoom stored, since the event that opens it brings none.
    if (UserManager::_cafeId > 0 || !sScene) return;
    ModalLayer* window = sScene->createModalLayer(false);
    if (!window) return;
    // Kept so that the reply can find the window. If the player has closed it by then, the handle
    // may be empty, and the reply tests for that before closing it.
    sNewCafePage = window;
    window->setTitle(Lang::getString("chat_enterance"));
    window->setSize(kNewWidth, kNewHeight);
    const auto box = [](const char* placeholder, float y, int typing, const char* name) {
        eng::ui::EditBox* edit = HHelper::createFormEditBox(eng::Size(300, 80), "editbox.png", 25,
                                                            Lang::getString(placeholder), typing);
        edit->setPlaceholderFontColor(eng::Color4B(0, 0, 0, 255));
        edit->setAnchor(eng::Vec2(0.5f, 0.5f));
        edit->setPosition(kNewWidth / 2.0f, y);
        edit->setName(name);
        return edit;
    };
    eng::ui::EditBox* title = box("cafe_title", 260, kNewCafeTitleTyping, kCafeTitleBoxName);
    eng::ui::EditBox* description = box("cafe_desc", 150, kNewCafeDescriptionTyping, kCafeDescriptionName);
    window->addChild(title);
    window->addChild(description);
    eng::ui::Button* create = social::okButton(Lang::getString("new_cafe"), 100, 28);
    create->setAnchor(eng::Vec2(0.5f, 0.5f));
    create->setPosition(kNewWidth / 2.0f, 50);
    create->setName(kCafeCreateName);
    window->addItem(create);
    eng::WeakRef<eng::ui::EditBox> weakTitle(title);
    eng::WeakRef<eng::ui::EditBox> weakDescription(description);
    social::onRelease(create, [weakTitle, weakDescription] {
        eng::ui::EditBox* t = weakTitle.get();
        eng::ui::EditBox* d = weakDescription.get();
        if (!t || !d) return;
        // Wrong lengths are caught here without a request, and the window stays open so the texts
        // can be corrected.
        if (const char* fault = coffeeshopFormFault(t->text(), d->text())) {
            showText(fault);
            return;
        }
        Comm::get(createCoffeeshopBody(t->text(), d->text()), [](rapidjson::Document* reply) {
            const std::optional<social::ActionReply> answer = social::actionOrFailure(reply);
            if (!answer) return;
            if (!sChatPage) return;
            ModalLayer* open = sNewCafePage.get();
            if (answer->done) {
                // The order matters: the new id is stored first, then selected, and then the list
                // is reloaded. With a new id of 42, the reload finds 42 already selected, so it
                // highlights that row and loads its messages instead of taking the first row.
                UserManager::SetMyCafeId(answer->id);
                showText("cafe_created");
                if (open) open->close();
                selectedCoffeeshopId = UserManager::_cafeId;
                refreshMine(true);
                return;
            }
            // A refusal for length keeps the window open with the typed texts; any other refusal
            // is reported and closes it.
            if (shownLengthRefusal(*answer)) return;
            showText("request_failed");
            if (open) open->close();
        });
    });
}
