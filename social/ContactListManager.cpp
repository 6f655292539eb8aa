/*
 * Shows the members of the player's gang as rows built from one server reply, and lets a gang
 * admin act on them. GetView runs build and then fetch, whose reply goes through
 * ClanMembership::Apply to fillRows; the admin buttons lead, after a confirmation, to Promote or
 * Kick. The methods share weak references to the window, spinner and list, plus a raw scene
 * pointer, all dropped together by reset. Replies can arrive after the window is gone, so each
 * callback tests sModalLayer before it touches the page.
 */
#include "social/ContactListManager.h"

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/ActionsComposite.h"
#include "engine/ActionsInstant.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "social/ChatReplies.h"
#include "social/ChatWidgets.h"
#include "social/ClanMembership.h"
#include "social/PageKit.h"
#include "social/SocialReplies.h"

namespace {

// The column spacing width: 0.94 of the window's content width.
constexpr float kColumnWidth = 799;
constexpr float kColumnGap = 10;
constexpr float kCellScaleY = 0.3f;
// Horizontal stretch of each column's background, in the order of the texts in fillRows: title,
// gang, level, respect.
constexpr float kCellScalesX[4] = {4.23f, 4.23f, 2.11f, 2.11f};

// Raw, unlike the weak references of the class, so reset has to clear it before the scene goes.
// The admin buttons read it when tapped, not when they are created.
SceneManager* sScene = nullptr;

// Fades the row out of the list, then removes it.
void dismissRow(eng::ui::Widget* row) {
    // The row can be destroyed with its window during the fade, so the last step looks it up
    // again.
    eng::WeakRef<eng::ui::Widget> weak(row);
    row->runAction(
        eng::Sequence::create({eng::FadeOut::create(social::kFadeSeconds), eng::Call::create([weak] {
                                   if (eng::ui::Widget* r = weak.get()) r->removeFromParent();
                               })}));
}

// Makes a button that asks the question in a ConfirmBox, whose callback runs the action with
// userId. The lambda keeps question as a bare pointer, so callers have to pass text that outlives
// the button, such as the string literals used in fillRows.
eng::ui::Button* adminButton(const char* name, const char* captionKey, float x, const char* question,
                             void (*action)(int), int userId) {
    eng::ui::Button* button = social::okButton(Lang::getString(captionKey), 68, 40);
    button->setName(name);
    button->setAnchor(eng::Vec2(0.5f, 0.5f));
    button->setPosition(x, ContactListManager::kRowHeight / 2);
    social::onRelease(button, [question, action, userId] {
        ConfirmBox::create(
            sScene, Lang::getString("are_you_sure"), Lang::getString(question),
            [action, userId] { action(userId); }, true);
    });
    return button;
}

}  // namespace

ModalLayer* ContactListManager::GetModal() {
    return sModalLayer.get();
}

void ContactListManager::GetView(SceneManager* scene) {
    if (!scene) return;
    // A closed window is merely hidden (see canClose in build), so it is found here and shown with
    // its old rows, without a new fetch.
    if (ModalLayer* window = sModalLayer.get()) {
        scene->raiseModalLayer(window);
        window->show();
        return;
    }
    build(scene);
    // build leaves sModalLayer null when the scene gives no window, and then there is nothing to
    // fill.
    if (sModalLayer) fetch();
}

void ContactListManager::build(SceneManager* scene) {
    HHelper::ClearAll();
    EventManager::Listen(EventManager::BeforeSceneChange, [](IArg*) { reset(); });
    ModalLayer* window = scene->createModalLayer(false);
    if (!window) return;
    sScene = scene;
    sModalLayer = window;
    window->setSize(kWidth, kHeight);
    window->setTitle(Lang::getString("favorite_friends"));
    eng::WeakRef<ModalLayer> weak(window);
    // Returning false refuses the close; hiding instead keeps sModalLayer valid for the next
    // GetView. The capture is weak because the window itself holds this function, and a strong one
    // would keep the window alive through its own member.
    window->canClose = [weak] {
        if (ModalLayer* w = weak.get()) w->hide();
        return false;
    };
    eng::Sprite* spinner = social::makeSpinner(eng::Vec2(kWidth / 2.0f, kHeight / 2.0f));
    window->addChild(spinner, 2147483647);
    sLoadingIcon = spinner;
    window->addChild(social::makeHeader(eng::Vec2(-30, 370), eng::Size(910, 55),
                                        {{"title_of_member", 260.0f},
                                         {"gang", 630.0f},
                                         {"member_level", 920.0f},
                                         {"member_respect", 1100.0f}}));
    eng::ui::ListView* list = social::makeList(eng::Size(810, 290), eng::Vec2(0, 0), eng::Vec2(20, 20), 10);
    list->setName(kListName);
    window->addChild(list);
    sList = list;
}

void ContactListManager::fetch() {
    Comm::get("ns=ClanManager&m=getCurrentClan", [](rapidjson::Document* reply) {
        // With no window left, the reply is dropped before Apply sees it. Clan id 0 means no gang,
        // as it does in GangRequests::send, and leaves the list untouched.
        if (!sModalLayer) return;
        const std::optional<social::CurrentClan> clan = ClanMembership::Apply(reply);
        if (!clan || clan->id == 0) return;
        fillRows(clan->members);
    });
}

