/*
 * Builds the gang search tab, the founding tab, the information window and the edit dialog, and
 * sends their requests to the server. install hands the four builders to ClansPageManager, which
 * reaches them through its hooks. The widgets are kept in static references because replies and
 * confirmations arrive later, when the page may be gone; the handlers look the widgets up again
 * and check them for null before use. A successful join, founding or edit refetches the player's
 * gang, so the stored membership comes from the server and not from the form.
 */
#include "social/ClanSearchPages.h"

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/ActionsInterval.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextField.h"
#include "social/ChatReplies.h"
#include "social/ChatWidgets.h"
#include "social/ClansPageManager.h"
#include "social/PageKit.h"
#include "social/RankingManager.h"
#include "social/SocialReplies.h"

namespace {

// The row height serves both the search rows and the member rows of the information window; the
// width is for search rows alone, as member rows are 780 wide.
constexpr float kRowWidth = 795;
constexpr float kRowHeight = 35;
constexpr float kDescriptionArea = 100;

// The scene given to the latest builder. The confirm boxes for founding and editing open on it
// long after that builder has returned, so each entry point must set it first. It is a plain
// pointer that owns nothing, and reset clears it.
SceneManager* sScene = nullptr;
// The edit dialog's title box, description field and ok button.
eng::WeakRef<eng::ui::Widget> sEditWidgets[3];

// The player's gang again from the server: the membership and the gangs
// window's own tab follow it.
void refetchGang() {
    ClansPageManager::FetchCurrentClan();
}

// Asked first by the reply handlers: a request can outlive the gangs window, and its reply must
// then leave the widgets and the player's messages alone.
bool pageGone() {
    return !ClansPageManager::sModal;
}

void showText(const char* key) {
    EventManager::showError(Lang::getString(key));
}

// Maps the reason in a refused joinClan reply to a language key. Any reason other than 1 or 2
// gives null, which the caller must test before showing a text.
const char* joinRefusalKey(int reason) {
    if (reason == 1) return "clan_is_full";
    if (reason == 2) return "this_gang_is_private";
    return nullptr;
}

// Makes the title input shared by the founding tab and the edit dialog. It is not attached here:
// the caller has to add it to a parent, unlike descriptionField, which adds its own nodes.
eng::ui::EditBox* titleBox(float y, const std::string& placeholder) {
    eng::ui::EditBox* box = HHelper::createFormEditBox(eng::Size(500, 100), "editbox.png", 25, placeholder,
                                                       ClanSearchPages::kTitleMaxCharacters);
    box->setAnchor(eng::Vec2(0.5f, 0.5f));
    box->setPosition(ClanSearchPages::kWidth / 2.0f + 60, y);
    box->setName(ClanSearchPages::kTitleBoxName);
    return box;
}

// The description field and its frame behind it, centred at y.
eng::ui::TextField* descriptionField(eng::Node* parent, float y, const std::string& placeholder,
                                     eng::Color4B textColour) {
    const eng::Vec2 at(ClanSearchPages::kWidth / 2.0f + 60, y);
    eng::ui::TextField* field = eng::ui::TextField::create("", HHelper::getOsFixedFont(Lang::TEXT_FONT), 25);
    field->setAnchor(eng::Vec2(0.5f, 0.5f));
    field->setFixedSize(eng::Size(480, 150));
    field->setHorizontalAlignment(eng::TextHAlign::Center);
    field->setVerticalAlignment(eng::TextVAlign::Center);
    // The length limit needs both calls: this one switches the check on, the next one sets the
    // number of characters.
    field->setMaxLengthEnabled(true);
    field->setMaxLength(ClanSearchPages::kDescriptionMaxCharacters);
    field->setTextColor(textColour);
    field->setPlaceholder(placeholder);
    field->setPlaceholderColor(eng::Color4B(255, 255, 255, 255));
    field->setPosition(at);
    field->setName(ClanSearchPages::kDescriptionName);
    eng::Sprite* frame = eng::Sprite::create("editbox.png");
    frame->setAnchor(eng::Vec2(0.5f, 0.5f));
    // The frame is 500 by 190 around a 480 by 150 field, which leaves 10 on the left and right and
    // 20 above and below.
    social::stretchTo(frame, eng::Size(480 + 20, 150 + 40));
    frame->setPosition(at);
    // Siblings of equal z order draw in the order they were added, so the frame has to go in
    // before the field or it would cover the text.
    parent->addChild(frame);
    parent->addChild(field);
    return field;
}

// The privacy box right of the title box, with its label right of it.
eng::ui::CheckBox* privacyBox(eng::Node* parent, const eng::ui::EditBox* title, bool outlined) {
    eng::ui::CheckBox* box = eng::ui::CheckBox::create("icons3/checkbox_body.png", "icons3/checkbox_body.png",
                                                       "icons3/checkbox_tick.png", "icons3/checkbox_body.png",
                                                       "icons3/checkbox_tick.png");
    box->setTouchEnabled(true);
    box->setAnchor(eng::Vec2(0.5f, 0.5f));
    social::scaleToWidth(box, 30);
    // The drawn width after scaleToWidth. The positions below use this number because contentSize
    // does not take the scale into account.
    const float boxWidth = 30;
    // Half the title, half the box and a gap of 5: with a 500 wide title the box centre lies 250 +
    // 15 + 5 = 270 right of the title's centre.
    box->setPosition(title->position().x + title->contentSize().width / 2 + boxWidth / 2 + 5,
                     title->position().y);
    box->setName(ClanSearchPages::kPrivacyName);
    parent->addChild(box);
    eng::Label* label =
        eng::Label::createWithSystemFont(Lang::getString("private_gang"), Lang::TEXT_FONT, 20);
    label->setColor(eng::Color3B(0, 0, 0));
    if (outlined) label->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    label->setAnchor(eng::Vec2(0.5f, 0.5f));
    // The same sum from the box: a label 100 wide is centred 15 + 50 + 5 = 70 to its right, so its
    // left edge stays 5 away from the box whatever the length of the translation.
    label->setPosition(box->position().x + boxWidth / 2 + label->contentSize().width / 2 + 5,
                       box->position().y);
    parent->addChild(label);
    return box;
}

// Locks or unlocks a form around a request. Null entries are skipped, so callers can pass looked
// up references straight in, even when a widget has already gone.
void setFormEnabled(std::initializer_list<eng::ui::Widget*> widgets, bool enabled) {
    for (eng::ui::Widget* widget : widgets)
        if (widget) widget->setEnabled(enabled);
}

// A description label in a 100-high scroll area, shown from its top.
void addDescription(eng::Node* parent, const std::string& text, eng::Vec2 at, float width) {
    eng::ui::ScrollView* scroll = eng::ui::ScrollView::create();
    scroll->setDirection(eng::ui::ScrollDirection::Vertical);
    scroll->setContentSize(eng::Size(width, kDescriptionArea));
    scroll->setBounceEnabled(true);
    scroll->setClippingEnabled(true);
    scroll->setAnchor(eng::Vec2(0, 1));
    scroll->setPosition(at);
    eng::Label* label = eng::Label::createWithSystemFont(text, Lang::TEXT_FONT, 20, eng::Size(width, 200));
    label->setAnchor(eng::Vec2(0, 0));
    label->setColor(eng::Color3B(0, 0, 0));
    const float height = label->contentSize().height;
    // The label hangs from its bottom left corner, so a short text would sit at the foot of the
    // area. Lifting it by the difference puts its top at the area's top: a height of 60 gives y =
    // 100 - 60 = 40.
    if (height <= kDescriptionArea) label->setPosition(label->position().x, kDescriptionArea - height);
    // The inner container is at least as high as the visible area: a label of height 60 gives 100,
    // one of 160 gives 160 and can be scrolled by 60.
    scroll->setInnerContainerSize(eng::Size(label->contentSize().width, std::max(height, kDescriptionArea)));
    scroll->addChild(label);
    parent->addChild(scroll);
    // Starts at the end of the text and then glides up to its beginning. The order matters, since
    // the jump would otherwise undo the scroll.
    scroll->jumpToBottom();
    scroll->scrollToTop(1.0, true);
}

}  // namespace

