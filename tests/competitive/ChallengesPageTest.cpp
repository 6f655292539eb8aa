// The challenges page: cards from the list, the challenge window and its
// attack button, the ranking and attack-log windows, and replies that fail
// or come for a closed window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "competitive/ChallengeManager.h"
#include "competitive/support/GemWorld.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "core/ModalLayer.h"
#include "core/SceneLoader.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiInjection.h"
#include "village/PageServices.h"

namespace {

// One challenge as the list sends it, with the rewards as strings and the counts as numbers. In
// these tests state 0 is open, 1 finished and 2 not available. `top` goes in unescaped, so it must
// hold no quotes or backslashes.
std::string challenge(int id, int state, int destruction, const std::string& top = "") {
    return R"({"id": )" + std::to_string(id) + R"(, "title": "Mission )" + std::to_string(id) +
           R"(", "reward1": "500", "reward2": "250", "reward3": "100", "destruction": )" +
           std::to_string(destruction) + R"(, "state": )" + std::to_string(state) +
           R"(, "remaining_time": 3600, "pic": 1, "reward_top": ")" + top + R"("})";
}

// Wraps the challenges in a successful reply, with a comma before each one but the first. An empty
// vector gives an empty array, which is a valid reply and clears the page.
std::string list(const std::vector<std::string>& challenges) {
    std::string out = R"({"success": true, "challenges": [)";
    for (std::size_t i = 0; i < challenges.size(); ++i) out += (i ? "," : "") + challenges[i];
    return out + "]}";
}

// The reply for one challenge has the list's fields at its top level, next to "success", and adds
// the player's and the total figures.
std::string detail(int id, int state, int destruction, int cost) {
    std::string one = challenge(id, state, destruction);
    // Takes off the closing brace, and substr(1) below the opening one, so the fields can be
    // spliced into the larger object. The brace that closes it is in the last literal.
    one.pop_back();
    return R"({"success": true, )" + one.substr(1) + R"(, "your_attacks": 2, "success_attacks": 1,
        "your_reward": "250", "rank": 2, "cost": )" +
           std::to_string(cost) + R"(, "total_units": 0,
        "total_attackers": 4, "total_attacks": 6, "total_success_attacks": 3})";
}

// Opens the page over a test transport and records the two events by which it asks the rest of the
// game to act. The page's windows are statics of ChallengeManager, which the tests read directly.
class ChallengesPageTest : public gemtests::GemWorld {
protected:
    void SetUp() override {
        GemWorld::SetUp();
        EventManager::Listen(EventManager::StartChallenge, [this](IArg* payload) {
            // A payload of another type is not recorded, so raising the event with the wrong
            // argument shows up as a missing entry.
            if (auto* values = dynamic_cast<Int2Arg*>(payload))
                starts.push_back({values->value1, values->value2});
        });
        EventManager::Listen(EventManager::WatchChallengeReplay, [this](IArg* payload) {
            if (auto* value = dynamic_cast<Int1Arg*>(payload)) replays.push_back(value->value);
        });
    }

    // Opens the page, which asks for the list; there are no cards until a test answers that
    // request.
    void open() { PageServices::challengeGetView(world, eng::Size(600, 450)); }

    // Finds a card by its node name, such as "card2" for challenge 2. Gives null when the scroll
    // view is not there, when no card has that id or when the node is not a widget.
    static eng::ui::Widget* cardOf(int id) {
        return ChallengeManager::sScrollView
                   ? dynamic_cast<eng::ui::Widget*>(
                         ChallengeManager::sScrollView->childByName("card" + std::to_string(id)))
                   : nullptr;
    }
    // Counts the nodes named "starOn" in the whole tree under `root`, itself included, with a list
    // of nodes still to visit in place of recursion. `root` must not be null.
    static int starsOn(eng::Node* root) {
        int on = 0;
        std::vector<eng::Node*> todo{root};
        while (!todo.empty()) {
            eng::Node* n = todo.back();
            todo.pop_back();
            // The comparison adds 1 when the name matches and 0 when it doesn't.
            on += n->name() == "starOn";
            for (eng::Node* child : n->children()) todo.push_back(child);
        }
        return on;
    }
    // Opens the window of challenge `id` from its card and answers it.
    void openChallenge(int id, int state, int destruction, int cost = 300) {
        ASSERT_TRUE(eng::ui::tapWidget(cardOf(id)));
        // The window is there before its reply: the tap creates it and the answer fills it. Give
        // this helper the state the list was given, because the card decides whether it opens by
        // the list's state.
        ASSERT_NE(ChallengeManager::sModalLayerInfo, nullptr);
        answerNext(detail(id, state, destruction, cost));
    }

