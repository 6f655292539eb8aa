/*
 * Makes three things for the home: a one-time request to rate the game, a feedback form and a help
 * list. The rating has two ways in, an upgraded office and a finished load, which meet in offer,
 * where the level and a stored flag decide. The form's button hands its text to submit, which
 * checks it, closes the window and sends it without waiting for the answer. The help list is
 * returned as a node for the caller to place, and a tap on a row opens a screen-sized window with
 * the help page.
 */
#include "village/FeedbackPages.h"

#include <string>

#include "base/Building.h"
#include "base/StructureManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/HostInterface.h"
#include "core/IArg.h"
#include "core/IGameObj.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/WebView.h"
#include "village/PageWidgets.h"
#include "village/VillageScene.h"

namespace {

using PageWidgets::toast;

// A rate-prompt button with its caption on its own picture.
eng::ui::Button* promptButton(ModalLayer* window, const char* normal, const char* pressed,
                              const char* disabled, const char* captionKey, float x,
                              std::function<void()> onTap) {
    eng::ui::Button* button =
        PageWidgets::button(normal, pressed, disabled, eng::ui::PictureSource::File, 150, std::move(onTap));
    button->setName("vButton");
    button->setAnchor(eng::Vec2(0.5f, 0.5f));
    button->setPosition(x, 80);
    eng::Label* caption =
        eng::Label::createWithSystemFont(Lang::getString(captionKey), "fonts/BadabomBBFixed.ttf", 60,
                                         eng::Size(), eng::TextHAlign::Center, eng::TextVAlign::Center);
    caption->setAnchor(eng::Vec2(0.5f, 0.5f));
    // The caption is a child of the button, so this position is measured on the button's own
    // picture and the text moves with it, unlike the button's position, which is in the window.
    caption->setPosition(190, 110);
    caption->setTextColor(eng::Color4B(0, 0, 0, 255));
    button->addChild(caption);
    window->addChild(button);
    return button;
}

}  // namespace

// ---- Rate prompt ------------------------------------------------------------------------

ModalLayer* RatePrompt::onBuildingUpgraded(VillageScene* home, IArg* payload) {
    // A dynamic_cast of null gives null, so a missing payload, another kind of payload and an
    // object that is no building all end at the check below.
    const auto* built = dynamic_cast<IGameObjectArg*>(payload);
    auto* office = built ? dynamic_cast<Building*>(built->obj) : nullptr;
    if (!home || !office || office->getBuildingType() != "office") return nullptr;
    // Runs for each office upgrade, before the prompt is considered, so the shop check does not
    // depend on whether the prompt appears.
    home->checkNewShopItems();
    return offer(home, office->level);
}

ModalLayer* RatePrompt::offerAfterLoad(VillageScene* home) {
    // Catches an office that is already past the level when the home loads and so may have no
    // further upgrade to trigger the prompt. Without an office there is nothing to judge by.
    Building* office = StructureManager::getOffice();
    return home && office ? offer(home, office->level) : nullptr;
}

ModalLayer* RatePrompt::offer(VillageScene* home, int officeLevel) {
    // The home must not be null; both callers check that. The level has to be above the limit:
    // with a limit of 3, an office at 3 is passed over and one at 4 gets the prompt.
    if (!home->sceneManager || eng::Settings::shared().getBool(kRateVoteKey, false) ||
        officeLevel <= kOfficeLevel)
        return nullptr;
    ModalLayer* window = home->sceneManager->createModalLayer(false);
    // Leaves before the flag is stored, so a prompt that could not be shown is offered again
    // another time.
    if (!window) return nullptr;
    window->setSize(600, 400);
    window->setTitle(Lang::getString("opinion_poll"));
    eng::Label* text = eng::Label::createWithSystemFont(Lang::getString("opinion_desc"), Lang::TEXT_FONT, 40,
                                                        eng::Size(580, 180), eng::TextHAlign::Center,
                                                        eng::TextVAlign::Center);
    text->setTextColor(eng::Color4B(0, 0, 0, 255));
    text->setAnchor(eng::Vec2(0, 0));
    // Anchored at its lower left corner, the text box runs from x 10 to 590 in the 600 wide window
    // and starts at y 110. The two buttons below it stand 110 to either side of the middle, at 190
    // and 410.
    text->setPosition(10, 110);
    window->addChild(text);
    const eng::WeakRef<ModalLayer> self(window);
    promptButton(window, "buttons/btn_green.png", "buttons/btn_green_selected.png", "buttons/btn_green.png",
                 "rate", 190, [self] {
                     HostInterface::rateApp();
                     if (ModalLayer* w = self.get()) w->close();
                 });
    promptButton(window, "buttons/btn_red.png", "buttons/btn_red_selected.png",
                 "buttons/btn_red_selected.png", "cancle", 410, [self] {
                     if (ModalLayer* w = self.get()) w->close();
                 });
    // Once per device, whatever the answer: closing the window any way ends it.
    eng::Settings::shared().setBool(kRateVoteKey, true);
    return window;
}

