// The chat's requests: fetching the global and gang channels and the
// selected coffeeshop's, sending from a pane with a local echo, reporting.

#include <string>

#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/ConfirmBox.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "engine/ActionsInterval.h"
#include "engine/Clock.h"
#include "engine/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"
#include "social/ChatReplies.h"
#include "social/ClanChatManager.h"

namespace {

constexpr double kSpinnerFadeSeconds = 0.5;

// The coffeeshop id comes from the caller, not from the record, so global and gang messages are
// stored with 0. The last flag is false here and true only for the local echo in SendFromPane.
void push(const ChatMessageFields& m, int coffeeshopId) {
    ClanChatManager::PushMessage(m.msgId, m.userId, m.username, m.msg, m.date, m.time, m.type, m.scope,
                                 m.currentEnergy, m.maxEnergy, m.cost, m.donationPerClick, m.rank,
                                 coffeeshopId, false, false);
}

// The coffeeshop view's list controls, while a coffeeshop fetch waits.
void showCafeWaiting(bool waiting) {
    // These nodes are shared with the coffeeshop view and may not exist; without the spinner or
    // the lists nothing is changed.
    eng::Sprite* spinner = ClanChatManager::sLoadingIcon;
    eng::Node* holder = ClanChatManager::sCoffeeshopContainer;
    eng::Node* lists = holder ? holder->childByName("cafeListsContainer") : nullptr;
    if (!spinner || !lists) return;
    // A control that is missing or is not a widget is skipped, so the other one is still switched.
    for (const char* name : {"myConnectedCoffeeshopsListView", "myContactsSearchBtn"})
        if (auto* widget = dynamic_cast<eng::ui::Widget*>(lists->childByName(name)))
            widget->setEnabled(!waiting);
    // The cast gives both branches one type; two pointers to different action classes would not
    // compile here.
    spinner->runAction(waiting ? static_cast<eng::Action*>(eng::FadeIn::create(kSpinnerFadeSeconds))
                               : eng::FadeOut::create(kSpinnerFadeSeconds));
}

}  // namespace

void ClanChatManager::RefreshAllMessages(ChatScopeFilter filter) {
    if (!sChatPage || filter == ChatScopeFilter::None) return;
    Comm::get("ns=ClanManager&m=getMessages", [filter](rapidjson::Document* reply) {
        // Read completely before anything is cleared, so a failed reply leaves the messages on
        // screen as they were.
        const std::optional<std::vector<ChatMessageFields>> messages = social::readChatFetchReply(reply);
        if (!messages) {
            EventManager::onConsistencyFailed();
            return;
        }
        // Checked again because the chat page may have been closed while the request was under
        // way.
        if (!sChatPage) return;
        // Clears only the channels the filter names, and does so even when the reply holds no
        // messages.
        ClearAllMessages(filter);
        const bool wantGlobal = filter == ChatScopeFilter::All || filter == ChatScopeFilter::Global;
        const bool wantClan = filter == ChatScopeFilter::All || filter == ChatScopeFilter::Clan;
        // These remember whether a channel got at least one message, so its list is refreshed once
        // after the loop and not once per message. A channel that got none raises no event.
        bool global = false;
        bool clan = false;
        for (const ChatMessageFields& m : *messages) {
            // The reply can carry both channels; messages of one the filter leaves out are
            // dropped, since that channel was not cleared and would show them twice.
            if (m.scope == "global" && wantGlobal) {
                push(m, 0);
                global = true;
            } else if (m.scope == "clan" && wantClan) {
                push(m, 0);
                clan = true;
            }
        }
        if (global) EventManager::Raise(EventManager::RefreshChatScreenItems, new Int2Arg(kGlobalList, 1));
        if (clan) {
            EventManager::Raise(EventManager::RefreshChatScreenItems, new Int2Arg(kClanList, 1));
            EventManager::Raise(EventManager::RemoveNewChatSign);
        }
    });
}