// The text is encoded because the player types it freely: a raw "a&b" would end the value of s at
// "a" and start another parameter.
std::string ClanSearchPages::searchBody(const std::string& text) {
    return "ns=ClanManager&m=getClans&s=" + HHelper::urlEncode(text);
}

// Title and description are free text and are encoded for the same reason as a search. The flag
// travels as a digit, so a private gang ends the body with "&private=1" and an open one with
// "&private=0".
std::string ClanSearchPages::createBody(const std::string& title, const std::string& description,
                                        bool isPrivate) {
    return "ns=ClanManager&m=createClan&title=" + HHelper::urlEncode(title) +
           "&desc=" + HHelper::urlEncode(description) + "&private=" + (isPrivate ? "1" : "0");
}

// Has the same fields as createBody under another method name. The body carries no gang id, so it
// can't be aimed at a particular gang from here.
std::string ClanSearchPages::editBody(const std::string& title, const std::string& description,
                                      bool isPrivate) {
    return "ns=ClanManager&m=editClan&title=" + HHelper::urlEncode(title) +
           "&desc=" + HHelper::urlEncode(description) + "&private=" + (isPrivate ? "1" : "0");
}

// ---- Search -------------------------------------------------------------------------

void ClanSearchPages::BuildSearchTab(SceneManager* scene, eng::Node* content) {
    sScene = scene;
    content->addChild(social::makeHeader(eng::Vec2(-45, 290), eng::Size(910, 55), {}));
    for (auto [key, x] : {std::pair{"title_of_clan", 190.0f}, std::pair{"member_num_of_clans", 550.0f}}) {
        eng::Label* label = eng::Label::createWithSystemFont(Lang::getString(key), Lang::TEXT_FONT, 25);
        label->setAnchor(eng::Vec2(0, 1));
        // The float divisor keeps the fraction: 290 - 13.75 = 276.25, a quarter of the header's
        // height below 290.
        label->setPosition(x, 290 - 55 / 4.0f);
        content->addChild(label);
    }

    eng::ui::ListView* list = social::makeList(eng::Size(830, 260), eng::Vec2(0, 1), eng::Vec2(-5, 232), 10);
    list->setName(kGangListName);
    // A pressed row darkens until the touch ends.
    list->setSelectionCallback(
        [](eng::ui::ListView* view, eng::ui::ListSelectionEvent event, eng::ui::Widget* item, int) {
            // Every event first turns all rows white, so a row darkened earlier can't stay dark
            // when the touch moves to another row or ends with no item.
            for (eng::ui::Widget* row : view->items()) row->setColor(eng::Color3B(255, 255, 255));
            if (!item) return;
            // Lets the tint reach the row's children too, so its cells and labels darken together
            // with it.
            item->setCascadeColor(true);
            item->setColor(event == eng::ui::ListSelectionEvent::Start ? eng::Color3B(200, 200, 200)
                                                                       : eng::Color3B(255, 255, 255));
        });
    content->addChild(list);
    // Kept so that Search, and the reply that comes later, can find the list without holding a
    // pointer to it.
    sGangList = list;

    eng::Label* result = eng::Label::createWithSystemFont(Lang::getString("please_wait"), Lang::TEXT_FONT, 40,
                                                          eng::Size(), eng::TextHAlign::Center);
    result->setAnchor(eng::Vec2(0.5f, 0.5f));
    result->setPosition(kWidth / 2.0f + 40, kHeight / 2.0f - 40);
    result->setColor(eng::Color3B(0, 0, 0));
    result->setVisible(false);
    result->setName(kResultLabelName);
    content->addChild(result);
    sResultLabel = result;

    const eng::Size boxSize(400, 80);
    eng::ui::EditBox* box = eng::ui::EditBox::create(boxSize, "editbox.png");
    box->setAnchor(eng::Vec2(0, 0.5f));
    box->setPosition(0, 330);
    box->setPlaceholder(Lang::getString("enter_search"));
    box->setFontName(HHelper::getOsFixedFont(Lang::TEXT_FONT));
    box->setPlaceholderFontName(HHelper::getOsFixedFont(Lang::TEXT_FONT));
    box->setFontSize(30);
    box->setPlaceholderFontSize(30);
    box->setName(kSearchBoxName);
    content->addChild(box);
    sSearchBox = box;

    eng::ui::Button* find = eng::ui::Button::create("find_normal.png", "find_press.png", "find_normal.png",
                                                    eng::ui::PictureSource::Frame);
    // Takes over the box's left middle anchor, so both stand on one line and x is the button's
    // left edge: 0 + 400 + 10 = 410, with a square of 80 matching the box's height.
    find->setAnchor(box->anchor());
    social::stretchTo(find, eng::Size(boxSize.height, boxSize.height));
    find->setPosition(box->position().x + boxSize.width + 10, box->position().y);
    find->setName(kSearchButtonName);
    social::onRelease(find, [] {
        // Reads the box at the moment of the press, so the search uses the text as it is then.
        if (eng::ui::EditBox* b = sSearchBox.get()) Search(b->text());
    });
    content->addChild(find);

    // Fills the list at once, without waiting for the button. It has to come last because Search
    // uses sGangList and sResultLabel, which are set above.
    Search(box->text());
}