// ---- Feedback -----------------------------------------------------------------------------

std::string FeedbackPage::request(const std::string& email, const std::string& message) {
    return "ns=UserManager&m=sendFeedback&e=" + HHelper::urlEncode(email) +
           "&msg=" + HHelper::urlEncode(message);
}

ModalLayer* FeedbackPage::Show(VillageScene* home) {
    if (!home || !home->sceneManager) return nullptr;
    ModalLayer* window = home->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    // The size has to be set before the centre is worked out below, which reads the bounding box.
    // A centre of 300 means the box measures 480, the 600 at a scale of 0.8: 480 / 2 + 60. The 60
    // fits this width alone; a 700 wide window would give 560 / 2 + 60 = 340 instead of 350. Read
    // at full scale, the same sum would give 360.
    window->setSize(600, 500);
    const eng::Size visible = eng::Director::instance().visibleSize();
    window->setPosition(visible.width / 2, visible.height / 2);
    window->setTitle(Lang::getString("feedback"));
    // The window is still at its opening scale: this is its centre, 300.
    const float cx = window->boundingBox().size.width / 2 + 60;

    eng::ui::EditBox* email = PageWidgets::editBox(eng::Size(500, 100), "please_enter_email", 255);
    email->setPosition(cx, 360);
    window->addItem(email);
    eng::ui::TextField* message = eng::ui::TextField::create(Lang::getString("please_enter_feedback"),
                                                             HHelper::getOsFixedFont(Lang::TEXT_FONT), 25);
    message->setFixedSize(eng::Size(480, 150));
    message->setHorizontalAlignment(eng::TextHAlign::Center);
    message->setVerticalAlignment(eng::TextVAlign::Center);
    message->setMaxLengthEnabled(true);
    message->setMaxLength(1000);
    message->setTextColor(eng::Color4B(0, 0, 0, 255));
    message->setPlaceholderColor(eng::Color4B(255, 255, 255, 255));
    message->setAnchor(eng::Vec2(0.5f, 0.5f));
    message->setPosition(cx, 210);
    eng::ui::ImageView* back = eng::ui::ImageView::create(PageWidgets::kEditBoxPicture);
    back->setAnchor(eng::Vec2(0.5f, 0.5f));
    const eng::Size backSize = back->contentSize();
    if (backSize.width > 0 && backSize.height > 0) {
        // Stretches the picture to 500 by 190 around the 480 by 150 field, which leaves a border
        // of 10 at the sides and 20 above and below. A picture 250 wide gets a factor of 2; an
        // empty one is left alone, as dividing by its size would fail.
        back->setScaleX((480 + 20) / backSize.width);
        back->setScaleY((150 + 40) / backSize.height);
    }
    back->setPosition(cx, 210);
    // Added before the field and centred on the same point, so the picture lies behind the text.
    window->addItem(back);
    window->addItem(message);

    const eng::WeakRef<ModalLayer> page(window);
    const eng::WeakRef<eng::ui::EditBox> emailBox(email);
    const eng::WeakRef<eng::ui::TextField> messageField(message);
    eng::ui::Button* ok = PageWidgets::button(
        PageWidgets::kOkFrame, PageWidgets::kOkPressedFrame, PageWidgets::kOkPressedFrame,
        eng::ui::PictureSource::Frame, 80,
        [page, emailBox, messageField] {
            eng::ui::EditBox* e = emailBox.get();
            eng::ui::TextField* m = messageField.get();
            // Both fields must still exist, as their text is needed; the window may be gone, since
            // submit accepts a null page.
            if (e && m) submit(page.get(), e->text(), m->string());
        },
        true);
    ok->setAnchor(eng::Vec2(0.5f, 0.5f));
    ok->setPosition(cx, 50);
    eng::Label* caption =
        eng::Label::createWithSystemFont(Lang::getString("ok"), "fonts/BadabomBBFixed.ttf", 40, eng::Size(),
                                         eng::TextHAlign::Center, eng::TextVAlign::Center);
    caption->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    caption->setAnchor(eng::Vec2(0.5f, 0.5f));
    caption->setTextColor(eng::Color4B(0, 0, 0, 255));
    // A child is placed in the button's own coordinates, so half the button's size centres the
    // caption wherever the button stands.
    const eng::Size picture = ok->contentSize();
    caption->setPosition(picture.width / 2, picture.height / 2);
    ok->addChild(caption);
    window->addChild(ok);
    return window;
}

