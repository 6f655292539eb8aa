/*
 * Opens a donation window for one gang request and carries the payment through. show builds the
 * widgets around a shared Window state; the slider feeds update, which recomputes the amount and
 * the three figures, and the donate button asks for confirmation and goes on to payWithGems or
 * payWithVideo. Both keep the message id in sPaying while the server is asked, which turns away a
 * second payment for the same row, and reward the donor only when the reply says done. Callbacks
 * can keep the state alive after the window closes, so widgets are reached through weak
 * references.
 */
#include "social/ResourceDonation.h"

#include <memory>
#include <string>

#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/OilManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/HostInterface.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "social/ChatWidgets.h"
#include "social/ReplyFields.h"

namespace {

using eng::ui::TouchEventType;

// What differs between the two resources, so that the window code is written once. title, given,
// received and confirm are keys for Lang::getString. completion points at the event name instead
// of copying it, so the string is read only when a video is chosen and the order of static
// construction does not matter.
struct Kind {
    bool money;
    const char* title;
    const char* icon;
    const char* given;
    const char* received;
    const char* confirm;
    // The amount replaces %XXX% and the message id is appended: 5000 for message 12 ends in
    // amount=5000&msg_id=12.
    const char* gemRequest;
    const char* adRequest;
    void (*showAd)();
    const std::string* completion;
};

const Kind kMoney{true,
                  "donate_money",
                  "money_icon.png",
                  "given_money",
                  "received_money",
                  "are_you_sure_donate_money",
                  "ns=ClanManager&m=sendMoney&amount=%XXX%&msg_id=",
                  "ns=ClanManager&m=sendMoneyByAd&amount=",
                  &HostInterface::showAdForDonateMoney,
                  &EventManager::DonateMoneyShowAdCompleted};
const Kind kOil{false,
                "donate_oil",
                "oil_icon.png",
                "given_oil",
                "received_oil",
                "are_you_sure_donate_oil",
                "ns=ClanManager&m=sendOil&amount=%XXX%&msg_id=",
                "ns=ClanManager&m=sendOilByAd&amount=",
                &HostInterface::showAdForDonateOil,
                &EventManager::DonateOilShowAdCompleted};

const eng::Color4B kBlack{0, 0, 0, 255};

// One open window: its request, its widgets (the scene's) and the slider's
// amount.
struct Window {
    const Kind* kind = nullptr;
    SceneManager* scene = nullptr;
    int msgId = 0;
    int remaining = 0;
    // Follows the slider; a gem payment works with a copy taken at the tap, so later moves do not
    // change it.
    int amount = 0;
    eng::WeakRef<ModalLayer> window;
    eng::WeakRef<eng::ui::Button> windowButton;
    eng::WeakRef<eng::ui::Button> rowButton;
    eng::WeakRef<eng::Label> given;
    eng::WeakRef<eng::Label> received;
    eng::WeakRef<eng::Label> cost;
};

void setEnabled(const eng::WeakRef<eng::ui::Button>& weak, bool on) {
    if (eng::ui::Button* button = weak.get()) {
        button->setEnabled(on);
        button->setTouchEnabled(on);
    }
}

// The row shows that the player has given.
void markRowDonated(const Window& w) {
    eng::ui::Button* row = w.rowButton.get();
    if (!row) return;
    row->setEnabled(false);
    row->setTouchEnabled(false);
    row->setOpacity(100);
    if (eng::Node* progress = row->childByName("donated_label")) progress->setVisible(false);
}

// Called only after the server confirmed the donation. The division is whole, so 5000 gives 1000
// and 5004 also gives 1000, the same figure update shows as received.
void reward(const Kind& kind, int amount) {
    if (kind.money)
        FundManager::addMoney(amount / 5, false);
    else
        OilManager::addOil(amount / 5, false);
    EventManager::showError(Lang::getString("thanks_for_support"));
}

// Returns the value label, which belongs to the row; show keeps it weakly and update writes into
// it. The result is null when the label could not be made.
eng::Label* infoRow(eng::Node* block, const char* name, const std::string& icon, const std::string& text,
                    float y) {
    eng::Node* row = eng::Node::create();
    row->setName(name);
    row->setPosition(-30, y);
    block->addChild(row);
    if (eng::Sprite* picture = eng::Sprite::createWithFrameName(icon)) {
        social::scaleToWidth(picture, 30);
        picture->setAnchor(eng::Vec2(0, 0.5f));
        row->addChild(picture);
    }
    if (eng::Label* label = social::pageLabel(text, "fonts/BerlinRFixed.ttf", 20, kBlack, eng::Vec2(0, 0.5f),
                                              eng::Vec2(40, 0)))
        row->addChild(label);
    eng::Label* value =
        social::pageLabel("0", "fonts/BerlinRFixed.ttf", 20, kBlack, eng::Vec2(0, 0.5f), eng::Vec2(200, 0));
    if (value) {
        value->setName("val");
        row->addChild(value);
    }
    return value;
}

// Sets the amount and everything derived from it in one place, so the labels and the payment
// agree. With 5000 remaining, 50 percent gives 2500, of which 500 is received back.
void update(Window& w, int percent) {
    w.amount = ResourceDonation::amountFor(w.remaining, percent);
    ClanChatManager::currentDonation = w.amount;
    if (eng::Label* l = w.given.get()) l->setString(std::to_string(w.amount));
    if (eng::Label* l = w.received.get()) l->setString(std::to_string(w.amount / 5));
    if (eng::Label* l = w.cost.get())
        l->setString(std::to_string(ResourceDonation::gemsFor(w.kind->money, w.amount)));
}

void payWithGems(const std::shared_ptr<Window>& w, int amount) {
    if (ResourceDonation::sPaying.count(w->msgId)) return;
    setEnabled(w->windowButton, false);
    setEnabled(w->rowButton, false);
    const int gems = ResourceDonation::gemsFor(w->kind->money, amount);
    // Gems are taken before the request goes out, so they cannot be spent elsewhere while the
    // reply is awaited. The id enters sPaying only after this succeeds; inserted earlier, it would
    // stay there on the early return and block the row.
    if (!GemManager::deductGem(gems)) {
        EventManager::Raise(EventManager::NotEnoughGem);
        setEnabled(w->windowButton, true);
        setEnabled(w->rowButton, true);
        return;
    }
    ResourceDonation::sPaying.insert(w->msgId);
    const std::string body =
        HHelper::ReplaceStringPieceBy(w->kind->gemRequest, "%XXX%", std::to_string(amount)) +
        std::to_string(w->msgId);
    Comm::get(body, [w, amount, gems](rapidjson::Document* reply) {
        // Erased first, whatever the reply says, so that no outcome leaves the id behind.
        ResourceDonation::sPaying.erase(w->msgId);
        if (!social::succeeded(reply)) {
            // A failed reply neither returns the gems nor enables the buttons; only a successful
            // one with done false does.
            EventManager::onConsistencyFailed();
            return;
        }
        if (social::boolField(*reply, "done")) {
            markRowDonated(*w);
            reward(*w->kind, amount);
            if (ModalLayer* window = w->window.get()) window->close();
        } else {
            GemManager::addGem(gems);
            setEnabled(w->windowButton, true);
            setEnabled(w->rowButton, true);
        }
    });
}

// Unlike the gem path this takes nothing up front: the request goes out when the ad's completion
// event arrives, and a refusal only enables the row again.
void payWithVideo(const std::shared_ptr<Window>& w) {
    if (ResourceDonation::sPaying.count(w->msgId)) return;
    // The whole lack, whatever the slider says, as the window opened with it.
    const int amount = w->remaining;
    // One listener per ad: a later video replaces an earlier one's, and the
    // completion removes it.
    auto used = std::make_shared<bool>(false);
    // The listener goes in before showAd, so a completion raised at once is not missed. A gem
    // payment can begin while the ad plays, which is why sPaying is checked again inside.
    EventManager::Listen(
        *w->kind->completion,
        [w, amount, used](IArg*) {
            // One ad, one donation, even if the completion came twice.
            if (*used || ResourceDonation::sPaying.count(w->msgId)) return;
            *used = true;
            setEnabled(w->rowButton, false);
            ResourceDonation::sPaying.insert(w->msgId);
            Comm::get(std::string(w->kind->adRequest) + std::to_string(amount) +
                          "&msg_id=" + std::to_string(w->msgId),
                      [w, amount](rapidjson::Document* reply) {
                          ResourceDonation::sPaying.erase(w->msgId);
                          if (!social::succeeded(reply)) {
                              EventManager::onConsistencyFailed();
                              return;
                          }
                          if (social::boolField(*reply, "done")) {
                              reward(*w->kind, amount);
                              markRowDonated(*w);
                          } else {
                              setEnabled(w->rowButton, true);
                          }
                      });
        },
        true);
    w->kind->showAd();
}

}  // namespace

