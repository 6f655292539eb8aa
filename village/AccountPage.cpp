/*
 * Builds two modal windows over the home and carries what is typed in them to the server: an
 * account window with two tabs, and a name change paid in gems. A tap reads the boxes through weak
 * references, shows a toast and starts a request; the rest happens in the reply handler. A
 * successful account check closes the windows and goes on in LoginManager. A new name passes from
 * submitNewName, which takes the price, to onSetNameReply, which gives it back or rebuilds the
 * home. The price is read once, when the window is built, and handed along that path, so charge
 * and refund are the same amount.
 */
#include "village/AccountPage.h"

#include <memory>
#include <string>

#include "base/GemManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "village/LoginManager.h"
#include "village/PageWidgets.h"
#include "village/VillageScene.h"

namespace {

constexpr float kLabelFontSize = 18;
using PageWidgets::toast;

// A right-aligned black label ending at x 40 of its tab, and the value in
// green 10 to its right.
eng::Label* fieldLabel(eng::Node* tab, const char* key, float y) {
    eng::Label* label =
        eng::Label::createWithSystemFont(Lang::getString(key), Lang::TEXT_FONT, kLabelFontSize, eng::Size(),
                                         eng::TextHAlign::Right, eng::TextVAlign::Center);
    label->setAnchor(eng::Vec2(1, 0.5f));
    // The anchor is on the right edge, so adding the text's width puts the left edge at x 40: a
    // label 90 wide is placed at 130 and covers 40 to 130.
    label->setPosition(40 + label->contentSize().width, y);
    label->setTextColor(eng::Color4B(0, 0, 0, 255));
    tab->addChild(label);
    return label;
}

void fieldValue(eng::Node* tab, const eng::Label* label, const std::string& text) {
    eng::Label* value = eng::Label::createWithSystemFont(text, Lang::TEXT_FONT, kLabelFontSize);
    value->setAnchor(eng::Vec2(0, 0.5f));
    // Relies on the label being anchored at its right edge: its position is then where its text
    // ends, and the value starts 10 further on, at 140 for a label placed at 130.
    value->setPosition(label->position().x + 10, label->position().y);
    value->setTextColor(eng::Color4B(0, 100, 0, 255));
    tab->addChild(value);
}

eng::ui::Button* okButton(eng::Node* parent, eng::Vec2 position, std::function<void()> onTap) {
    eng::ui::Button* button =
        PageWidgets::button(PageWidgets::kOkFrame, PageWidgets::kOkPressedFrame, PageWidgets::kOkPressedFrame,
                            eng::ui::PictureSource::Frame, 80, std::move(onTap), true);
    button->setAnchor(eng::Vec2(0.5f, 0.5f));
    button->setPosition(position);
    // The caption is a sibling of the button, added after it at the same position so that it lies
    // on top; moving the button later would leave the caption behind.
    parent->addChild(button);
    eng::Label* caption = PageWidgets::caption(Lang::getString("ok"), PageWidgets::kCaptionFont, 18);
    caption->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    caption->setPosition(position);
    parent->addChild(caption);
    return button;
}

eng::Node* accountInfoTab(VillageScene* home, const eng::WeakRef<ModalLayer>& account) {
    eng::Node* tab = eng::Node::create();
    tab->setAnchor(eng::Vec2(0, 0));
    fieldValue(tab, fieldLabel(tab, "username", 300), LoginManager::storedUsername());
    fieldValue(tab, fieldLabel(tab, "password", 250), AccountPage::kPasswordMask);
    eng::ui::EditBox* email = PageWidgets::editBox(eng::Size(500, 100), "please_enter_email", 255);
    email->setPosition(425, 150);
    tab->addChild(email);
    // The tap callback is stored in a button inside the window it closes, so box and window are
    // held weakly; a strong reference to the window would let it keep itself alive.
    const eng::WeakRef<eng::ui::EditBox> box(email);
    okButton(tab, eng::Vec2(425, 50), [box, account] {
        eng::ui::EditBox* typed = box.get();
        if (!typed) return;
        if (typed->text().empty()) {
            toast("please_enter_email");
            return;
        }
        toast("login_info_send");
        // Copied before the window closes, because closing can destroy the box the text comes
        // from.
        const std::string address = typed->text();
        if (ModalLayer* window = account.get()) window->close();
        Comm::get(AccountPage::requestLoginInfoRequest(address, LoginManager::storedUsername(),
                                                       LoginManager::storedPassword()),
                  [](rapidjson::Document* reply) {
                      // A missing reply counts as a failure here, just like a refusal.
                      if (!reply || !PageWidgets::isTrue(*reply, "success"))
                          EventManager::onConsistencyFailed();
                  });
    });
    static_cast<void>(home);
    return tab;
}

eng::Node* changeAccountTab(VillageScene* home, const eng::WeakRef<ModalLayer>& account,
                            const eng::WeakRef<ModalLayer>& settings) {
    eng::Node* tab = eng::Node::create();
    tab->setAnchor(eng::Vec2(0, 0));
    const eng::Label* userLabel = fieldLabel(tab, "username", 320);
    fieldLabel(tab, "password", 230);
    // Both boxes take their x from the user name label, so they line up even when the password
    // label has another width.
    const float boxX = userLabel->position().x + 10;
    eng::ui::EditBox* user = PageWidgets::editBox(eng::Size(500, 80), "username", 60);
    user->setAnchor(eng::Vec2(0, 0.5f));
    user->setPosition(boxX, 320);
    user->setText(LoginManager::storedUsername());
    tab->addChild(user);
    eng::ui::EditBox* password = PageWidgets::editBox(eng::Size(500, 80), "password", 80);
    password->setAnchor(eng::Vec2(0, 0.5f));
    password->setPosition(boxX, 230);
    password->setPasswordMode(true);
    tab->addChild(password);

    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<eng::ui::EditBox> userBox(user);
    const eng::WeakRef<eng::ui::EditBox> passwordBox(password);
    // okButton wants the callback before it returns the button, yet the callback needs that button
    // to disable it. The shared holder bridges this: it is captured empty and filled once the
    // button exists. It holds the button weakly, so the button does not own itself through its
    // callback.
    auto ok = std::make_shared<eng::WeakRef<eng::ui::Button>>();
    eng::ui::Button* button =
        okButton(tab, eng::Vec2(425, 80), [self, userBox, passwordBox, ok, account, settings] {
            eng::ui::EditBox* u = userBox.get();
            eng::ui::EditBox* p = passwordBox.get();
            eng::ui::Button* b = ok->get();
            if (!u || !p || !b || !self.get()) return;
            const std::string username = u->text();
            const std::string secret = p->text();
            toast("checking");
            // Off while the check is under way, so a second tap cannot start another one; a
            // refusal turns it on again for a new try.
            b->setEnabled(false);
            // The home is held strongly until the reply has been handled, since the sign-in
            // continues on it. The windows stay weak: the player may close them while waiting, and
            // the handler then skips them.
            const eng::RefPtr<VillageScene> keep(self.get());
            const eng::WeakRef<eng::ui::Button> again(b);
            // The handler gets its own copies of name and password, so what is signed in is what
            // was checked, even if the boxes change or vanish before the reply.
            Comm::get(LoginManager::checkLoginInfoRequest(username, secret),
                      [keep, again, account, settings, username, secret](rapidjson::Document* reply) {
                          if (!reply) return;
                          if (!PageWidgets::isTrue(*reply, "success")) {
                              toast("invalid_user");
                              if (eng::ui::Button* button = again.get()) button->setEnabled(true);
                              return;
                          }
                          if (ModalLayer* window = settings.get()) window->close();
                          if (ModalLayer* window = account.get()) window->close();
                          LoginManager::onCheckLoginInfoReply(keep.get(), username, secret, *reply);
                      });
        });
    *ok = eng::WeakRef<eng::ui::Button>(button);
    return tab;
}

}  // namespace