bool FeedbackPage::submit(ModalLayer* page, const std::string& email, const std::string& message) {
    // The limit itself is refused too, and the count is in bytes with nothing trimmed, so spaces
    // add to it. A refusal leaves the window open for the player to write more. The e-mail address
    // is not checked and may be empty.
    if (message.size() <= kShortestRefusedBytes) {
        toast("please_enter_feedback_force");
        return false;
    }
    toast("message_received");
    if (page) page->close();
    Comm::get(request(email, message), [](rapidjson::Document* reply) {
        // Only a reply that arrives and reports no success raises the failure; a missing reply is
        // ignored. By then the player has already seen the thanks and the window is closed, so
        // true from this method says the message was sent, not accepted.
        if (reply && !PageWidgets::isTrue(*reply, "success")) EventManager::onConsistencyFailed();
    });
    return true;
}

// ---- Help list ----------------------------------------------------------------------------

eng::Node* FaqManager::GetView(eng::Size size, SceneManager* scene) {
    HHelper::ClearAll();
    eng::ui::Widget* root = eng::ui::Widget::create();
    root->setTouchEnabled(true);
    eng::ui::ListView* list = eng::ui::ListView::create();
    list->setBounceEnabled(true);
    list->setContentSize(size);
    list->setAnchor(eng::Vec2(0, 0));
    list->setPosition(9, 3);
    list->setItemMargin(3);
    root->addChild(list);
    // Rows differ in their label number alone: a tap on any of them opens the same help file. With
    // a height of 60 and a margin of 3, a new row begins every 63.
    for (int i = 0; i < kRows; ++i) {
        eng::ui::Widget* row = eng::ui::Widget::create();
        eng::ui::ImageView* picture = eng::ui::ImageView::create("other/textbox_bg.png");
        const eng::Size natural = picture->contentSize();
        if (natural.width > 0 && natural.height > 0) {
            // Fits the picture to the list's width and a height of 60. In a list 800 wide, a
            // picture of 400 by 120 is scaled by 2 across and 0.5 down.
            picture->setScaleX(size.width / natural.width);
            picture->setScaleY(60 / natural.height);
        }
        picture->setAnchor(eng::Vec2(0, 0));
        picture->setTouchEnabled(true);
        // The scene manager is captured as a plain pointer, so it must outlive the list. Null is
        // allowed: the list is still built, but its rows do nothing.
        picture->setTouchCallback([scene](eng::ui::Widget*, eng::ui::TouchEventType type) {
            if (type != eng::ui::TouchEventType::Ended || !scene) return;
            ModalLayer* window = scene->createModalLayer(false);
            if (!window) return;
            const eng::Size visible = eng::Director::instance().visibleSize();
            window->setTitle("");
            window->setSize(static_cast<int>(visible.width), static_cast<int>(visible.height));
            // The page takes 78% of the height and is centred at 42.5%, so on a screen 1000 high
            // it covers 35 to 815 and leaves the top 185 free for the window's title bar.
            eng::ui::WebView* view =
                eng::ui::WebView::create(eng::Size(visible.width * 0.98f, visible.height * 0.78f));
            view->setAnchor(eng::Vec2(0.5f, 0.5f));
            view->setPosition(visible.width * 0.5f, visible.height * 0.85f * 0.5f);
            view->loadFile(kHelpFile);
            window->addChild(view, 1);
        });
        row->addChild(picture);
        // Taken after scaling, because the row needs the size as drawn, 800 by 60 in the example
        // above; the content size would still be the picture's natural 400 by 120.
        const eng::Size drawn = picture->boundingBox().size;
        eng::Label* label =
            eng::Label::createWithSystemFont("FAG " + std::to_string(i), Lang::TEXT_FONT, 20, eng::Size(),
                                             eng::TextHAlign::Center, eng::TextVAlign::Center);
        label->setTextColor(eng::Color4B(0, 0, 0, 255));
        label->setAnchor(eng::Vec2(0, 0.5f));
        // The label hangs on the scaled picture, so its position is in natural units and is scaled
        // along with it: with the 120 high picture, y 60 is drawn at 30, the middle of the row,
        // and x 15 also at 30. The text is stretched by the same factors.
        label->setPosition(15, natural.height / 2);
        picture->addChild(label);
        row->setContentSize(drawn);
        list->pushBackItem(row);
    }
    return root;
}
