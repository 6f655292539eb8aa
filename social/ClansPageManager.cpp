#include "social/ClansPageManager.h"

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "social/ChatReplies.h"

namespace {

std::string stripSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string ClansPageManager::broadcastBody(int clanId, const std::string& text) {
    return "ns=ClanManager&m=sendBroadcastMessage&clanId=" + std::to_string(clanId) +
           "&msg=" + HHelper::urlEncode(text);
}

ModalLayer* ClansPageManager::ShowBroadcastDialog(SceneManager* scene) {
    ModalLayer* window = scene ? scene->createModalLayer(false) : nullptr;
    if (!window) return nullptr;
    window->setTitle(Lang::getString("broadcast"));
    window->setSize(kBroadcastWidth, kBroadcastHeight);
    const eng::Vec2 at(kBroadcastWidth / 2.0f + 60, 150);
    eng::ui::EditBox* field = HHelper::createFormEditBox(
        eng::Size(300, 100), "editbox.png", 25, Lang::getString("chat_enterance"), kBroadcastMaxCharacters);
    field->setAnchor(eng::Vec2(0.5f, 0.5f));
    field->setPosition(at);
    field->setName(kBroadcastFieldName);
    window->addChild(field);

    eng::ui::Button* send = eng::ui::Button::create("Ok_Button_Normal.png", "Ok_button_Over.png",
                                                    "Ok_button_Over.png", eng::ui::PictureSource::Frame);
    send->setAnchor(eng::Vec2(0.5f, 0.5f));
    send->setPosition(kBroadcastWidth / 2.0f + 60, 40);
    const float height = send->contentSize().height;
    if (height > 0) send->setScale(60 / height);
    send->setName(kBroadcastSendName);
    HHelper::addButtonCaption(send, Lang::getString("send"), Lang::TEXT_FONT, 40, eng::Color3B(0, 0, 0),
                              eng::Vec2(send->contentSize().width / 2, height / 2));
    window->addChild(send);

    eng::WeakRef<ModalLayer> weakWindow(window);
    eng::WeakRef<eng::ui::EditBox> weakField(field);
    send->setClickCallback([weakWindow, weakField](eng::ui::Widget*) {
        if (eng::ui::EditBox* f = weakField.get()) SendBroadcast(f->text(), weakWindow.get());
    });
    return window;
}

void ClansPageManager::SendBroadcast(const std::string& text, ModalLayer* dialog) {
    const std::string stripped = stripSpaces(text);
    if (stripped.size() <= kBroadcastMinBytes) {
        EventManager::showError(Lang::getString("please_enter_feedback_force"));
        return;
    }
    eng::WeakRef<ModalLayer> weakDialog(dialog);
    Comm::get(broadcastBody(UserManager::_clanId, stripped), [weakDialog](rapidjson::Document* reply) {
        const std::optional<bool> done = social::readDonationReply(reply);
        if (!done) {
            EventManager::onConsistencyFailed();
            return;
        }
        if (!*done) {
            EventManager::showError(Lang::getString("message_receive_error"));
            return;
        }
        if (ModalLayer* open = weakDialog.get()) open->close();
        EventManager::showError(Lang::getString("message_received"));
    });
}