// Shows the waiting text, empties the list and requests the matching gangs; the reply adds one row
// for each gang. BuildSearchTab calls it for the first filling, the find button for a new text,
// and Create after a founding.
void ClanSearchPages::Search(const std::string& text) {
    if (eng::Label* result = sResultLabel.get()) {
        result->setString(Lang::getString("please_wait"));
        result->setVisible(true);
    }
    if (eng::ui::ListView* list = sGangList.get()) list->removeAllItems();
    Comm::get(searchBody(text), [](rapidjson::Document* reply) {
        eng::ui::ListView* list = sGangList.get();
        // The list is looked up again when the reply arrives, since the tab may have been torn
        // down in the meantime.
        if (pageGone() || !list) return;
        const std::optional<std::vector<social::GangRow>> gangs = social::readClanSearchReply(reply);
        if (!gangs) {
            EventManager::onConsistencyFailed();
            return;
        }
        if (eng::Label* result = sResultLabel.get()) {
            // The one label serves for both waiting and the empty result: no gangs changes its
            // text and leaves it visible, while one gang or more hides it.
            if (gangs->empty()) result->setString(Lang::getString("no_result"));
            result->setVisible(gangs->empty());
        }
        for (const social::GangRow& gang : *gangs) {
            const int id = gang.id;
            eng::ui::Widget* row = social::makeRow(eng::Size(kRowWidth, kRowHeight), id, [id] {
                // Only the id is captured, by value, so the row does not depend on the reply,
                // which is gone by the time of a press. kFromSearch is what later makes the join
                // button visible.
                EventManager::Raise(EventManager::ShowClanInfo, new Int2Arg(id, kFromSearch));
            });
            eng::Sprite* first = social::addCell(row, 0, 0, eng::Size());
            first->setScale(6.6f, 0.3f);
            // contentSize is the unscaled width, so the scale is multiplied in by hand. With a
            // cell picture 60 wide, the first cell is 396, the second starts at 399, and the two
            // texts are centred at 198 and 597.
            const float firstWidth = first->contentSize().width * 6.6f;
            eng::Sprite* second = social::addCell(row, firstWidth + 3, 0, eng::Size());
            second->setScale(6.6f, 0.3f);
            const float secondWidth = second->contentSize().width * 6.6f;
            for (auto [text, centre] :
                 {std::pair{gang.title, firstWidth / 2},
                  std::pair{std::to_string(gang.members), firstWidth + 3 + secondWidth / 2}}) {
                eng::Label* label = social::rowLabel(text, 20);
                label->setAnchor(eng::Vec2(0.5f, 0));
                label->setPosition(centre, 5);
                row->addChild(label);
            }
            list->pushBackItem(row);
        }
    });
}

