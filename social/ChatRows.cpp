// The rows of a chat channel: built once per message, then only moved.
// Rows stack upward in list order, so the newest message is at the top.

#include <string>

#include "base/UserManager.h"
#include "core/ChatMessageReader.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/PopupMenu.h"
#include "core/SceneManager.h"
#include "core/TimestampLabel.h"
#include "engine/Label.h"
#include "engine/ShaderProgram.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "social/ChatWidgets.h"
#include "social/ClanChatManager.h"

namespace {

using Message = ClanChatManager::MessageInfoPack;

// Put before the text of a row when the language is "fa", so that a message starting with Latin
// letters or digits is still laid out from right to left.
constexpr const char* kRightToLeftMark = "\u200F";
constexpr std::uint8_t kRowOpacity = 240;
constexpr std::uint8_t kOwnDonateOpacity = 150;
constexpr float kDonateButtonWidth = 130;
constexpr float kInnerWidth = 810;
constexpr double kScrollSeconds = 0.5;

// A piece that was not created counts as 0, so buildRow can add up the heights without checking
// each one.
float heightOf(const eng::Node* node) {
    return node ? node->boundingBox().size.height : 0;
}

// Anchored at its top left corner, so buildRow gives the point where the text starts and lets it
// run downward. Answers null when the label cannot be made; callers must check.
eng::Label* chatLabel(const std::string& text, int size, eng::Color3B colour, bool outlined = false) {
    eng::Label* label = createSystemFontLabel(text, size, eng::Size(0, 0), outlined);
    if (!label) return nullptr;
    label->setColor(colour);
    label->setTextColor(eng::Color4B(colour.r, colour.g, colour.b, 255));
    label->setAnchor(eng::Vec2(0, 1));
    return label;
}

// The donate block of a request message: the amount still wanted (or
// "donate" for troops) over the progress. The donation windows act on it
// later through the message found again by its id.
eng::ui::Button* donateButton(const Message& message, bool own) {
    eng::ui::Button* button = eng::ui::Button::create("Ok_Button_Normal.png", "Ok_button_Over.png",
                                                      "Ok_button_Over.png", eng::ui::PictureSource::Frame);
    social::scaleToWidth(button, kDonateButtonWidth);
    // The button is scaled to its width, and its children are scaled with it. Dividing by s undoes
    // that for the label's x: at a scale of 0.5, 70 / s is 140, which shows as 70 units in the
    // row. The fallback to 1 avoids a division by zero.
    const float s = button->scaleX() > 0 ? button->scaleX() : 1;
    const float h = button->contentSize().height;
    const char* icon = message.type == "donate_money" ? "money_icon.png"
                       : message.type == "donate_oil" ? "oil_icon.png"
                                                      : nullptr;
    if (icon) {
        eng::Sprite* picture = eng::Sprite::createWithFrameName(icon);
        if (picture) {
            picture->setAnchor(eng::Vec2(0, 0.5f));
            picture->setPosition(10, h / 2 + 10);
            social::scaleToWidth(picture, 50);
            button->addChild(picture);
        }
    }
    // With 30 of 100 given, the button reads "70" over "30 / 100". A troop request shows the word
    // in place of the number but keeps the progress line.
    const std::string amount = message.type == "donate"
                                   ? Lang::getString("donate")
                                   : std::to_string(message.maxEnergy - message.currentEnergy);
    const std::string progress =
        std::to_string(message.currentEnergy) + " / " + std::to_string(message.maxEnergy);
    // The entries refer to the two strings above instead of copying them, so those must stay alive
    // until the loop is done.
    const struct {
        const char* name;
        const std::string& text;
        int size;
        float dy;
    } labels[] = {{"donate_label", amount, 30, 20}, {"donated_label", progress, 20, -20}};
    for (const auto& line : labels) {
        eng::Label* label = chatLabel(line.text, line.size, eng::Color3B(0, 0, 0), true);
        if (!label) continue;
        label->enableOutline(eng::Color4B(255, 255, 255, 255), 0);
        label->setAnchor(eng::Vec2(0.5f, 0.5f));
        label->setPosition(70 / s, h / 2 + line.dy);
        label->setName(line.name);
        button->addChild(label);
    }
    // Players cannot donate to their own request: the button stays visible for its progress, but
    // is disabled, grey and fainter. buildRow gives it no callback either.
    if (own) {
        button->setEnabled(false);
        button->setTouchEnabled(false);
        if (!HHelper::rgbShader) HHelper::getRgbShader();
        eng::NodePrograms::setProgram(button, HHelper::getGrayscaleShader());
        button->setOpacity(kOwnDonateOpacity);
    }
    return button;
}

// The report entry captures the message id by value, so it does not depend on the message still
// being in the list when the player taps it.
void openRowPopup(SceneManager* scene, eng::Node* background, int userId, int msgId) {
    if (!scene) return;
    PopupMenu* popup = scene->MakeCustomePopupMenu(background, userId, {}, false);
    if (!popup) return;
    popup->AddButton(
        Lang::getString("report_to_admin"), [scene, msgId] { ClanChatManager::ReportMessage(scene, msgId); },
        true, "buttons/button_abuse.png");
}

// Works in two passes: first every piece is created and added, then the measured heights give the
// row's height and each piece its place. A new piece that takes up height must be counted in both.
eng::ui::Widget* buildRow(const Message& message, const ClanChatManager::ChatPane& pane, bool own) {
    eng::ui::Widget* row = eng::ui::Widget::create();
    row->setCascadeOpacity(true);
    row->setAnchor(eng::Vec2(0, 1));

    eng::ui::ImageView* background = eng::ui::ImageView::create(own ? "icons3/home.png" : "icons3/guest.png");
    // LayoutChatRows finds the background by this name to measure the row. Under another name the
    // row would count as 0 high and the next one would overlap it.
    background->setName("_back");
    background->setOpacity(kRowOpacity);
    background->setTouchEnabled(true);
    background->setAnchor(eng::Vec2(0, 0));
    row->addChild(background);

    // Cut at character starts (the byte limits would split a Persian letter).
    eng::Label* name = chatLabel(HHelper::cutUtf8(message.username, ClanChatManager::kNameBytes), 15,
                                 eng::Color3B(41, 151, 202));
    if (name) {
        // As the row was designed: names wrap past 30 units.
        name->setMaxLineWidth(30);
        row->addChild(name);
    }
    eng::Label* rank = nullptr;
    // Ranks are shown in the gang channel only; anything other than "leader" is shown as a member.
    if (pane.scope == "clan") {
        rank = chatLabel(Lang::getString(message.rank == "leader" ? "leader" : "member"), 15,
                         eng::Color3B(136, 136, 136));
        if (rank) row->addChild(rank);
    }
    std::string text = HHelper::cutUtf8(message.msg, ClanChatManager::kTextBytes);
    // Added after the cut, so the mark does not use up the byte limit and cannot be cut off.
    if (Lang::langKey == "fa") text = kRightToLeftMark + text;
    eng::Label* body = createSystemFontLabel(text, 20, eng::Size(240, 0), false);
    if (body) {
        body->setColor(eng::Color3B(0, 0, 0));
        body->setAnchor(eng::Vec2(0, 1));
        row->addChild(body);
    }
    eng::Label* date = chatLabel(message.date, 15, eng::Color3B(147, 147, 147));
    if (date) {
        date->setVisible(false);
        row->addChild(date);
    }
    TimestampLabel* time = TimestampLabel::create(message.time, Lang::TEXT_FONT, 16, eng::Size(60, 20),
                                                  eng::TextHAlign::Center, eng::TextVAlign::Bottom);
    if (time) {
        time->setColor(eng::Color3B(73, 73, 73));
        time->setAnchor(eng::Vec2(1, 0));
        row->addChild(time);
    }
    eng::ui::Button* donate = nullptr;
    if (isChatDonationType(message.type)) {
        donate = donateButton(message, own);
        // The high order keeps the button above the background, which covers the whole row and
        // takes touches too.
        row->addChild(donate, 1000000);
        if (!own) {
            ClanChatManager::DonationContext context;
            context.scene = pane.scene;
            context.message = message;
            // The context is kept by the callback of a button inside the row, so its copy of the
            // message must not refer back to that row.
            context.message.row = nullptr;
            context.donateButton = donate;
            context.type = message.type;
            // Money and oil each have their own request, ending where the message id belongs; a
            // troop donation leaves both template and icon empty.
            context.requestTemplate =
                message.type == "donate_money" ? "ns=ClanManager&m=sendMoney&amount=%XXX%&msg_id="
                : message.type == "donate_oil" ? "ns=ClanManager&m=sendOil&amount=%XXX%&msg_id="
                                               : "";
            context.icon = message.type == "donate_money" ? "money_icon.png"
                           : message.type == "donate_oil" ? "oil_icon.png"
                                                          : "";
            context.cost = message.cost;
            context.remaining = message.maxEnergy - message.currentEnergy;
            context.currentEnergy = message.currentEnergy;
            context.maxEnergy = message.maxEnergy;
            // The context is captured by value, so its amounts are those from when the row was
            // built.
            donate->setClickCallback(
                [context](eng::ui::Widget*) { ClanChatManager::ShowDonationWindow(context); });
        }
    }

    const float nameHeight = heightOf(name);
    const float buttonHeight = heightOf(donate);
    // For example, with a name of 20, a body of 40 and a button of 60 the row is 150 high. The
    // name starts at 145, the button is centred at 95 and the body starts at 60 and ends at 20,
    // which leaves the bottom strip for the time. Without a button the body moves up by itself, as
    // its height is then 0.
    const float height = nameHeight + heightOf(body) + 30 + buttonHeight;
    social::stretchTo(background, eng::Size(ClanChatManager::kRowWidth, height));
    background->setPosition(0, 0);
    if (name) name->setPosition(5, height - 5);
    // The label is anchored on its left, so its measured width is subtracted to end it 5 units
    // before the right edge.
    if (rank) rank->setPosition(ClanChatManager::kRowWidth - rank->boundingBox().size.width - 5, height - 5);
    if (date)
        date->setPosition(ClanChatManager::kRowWidth - date->boundingBox().size.width - 5,
                          heightOf(date) + 5);
    if (time) time->setPosition(245, 5);
    if (donate) donate->setPosition(125, height - 5 - nameHeight - buttonHeight / 2);
    if (body) body->setPosition(5, height - nameHeight - 10 - buttonHeight);
    // With no size of its own the row's top anchor shifts nothing, so the row's position is the
    // bottom left corner of its background. The upward stacking in LayoutChatRows relies on this.
    row->setContentSize(eng::Size(0, 0));

    if (!own) {
        SceneManager* scene = pane.scene;
        // The callback belongs to the background itself, so it holds only a weak reference to it
        // and checks that before opening the popup.
        eng::WeakRef<eng::ui::ImageView> watched(background);
        const int userId = message.user_id;
        const int msgId = message.msg_id;
        background->setClickCallback([scene, watched, userId, msgId](eng::ui::Widget*) {
            if (watched) openRowPopup(scene, watched.get(), userId, msgId);
        });
    }
    return row;
}

}  // namespace

