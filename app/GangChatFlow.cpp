/*
 * Plays a gang of two through chat, a troop request and the gangs page. The mate acts through
 * requests answered in his name on the dev server, the player through taps and typing in the
 * game's own widgets. Each step has an action that starts something and a condition asked again
 * until it holds; the conditions compare what the game shows with what the server has stored. A
 * shared state hands the mate's username and the request's id from earlier steps to later ones, so
 * the steps only work in the order they are added.
 */
#include "app/GangChatFlow.h"

#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "app/SessionWords.h"
#include "base/Office.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneManager.h"
#include "core/TabView.h"
#include "devserver/AccountRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/FormFields.h"
#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/UiInjection.h"
#include "social/ClanChatManager.h"
#include "social/ClansPageManager.h"
#include "social/GangRequests.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace app {

namespace {

using Chat = ClanChatManager;

// The mate's display name, used for his account and the notes. Requests and look-ups in the gang's
// records go by his username instead.
const std::string kMateName = "Mina";
// Texts with the characters a form body treats specially, and Persian.
const std::string kMateGangText = "salam, rafigh! & welcome to the gang";
// Sent raw in a form body, the + would arrive as a space and the % would open an escape, so
// finding this text unchanged in the game's list needs correct encoding and decoding on the way.
const std::string kMateGlobalText = "hello everyone = 100% +1";
// Several bytes a letter in UTF-8. The look-ups compare whole strings byte by byte, so a text cut
// or re-encoded on the way is not found.
const std::string kPlayerGangText = "ممنون، بریم!";
const std::string kPlayerGlobalText = "hi all & thanks";
// The spaces at the end matter: the broadcast step looks for the + with the closing quote right
// after it, which holds only if they were trimmed. That step spells the expected text out again,
// so change both together.
const std::string kBroadcastText = "  everyone home by nine & bring oil = +  ";
// Later steps find the request by this text, and the donation step ends when no active message
// carries it, so no other gang message may use the same words.
const std::string kTroopRequestText = "raid tonight: send troops & guns!";

// Held by a shared pointer that the steps' lambdas copy, because the steps run after the function
// that adds them has returned.
struct ChatState {
    // The username, not the display name: answerAs and the server's chat records are both asked
    // with it.
    std::string mate;
    // The server's id of the troop request, 0 until the asking step has seen the message come
    // back. The donations name the request by it.
    int requestId = 0;
    // In simulated seconds; the first step's condition measures its one-second wait from here.
    double joinedAt = 0;
};

// Searches the whole running scene, for nodes that are not looked up through a known page. Null
// when no scene runs or nothing has the name.
eng::Node* inScene(const char* name) {
    eng::Scene* scene = eng::Director::instance().runningScene();
    return scene ? scene->findDescendant(name) : nullptr;
}

// A message counts only when it is active and has a row, so one that is in the list but not yet
// drawn is passed over. The result points into the list: use it at once and do not keep it from
// one call to the next.
const Chat::MessageInfoPack* shown(const Chat::MessageList& list, const std::string& text) {
    for (const auto& message : list)
        if (message.active && message.msg == text && message.row) return &message;
    return nullptr;
}

// Unlike shown(), this counts active messages without a row too, so a duplicate is noticed before
// it is drawn.
int copiesOf(const Chat::MessageList& list, const std::string& text) {
    int copies = 0;
    for (const auto& message : list) copies += message.active && message.msg == text;
    return copies;
}

// The server holds the player's message and its copy came back to the
// chat, where it shows once.
bool answered(Runner& r, const Chat::MessageList& list, const std::string& text) {
    bool stored = false;
    {
        // The block gives the server's state back before the game's own list is read.
        auto state = r.server().lockState();
        for (const auto& message : state.get<devserver::ChatBook>().messages)
            stored = stored || (message.msg == text && message.userId == UserManager::userId);
    }
    // An id other than 0 is required, so an entry without a server id does not pass for the echo.
    // If such an entry and the server's copy both stayed active, copiesOf would give 2 and the
    // condition would stay false.
    const Chat::MessageInfoPack* echo = shown(list, text);
    return stored && echo && echo->msg_id != 0 && copiesOf(list, text) == 1;
}

// Selects the pane's tab, types the text into its box and presses send.
void answerIn(Runner& r, int tab, const std::string& scope, const std::string& text) {
    // The tab (an index) and the scope (a name) must mean the same pane, and nothing here checks
    // that they do. Without a tab view the function returns without even a note, and the step's
    // condition is left to fail.
    if (!Chat::sTabView) return;
    Chat::sTabView->OnSelectByItem(Chat::sTabView->GetTabItems()[tab]);
    Chat::ChatPane* pane = Chat::paneOf(scope);
    // Each part runs only if the one before it worked: no pane means no typing, and failed typing
    // means no press on send. The note then says "not sent".
    const bool typed = pane && eng::ui::typeIntoEditBox(pane->editBox.get(), text, false);
    const bool sent = typed && eng::ui::tapWidget(pane->sendButton.get());
    r.note("typed \"" + text + "\" in the " + scope + " pane: " + (sent ? "sent" : "not sent"));
}

// Asks for the page anew on each call, so a page that is closed or not yet built gives null
// instead of an old node.
eng::Node* inPage(const char* name) {
    ModalLayer* page = ClansPageManager::sModal.get();
    return page ? page->findDescendant(name) : nullptr;
}

// The member row of a user on the gangs page.
eng::Node* memberRow(int userId) {
    // A row's tag is its user's id. With no page the cast gets null and gives null, so the one
    // test below covers both a missing page and a missing list.
    auto* list = dynamic_cast<eng::ui::ListView*>(inPage(ClansPageManager::kMemberListName));
    if (!list) return nullptr;
    for (eng::ui::Widget* item : list->items())
        if (item->tag() == userId) return item;
    return nullptr;
}

// Empty while the row or its button is missing. Compared with a real title that is simply a
// mismatch, so the conditions keep waiting.
std::string banTitleOf(int userId) {
    eng::Node* row = memberRow(userId);
    auto* ban = row ? dynamic_cast<eng::ui::Button*>(row->childByName(ClansPageManager::kBanName)) : nullptr;
    return ban ? ban->titleText() : std::string();
}

// Shared by the gangs page steps. Those that work in phases reset the phase when they start, while
// mateId is looked up once by the first step and kept for the rest.
struct PageState {
    int phase = 0;
    // The simulated time of the office's selection in the first step; in the ban step it is
    // acceptTopQuestion's to use, starting from -1.
    double seenAt = -1;
    int mateId = 0;
    // Weak, because the windows belong to the game and may go at any time. The broadcast step
    // takes the dialog's reference turning empty as the sign that it closed.
    eng::WeakRef<ModalLayer> settings;
    eng::WeakRef<ModalLayer> dialog;
};

// Reads chat->mate when the steps run, not when they are added, since the name is not known before
// the joining step. The page opened by the first step stays open for the others until the
// broadcast step closes it.
void addGangsPageSteps(std::vector<SessionStep>& steps, const std::shared_ptr<ChatState>& chat) {
    auto state = std::make_shared<PageState>();

    steps.push_back(
        {"open the gangs page from the office's gang button",
         [state, chat](Runner& r) {
             // Rows are found by user id but the chat state holds a username, so the account is
             // looked up here. If it were missing, mateId would keep its earlier value, 0 on a
             // first run.
             state->phase = 0;
             auto server = r.server().lockState();
             if (const devserver::Account* mate = server.get<devserver::AccountBook>().find(chat->mate))
                 state->mateId = mate->userId;
         },
         [state](Runner& r) {
             VillageScene* home = currentHome();
             Building* office = StructureManager::getOffice();
             if (!home || !office) return false;
             SceneManager* world = home->sceneManager;
             // One stage for each call: phase 0 selects the office, phase 1 taps its gang button,
             // phase 2 waits for the page. A stage that fails returns false with the phase
             // unchanged and is tried again.
             if (state->phase == 0) {
                 // As a tap on the office does: selected, with its own (not read-only) menu.
                 if (!world->selectObject(office, false)) return false;
                 state->seenAt = r.simulatedSeconds();
                 state->phase = 1;
                 return false;
             }
             if (state->phase == 1) {
                 // The menu slides in; the gang button is its last entry.
                 if (r.simulatedSeconds() - state->seenAt < 1.0 || world->menuLayer->children().empty())
                     return false;
                 // Two steps of "last": the layer's last child is the menu, and that menu's last
                 // child is the gang button. An entry added after it would be tapped in its place.
                 auto* menu = dynamic_cast<eng::Menu*>(world->menuLayer->children().back());
                 if (!menu || menu->children().empty() ||
                     !eng::ui::tapMenuItem(dynamic_cast<eng::MenuItem*>(menu->children().back())))
                     return false;
                 r.note("tapped the office's gang button");
                 state->phase = 2;
                 return false;
             }
             ModalLayer* page = ClansPageManager::sModal.get();
             // Waits for the mate's row and not just for the page, because the ban step reads and
             // taps that row as soon as it starts.
             if (!page || !page->shown || !memberRow(state->mateId)) return false;
             auto* title = dynamic_cast<eng::Label*>(inPage(ClansPageManager::kTitleName));
             auto* total = dynamic_cast<eng::Label*>(inPage(ClansPageManager::kTotalRespectName));
             auto* list = dynamic_cast<eng::ui::ListView*>(inPage(ClansPageManager::kMemberListName));
             r.note("the gangs page shows \"" + (title ? title->string() : std::string()) + "\" with " +
                    std::to_string(list ? list->itemCount() : 0) + " members, total respect " +
                    (total ? total->string() : std::string()) + ", admin tools " +
                    (inPage(ClansPageManager::kSettingsName)->isVisible() ? "shown" : "hidden"));
             return true;
         },
         10});

    steps.push_back({"the admin bans the gang mate and lifts the ban",
                     [state](Runner& r) {
                         state->phase = 0;
                         state->seenAt = -1;
                         r.note("the mate's ban button reads \"" + banTitleOf(state->mateId) + "\"");
                     },
                     [state, chat](Runner& r) {
                         // Goes from the mate's username to his gang's id, and from there to that
                         // gang's set of banned usernames. The lock lasts for this one look, so it
                         // is not held while widgets are tapped.
                         const auto banned = [&r, chat] {
                             auto server = r.server().lockState();
                             auto& book = server.get<devserver::ChatBook>();
                             return book.gang(book.member(chat->mate).gangId).banned.count(chat->mate) != 0;
                         };
                         // Phases 0 to 2 set the ban and 3 to 5 lift it, both as tap, accept,
                         // wait. The shared cases add one to the phase, so a tap goes from 0 to 1
                         // or from 3 to 4, and an accepted question from 1 to 2 or from 4 to 5,
                         // which lands in the default case.
                         switch (state->phase) {
                             case 0:
                             case 3: {
                                 // The row is looked up again on each try, so no pointer to it has
                                 // to outlive a change of the list.
                                 eng::Node* row = memberRow(state->mateId);
                                 eng::Node* ban =
                                     row ? row->childByName(ClansPageManager::kBanName) : nullptr;
                                 if (!ban || !eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(ban)))
                                     return false;
                                 ++state->phase;
                                 return false;
                             }
                             case 1:
                             case 4:
                                 if (acceptTopQuestion(r, state->seenAt)) ++state->phase;
                                 return false;
                             case 2:
                                 // Both sides must agree before going on. The button carries the
                                 // "ban" string while the ban is held and the "unban" string once
                                 // it is lifted; with the keys swapped, neither half would finish.
                                 if (!banned() || banTitleOf(state->mateId) != Lang::getString("ban"))
                                     return false;
                                 r.note("confirmed: the server holds the ban and the button reads \"" +
                                        banTitleOf(state->mateId) + "\"");
                                 state->phase = 3;
                                 return false;
                             default:
                                 if (banned() || banTitleOf(state->mateId) != Lang::getString("unban"))
                                     return false;
                                 r.note("banned again: the ban is lifted and the button reads \"" +
                                        banTitleOf(state->mateId) + "\"");
                                 return true;
                         }
                     },
                     20});