// ---- Information --------------------------------------------------------------------

void ClanSearchPages::ShowClanInfo(SceneManager* scene, int clanId, int source) {
    if (!scene) return;
    sScene = scene;
    ModalLayer* window = ClansPageManager::sModalClanDetail.get();
    if (!window) {
        window = scene->createModalLayer(false);
        if (!window) return;
        ClansPageManager::sModalClanDetail = window;
        window->setSize(kWidth, kHeight);
        // The window stores this closure itself, so a weak reference keeps it from holding on to
        // itself.
        eng::WeakRef<ModalLayer> weak(window);
        // Hides the window and answers false instead of letting it go, so sModalClanDetail stays
        // set and the next call takes the branch that shows it again.
        window->canClose = [weak] {
            if (ModalLayer* w = weak.get()) w->hide();
            return false;
        };
        eng::Node* holder = eng::Node::create();
        holder->setAnchor(eng::Vec2(0, 0));
        window->addChild(holder);
        ClansPageManager::sSelectedClanNode = holder;
        eng::Sprite* spinner = social::makeSpinner(eng::Vec2(kWidth / 2.0f, kHeight / 2.0f));
        window->addChild(spinner);
        ClansPageManager::sLoadingIcon = spinner;
    } else {
        window->show();
        // Removes the previous gang's details before the new request. The spinner hangs on the
        // window and not on this holder, so it survives the clearing.
        if (eng::Node* holder = ClansPageManager::sSelectedClanNode.get()) holder->removeAllChildren();
    }
    window->setTitle("");
    // The reply fades the spinner out, so a reused window has to get its full opacity back here.
    if (eng::Sprite* spinner = ClansPageManager::sLoadingIcon.get()) spinner->setOpacity(255);
    Comm::get("ns=ClanManager&m=getClanInfo&id=" + std::to_string(clanId),
              [clanId, source](rapidjson::Document* reply) {
                  eng::Node* holder = ClansPageManager::sSelectedClanNode.get();
                  ModalLayer* shown = ClansPageManager::sModalClanDetail.get();
                  // The window can vanish while the request is under way, so the reply needs the
                  // page, the holder and the window all present before it draws.
                  if (pageGone() || !holder || !shown) return;
                  const std::optional<social::GangInfo> info = social::readClanInfoReply(reply);
                  if (!info) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  HHelper::ClearAll();
                  if (eng::Sprite* spinner = ClansPageManager::sLoadingIcon.get())
                      spinner->runAction(eng::FadeOut::create(social::kFadeSeconds));
                  shown->setTitle(info->title);
                  eng::Sprite* back = eng::Sprite::create("menu/info-bg.png");
                  back->setAnchor(eng::Vec2(0, 1));
                  back->setPosition(10, 400);
                  social::stretchTo(back, eng::Size(690, 110));
                  back->setOpacity(100);
                  holder->addChild(back);
                  addDescription(holder, info->description, eng::Vec2(30, 395), 650);
                  holder->addChild(social::makeHeader(
                      eng::Vec2(-23, 310), eng::Size(905, 55),
                      {{"title_of_member", 260.0f}, {"member_level", 620.0f}, {"member_respect", 980.0f}}));
                  eng::ui::ListView* list =
                      social::makeList(eng::Size(820, 245), eng::Vec2(0, 1), eng::Vec2(36, 250), 10);
                  list->setName(kInfoMembersName);
                  for (const social::PlayerRow& member : info->members) {
                      const int id = member.id;
                      eng::ui::Widget* row = social::makeRow(eng::Size(780, kRowHeight), id, [id] {
                          EventManager::Raise(EventManager::ShowProfileEvent, new Int1Arg(id));
                      });
                      const std::string texts[3] = {member.title, std::to_string(member.level),
                                                    std::to_string(member.respect)};
                      float cellWidth = 0;
                      for (int i = 0; i < 3; ++i) {
                          eng::Sprite* cell = social::addCell(row, 0, 0, eng::Size());
                          cell->setScale(3.9f, 0.3f);
                          cellWidth = cell->contentSize().width * 3.9f;
                          // Places the three cells with the gaps between them: for a cell width of
                          // 250 they start at 15, 275 and 540, which leaves 10 after the first and
                          // 15 after the second.
                          const float x = i == 0 ? 15 : i == 1 ? cellWidth + 25 : 2 * cellWidth + 40;
                          cell->setPosition(x, 0);
                          eng::Label* label = social::rowLabel(texts[i], 20);
                          label->setAnchor(eng::Vec2(0.5f, 1));
                          label->setPosition(x + cellWidth / 2, 33);
                          row->addChild(label);
                      }
                      // Marks the player's own row among the members.
                      if (id == UserManager::userId) social::addHighlight(row);
                      list->pushBackItem(row);
                  }
                  holder->addChild(list);

                  eng::ui::Button* join = social::okButton(Lang::getString("join"), 0, 40);
                  // Scales the button to a height of 60 whatever its picture's size: a height of
                  // 120 gives 0.5. The check avoids a division by zero when the picture has no
                  // height.
                  if (join->contentSize().height > 0) join->setScale(60 / join->contentSize().height);
                  join->setAnchor(eng::Vec2(0, 1));
                  join->setPosition(700, 395);
                  join->setName(kJoinButtonName);
                  // The button is created in every case but can be seen only when the window was
                  // opened from the search list; from elsewhere it is information alone.
                  join->setVisible(source == kFromSearch);
                  social::onRelease(join, [clanId] { Join(clanId); });
                  holder->addChild(join);
                  // Join disables and enables the button through this reference, so it must point
                  // to the one from the latest reply.
                  sJoinButton = join;
              });
    // The information window stacks over the rankings it may come from.
    if (ModalLayer* rankings = RankingManager::GetModal()) {
        // Runs on every opening, as the window is reused and the rankings' order may differ.
        // Window and mask both go one above: rankings at 5 put them at 6, so the mask covers the
        // rankings as well.
        window->setLocalZ(rankings->localZ() + 1);
        if (eng::Node* mask = window->getMask()) mask->setLocalZ(rankings->localZ() + 1);
    }
}