// Can be called after any change to the list: rows that exist are moved, and missing ones are
// built on the way.
void ClanChatManager::LayoutChatRows(ChatPane& pane, bool scrollToTop) {
    eng::ui::ScrollView* view = pane.scrollView.get();
    MessageList* list = listOf(pane.scope);
    if (!view || !list) return;
    float y = 0;
    for (MessageInfoPack& message : *list) {
        // A request already filled takes no place.
        if (isChatDonationType(message.type) && message.currentEnergy == message.maxEnergy) continue;
        // An inactive message adds nothing to y, so the next row moves into its place.
        if (!message.active) continue;
        const bool own = message.user_id == UserManager::userId;
        const float x = own ? kOwnRowShift : 0;
        eng::ui::Widget* row = message.row.get();
        if (!row) {
            row = buildRow(message, pane, own);
            // Kept in the message, so the next layout finds the row and does not build it again.
            message.row = row;
            view->addChild(row);
        }
        row->setPosition(x, y);
        const eng::Node* background = row->childByName("_back");
        // Rows of 100 and 80 lie at 0 and at 100 plus the gap; y ends as the height of the whole
        // stack, with a gap after the last row too.
        y += heightOf(background) + kRowGap;
    }
    // Set before scrolling, because the top to scroll to depends on this height.
    view->setInnerContainerSize(eng::Size(kInnerWidth, y));
    if (scrollToTop) view->scrollToTop(kScrollSeconds, true);
}