std::string AccountPage::requestLoginInfoRequest(const std::string& email, const std::string& username,
                                                 const std::string& password) {
    // "reques" is the server's own spelling of the method.
    return "ns=UserManager&m=requesLoginInfo&email=" + HHelper::urlEncode(email) +
           "&username=" + HHelper::urlEncode(username) + "&password=" + HHelper::urlEncode(password);
}

ModalLayer* AccountPage::showAccountPage(VillageScene* home, ModalLayer* settings) {
    if (!home || !home->sceneManager) return nullptr;
    ModalLayer* window = home->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle("");
    window->setSize(850, 505);
    TabView* tabs = TabView::create(eng::Size(840, 80), eng::Size(840, 400), 0, 1.0f, 20.0f);
    tabs->SetMainTabImages();
    const eng::WeakRef<ModalLayer> account(window);
    // The settings window is passed on so that a successful sign-in can close it along with this
    // one; the weak reference allows for it having been closed earlier.
    const eng::WeakRef<ModalLayer> settingsWindow(settings);
    // The header is about 47 high (80 / 1.7), lower than the 80 of the tab strip it sits in.
    const eng::Size header(370, static_cast<float>(80 / 1.7));
    tabs->addTab(TabItem::create(0, Lang::getString("account_info"), header, "tabview/SelectedItem.png",
                                 "tabview/SelectedItem.png", nullptr),
                 accountInfoTab(home, account));
    tabs->addTab(TabItem::create(1, Lang::getString("change_account"), header, "tabview/SelectedItem.png",
                                 "tabview/SelectedItem.png", nullptr),
                 changeAccountTab(home, account, settingsWindow));
    tabs->setPosition(0, 0);
    window->addItem(tabs);
    return window;
}