    // Challenge id and cost of each StartChallenge heard.
    std::vector<std::pair<int, int>> starts;
    // Log entry ids of the replays asked for.
    std::vector<int> replays;
};

TEST_F(ChallengesPageTest, CardsShowTheListAndOnlyOpenOrFinishedOnesOpen) {
    open();
    ASSERT_NE(ChallengeManager::sModalLayer, nullptr);
    answerNext(list({challenge(1, 0, 40, "Golden pistol"), challenge(2, 1, 100), challenge(3, 2, 0)}));
    // rfind with position 0 asks whether the body begins with the request; what follows it is left
    // open.
    EXPECT_EQ(transport->request(0).body.rfind(ChallengeManager::kListRequest, 0), 0u);
    ASSERT_NE(cardOf(1), nullptr);
    // Cards stand side by side in the list's order, one card width apart: the second at 1 width,
    // the third at 2.
    EXPECT_FLOAT_EQ(cardOf(2)->positionX(), ChallengeManager::kCardWidth);
    EXPECT_FLOAT_EQ(cardOf(3)->positionX(), 2 * ChallengeManager::kCardWidth);
    EXPECT_EQ(ChallengeManager::sScrollView->children().size(), 3u);
    // 40 % is one star on a card; 100 % three.
    EXPECT_EQ(starsOn(cardOf(1)), 1);
    EXPECT_EQ(starsOn(cardOf(2)), 3);
    // A card not available opens nothing.
    ASSERT_TRUE(eng::ui::tapWidget(cardOf(3)));
    // The tap itself succeeds, so an unavailable card still takes touches; it is the window that
    // must not come.
    EXPECT_EQ(ChallengeManager::sModalLayerInfo, nullptr);
}

// The card gives its first star for any destruction above 0, the window only from 50. From there
// on they agree: 2 stars from 75, 3 at 100. So 40 is 1 star on the card and 0 in the window, while
// 99 is still 2 in both.
TEST_F(ChallengesPageTest, StarRulesOfTheCardAndTheWindowDifferBelowHalf) {
    struct Case {
        int destruction, card, window;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{40, 1, 0}, Case{50, 1, 1}, Case{74, 1, 1},
                          Case{75, 2, 2}, Case{99, 2, 2}, Case{100, 3, 3}}) {
        EXPECT_EQ(ChallengeManager::cardStars(c.destruction), c.card) << c.destruction;
        EXPECT_EQ(ChallengeManager::windowStars(c.destruction), c.window) << c.destruction;
    }
}

// Follows one attack from the card to the event. With no switch of scene the page stays in use, so
// a button left disabled after the tap would be dead for good.
TEST_F(ChallengesPageTest, TheAttackButtonStartsTheChallengeOnceAndWorksAgainWhenTheHomeStays) {
    open();
    answerNext(list({challenge(1, 0, 40)}));
    openChallenge(1, 0, 40, 300);
    ASSERT_NE(ChallengeManager::sAttackButton, nullptr);
    EXPECT_EQ(starsOn(ChallengeManager::sModalLayerInfo), 0) << "40 % is no star in the window";
    ASSERT_TRUE(eng::ui::tapWidget(ChallengeManager::sAttackButton));
    // The cost in the event is the 300 from the challenge's own reply, as the list carries none.
    // One tap gives exactly one pair.
    EXPECT_EQ(starts, (std::vector<std::pair<int, int>>{{1, 300}}));
    // Nothing left the page (no home here to pay): the button works again.
    EXPECT_FALSE(SceneLoader::isSwitching());
    EXPECT_TRUE(ChallengeManager::sAttackButton->isTouchEnabled());
}

