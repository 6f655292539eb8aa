/*
 * Takes the player through founding, leaving and refounding a gang, a recruit who joins, is
 * promoted and kicked, the rankings, and a coffeeshop that is founded and edited. Work that needs
 * several taps is cut into phases kept in a shared GangState: a step's condition does at most one
 * stage a call and returns false until the last one holds. Game-side flags usually say when to
 * look, and copies of the server's records, taken under short locks, confirm the result. Steps
 * within a batch build on each other, so the recruit must join before the member list's tools can
 * find his row, and the coffeeshop must exist before it is edited.
 */
#include "app/GangFlow.h"

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>

#include "app/SessionWords.h"
#include "base/UserManager.h"
#include "core/Comm.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/TabView.h"
#include "devserver/AccountRoutes.h"
#include "devserver/BaseRoutes.h"
#include "devserver/ChatRoutes.h"
#include "devserver/FormFields.h"
#include "engine/Json.h"
#include "engine/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiInjection.h"
#include "social/ClanChatManager.h"
#include "social/ClanSearchPages.h"
#include "social/ClansPageManager.h"
#include "social/ContactListManager.h"
#include "social/RankingManager.h"
#include "village/PageServices.h"
#include "village/VillageScene.h"

namespace app {

namespace {

using Chat = ClanChatManager;
using Page = ClansPageManager;

const std::string kRecruitName = "Reza";
// Texts with the characters a form body treats specially, and Persian.
const std::string kFirstGangTitle = "Night Owls";
const std::string kFirstGangDescription = "We run these streets.";
// The recruit searches for "harbour rats" in small letters, so a new title must still contain
// those words and match no other gang, or the search step finds no id.
const std::string kGangTitle = "Harbour Rats & Co";
// Mixes multi-byte letters with =, a comma and %, and must come back from the server byte for byte
// for the founding step to end.
const std::string kGangDescription = "شب‌ها می‌آییم = we come at night, 100%";
const std::string kCafeTitle = "قهوهٔ بندر";
const std::string kCafeDescription = "coffee & cake for the gang";
// Has to differ from the founding description, or the edit step could not tell a saved edit from
// the old text.
const std::string kCafeNewDescription = "now with tea & cards";

// One instance for each batch of steps. The phase and time belong to the step now running and are
// reset between steps; the recruit's fields are set once and must survive those resets.
struct GangState {
    // Means something different in each step, so a step that starts without resetting it would
    // begin in the middle of its own sequence.
    int phase = 0;
    double seenAt = -1;
    // The username, for requests in his name and for the server's member records. The id below is
    // for finding his row in the list.
    std::string recruit;
    int recruitId = 0;
};

// Takes a look-up's result as it is: a node that is missing or is not a widget reaches tapWidget
// as null.
bool tap(eng::Node* node) {
    return eng::ui::tapWidget(dynamic_cast<eng::ui::Widget*>(node));
}

eng::Node* inPage(const char* name) {
    ModalLayer* page = Page::sModal.get();
    return page ? page->findDescendant(name) : nullptr;
}

// Null while the member window is not open, or is open without its list yet.
eng::ui::ListView* memberList() {
    ModalLayer* window = ContactListManager::GetModal();
    return window ? dynamic_cast<eng::ui::ListView*>(window->findDescendant(ContactListManager::kListName))
                  : nullptr;
}

// Null means either no list or no such row. The kick step reads it as "the row is gone", and so
// checks the server as well.
eng::Node* memberRow(int userId) {
    eng::ui::ListView* list = memberList();
    if (!list) return nullptr;
    for (eng::ui::Widget* row : list->items())
        if (row->tag() == userId) return row;
    return nullptr;
}

// Returns a copy, so callers can read it after the lock has ended. A user without a gang gets a
// default record and the gang look-up is skipped; callers test its id against 0.
devserver::StoredGang serverGangOf(Runner& r, const std::string& user) {
    auto server = r.server().lockState();
    auto& chat = server.get<devserver::ChatBook>();
    const int id = chat.member(user).gangId;
    return id != 0 ? chat.gang(id) : devserver::StoredGang();
}

// The chat page slid in on the tab; false while it is not there yet.
bool chatOnTab(int tab) {
    // Made to be called again and again: one call taps the button, later ones wait for the slide
    // to end, and the one that finds the page ready selects the tab and returns true.
    VillageScene* home = currentHome();
    if (!home || !Chat::sTabView) return false;
    if (!Chat::IsPageShown()) {
        // Pressed only when the page can be opened or closed; while it is sliding the call just
        // waits instead of pressing again.
        if (Chat::sActiveToOpenClose) eng::ui::tapWidget(home->chatButton);
        return false;
    }
    if (!Chat::sActiveToOpenClose) return false;
    // Selects only on a difference, so repeated calls do not select the same tab over and over.
    if (Chat::sTabView->getCurrentSelectedtabId() != tab)
        Chat::sTabView->OnSelectByItem(Chat::sTabView->GetTabItems()[tab]);
    return true;
}

// Null until the chat has built its coffeeshop room, which the callers treat as "try again".
eng::Node* inRoom(const char* name) {
    return Chat::sCoffeeshopContainer ? Chat::sCoffeeshopContainer->findDescendant(name) : nullptr;
}

// Also null when the page exists but is not shown. The edit step relies on that to see that the
// page has closed.
eng::Node* inDetail(const char* name) {
    auto* detail = dynamic_cast<ModalLayer*>(Chat::sCafeInfoPage);
    return detail && detail->shown ? detail->findDescendant(name) : nullptr;
}

// An unknown id gives an empty title and description, which match none of the texts used here.
// Pass a description pointer to get both from the same look at the server.
std::string shopTitleOnServer(Runner& r, int id, std::string* description = nullptr) {
    auto server = r.server().lockState();
    const devserver::StoredCoffeeshop* room = server.get<devserver::ChatBook>().findCoffeeshop(id);
    if (description) *description = room ? room->description : std::string();
    return room ? room->title : std::string();
}

// One press that asks first: tap (phase 0), accept the question (phase 1),
// then wait until `done`.
bool confirmed(Runner& r, GangState& state, const std::function<bool()>& press,
               const std::function<bool()>& done) {
    // Moves at most one phase a call, so the question is looked for on a later call than the
    // press. The state must start at phase 0 with seenAt at -1: left at 2 by an earlier step, it
    // would skip the press and the question and go straight to done().
    switch (state.phase) {
        case 0:
            if (press()) state.phase = 1;
            return false;
        case 1:
            if (acceptTopQuestion(r, state.seenAt)) state.phase = 2;
            return false;
        default:
            return done();
    }
}

// Founds a gang from the gangs page's create tab, opening the page first
// when it is not shown, and waits until the server has the texts.
SessionStep foundGangStep(const std::string& name, const std::shared_ptr<GangState>& state,
                          const std::string& gangTitle, const std::string& gangDescription) {
    // The texts and the state pointer are captured by value, since the step runs long after this
    // call's references may have ended.
    return {name,
            [state](Runner&) {
                state->phase = 0;
                state->seenAt = -1;
            },
            [state, gangTitle, gangDescription](Runner& r) {
                // Returns true only once create was pressed. Until then each call starts from the
                // top: the first may just open the page, the next select the tab and type.
                const auto press = [&r, gangTitle, gangDescription] {
                    ModalLayer* page = Page::sModal.get();
                    if (!page || !page->shown) {
                        // The page is kept hidden between openings.
                        PageServices::clansPageDisplay();
                        return false;
                    }
                    TabView* tabs = Page::sTabView.get();
                    if (!tabs) return false;
                    // Selected before the boxes are looked up, and again on each try, so the page
                    // may have been left on another tab.
                    tabs->OnSelectByItem(tabs->GetTabItems()[Page::kCreateTab]);
                    auto* title = dynamic_cast<eng::ui::EditBox*>(inPage(ClanSearchPages::kTitleBoxName));
                    auto* description =
                        dynamic_cast<eng::ui::TextField*>(inPage(ClanSearchPages::kDescriptionName));
                    const bool typed = title && description &&
                                       eng::ui::typeIntoEditBox(title, gangTitle, false) &&
                                       eng::ui::typeIntoTextField(description, gangDescription);
                    // If the button cannot be tapped the press counts as not done, and the texts
                    // are typed again on the next call.
                    if (!typed || !tap(inPage(ClanSearchPages::kCreateButtonName))) return false;
                    r.note("typed the gang's title and description and pressed create");
                    return true;
                };
                return confirmed(r, *state, press, [&r, gangTitle, gangDescription] {
                    // The game must know its new gang and the player's lead of it before the
                    // server is asked. After that a note is written on each call until the texts
                    // match.
                    if (UserManager::_clanId == 0 || !UserManager::_isAdminOfClan) return false;
                    const devserver::StoredGang gang = serverGangOf(r, Comm::username);
                    r.note("the player leads \"" + UserManager::_clanTitle + "\"; the server has \"" +
                           gang.title + "\" / \"" + gang.description + "\"; the page is on tab " +
                           std::to_string(Page::sTabView->getCurrentSelectedtabId()));
                    return gang.title == gangTitle && gang.description == gangDescription;
                });
            },
            15};
}

}  // namespace

// Writes the cafe into the server's record only; nothing here tells the running game about it. The
// condition is true at once, so the step does not wait for the game to notice.
SessionStep cafeBuiltElsewhereStep() {
    return {"the player's account has a cafe built on another device",
            [](Runner& r) {
                auto server = r.server().lockState();
                devserver::BaseAccount& base = server.get<devserver::BaseBook>().account(Comm::username);
                // Tries tiles row by row, x running fastest: 4,4 then 5,4 up to 37,4, then 4,5.
                // The first that fits is taken, so the same base gives the same place each time.
                for (int y = 4; y < 38; ++y)
                    for (int x = 4; x < 38; ++x) {
                        if (!devserver::fitsOnMap(base, "cafe", x, y, 0)) continue;
                        devserver::BaseBuilding cafe;
                        // Takes the account's next id and moves the counter on: with the counter
                        // at 57 the cafe is 57 and the next building 58. Without the increment two
                        // buildings would share an id.
                        cafe.id = base.nextStructureId++;
                        cafe.type = "cafe";
                        cafe.level = 1;
                        cafe.x = static_cast<float>(x);
                        cafe.y = static_cast<float>(y);
                        base.buildings.push_back(cafe);
                        r.note("the server has a cafe of the player's at " + std::to_string(x) + "," +
                               std::to_string(y));
                        // Leaves both loops after one cafe; without it each further tile that
                        // still fits would get one too. If no tile fits, nothing is added and no
                        // note is written.
                        return;
                    }
            },
            [](Runner&) { return true; }, 1};
}

// Has its own state, apart from the one addGangSteps makes, so the two batches share no progress.
void addFirstGangSteps(std::vector<SessionStep>& steps) {
    auto state = std::make_shared<GangState>();
    steps.push_back(foundGangStep("the new player founds his first gang from the gangs page", state,
                                  kFirstGangTitle, kFirstGangDescription));
    // Has no action; the condition does the closing. One call closes the page and returns false,
    // and a later one finds it hidden and ends the step. A page that was not open ends it at once.
    steps.push_back({"close the gangs page", nullptr,
                     [](Runner&) {
                         ModalLayer* page = Page::sModal.get();
                         if (!page || !page->shown) return true;
                         page->close();
                         return false;
                     },
                     5});
}

// Expects the player to be in a gang already, because the first step presses the leave button. The
// rest depend on the gang founded in the second step.
void addGangSteps(std::vector<SessionStep>& steps) {
    auto state = std::make_shared<GangState>();
    // Given to several steps as their action. It leaves the recruit's name and id alone, as the
    // member list steps still need them.
    const auto restart = [state](Runner&) {
        state->phase = 0;
        state->seenAt = -1;
    };

    steps.push_back({"the player leaves his gang from the gangs page", restart,
                     [state](Runner& r) {
                         return confirmed(
                             r, *state,
                             [] { return PageServices::clansPageDisplay() && tap(inPage(Page::kLeaveName)); },
                             [&r] {
                                 // The game's own id decides that the player has left. The
                                 // server's view is only written into the note and does not hold
                                 // the step back.
                                 if (UserManager::_clanId != 0) return false;
                                 r.note("the player has no gang; the server agrees: " +
                                        std::string(serverGangOf(r, Comm::username).id == 0 ? "yes" : "no"));
                                 return true;
                             });
                     },
                     15});

    steps.push_back(
        foundGangStep("the player founds a gang from the gangs page", state, kGangTitle, kGangDescription));

    steps.push_back(
        {"a second account finds the gang by search and joins",
         [state](Runner& r) {
             {
                 // The block ends the lock before the recruit's requests are sent to the same
                 // server.
                 auto server = r.server().lockState();
                 devserver::Account& recruit = server.get<devserver::AccountBook>().createAccount();
                 recruit.name = kRecruitName;
                 state->recruit = recruit.username;
                 state->recruitId = recruit.userId;
             }
             rapidjson::Document found;
             eng::parseJson(found, devserver::answerAs(r.server(), state->recruit,
                                                       "ns=ClanManager&m=getClans&s=harbour+rats"));
             // Stays 0 unless exactly one gang was found. Joining is then still tried with 0, but
             // the recruit gets no matching gang and the condition does not come true. The + in
             // the query is a space in form encoding.
             int id = 0;
             if (found.IsObject() && found.HasMember("clans") && found["clans"].IsArray() &&
                 found["clans"].Size() == 1)
                 id = found["clans"][0]["id"].GetInt();
             r.note("\"" + kRecruitName + "\" searched \"harbour rats\": gang " + std::to_string(id));
             const std::string joined = devserver::answerAs(
                 r.server(), state->recruit, "ns=ClanManager&m=joinClan&clanId=" + std::to_string(id));
             r.note("and asked to join: " + joined);
         },
         [state](Runner& r) { return serverGangOf(r, state->recruit).id == UserManager::_clanId; }, 1});

    steps.push_back(
        {"the player opens the member list from the gang pane",
         [](Runner&) {
             // The gangs page is still open from the founding; it is closed before the chat is
             // used.
             if (ModalLayer* page = Page::sModal.get()) page->close();
         },
         [state](Runner& r) {
             // Needs both rows, so a window that has opened but not yet filled does not end the
             // step, and the tools that follow have the recruit's row to tap.
             if (memberRow(state->recruitId) && memberRow(UserManager::userId)) {
                 r.note("the member list shows " + std::to_string(memberList()->itemCount()) + " members");
                 return true;
             }
             // Once the window exists the button is not tapped again; later calls only wait for
             // the rows.
             if (!chatOnTab(Chat::kClanTab) || ContactListManager::GetModal()) return false;
             Chat::ChatPane* pane = Chat::paneOf("clan");
             // The tap's result is not used: if it failed, there is still no window on the next
             // call and the button is tried again.
             tap(pane && pane->node ? pane->node->childByName(Chat::kMembersButtonName) : nullptr);
             return false;
         },
         15});

    // A tool of the recruit's row in the member list, asked first; done
    // when `landed` sees its effect.
    const auto rowTool = [state, restart](const char* name, const char* tool,
                                          std::function<bool(Runner&, const GangState&)> landed) {
        // The tool's name is kept as a bare pointer, so it must live as long as the step does, as
        // a constant does; a temporary string's text would not. The check is copied into the step.
        return SessionStep{name, restart,
                           [state, tool, landed](Runner& r) {
                               const int recruitId = state->recruitId;
                               return confirmed(
                                   r, *state,
                                   [recruitId, tool] {
                                       // The row is found anew on each try and the button is
                                       // looked up by name inside it, so the tool is used on the
                                       // recruit and nobody else.
                                       eng::Node* row = memberRow(recruitId);
                                       return row && tap(row->childByName(tool));
                                   },
                                   [&r, state, landed] { return landed(r, *state); });
                           },
                           15};
    };
    steps.push_back(rowTool("the player promotes him", ContactListManager::kPromoteName,
                            [](Runner& r, const GangState& s) {
                                const devserver::StoredGang gang = serverGangOf(r, Comm::username);
                                // The members are stored by username with a flag that is true for
                                // an admin. The iterator points into the local copy, so it is good
                                // only while that copy lives.
                                const auto recruit = gang.members.find(s.recruit);
                                if (recruit == gang.members.end() || !recruit->second) return false;
                                r.note("the server holds \"" + kRecruitName + "\" as an admin");
                                return true;
                            }));
    steps.push_back(
        rowTool("the player kicks him", ContactListManager::kKickName, [](Runner& r, const GangState& s) {
            // Both sides are needed: the row alone could be missing because the list is not there,
            // and the server alone would not show that the window was updated.
            if (memberRow(s.recruitId) || serverGangOf(r, s.recruit).id != 0) return false;
            r.note("the row is gone and \"" + kRecruitName + "\" has no gang");
            // The window was left open so that both tools could use it, and is closed after the
            // last one.
            if (ModalLayer* list = ContactListManager::GetModal()) list->close();
            return true;
        }));

    steps.push_back({"the player reads the rankings",
                     [](Runner&) {
                         if (VillageScene* home = currentHome())
                             PageServices::rankingGetView(home->sceneManager, eng::Size(650, 500));
                     },
                     [](Runner& r) {
                         eng::ui::ListView* players = RankingManager::uListView.get();
                         eng::ui::ListView* gangs = RankingManager::gListView.get();
                         // Waits until both lists have rows, because the note reports on both and
                         // the window is closed right after it.
                         if (!players || !gangs || players->itemCount() == 0 || gangs->itemCount() == 0)
                             return false;
                         std::string top;
                         // Lists the rows' user ids in the order shown, with a star before the
                         // player's: rows for 8, 3 and 5 with the player as 3 give "8 *3 5 ". The
                         // player's absence does not fail the step.
                         for (eng::ui::Widget* row : players->items()) {
                             if (row->tag() == UserManager::userId) top += "*";
                             top += std::to_string(row->tag()) + " ";
                         }
                         r.note("the players' ranking lists " + top + "(* the player); the gangs' " +
                                std::to_string(gangs->itemCount()) + " rows");
                         RankingManager::GetModal()->close();
                         return true;
                     },
                     15});
}

// The second step needs the coffeeshop made by the first and the room it leaves open, so the two
// must stay in this order.
void addCoffeeshopSteps(std::vector<SessionStep>& steps) {
    auto state = std::make_shared<GangState>();

    steps.push_back(
        {"the player founds his coffeeshop from the chat's coffeeshop room",
         [state](Runner&) { state->phase = 0; },
         [state](Runner& r) {
             // Phase 0 opens the room, 1 presses its cafe button, 2 fills in the founding window,
             // and 3 waits for the game and the server.
             switch (state->phase) {
                 case 0:
                     if (!chatOnTab(Chat::kCafeTab)) return false;
                     // The button is a toggle, so it is pressed only when the room is not open
                     // yet.
                     if (!Chat::sCoffeeshopOpened) {
                         Chat::ChatPane* pane = Chat::paneOf("coffeeshop");
                         eng::Node* holder = pane ? pane->node.get() : nullptr;
                         if (!holder || !tap(holder->childByName(Chat::kCafeToggleName))) return false;
                     }
                     state->seenAt = r.simulatedSeconds();
                     state->phase = 1;
                     return false;
                 case 1:
                     // The room's decor takes its time; the lists fade in last.
                     if (r.simulatedSeconds() - state->seenAt < 3) return false;
                     if (!tap(inRoom(Chat::kCafeButtonName))) return false;
                     state->phase = 2;
                     return false;
                 // The founding window is whichever window is on top; if that one lacks the two
                 // boxes, nothing is typed and the next call looks again.
                 case 2: {
                     ModalLayer* window = topWindow();
                     auto* title = window ? dynamic_cast<eng::ui::EditBox*>(
                                                window->findDescendant(Chat::kCafeTitleBoxName))
                                          : nullptr;
                     auto* description = window ? dynamic_cast<eng::ui::EditBox*>(
                                                      window->findDescendant(Chat::kCafeDescriptionName))
                                                : nullptr;
                     const bool typed = title && description &&
                                        eng::ui::typeIntoEditBox(title, kCafeTitle, false) &&
                                        eng::ui::typeIntoEditBox(description, kCafeDescription, false);
                     if (!typed || !tap(window->findDescendant(Chat::kCafeCreateName))) return false;
                     r.note("typed the coffeeshop's title and description and pressed create");
                     state->phase = 3;
                     return false;
                 }
                 default: {
                     // Zero or less counts as owning none. The new coffeeshop must also be the
                     // selected one, so the step waits for the player's list as well as for the
                     // id.
                     if (UserManager::_cafeId <= 0 || Chat::selectedCoffeeshopId != UserManager::_cafeId)
                         return false;
                     r.note("the player owns coffeeshop " + std::to_string(UserManager::_cafeId) +
                            ", chosen in his list; the server calls it \"" +
                            shopTitleOnServer(r, UserManager::_cafeId) + "\"");
                     return shopTitleOnServer(r, UserManager::_cafeId) == kCafeTitle;
                 }
             }
         },
         20});

    // Resets only the phase, since phase 0 sets the time itself before phase 1 reads it.
    steps.push_back({"the player edits his coffeeshop from its detail page",
                     [state](Runner&) { state->phase = 0; },
                     [state](Runner& r) {
                         switch (state->phase) {
                             case 0:
                                 if (!tap(inRoom(Chat::kCafeButtonName))) return false;
                                 state->phase = 1;
                                 state->seenAt = r.simulatedSeconds();
                                 return false;
                             case 1: {
                                 // The same name as in the founding window but another kind of
                                 // widget: a TextField here and an EditBox there, so the cast and
                                 // the typing call differ.
                                 auto* description =
                                     dynamic_cast<eng::ui::TextField*>(inDetail(Chat::kCafeDescriptionName));
                                 // Two simulated seconds must pass after the tap even if the field
                                 // is there sooner.
                                 if (!description || r.simulatedSeconds() - state->seenAt < 2) return false;
                                 if (!eng::ui::typeIntoTextField(description, kCafeNewDescription) ||
                                     !tap(inDetail(Chat::kCafeActionName)))
                                     return false;
                                 r.note("retyped the description in the owner's form and pressed ok");
                                 state->phase = 2;
                                 return false;
                             }
                             default: {
                                 std::string description;
                                 // Called for the description alone; the returned title is not
                                 // used.
                                 shopTitleOnServer(r, UserManager::_cafeId, &description);
                                 // The page closes when the edit's reply is in.
                                 if (description != kCafeNewDescription || inDetail(Chat::kCafeActionName))
                                     return false;
                                 r.note("the server has the new description and the detail page closed");
                                 if (Chat::IsPageShown()) Chat::Display();
                                 return true;
                             }
                         }
                     },
                     15});
}

}  // namespace app