void ClanChatManager::RefreshCafeMessages() {
    if (!sChatPage) return;
    // Kept for the reply, as the player may select another coffeeshop before it arrives.
    const int coffeeshopId = selectedCoffeeshopId;
    showCafeWaiting(true);
    Comm::get("ns=CoffeeshopManager&m=getMessages&coffeeshop_id=" + std::to_string(coffeeshopId),
              [coffeeshopId](rapidjson::Document* reply) {
                  std::optional<std::vector<ChatMessageFields>> messages = social::readChatFetchReply(reply);
                  if (!messages) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  // Only the newest choice counts: an older coffeeshop's reply is dropped.
                  if (!sChatPage || coffeeshopId != selectedCoffeeshopId) return;
                  // Comes after the check above, so a late reply for an earlier choice does not
                  // end the waiting state of the newer fetch.
                  showCafeWaiting(false);
                  ClearAllMessages(ChatScopeFilter::Coffeeshop);
                  // Not const, because the request amounts are set to 0 in the record before it is
                  // pushed.
                  for (ChatMessageFields& m : *messages) {
                      // Coffeeshop chats carry no requests.
                      m.currentEnergy = m.maxEnergy = m.cost = m.donationPerClick = 0;
                      push(m, m.coffeeshopId);
                  }
                  if (messages->empty()) return;
                  EventManager::Raise(EventManager::RemoveNewChatSign);
                  EventManager::Raise(EventManager::RefreshChatScreenItems, new Int2Arg(kCafeList, 1));
              });
}

// A text of "a&b=1" goes out as "a%26b%3D1". The scope is added as it stands, so callers must pass
// a plain channel name.
std::string ClanChatManager::sendBody(const std::string& scope, const std::string& text, int coffeeshopId) {
    // The player's text is form-encoded here, where the body is built, so
    // "&", "=", "+" and "%" arrive as typed and cannot add request keys.
    if (scope == "coffeeshop")
        return "ns=CoffeeshopManager&m=sendMessage&msg=" + HHelper::urlEncode(text) +
               "&coffeeshop_id=" + std::to_string(coffeeshopId);
    return "ns=ClanManager&m=sendMessage&msg=" + HHelper::urlEncode(text) + "&scope=" + scope;
}

// Shows the message at once and sends it afterwards, without waiting for the server.
void ClanChatManager::SendFromPane(ChatPane& pane) {
    eng::ui::EditBox* edit = pane.editBox.get();
    if (!edit) return;
    const std::string text = edit->text();
    // Turns away only an empty text and a single space; two spaces are sent.
    if (text.empty() || text == " ") return;
    // The echo has message id 0, because the server has not given it one yet, and no request
    // amounts, because it is plain text.
    PushMessage(0, UserManager::userId, Comm::name, text, HHelper::GetCurrentDateTime(),
                eng::Clock::nowSeconds(), "msg", pane.scope, 0, 0, 0, 0,
                UserManager::_isAdminOfClan ? "leader" : "member", selectedCoffeeshopId, false, true);
    // Builds the row for the echo; false leaves the scroll position alone.
    LayoutChatRows(pane, false);
    const std::string body = sendBody(pane.scope, text, selectedCoffeeshopId);
    edit->setText("");
    // The reply is only checked for success; nothing is read from it into the echoed message.
    Comm::get(body, [](rapidjson::Document* reply) {
        if (!social::replySucceeded(reply)) EventManager::onConsistencyFailed();
    });
}

void ClanChatManager::ReportMessage(SceneManager* scene, int msg_id) {
    if (!scene) return;
    // Nothing is sent until the player confirms. The id is captured by value, so the message may
    // leave the list in the meantime.
    ConfirmBox::create(
        scene, Lang::getString("are_you_sure"), Lang::getString("are_you_sure_to_report_admin"),
        [msg_id] {
            Comm::get("ns=ClanManager&m=reportChat&id=" + std::to_string(msg_id),
                      [msg_id](rapidjson::Document* reply) {
                          if (!social::replySucceeded(reply)) {
                              EventManager::onConsistencyFailed();
                              return;
                          }
                          if (!sChatPage) return;
                          // showError is also the way to show this thank-you text; it is not a
                          // failure.
                          EventManager::showError(Lang::getString("thanks_for_report"));
                          // Raised only once the server has accepted the report, so a failed one
                          // leaves the message in place.
                          EventManager::Raise(EventManager::RemoveChatItemByMessageId, new Int1Arg(msg_id));
                      });
        },
        false);
}