// The button is there and can be tapped for a finished challenge too. The refusal comes after the
// tap: a text is shown and no StartChallenge is raised.
TEST_F(ChallengesPageTest, AFinishedChallengesAttackSaysSo) {
    open();
    answerNext(list({challenge(2, 1, 100)}));
    openChallenge(2, 1, 100);
    ASSERT_TRUE(eng::ui::tapWidget(ChallengeManager::sAttackButton));
    EXPECT_TRUE(starts.empty());
    // Checked with ASSERT because back() on an empty vector is undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Lang::getString("challenge_already_fnished"));
}

TEST_F(ChallengesPageTest, RankingListsTheBestThenThePlayersOwnPlaceAfterASpacer) {
    open();
    answerNext(list({challenge(1, 0, 40)}));
    openChallenge(1, 0, 40);
    auto* best =
        dynamic_cast<eng::ui::Widget*>(ChallengeManager::sModalLayerInfo->findDescendant("bestAttackers"));
    ASSERT_TRUE(eng::ui::tapWidget(best));
    ASSERT_NE(ChallengeManager::sModalLayerRanking, nullptr);
    // Two ranked players, the spacer and the player's own row make the 4 items expected below.
    answerNext(R"({"success": true,
        "ranking": [{"user_id": 5, "id": 1, "title": "Ana", "destruction": 100, "time2": "90 s", "highlight": false},
                    {"user_id": 6, "id": 2, "title": "Ben", "destruction": 80, "time2": "120 s", "highlight": false}],
        "ranking_me": [{"user_id": 1, "rank": 14, "title": "Me", "destruction": 20, "time2": "180 s", "highlight": true}]})");
    // The request constant is followed directly by the id of the open challenge, here 1.
    EXPECT_EQ(lastBody().rfind(std::string(ChallengeManager::kRankingRequest) + "1", 0), 0u);
    auto* rows =
        dynamic_cast<eng::ui::ListView*>(ChallengeManager::sModalLayerRanking->findDescendant("ranking"));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->items().size(), 4u);
    EXPECT_EQ(rows->items()[2]->name(), "spacer");
    // The player's own entry has "highlight" true and its row carries a node of that name.
    EXPECT_NE(rows->items()[3]->childByName("highlight"), nullptr);

    // Without a place of its own there is no spacer.
    ChallengeManager::sModalLayerRanking->close();
    // `best` can be tapped again because it belongs to the challenge window, which stayed open
    // under the ranking.
    ASSERT_TRUE(eng::ui::tapWidget(best));
    answerNext(R"({"success": true, "ranking": [], "ranking_me": []})");
    // Looked up again: the earlier list belonged to the ranking window that was closed.
    rows = dynamic_cast<eng::ui::ListView*>(ChallengeManager::sModalLayerRanking->findDescendant("ranking"));
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->items().empty());
}