// Sends the join request for a gang. A player who already has one, shown by a nonzero _clanId, is
// told to leave it first and nothing is sent.
void ClanSearchPages::Join(int clanId) {
    if (UserManager::_clanId != 0) {
        showText("join_please_leave_clan");
        return;
    }
    showText("checking");
    // Disabled before the request goes out, so a second press can't send another join while the
    // first is unanswered.
    if (eng::ui::Button* join = sJoinButton.get()) join->setEnabled(false);
    Comm::get("ns=ClanManager&m=joinClan&clanId=" + std::to_string(clanId), [](rapidjson::Document* reply) {
        if (pageGone()) return;
        // Two different failures are told apart: no value means the reply could not be used as an
        // answer, while a value with done unset is the server's refusal, whose reason is in its
        // id.
        const std::optional<social::ActionReply> answer = social::actionOrFailure(reply);
        if (!answer) return;
        if (!answer->done) {
            if (const char* key = joinRefusalKey(answer->id)) showText(key);
            return;
        }
        if (eng::ui::Button* join = sJoinButton.get()) join->setEnabled(true);
        refetchGang();
        if (ModalLayer* window = ClansPageManager::sModalClanDetail.get()) window->close();
        showText("join_gang_succeed");
        EventManager::Raise(EventManager::JumpToClanTab01);
    });
}