// Clearing comes first, so a second fill would replace the rows instead of doubling them. An empty
// vector gives an empty list and still ends the spinner.
void ContactListManager::fillRows(const std::vector<social::ClanMember>& members) {
    eng::ui::ListView* list = sList.get();
    if (!list) return;
    list->removeAllItems();
    for (const social::ClanMember& member : members) {
        const int id = member.id;
        // Kick later searches for the row whose tag equals this id, so the two have to stay the
        // same.
        eng::ui::Widget* row = social::makeRow(eng::Size(kRowWidth, kRowHeight), id, [id] {
            EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(id));
        });
        const float third = 2 * (kColumnWidth / 3 + kColumnGap);
        // The first three starts follow from the constants: 0, then 799 / 3 + 10 = 276.33, then
        // twice that, 552.67. The last 0 is a placeholder replaced in the loop at i == 3.
        float xs[4] = {0, kColumnWidth / 3 + kColumnGap, third, 0};
        const std::string texts[4] = {member.title, UserManager::_clanTitle, std::to_string(member.level),
                                      std::to_string(member.respect)};
        for (int i = 0; i < 4; ++i) {
            eng::Sprite* cell = eng::Sprite::createWithFrameName(social::kCellFrame);
            cell->setAnchor(eng::Vec2(0, 0));
            cell->setScaleX(kCellScalesX[i]);
            cell->setScaleY(kCellScaleY);
            const float width = cell->contentSize().width * kCellScalesX[i];
            // The fourth column starts 10 past the right edge of the third, which depends on the
            // picture's width. All cells use the same frame, so this cell's width serves: a frame
            // 60 wide would give 552.67 + 10 + 60 * 2.11 = 689.27. This must precede setPosition,
            // which reads xs[3].
            if (i == 3) xs[3] = xs[2] + kColumnGap + cell->contentSize().width * kCellScalesX[2];
            cell->setPosition(xs[i], 0);
            row->addChild(cell);
            eng::Label* label = social::rowLabel(texts[i], 20);
            label->setAnchor(eng::Vec2(0.5f, 1));
            label->setPosition(xs[i] + width / 2, 33);
            row->addChild(label);
        }
        if (id == UserManager::userId) social::addHighlight(row);

        eng::ui::ImageView* dismiss = eng::ui::ImageView::create("icons3/close.png");
        social::scaleToWidth(dismiss, 20);
        dismiss->setAnchor(eng::Vec2(0.5f, 1));
        dismiss->setPosition(20, 33);
        dismiss->setTouchEnabled(true);
        dismiss->setName(kDismissName);
        // Weak, because the row holds the icon and the icon holds this callback; a strong
        // reference would close a cycle.
        eng::WeakRef<eng::ui::Widget> weakRow(row);
        social::onRelease(dismiss, [weakRow] {
            if (eng::ui::Widget* r = weakRow.get()) dismissRow(r);
        });
        row->addChild(dismiss);

        // Read once, while the rows are built: a later change of admin neither adds nor removes
        // buttons. Admins get none on their own row.
        if (UserManager::_isAdminOfClan && id != UserManager::userId) {
            row->addChild(adminButton(kPromoteName, "promote", 700, "are_you_sure_to_promote", &Promote, id));
            row->addChild(adminButton(kKickName, "kick", 780, "are_you_sure_to_kick", &Kick, id));
        }
        list->pushBackItem(row);
    }
    list->jumpToTop();
    if (eng::Sprite* spinner = sLoadingIcon.get())
        spinner->runAction(
            eng::Sequence::create({eng::FadeOut::create(social::kFadeSeconds), eng::Hide::create()}));
}

// Reports the outcome through showError, which carries the success text as well. The rows stay as
// they are; listeners hear of the change through UpdateCurrentClanInfo, raised on success alone.
void ContactListManager::Promote(int userId) {
    Comm::get("ns=ClanManager&m=promote&user_id=" + std::to_string(userId), [](rapidjson::Document* reply) {
        const std::optional<social::ActionReply> answer = social::actionOrFailure(reply);
        if (!answer) return;
        if (!sModalLayer) return;
        EventManager::showError(Lang::getString(answer->done ? "member_promoted" : "request_failed"));
        if (answer->done) EventManager::Raise(EventManager::UpdateCurrentClanInfo);
    });
}

void ContactListManager::Kick(int userId) {
    Comm::get("ns=ClanManager&m=kick&user_id=" + std::to_string(userId),
              [userId](rapidjson::Document* reply) {
                  if (!sModalLayer) return;
                  // The server refuses a kick by anyone but the gang's admin: the
                  // admin may have been replaced since the list was built, so the
                  // refusal is shown and the row kept.
                  if (!social::replySucceeded(reply)) {
                      EventManager::showError(Lang::getString("request_failed"));
                      return;
                  }
                  eng::ui::ListView* list = sList.get();
                  // The conditional yields a temporary vector that lives until the loop ends, and
                  // an empty one when the list is gone. If the row was already dismissed by hand
                  // nothing matches, and the event below is still raised.
                  for (eng::ui::Widget* row : list ? list->items() : std::vector<eng::ui::Widget*>())
                      if (row->tag() == userId) {
                          dismissRow(row);
                          break;
                      }
                  EventManager::Raise(EventManager::UpdateCurrentClanInfo);
              });
}

// Forgets the window without closing it. A null sModalLayer is what makes the next GetView build a
// new one.
void ContactListManager::reset() {
    sModalLayer = nullptr;
    sLoadingIcon = nullptr;
    sList = nullptr;
    sScene = nullptr;
}