// The reply has two entries, and only the first has a replay. Rows keep the order of the reply.
TEST_F(ChallengesPageTest, AttackLogRowsOfferTheirReplayOnlyWhenThereIsOne) {
    open();
    answerNext(list({challenge(1, 0, 40)}));
    openChallenge(1, 0, 40);
    auto* logs =
        dynamic_cast<eng::ui::Widget*>(ChallengeManager::sModalLayerInfo->findDescendant("attackLog"));
    ASSERT_TRUE(eng::ui::tapWidget(logs));
    ASSERT_NE(ChallengeManager::sModalLayerAttackLogs, nullptr);
    answerNext(R"({"success": true, "logs": [
        {"id": 31, "destruction": 64, "time": "100 s", "stars": 1, "start_time": 1900000000, "has_replay": true},
        {"id": 32, "destruction": 20, "time": "180 s", "stars": 0, "start_time": 1900000100, "has_replay": false}]})");
    auto* rows =
        dynamic_cast<eng::ui::ListView*>(ChallengeManager::sModalLayerAttackLogs->findDescendant("logs"));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->items().size(), 2u);
    // A row without a replay has no such node at all, rather than a disabled one.
    EXPECT_EQ(rows->items()[1]->childByName("replay"), nullptr);
    EXPECT_EQ(starsOn(rows->items()[0]), 1);
    auto* replay = dynamic_cast<eng::ui::Widget*>(rows->items()[0]->childByName("replay"));
    ASSERT_TRUE(eng::ui::tapWidget(replay));
    // The event carries the id of the log entry, 31, and not that of the challenge, 1.
    EXPECT_EQ(replays, std::vector<int>{31});
    EXPECT_EQ(ChallengeManager::sModalLayerAttackLogs, nullptr) << "the replay closes the log window";
}

// Two replies that bring no content: one that fails while its window is open, and one that arrives
// after its window was closed.
TEST_F(ChallengesPageTest, FailedRepliesStopTheirSpinnersAndSayItAndLateOnesTouchNothing) {
    open();
    answerNext(list({challenge(1, 0, 40)}));
    // The challenge window's reply fails: spinner stops, the player is told.
    ASSERT_TRUE(eng::ui::tapWidget(cardOf(1)));
    // Taken before the reply, so the same sprite can be looked at afterwards. The pointer stays
    // usable because the window stays open.
    eng::Sprite* spinner = ChallengeManager::sLoadingIcon2;
    ASSERT_NE(spinner, nullptr);
    answerNext(R"({"success": false})");
    // Gives the spinner time to disappear; its opacity is not read straight after the reply.
    frames(40);
    EXPECT_EQ(spinner->opacity(), 0);
    // No actions may be left running: an invisible spinner that still turned would not count as
    // stopped.
    EXPECT_EQ(spinner->runningActionCount(), 0u);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), Lang::getString("request_failed"));
    EXPECT_NE(ChallengeManager::sModalLayerInfo, nullptr) << "the window stays open";

    // A reply for a closed window does nothing.
    ChallengeManager::sModalLayerInfo->close();
    ASSERT_TRUE(eng::ui::tapWidget(cardOf(1)));
    // The frame sends the request, so lastIndex() names this one and the reply can be delivered to
    // it by hand after the window has closed.
    frame();
    const std::size_t pending = lastIndex();
    ChallengeManager::sModalLayerInfo->close();
    ASSERT_EQ(ChallengeManager::sModalLayerInfo, nullptr);
    ASSERT_TRUE(transport->deliver(pending, 200, detail(1, 0, 40, 300)));
    frames(2);
    // Without a window the reply must not build its contents, and the attack button would be part
    // of them.
    EXPECT_EQ(ChallengeManager::sAttackButton, nullptr);
}

// Unlike the challenge window, whose pointer is null once closed, the page's own window outlives
// close() and is used again. What it shows is not kept: opening sends a new request.
TEST_F(ChallengesPageTest, ClosingKeepsTheWindowAndOpeningAgainAsksAgain) {
    open();
    answerNext(list({challenge(1, 0, 40)}));
    ModalLayer* window = ChallengeManager::sModalLayer;
    window->close();
    EXPECT_EQ(ChallengeManager::sModalLayer, window);
    const std::size_t before = transport->requestCount();
    open();
    EXPECT_EQ(ChallengeManager::sModalLayer, window);
    // The empty list must also take away the card of challenge 1 left from the first opening.
    answerNext(list({}));
    EXPECT_EQ(transport->requestCount(), before + 1);
    EXPECT_EQ(cardOf(1), nullptr);
    EXPECT_TRUE(ChallengeManager::sScrollView->children().empty());
    // A refused list is a consistency failure.
    open();
    answerNext(R"({"success": false})");
    EXPECT_EQ(consistencyFailures, 1);
}

}  // namespace