int AccountPage::nameChangePrice() {
    // The free change is used up when onSetNameReply sees a changed name, not when the request is
    // sent.
    return UserManager::canChangeNameFree ? 0 : UserManager::changeNameGem;
}

ModalLayer* AccountPage::showNameChange(VillageScene* home) {
    if (!home || !home->sceneManager) return nullptr;
    ModalLayer* window = home->sceneManager->createModalLayer(false);
    if (!window) return nullptr;
    window->setTitle(Lang::getString("change_user_name"));
    window->setSize(500, 250);
    eng::ui::EditBox* box = PageWidgets::editBox(eng::Size(500, 100), "new_user_name", kMaxNameBytes);
    box->setPosition(250, 150);
    window->addItem(box);
    // Read once for the label, the charge and a possible refund, so the player pays the amount
    // shown even if the values in UserManager change while the window is open.
    const int price = nameChangePrice();

    const eng::WeakRef<VillageScene> self(home);
    const eng::WeakRef<ModalLayer> page(window);
    const eng::WeakRef<eng::ui::EditBox> nameBox(box);
    eng::ui::Button* button = PageWidgets::settingsButton(240, [self, page, nameBox, price] {
        VillageScene* scene = self.get();
        eng::ui::EditBox* typed = nameBox.get();
        if (scene && typed) submitNewName(scene, page.get(), typed->text(), price);
    });
    button->setAnchor(eng::Vec2(0.5f, 0.5f));
    button->setPosition(250, 50);
    window->addChild(button);
    if (eng::Sprite* gem = eng::Sprite::createWithFrameName("gem.png")) {
        const float width = gem->contentSize().width;
        // Scales the gem to 30 wide whatever its picture size, 0.5 for one 60 wide; the check
        // avoids dividing by zero. Without the frame the window simply has no gem.
        if (width > 0) gem->setScale(30 / width);
        gem->setAnchor(eng::Vec2(1.0f, 0.5f));
        gem->setPosition(175, 50);
        window->addChild(gem);
    }
    eng::Label* priceLabel = PageWidgets::caption(HHelper::toString(price), PageWidgets::kCaptionFont, 18);
    priceLabel->setName("priceLabel");
    priceLabel->setPosition(198, 50);
    window->addChild(priceLabel);
    eng::Label* caption =
        PageWidgets::caption(Lang::getString("change_user_name"), PageWidgets::kCaptionFont, 18);
    caption->setPosition(280, 50);
    window->addChild(caption);
    return window;
}

bool AccountPage::submitNewName(VillageScene* home, ModalLayer* page, const std::string& typed, int price) {
    // All checks come before the payment, so a refused name costs nothing and leaves the window
    // open. Spaces trimmed here do not count towards the length. True means that the request went
    // out, not that the server accepted the name.
    const std::string name = HHelper::trim(typed);
    if (name.empty()) {
        toast("please_enter_name");
        return false;
    }
    // Counts bytes, not characters. In UTF-8 a common Chinese character takes three, so a single
    // one meets the minimum of 3, while eleven make 33 and exceed the maximum of 30.
    if (name.size() < static_cast<std::size_t>(kMinNameBytes) ||
        name.size() > static_cast<std::size_t>(kMaxNameBytes)) {
        toast("please_available_name");
        return false;
    }
    if (!GemManager::deductGem(price)) {
        EventManager::Raise(EventManager::NotEnoughGem);
        return false;
    }
    toast("request_received");
    if (page) page->close();
    // The player may leave the home before the reply arrives; the reference keeps the object valid
    // so that onSetNameReply can still ask whether it is ticking.
    const eng::RefPtr<VillageScene> keep(home);
    Comm::get(LoginManager::setNameRequest(name), [keep, price](rapidjson::Document* reply) {
        if (reply) onSetNameReply(keep.get(), price, *reply);
    });
    return true;
}

void AccountPage::onSetNameReply(VillageScene* home, int price, const rapidjson::Value& reply) {
    if (!PageWidgets::isTrue(reply, "success")) {
        EventManager::onConsistencyFailed();
        return;
    }
    if (!PageWidgets::isTrue(reply, "changed")) {
        // Success without a change means the old name stays, so the price paid goes back: 50 for
        // 50. A free attempt adds 0 and leaves the free flag set, so the next one is free too.
        GemManager::addGem(price);
        toast("change_name_ignored");
        return;
    }
    // Cleared before the home is checked, so the free change is spent even when there is no home
    // left to rebuild.
    UserManager::canChangeNameFree = false;
    // A home that was left meanwhile has nothing to rebuild.
    if (!home || !home->isScheduled(VillageScene::kTickKey)) return;
    // Holds the home through its own clean-up and the switch, whatever references those steps
    // drop. The clean-up runs first, before the new scene is created.
    const eng::RefPtr<VillageScene> keep(home);
    home->cleanUp();
    SceneLoader::getInstance()->Switch(VillageScene::createScene());
}