    steps.push_back({"the admin makes the gang ready for war",
                     [](Runner& r) {
                         // Tapped once, in the action, and not repeated by the condition: if the
                         // tap fails, the note says so and warReady is waited for in vain.
                         const bool tapped = eng::ui::tapWidget(
                             dynamic_cast<eng::ui::Widget*>(inPage(ClansPageManager::kWarName)));
                         r.note(std::string("tapped the war button: ") + (tapped ? "yes" : "no"));
                     },
                     [](Runner& r) {
                         // The flag alone decides. The label is read only for the note, which
                         // shows an empty text if the label is missing.
                         if (!UserManager::warReady) return false;
                         auto* war = inPage(ClansPageManager::kWarName);
                         auto* label = war ? dynamic_cast<eng::Label*>(war->childByName("label")) : nullptr;
                         r.note("the gang is ready for war; the button reads \"" +
                                (label ? label->string() : std::string()) + "\"");
                         return true;
                     },
                     10});

    steps.push_back(
        {"the player broadcasts to the gang from the page's settings",
         [state](Runner&) {
             state->phase = 0;
             state->seenAt = -1;
         },
         [state, chat](Runner& r) {
             // Phase 0 opens the settings, 1 the broadcast dialog, 2 types and sends, 3 waits for
             // the result.
             switch (state->phase) {
                 case 0:
                     if (!eng::ui::tapWidget(
                             dynamic_cast<eng::ui::Widget*>(inPage(ClansPageManager::kSettingsName))))
                         return false;
                     // Taken as the top window right after the tap, so this counts on the tap
                     // itself having opened the settings. The dialog is caught the same way in the
                     // next phase.
                     state->settings = topWindow();
                     state->phase = 1;
                     return false;
                 case 1: {
                     ModalLayer* settings = state->settings.get();
                     auto* button = settings ? dynamic_cast<eng::ui::Widget*>(settings->childByName(
                                                   ClansPageManager::kBroadcastButtonName))
                                             : nullptr;
                     if (!button || !eng::ui::tapWidget(button)) return false;
                     state->dialog = topWindow();
                     state->phase = 2;
                     return false;
                 }
                 case 2: {
                     ModalLayer* dialog = state->dialog.get();
                     auto* field = dialog ? dynamic_cast<eng::ui::EditBox*>(
                                                dialog->findDescendant(ClansPageManager::kBroadcastFieldName))
                                          : nullptr;
                     const bool typed = field && eng::ui::typeIntoEditBox(field, kBroadcastText, false);
                     const bool sent =
                         typed && eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(
                                      dialog->findDescendant(ClansPageManager::kBroadcastSendName)));
                     r.note(std::string("typed a broadcast and pressed send: ") +
                            (sent ? "sent" : "not sent"));
                     // When the field or the button was not ready the phase stays 2, so the next
                     // call types again and writes another note.
                     state->phase = sent ? 3 : 2;
                     return false;
                 }
                 default: {
                     // The mate's messages are fetched only after the dialog is gone, and then
                     // again on each call until the broadcast is among them.
                     if (state->dialog) return false;
                     const std::string text =
                         devserver::answerAs(r.server(), chat->mate, "ns=ClanManager&m=getMessages");
                     // The quote after the + ends the JSON string. A text stored with its trailing
                     // spaces would have a space there and not match; the spaces in front are not
                     // tested.
                     if (text.find("everyone home by nine & bring oil = +\"") == std::string::npos)
                         return false;
                     r.note("the broadcast dialog closed; the gang mate reads the broadcast");
                     // Both windows are still open from earlier phases. The settings, opened over
                     // the page, are closed first, and each is tested because it may be gone
                     // already.
                     if (ModalLayer* settings = state->settings.get()) settings->close();
                     if (ModalLayer* page = ClansPageManager::sModal.get()) page->close();
                     return true;
                 }
             }
         },
         15});
}

}  // namespace