// ---- Founding -----------------------------------------------------------------------

void ClanSearchPages::BuildCreateTab(SceneManager* scene, eng::Node* content) {
    sScene = scene;
    eng::ui::EditBox* title = titleBox(320, Lang::getString("please_enter_clan_title"));
    content->addChild(title);
    sTitleBox = title;
    sDescriptionField = descriptionField(content, 170, Lang::getString("please_enter_clan_Description"),
                                         eng::Color4B(255, 255, 255, 255));
    eng::ui::Button* create = social::okButton(Lang::getString("create"), 0, 40);
    if (create->contentSize().height > 0) create->setScale(80 / create->contentSize().height);
    create->setAnchor(eng::Vec2(0.5f, 0.5f));
    create->setPosition(kWidth / 2.0f + 60, 20);
    create->setName(kCreateButtonName);
    social::onRelease(create, [] { Create(); });
    content->addChild(create);
    sCreateButton = create;
    sPrivacyBox = privacyBox(content, title, true);
}

// Checks the founding form, asks for confirmation and then sends it. Both refusals come before the
// question, so the player is not asked to confirm something that can't be sent.
void ClanSearchPages::Create() {
    eng::ui::EditBox* title = sTitleBox.get();
    eng::ui::TextField* description = sDescriptionField.get();
    if (!title || !description) return;
    if (UserManager::_clanId != 0) {
        showText("create_please_leave_clan");
        return;
    }
    if (title->text().empty() || description->string().empty()) {
        showText("please_enter_clan_title_and_desc");
        return;
    }
    ConfirmBox::create(
        sScene, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_to_create_gang"),
        [] {
            // Looked up again because the question may stay open while the page goes. The texts
            // are also read now, so what is sent is what the fields hold at the confirmation.
            eng::ui::EditBox* t = sTitleBox.get();
            eng::ui::TextField* d = sDescriptionField.get();
            if (!t || !d) return;
            // Locks the fields and the button until the founding succeeds, so the form can't be
            // altered or sent twice while the request runs.
            setFormEnabled({t, d, sCreateButton.get()}, false);
            const eng::ui::CheckBox* privacy = sPrivacyBox.get();
            // A privacy box that no longer exists counts as not ticked, which founds an open gang.
            Comm::get(
                createBody(t->text(), d->string(), privacy && privacy->isSelected()),
                [](rapidjson::Document* reply) {
                    if (pageGone() || !sTitleBox) return;
                    if (!social::replySucceeded(reply)) {
                        EventManager::onConsistencyFailed();
                        return;
                    }
                    showText("gang_creation_succeed");
                    setFormEnabled({sTitleBox.get(), sDescriptionField.get(), sCreateButton.get()}, true);
                    // Repeats the search with the text now in the box, since the list was read
                    // before the new gang existed.
                    if (eng::ui::EditBox* box = sSearchBox.get()) Search(box->text());
                    refetchGang();
                    EventManager::Raise(EventManager::JumpToClanTab01);
                });
        },
        true);
}

