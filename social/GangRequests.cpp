/*
 * Lets a player ask the gang for troops, money or oil from an office, and turns an accepted
 * request into a chat message. install puts three openers into BuildingLinks; open builds the
 * window, whose button passes the typed text to send; send checks it, calls the server and handles
 * the reply. The Kind chosen at the start travels through the lambdas and picks texts, pictures,
 * wire name and message type. The office carries the state between requests: requestReady blocks a
 * second one in flight, while lastRequestTime and requestInterval space out accepted ones.
 */
#include "social/GangRequests.h"

#include <memory>

#include "base/BuildingLinks.h"
#include "base/Office.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "social/ChatReplies.h"

namespace {

constexpr const char* kTag = "gang";
constexpr float kMargin = 20;
constexpr float kFontSize = 30;

// Re-arms the office once the request's callback is gone: after its reply,
// and also when the link gave the request up without one, which would
// otherwise block every later request of the run.
struct ReadyAgain {
    explicit ReadyAgain(Office* office) : office(office) {}
    // Runs when the last shared_ptr to this object goes. The weak reference makes it do nothing if
    // the office is gone by then.
    ~ReadyAgain() {
        if (Office* o = office.get()) o->requestReady = true;
    }
    eng::WeakRef<Office> office;
};

}  // namespace

// Troop breaks out to the final return, so that line doubles as the fallback; messageType is built
// the same way.
const char* GangRequests::titleKey(Kind kind) {
    switch (kind) {
        case Kind::Oil:
            return "oil_request";
        case Kind::Money:
            return "money_request";
        case Kind::Troop:
            break;
    }
    return "troop_request";
}

const char* GangRequests::messageType(Kind kind) {
    switch (kind) {
        case Kind::Oil:
            return "donate_oil";
        case Kind::Money:
            return "donate_money";
        case Kind::Troop:
            break;
    }
    return "donate";
}

std::string GangRequests::body(Kind kind, const std::string& text) {
    // The empty pair before "m" is the request's wire form.
    const char* m = kind == Kind::Oil ? "oilRequest" : kind == Kind::Money ? "moneyRequest" : "troopRequest";
    // For Kind::Oil and the text "help" this gives ns=ClanManager&&m=oilRequest&msg=help. The text
    // is encoded because a raw & in it would end msg and start another pair.
    return std::string("ns=ClanManager&&m=") + m + "&msg=" + HHelper::urlEncode(text);
}

ModalLayer* GangRequests::open(Office* office, Kind kind) {
    SceneManager* scene = office ? office->sceneManager : nullptr;
    ModalLayer* window = scene ? scene->createModalLayer(false) : nullptr;
    // Reached for a null office, an office without a scene, or a scene that gives no window.
    if (!window) {
        eng::Log::warn(kTag, "a request window needs the office's scene");
        return nullptr;
    }
    const std::string title = Lang::getString(titleKey(kind));
    window->setTitle(title);
    window->setSize(kWidth, kHeight);

    // The box takes five sixths of the width inside the margins, and its height is the remaining
    // sixth. If kWidth were 640, that would be 500 by 100, with the send button starting at 520
    // and about 103 wide.
    const float boxWidth = (kWidth - 2 * kMargin) * 5 / 6;
    const float boxHeight = (kWidth - 2 * kMargin) / 6;
    eng::ui::EditBox* box = eng::ui::EditBox::create(eng::Size(boxWidth, boxHeight), "editbox.png");
    box->setAnchor(eng::Vec2(0, 0.5f));
    box->setPosition(kMargin, 60);
    box->setPlaceholder(title);
    // Money and oil requests can be sent as they open. A troop request starts empty, showing the
    // title as a placeholder, and send refuses it until something is typed.
    if (kind != Kind::Troop) box->setText(title);
    box->setFontName(HHelper::getOsFixedFont(Lang::TEXT_FONT));
    box->setFontSize(kFontSize);
    box->setMaxLength(kMaxCharacters);
    box->setName(kTextBoxName);
    window->addChild(box);

    eng::ui::Button* sendButton =
        kind == Kind::Troop
            ? eng::ui::Button::create("troop_request_send.png", "troop_request_send_pressed.png", "",
                                      eng::ui::PictureSource::Frame)
        : kind == Kind::Money
            ? eng::ui::Button::create("icons3/money_request_send.png",
                                      "icons3/money_request_send_pressed.png")
            : eng::ui::Button::create("icons3/oil_request_send.png", "icons3/oil_request_send_pressed.png");
    sendButton->setAnchor(eng::Vec2(0, 0.5f));
    const eng::Size own = sendButton->contentSize();
    const float side = (kWidth - kMargin) / 6.0f;
    // Separate factors stretch the picture to a square: for a side of 100, a 200 by 50 picture
    // gets 0.5 and 2. The test avoids dividing by zero when the picture has no size.
    if (own.width > 0 && own.height > 0) sendButton->setScale(side / own.width, side / own.height);
    sendButton->setPosition(kMargin + boxWidth, 60);
    sendButton->setName(kSendButtonName);
    window->addChild(sendButton);

    // Weak, so a tap does nothing once the office or the box is gone. The window may be null,
    // which send accepts.
    eng::WeakRef<Office> weakOffice(office);
    eng::WeakRef<ModalLayer> weakWindow(window);
    eng::WeakRef<eng::ui::EditBox> weakBox(box);
    sendButton->setClickCallback([weakOffice, weakWindow, weakBox, kind](eng::ui::Widget*) {
        Office* o = weakOffice.get();
        eng::ui::EditBox* b = weakBox.get();
        if (o && b) send(o, kind, weakWindow.get(), b->text());
    });
    return window;
}