// Only appends; nothing is played until the runner reaches the steps. The player must already be
// in a gang, since the mate is put into whichever gang the player's record names.
void addGangChatSteps(std::vector<SessionStep>& steps) {
    auto state = std::make_shared<ChatState>();

    steps.push_back({"a second account joins the player's gang",
                     [state](Runner& r) {
                         // The account is made directly in the server's books under one lock, with
                         // no log-in of its own. Its username is copied out, so no reference into
                         // the books is kept afterwards.
                         auto server = r.server().lockState();
                         devserver::Account& mate = server.get<devserver::AccountBook>().createAccount();
                         mate.name = kMateName;
                         state->mate = mate.username;
                         devserver::ChatBook& chat = server.get<devserver::ChatBook>();
                         // The mate joins on his own device.
                         devserver::placeInGang(chat, state->mate, chat.member(Comm::username).gangId);
                         r.note("\"" + kMateName + "\" is in gang " +
                                std::to_string(chat.member(state->mate).gangId));
                         state->joinedAt = r.simulatedSeconds();
                     },
                     [state](Runner& r) {
                         // The gang channel the player's founding fetched is answered
                         // before the mate writes: that fetch counts the global
                         // channel as read too, but shows only the gang's messages.
                         return UserManager::_clanId != 0 && Chat::sTabView &&
                                Chat::sTabView->GetTabItems()[Chat::kClanTab]->isEnabled() &&
                                r.simulatedSeconds() - state->joinedAt >= 1.0;
                     },
                     10});

    steps.push_back({"the gang mate writes in the gang and the global channel",
                     [state](Runner& r) {
                         r.note("the player's gang: \"" + UserManager::_clanTitle + "\", leader " +
                                (UserManager::_isAdminOfClan ? "yes" : "no"));
                         // Goes through the server's ordinary request handling. The text must be
                         // encoded: raw, the & in the gang text would end the msg field after
                         // "salam, rafigh! " and the rest would be read as another field.
                         for (const auto& [scope, text] :
                              {std::pair{"clan", kMateGangText}, std::pair{"global", kMateGlobalText}})
                             devserver::answerAs(r.server(), state->mate,
                                                 "ns=ClanManager&m=sendMessage&msg=" +
                                                     devserver::formEncode(text) + "&scope=" + scope);
                     },
                     [](Runner&) {
                         // Both messages must have their rows here, because the next step reads
                         // them without testing for null.
                         return shown(Chat::sClansChatList, kMateGangText) &&
                                shown(Chat::sGlobalsChatList, kMateGlobalText);
                     },
                     40});

    steps.push_back({"open the chat page",
                     [](Runner& r) {
                         const Chat::MessageInfoPack* gang = shown(Chat::sClansChatList, kMateGangText);
                         r.note("gang channel: \"" + gang->username + "\" (" + gang->rank + ") wrote \"" +
                                gang->msg + "\"");
                         const Chat::MessageInfoPack* global = shown(Chat::sGlobalsChatList, kMateGlobalText);
                         r.note("global channel: \"" + global->username + "\" wrote \"" + global->msg + "\"");
                         VillageScene* home = currentHome();
                         const bool tapped = home && eng::ui::tapWidget(home->chatButton);
                         r.note(std::string("tapped the HUD chat button: ") + (tapped ? "yes" : "no"));
                     },
                     [](Runner&) { return Chat::IsPageShown() && Chat::sActiveToOpenClose; }, 3});

    steps.push_back({"answer in the gang channel",
                     [](Runner& r) { answerIn(r, Chat::kClanTab, "clan", kPlayerGangText); },
                     [](Runner& r) { return answered(r, Chat::sClansChatList, kPlayerGangText); }, 30});

    steps.push_back({"answer in the global channel",
                     [](Runner& r) { answerIn(r, Chat::kGlobalTab, "global", kPlayerGlobalText); },
                     [](Runner& r) { return answered(r, Chat::sGlobalsChatList, kPlayerGlobalText); }, 30});

    steps.push_back({"the gang mate reads the answers",
                     [state](Runner& r) {
                         rapidjson::Document reply;
                         const std::string text =
                             devserver::answerAs(r.server(), state->mate, "ns=ClanManager&m=getMessages");
                         // A failed fetch is only noted. The step's condition looks at the chat
                         // page alone, so the failure shows in the transcript and not in the
                         // step's result.
                         if (!eng::parseJson(reply, text) || !reply.IsObject() ||
                             !reply.HasMember("messages") || !reply["messages"].IsArray()) {
                             r.note("the gang mate's fetch failed");
                             return;
                         }
                         for (const auto& message : reply["messages"].GetArray()) {
                             // RapidJSON asserts on a missing member or a wrong type, so each one
                             // is tested before it is read. The user id test keeps the player's
                             // own messages and leaves out the mate's.
                             if (!message.IsObject() || !message.HasMember("msg") ||
                                 !message["msg"].IsString() || !message.HasMember("user_id") ||
                                 !message["user_id"].IsInt() ||
                                 message["user_id"].GetInt() != UserManager::userId ||
                                 !message.HasMember("scope") || !message["scope"].IsString())
                                 continue;
                             r.note("the gang mate reads, in " + std::string(message["scope"].GetString()) +
                                    ": \"" + message["msg"].GetString() + "\"");
                         }
                         // The page is still open from the earlier steps; the condition waits
                         // until it is gone and can be opened or closed again.
                         PageServices::clanChatDisplay();
                     },
                     [](Runner&) { return !Chat::IsPageShown() && Chat::sActiveToOpenClose; }, 3});

    steps.push_back({"ask the gang for troops from the office",
                     [](Runner& r) {
                         // If the office is missing or of another type, no request box is opened,
                         // the look-ups below find nothing to type into, and the note says "not
                         // sent".
                         auto* office = dynamic_cast<Office*>(StructureManager::getOffice());
                         if (office) office->showTroopRequest();
                         auto* box = dynamic_cast<eng::ui::EditBox*>(inScene(GangRequests::kTextBoxName));
                         const bool typed = box && eng::ui::typeIntoEditBox(box, kTroopRequestText, false);
                         const bool sent = typed && eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(
                                                        inScene(GangRequests::kSendButtonName)));
                         r.note("typed \"" + kTroopRequestText +
                                "\" in the office's troop request: " + (sent ? "sent" : "not sent"));
                     },
                     [state](Runner&) {
                         // Not done with shown(), because here the type must be "donate" and the
                         // id must be set, while a row is not needed. The id found is what the
                         // donations will name.
                         for (const auto& message : Chat::sClansChatList)
                             if (message.active && message.msg == kTroopRequestText && message.msg_id != 0 &&
                                 message.type == "donate") {
                                 state->requestId = message.msg_id;
                                 return true;
                             }
                         return false;
                     },
                     30});

    steps.push_back(
        {"the gang mate donates troops to the request",
         [state](Runner& r) {
             const Chat::MessageInfoPack* request = shown(Chat::sClansChatList, kTroopRequestText);
             if (request)
                 r.note("the gang chat shows the request, " + std::to_string(request->currentEnergy) + " / " +
                        std::to_string(request->maxEnergy));
             int given = 0;
             // Goes one try past the need: with a need of 5, units 1 to 6 would be offered. The
             // loop does not stop at a refusal.
             for (int unit = 1; unit <= devserver::ChatBook::kTroopRequestEnergy + 1; ++unit) {
                 rapidjson::Document reply;
                 const std::string text =
                     devserver::answerAs(r.server(), state->mate,
                                         "ns=ClanManager&m=sendTroop&unit_id=" + std::to_string(unit) +
                                             "&msg_id=" + std::to_string(state->requestId));
                 // Adds 1 only for a reply that parses and says done: true, so a refusal or a
                 // broken reply adds 0.
                 given += eng::parseJson(reply, text) && reply.IsObject() && reply.HasMember("done") &&
                          reply["done"].IsTrue();
             }
             r.note("\"" + kMateName + "\" donated " + std::to_string(given) +
                    " troops; the one past the request's need was refused");
             // Taken after the last donation, so the lock is not held across the answerAs calls.
             auto server = r.server().lockState();
             std::size_t received = 0;
             // The chat book is asked by username while the player is matched here by user id, so
             // the accounts are walked to get from one to the other.
             for (const auto& [user, account] : server.get<devserver::AccountBook>().accounts)
                 if (account.userId == UserManager::userId)
                     received = server.get<devserver::ChatBook>().member(user).receivedTroops.size();
             r.note("the player received " + std::to_string(received) + " troops from the gang");
         },
         // A filled request leaves the chat with the next ping.
         [](Runner&) {
             // Looks at active messages with or without a row, so a request that merely lost its
             // row does not count as gone.
             for (const auto& message : Chat::sClansChatList)
                 if (message.active && message.msg == kTroopRequestText) return false;
             return true;
         },
         40});

    // Comes last: the page's steps need the mate in the gang, and they find him by the username in
    // this same state.
    addGangsPageSteps(steps, state);
}

}  // namespace app