// ---- Editing ------------------------------------------------------------------------

ModalLayer* ClanSearchPages::ShowEditDialog(SceneManager* scene) {
    ModalLayer* window = scene ? scene->createModalLayer(false) : nullptr;
    if (!window) return nullptr;
    sScene = scene;
    sEditDialog = window;
    window->setTitle(Lang::getString("edit"));
    window->setSize(kWidth, kHeight);
    eng::Node* form = eng::Node::create();
    form->setAnchor(eng::Vec2(0, 0));
    window->addChild(form);
    eng::ui::EditBox* title = titleBox(340, Lang::getString("chat_enterance"));
    title->setText(UserManager::_clanTitle);
    form->addChild(title);
    eng::ui::TextField* description =
        descriptionField(form, 190, Lang::getString("please_enter_feedback"), eng::Color4B(0, 0, 0, 255));
    description->setString(UserManager::_clanDescription);
    eng::ui::CheckBox* privacy = privacyBox(form, title, false);
    privacy->setSelected(UserManager::_isClanPrivate);
    eng::ui::Button* ok = social::okButton(Lang::getString("ok"), 0, 40);
    if (ok->contentSize().height > 0) ok->setScale(60 / ok->contentSize().height);
    ok->setAnchor(eng::Vec2(0.5f, 0.5f));
    ok->setPosition(kWidth / 2.0f + 60, 40);
    ok->setName(kEditOkName);
    form->addChild(ok);
    // Kept outside the closures so that sendEdit's reply can unlock the form again after a
    // refusal.
    sEditWidgets[0] = title;
    sEditWidgets[1] = description;
    sEditWidgets[2] = ok;

    // Both closures below capture weak references, because the dialog can be closed before the
    // press, the confirmation or the reply is handled.
    eng::WeakRef<eng::ui::EditBox> weakTitle(title);
    eng::WeakRef<eng::ui::TextField> weakDescription(description);
    eng::WeakRef<eng::ui::CheckBox> weakPrivacy(privacy);
    eng::WeakRef<eng::ui::Button> weakOk(ok);
    social::onRelease(ok, [weakTitle, weakDescription, weakPrivacy, weakOk] {
        eng::ui::EditBox* t = weakTitle.get();
        eng::ui::TextField* d = weakDescription.get();
        eng::ui::CheckBox* p = weakPrivacy.get();
        // The ok button is left out of this check on purpose: it is needed only for locking, and
        // setFormEnabled skips a null.
        if (!t || !d || !p) return;
        if (UserManager::_clanId == 0) {
            showText("edit_please_join_clan");
            return;
        }
        // Neither text may be empty; the check comes before the question, as in Create.
        if (t->text().empty() || d->string().empty()) {
            showText("please_enter_clan_title_and_desc");
            return;
        }
        ConfirmBox::create(
            sScene, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_to_edit"),
            [weakTitle, weakDescription, weakPrivacy, weakOk] {
                eng::ui::EditBox* t2 = weakTitle.get();
                eng::ui::TextField* d2 = weakDescription.get();
                eng::ui::CheckBox* p2 = weakPrivacy.get();
                if (!t2 || !d2 || !p2) return;
                setFormEnabled({t2, d2, weakOk.get()}, false);
                sendEdit(t2->text(), d2->string(), p2->isSelected());
            },
            true);
    });
    return window;
}