int ResourceDonation::amountFor(int remaining, int percent) {
    // Dividing by 100.0 keeps the fraction, where percent / 100 would be 0 below 100; the cast
    // then drops the rest, so 999 at 50 percent gives 499. Working in double also keeps a large
    // remaining from overflowing in the multiplication.
    return static_cast<int>(remaining * (percent / 100.0));
}

// The cost label, the confirmation text and the deduction all ask here, so the price shown and the
// price charged come from the same calculation.
int ResourceDonation::gemsFor(bool money, int amount) {
    return money ? GemManager::calculateGemRequiredForMoney(amount)
                 : GemManager::calculateGemRequiredForOil(amount);
}

void ResourceDonation::show(const ClanChatManager::DonationContext& context) {
    const Kind* kind = context.type == "donate_money" ? &kMoney
                       : context.type == "donate_oil" ? &kOil
                                                      : nullptr;
    ModalLayer* window = kind && context.scene ? context.scene->createModalLayer(false) : nullptr;
    if (!window) return;
    auto w = std::make_shared<Window>();
    w->kind = kind;
    w->scene = context.scene;
    w->msgId = context.message.msg_id;
    w->remaining = std::max(0, context.remaining);
    w->window = window;
    w->rowButton = context.donateButton;
    window->setTitle(Lang::getString(kind->title));
    window->setSize(kWidth, kHeight);

    eng::Node* info = eng::Node::create();
    info->setName("donationInfo");
    info->setPosition(150, kHeight / 2.0f);
    window->addItem(info);
    w->given = infoRow(info, "topNode", kind->icon, Lang::getString(kind->given), 60);
    w->received = infoRow(info, "centerNode", kind->icon, Lang::getString(kind->received), 30);
    w->cost = infoRow(info, "belowNode", "gem_icon.png", Lang::getString("cost"), 0);

    eng::ui::Slider* slider = eng::ui::Slider::create();
    slider->setName("donationSlider");
    slider->loadBarPicture("slider/slider_bar.png");
    slider->loadProgressBarPicture("slider/slider_progress_bar.png");
    slider->loadBallPictures("slider/slider_ball_normal.png", "slider/slider_ball_pressed.png");
    slider->setAnchor(eng::Vec2(0.5f, 0.5f));
    slider->setPosition(kWidth / 2.0f, kHeight / 3.0f);
    slider->setPercent(100);
    social::scaleToWidth(slider, 300);
    std::weak_ptr<Window> weak = w;
    slider->setEventCallback([weak](eng::ui::Slider* sender, eng::ui::Slider::EventType type) {
        if (type != eng::ui::Slider::EventType::PercentChanged) return;
        if (auto shown = weak.lock()) update(*shown, sender->percent());
    });
    window->addItem(slider);

    eng::ui::Button* donate = eng::ui::Button::create("Ok_Button_Normal.png", "Ok_button_Over.png",
                                                      "Ok_button_Over.png", eng::ui::PictureSource::Frame);
    donate->setName("donateButton");
    donate->setAnchor(eng::Vec2(0.5f, 0));
    social::scaleToWidth(donate, 110);
    const eng::Size own = donate->contentSize();
    if (eng::Label* caption =
            HHelper::addButtonCaption(donate, Lang::getString("donate"), Lang::TEXT_FONT, 30,
                                      eng::Color3B(0, 0, 0), eng::Vec2(own.width / 2, own.height / 2)))
        caption->enableOutline(kBlack, 2);
    donate->setPosition(kWidth / 2.0f, 20);
    w->windowButton = donate;
    // The window owns its state through the button's callback.
    donate->setTouchCallback([w](eng::ui::Widget*, TouchEventType type) {
        if (type != TouchEventType::Ended) return;
        // Taken at the tap, so the confirmation text, the gem price and the gem payment use one
        // number. Giving 5000 fills %XXX% with 5000 and %YYY% with 1000. The video choice is
        // passed no amount, as payWithVideo uses remaining.
        const int amount = w->amount;
        std::string text =
            HHelper::ReplaceStringPieceBy(Lang::getString(w->kind->confirm), "%XXX%", std::to_string(amount));
        text = HHelper::ReplaceStringPieceBy(text, "%YYY%", std::to_string(amount / 5));
        ConfirmBox::createTwoButton(
            w->scene, Lang::getString("are_you_sure"), text,
            std::to_string(gemsFor(w->kind->money, amount)) + " " + Lang::getString("gem"),
            [w, amount] { payWithGems(w, amount); }, Lang::getString("video"), [w] { payWithVideo(w); });
    });
    window->addItem(donate);
    // The slider was set to 100 before its callback was attached, so the labels still read 0 and
    // currentDonation may hold an older window's amount until this call.
    update(*w, 100);
}

// An id whose reply never came would turn away later payments for its row. A reply arriving after
// the clear erases an absent id, which does nothing.
void ResourceDonation::reset() {
    sPaying.clear();
}