void GangRequests::send(Office* office, Kind kind, ModalLayer* window, const std::string& text) {
    if (!office) return;
    const std::int64_t now = eng::Clock::nowSeconds();
    // The limit itself is still refused: with an interval of 1200 and a last request at 10000,
    // 11200 fails and 11201 passes. This refusal closes the window, while the ones below keep it
    // open so the player can correct the text or retry.
    if (now - office->lastRequestTime <= office->requestInterval) {
        EventManager::showError(Lang::getString("last_troop_req_smaller_20_min"));
        if (window) window->close();
        return;
    }
    if (office->sceneManager) office->sceneManager->deselectObject(office);
    if (text.empty() || text == " ") {
        EventManager::showError(Lang::getString("please_fill_desc"));
        return;
    }
    // Waiting would not help a player without a gang: say what is needed.
    if (UserManager::_clanId == 0) {
        EventManager::showError(Lang::getString("request_needs_gang"));
        return;
    }
    if (!office->requestReady) {
        EventManager::showError(Lang::getString("troop_request_please_wait"));
        return;
    }
    // Cleared after the last check, so no early return above can leave the office blocked.
    office->requestReady = false;
    // The callback holds a share of this object, so it outlives send and re-arms the office when
    // the callback is destroyed.
    auto ready = std::make_shared<ReadyAgain>(office);
    eng::WeakRef<ModalLayer> weakWindow(window);
    Comm::get(body(kind, text), [ready, weakWindow, kind, text](rapidjson::Document* reply) {
        // Done before the reply is read, so an unreadable or refused answer also frees the office.
        // Neither touches lastRequestTime, so the player may try again without waiting out the
        // interval.
        if (Office* o = ready->office.get()) o->requestReady = true;
        const std::optional<social::RequestAnswer> answer = social::readRequestReply(reply);
        if (!answer) {
            EventManager::onConsistencyFailed();
            return;
        }
        ModalLayer* open = weakWindow.get();
        if (!answer->accepted) {
            if (open) open->close();
            EventManager::showError(Lang::getString("troop_request_invalid"));
            return;
        }
        // Taken when the reply arrives, and used both for the chat message and for the start of
        // the next waiting interval.
        const std::int64_t at = eng::Clock::nowSeconds();
        EventManager::Raise(
            EventManager::SendChatMessage,
            new ChatPackArg(answer->messageId, UserManager::userId, Comm::name, text,
                            HHelper::GetCurrentDateTime(), at, messageType(kind), "clan", 0, answer->value,
                            answer->value, 0, UserManager::_isAdminOfClan ? "leader" : "member", 1, false,
                            false));
        if (open) open->close();
        EventManager::showError(Lang::getString("request_received"));
        if (Office* o = ready->office.get()) o->lastRequestTime = at;
    });
}

void GangRequests::install() {
    auto slot = [](Kind kind) {
        // The cast gives null for a building that is not an Office; open then logs a warning and
        // shows nothing.
        return [kind](Building* building) { open(dynamic_cast<Office*>(building), kind); };
    };
    BuildingLinks::troopRequest = slot(Kind::Troop);
    BuildingLinks::moneyRequest = slot(Kind::Money);
    BuildingLinks::oilRequest = slot(Kind::Oil);
}