// Sends the confirmed edit. The texts go into the request body straight away, so the references
// need not outlive the call.
void ClanSearchPages::sendEdit(const std::string& title, const std::string& description, bool isPrivate) {
    Comm::get(editBody(title, description, isPrivate), [](rapidjson::Document* reply) {
        if (pageGone()) return;
        const std::optional<social::ActionReply> answer = social::actionOrFailure(reply);
        if (!answer) return;
        ModalLayer* dialog = sEditDialog.get();
        // The server edits only for the gang's admin; anyone else (the role
        // may have moved since the dialog opened) sees the refusal and keeps
        // the dialog with his texts.
        if (!answer->done) {
            showText("request_failed");
            setFormEnabled({sEditWidgets[0].get(), sEditWidgets[1].get(), sEditWidgets[2].get()}, true);
            return;
        }
        showText("gang_edit_succeed");
        // The dialog may have been closed by now; the gang is refetched either way, because the
        // edit has already taken effect on the server.
        if (dialog) dialog->close();
        refetchGang();
    });
}

// Must run before the gangs page uses these hooks. The tabs and windows then reach
// ClansPageManager only through them, and the edit hook drops the window that ShowEditDialog
// returns.
void ClanSearchPages::install() {
    ClansPageManager::buildSearchTab = [](SceneManager* scene, eng::Node* content) {
        BuildSearchTab(scene, content);
    };
    ClansPageManager::buildCreateTab = [](SceneManager* scene, eng::Node* content) {
        BuildCreateTab(scene, content);
    };
    ClansPageManager::showClanInfo = [](SceneManager* scene, int clanId, int source) {
        ShowClanInfo(scene, clanId, source);
    };
    ClansPageManager::showEditDialog = [](SceneManager* scene) { ShowEditDialog(scene); };
}

// Forgets the widgets and the scene without destroying them. Afterwards the null checks make
// Search, Create and late replies skip what is gone, until a builder sets the references again.
void ClanSearchPages::reset() {
    sSearchBox = nullptr;
    sGangList = nullptr;
    sResultLabel = nullptr;
    sTitleBox = nullptr;
    sDescriptionField = nullptr;
    sPrivacyBox = nullptr;
    sCreateButton = nullptr;
    sJoinButton = nullptr;
    sEditDialog = nullptr;
    sScene = nullptr;
}
