/*
 * Checks a static event bus with two halves: named events, whose listeners are kept in a map from
 * name to an ordered list of callback and tag, and typed lists for things such as funds, gems and
 * errors. A named raise walks the list by position, hands over a payload and deletes it
 * afterwards, whether or not there was a listener. The tests mostly let listeners append numbers
 * to a shared trace and compare the order. Many of them change the lists from inside a running
 * listener, where the two halves follow different rules. Since the bus outlives a test, the
 * fixture empties it before and after each one.
 */
#include "core/EventManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

// Counts live payloads so a test can see exactly when the bus deletes one.
class CountedArg : public IArg {
public:
    explicit CountedArg(int id) : id(id) { ++live; }
    ~CountedArg() override { --live; }
    int id;
    // Shared by all instances and reset in SetUp, so a count left by a failed test does not spoil
    // the next.
    static inline int live = 0;
};

// The members are public because some tests pass the fixture into plain functions that call record
// and read name from outside the class.
class EventBusTest : public ::testing::Test {
public:
    void SetUp() override {
        EventManager::clearAll();
        CountedArg::live = 0;
    }
    void TearDown() override {
        // The bus is emptied first because recorded callbacks hold a pointer to this fixture,
        // which is about to go away.
        EventManager::clearAll();
        EXPECT_EQ(CountedArg::live, 0) << "a payload outlived its dispatch";
    }

    std::vector<int> tagsOf(const std::string& name) {
        std::vector<int> tags;
        // Uses find because operator[] would add an empty entry for an unknown name, and present
        // would then report it as there.
        auto it = EventManager::namedEventsLisneters.find(name);
        if (it == EventManager::namedEventsLisneters.end()) return tags;
        for (const auto& pack : it->second) tags.push_back(pack.tag);
        return tags;
    }
    // Tells whether the name has an entry at all, which an empty result from tagsOf cannot do: a
    // missing name and an empty list look the same there.
    bool present(const std::string& name) { return EventManager::namedEventsLisneters.count(name) != 0; }

    // Appends `id` to the shared trace when called.
    EventManager::Callback record(int id) {
        return [this, id](IArg*) { trace.push_back(id); };
    }

    std::vector<int> trace;
    const std::string name = "TestEvent";
};

// ---- The vocabulary ---------------------------------------------------------

TEST(EventVocabulary, EveryNameIsItsMemberExceptTheCafeCreationPage) {
    const auto& all = EventManager::vocabulary();
    // The size is pinned, so adding or removing an event name means changing this number too.
    EXPECT_EQ(all.size(), 98u);
    std::set<std::string_view> texts;
    for (const auto& info : all) {
        // insert reports false in second when the text is already in the set, which catches two
        // members that share one text; their listeners would end up under the same name.
        EXPECT_TRUE(texts.insert(info.text).second) << "duplicate event text " << info.text;
        if (info.member == "OpenNewCafeCreationPage")
            EXPECT_EQ(info.text, "openNewCafeCreationPage");
        else
            EXPECT_EQ(info.text, info.member);
    }
    // The one text that differs from its member name, by its lower-case first letter. Code that
    // writes the name out by hand must use this spelling.
    EXPECT_EQ(EventManager::OpenNewCafeCreationPage, "openNewCafeCreationPage");
    EXPECT_EQ(EventManager::BeforeSceneChange, "BeforeSceneChange");
}

// Battle and replay events must report false here, while the two page and timer events below
// report true. A name outside the vocabulary gets false as well, so an unknown event is treated
// like one that matters.
TEST(EventVocabulary, EventsThatDriveTheBattleOrReplaysAreNeverCosmetic) {
    for (const std::string* name :
         {&EventManager::EventTick, &EventManager::DeployUnit, &EventManager::DeployFlare,
          &EventManager::DeployHeal, &EventManager::DeployFreeze, &EventManager::FinishAttack,
          &EventManager::FreezeAll, &EventManager::HealMySoldiers, &EventManager::BuildingDestroyed,
          &EventManager::OilChanged})
        EXPECT_FALSE(EventManager::isCosmetic(*name)) << *name;
    EXPECT_TRUE(EventManager::isCosmetic(EventManager::Passed5Seconds));
    EXPECT_TRUE(EventManager::isCosmetic(EventManager::FadeCafeListPage));
    EXPECT_FALSE(EventManager::isCosmetic("NotAnEvent"));
}

// ---- Order, replace, tags ---------------------------------------------------

TEST_F(EventBusTest, ListenersRunInRegistrationOrderWithThePayload) {
    IArg* seen = nullptr;
    // Tagged and untagged listeners share one list, so the tag has no effect on the order: 1, 2, 3
    // is simply the order of registration.
    EventManager::Listen(name, record(1));
    EventManager::ListenByTag(name, record(2), 7);
    EventManager::Listen(name, [&](IArg* a) {
        seen = a;
        trace.push_back(3);
    });
    auto* payload = new Int1Arg(5);
    EventManager::Raise(name, payload);
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 3}));
    // Only the addresses are compared. The raise has already deleted the payload, so it must not
    // be read here.
    EXPECT_EQ(seen, payload);
    EXPECT_TRUE(present(name)) << "a normal raise keeps the listeners";
}

// Replace clears the whole list, including the listener with tag 5, and not just the untagged
// ones. Listen then stores the new callback with tag 0.
TEST_F(EventBusTest, ReplaceLeavesOnlyTheNewListenerWithTagZero) {
    EventManager::ListenByTag(name, record(1), 5);
    EventManager::Listen(name, record(2));
    EventManager::Listen(name, record(3), true);
    EXPECT_EQ(tagsOf(name), (std::vector<int>{0}));
    EventManager::Raise(name);
    EXPECT_EQ(trace, (std::vector<int>{3}));
}

TEST_F(EventBusTest, OtherNamesAreUntouchedByRaiseReplaceAndClean) {
    EventManager::Listen("Other", record(9));
    EventManager::Listen(name, record(1));
    EventManager::Listen(name, record(2), true);
    EventManager::Raise(name, nullptr, true);
    // The raise with once has already removed the name, so this Clean also shows that cleaning a
    // missing name does no harm.
    EventManager::Clean(name);
    EventManager::Raise("Other");
    EXPECT_EQ(trace, (std::vector<int>{2, 9}));
}

TEST_F(EventBusTest, CleanByTagKeepsTheOrderOfTheRest) {
    struct Case {
        std::vector<int> tags;
        int removed;
        std::vector<int> left;  // empty: the name is gone
    };
    const Case cases[] = {
        {{0, 7, 0, 7}, 7, {0, 0}},
        {{7}, 7, {}},
        {{1, 7, 2}, 7, {1, 2}},
        {{1, 2}, 7, {1, 2}},  // an absent tag changes nothing
    };
    for (const Case& c : cases) {
        EventManager::clearAll();
        trace.clear();
        // The callback number is the index and has no part in the check; only the tags left in the
        // list are compared.
        for (std::size_t i = 0; i < c.tags.size(); ++i)
            EventManager::ListenByTag(name, record(static_cast<int>(i)), c.tags[i]);
        EventManager::CleanByTag(name, c.removed);
        EXPECT_EQ(tagsOf(name), c.left);
        // When the last listener goes, the name leaves the map too: {7} without 7 leaves no entry,
        // not an empty list.
        EXPECT_EQ(present(name), !c.left.empty());
    }
    // Neither call may create an entry for a name it does not find.
    EventManager::CleanByTag("Absent", 7);
    EventManager::Clean("Absent");
    EXPECT_FALSE(present("Absent"));
}

TEST_F(EventBusTest, PagesMayAppendToTheMapDirectly) {
    EventManager::Listen(EventManager::BeforeSceneChange, record(1));
    // The map is open to callers, and an entry added this way has the same standing as one from
    // Listen: it runs after the earlier one and goes with it on a raise with once.
    EventManager::namedEventsLisneters[EventManager::BeforeSceneChange].push_back({record(2), 0});
    EventManager::Raise(EventManager::BeforeSceneChange, nullptr, true);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    EXPECT_FALSE(present(EventManager::BeforeSceneChange));
}

// ---- once ---------------------------------------------------------------

TEST_F(EventBusTest, OnceRunsAllThenForgetsTheName) {
    EventManager::Listen(name, record(1));
    EventManager::Listen(name, record(2));
    EventManager::Raise(name, new CountedArg(1), true);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    EXPECT_FALSE(present(name));
    EXPECT_EQ(CountedArg::live, 0);

    // The name is already forgotten, so no listener runs and the trace stays as it was, but the
    // raise still owns the payload and deletes it.
    EventManager::Raise(name, new CountedArg(2), true);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    EXPECT_EQ(CountedArg::live, 0) << "a raise without listeners still deletes its payload";
}

// ---- Changes made by a running listener ---------------------------------------

TEST_F(EventBusTest, ListenerAddedDuringDispatchRunsInTheSameDispatch) {
    for (bool once : {false, true}) {
        EventManager::clearAll();
        trace.clear();
        // The list grows from [1, 2] to [1, 2, 3] while position 0 is running. The walk looks at
        // the list as it now stands, so it reaches position 2. Listener 1 adds one entry per
        // raise, so the walk still ends.
        EventManager::Listen(name, [&](IArg*) {
            trace.push_back(1);
            EventManager::Listen(name, record(3));
        });
        EventManager::Listen(name, record(2));
        EventManager::Raise(name, nullptr, once);
        EXPECT_EQ(trace, (std::vector<int>{1, 2, 3})) << "once=" << once;
        EXPECT_EQ(present(name), !once) << "with once the added listener goes too";
    }
}

TEST_F(EventBusTest, CleanDuringDispatchLetsTheRunningListenerFinish) {
    // Holds three values of 42. Once the test resets its own pointer, the vector lives only as
    // long as some copy of the closure does.
    auto state = std::make_shared<std::vector<int>>(3, 42);
    EventManager::Listen(name, [&, state](IArg*) {
        // This removes the entry that holds the running callback. Reading the capture afterwards
        // works only if the dispatch keeps the callback alive itself; calling it in place in the
        // list would leave a dangling closure. Listener 2 is removed as well and does not run.
        EventManager::Clean(name);
        // The closure is gone from the bus; its captures must still be alive.
        trace.push_back((*state)[2]);
    });
    state.reset();
    EventManager::Listen(name, record(2));
    EventManager::Raise(name);
    EXPECT_EQ(trace, (std::vector<int>{42}));
    EXPECT_FALSE(present(name));
}

// The walk keeps a position and not a particular listener. Removing an entry at or before the
// current position therefore moves the rest down and skips one: when listener 1 removes itself, 2
// slides to position 0 and the walk goes on at 1, which is 3.
TEST_F(EventBusTest, DispatchGoesOnAtTheNextPositionOfTheChangedList) {
    struct Case {
        const char* what;
        std::function<void(EventBusTest&)> change;  // run by listener 1, the first one
        std::vector<int> expected;
    };
    const Case cases[] = {
        // [1(tag 7), 2, 3] -> [2, 3]: position 1 is now listener 3.
        {"removes its own tag", [](EventBusTest& t) { EventManager::CleanByTag(t.name, 7); }, {1, 3}},
        // [1, 2, 3] -> [9]: position 1 does not exist.
        {"replaces the list", [](EventBusTest& t) { EventManager::Listen(t.name, t.record(9), true); }, {1}},
        // [1, 2, 3] -> [], then the name comes back with [8, 9]: position 1 is 9.
        {"cleans and listens again",
         [](EventBusTest& t) {
             EventManager::Clean(t.name);
             EventManager::Listen(t.name, t.record(8));
             EventManager::Listen(t.name, t.record(9));
         },
         {1, 9}},
    };
    for (const Case& c : cases) {
        EventManager::clearAll();
        trace.clear();
        // Copied so that the listener owns its function and does not refer to the loop's case.
        auto change = c.change;
        // Tag 7 is there for the first case, which removes the running listener by that tag; the
        // other two cases ignore it.
        EventManager::ListenByTag(
            name,
            [this, change](IArg*) {
                trace.push_back(1);
                change(*this);
            },
            7);
        EventManager::Listen(name, record(2));
        EventManager::Listen(name, record(3));
        EventManager::Raise(name);
        EXPECT_EQ(trace, c.expected) << c.what;
    }
}

// With payload 10, the first listener raises Inner (trace size 1) and notes 10. The second sees a
// size below 2 and raises the event again with 30. That inner round adds another 20, notes 30 and
// stops, since the size is now 2. The notes read 10, 30, so the outer payload survived the raise
// inside it.
TEST_F(EventBusTest, NestedRaisesOwnTheirPayloadsSeparately) {
    std::vector<int> payloadAfterInner;
    EventManager::Listen("Inner", [&](IArg* a) { trace.push_back(static_cast<CountedArg*>(a)->id); });
    EventManager::Listen(name, [&](IArg* a) {
        const int before = CountedArg::live;
        EventManager::Raise("Inner", new CountedArg(20));
        EXPECT_EQ(CountedArg::live, before) << "the inner payload is deleted when the inner raise returns";
        payloadAfterInner.push_back(static_cast<CountedArg*>(a)->id);
    });
    EventManager::Listen(name, [&](IArg*) {
        // The same event raised again from inside its own dispatch.
        if (trace.size() < 2) EventManager::Raise(name, new CountedArg(30));
    });
    EventManager::Raise(name, new CountedArg(10));
    EXPECT_EQ(payloadAfterInner, (std::vector<int>{10, 30}));
    EXPECT_EQ(trace, (std::vector<int>{20, 20}));
    EXPECT_EQ(CountedArg::live, 0);
}

TEST_F(EventBusTest, PayloadIsDeletedWhenAListenerThrows) {
    EventManager::Listen(name, [](IArg*) { throw std::runtime_error("boom"); });
    // The exception passes through Raise to the caller, and the payload must be freed on that way
    // out too.
    EXPECT_THROW(EventManager::Raise(name, new CountedArg(1)), std::runtime_error);
    EXPECT_EQ(CountedArg::live, 0);
}

TEST_F(EventBusTest, PayloadsOfEveryKindAreDeletedThroughTheBase) {
    // Under the leak checker: any kind whose strings outlive the raise fails.
    EventManager::Listen(name, record(1));
    // The strings are long enough to need heap memory, so a payload deleted through the base
    // without running its own destructor would show up as a leak.
    EventManager::Raise(name, new String2Arg(std::string(100, 't'), std::string(100, 'x')));
    EventManager::Raise(
        name, new ChatPackArg(1, 2, std::string(64, 'u'), std::string(200, 'm'), "2024-5-3", 5, "donate",
                              "clan", 1, 2, 3, 4, std::string(40, 'r'), 0, true, false));
    EventManager::Raise(name, new TabScrollerArg(std::string(50, 'n'), nullptr));
    // This name has no listener, so it covers deletion by a raise that calls nobody.
    EventManager::Raise("Nobody", new NodeNameArg(nullptr, std::string(80, 'w')));
    EventManager::Raise(name, nullptr);
    // Four of the five raises use the listened name. The one with a null payload counts too, since
    // null is passed on to the listeners like any other argument.
    EXPECT_EQ(trace.size(), 4u);
}

TEST_F(EventBusTest, EmptyCallbacksAreRefusedWithALogLine) {
    eng::LogCapture log;
    EventManager::Listen(name, EventManager::Callback());
    EventManager::ListenByTag(name, nullptr, 3);
    // The typed lists refuse an empty callback in push_back, so a dispatch does not meet one
    // later. Calling an empty std::function would throw std::bad_function_call.
    EventManager::onErrorListeners.push_back(nullptr);
    // A refused callback must not leave an empty entry behind for the name.
    EXPECT_FALSE(present(name));
    EXPECT_TRUE(EventManager::onErrorListeners.empty());
    EXPECT_TRUE(log.contains("empty callback"));
    // One appended straight to the map is skipped rather than called.
    EventManager::namedEventsLisneters[name].push_back({EventManager::Callback(), 0});
    EventManager::Listen(name, record(1));
    EventManager::Raise(name);
    EXPECT_EQ(trace, (std::vector<int>{1}));
}

// ---- clearAll and the typed lists --------------------------------------------

TEST_F(EventBusTest, ClearAllSilencesNamedAndTypedListeners) {
    // One counter serves the named event and the typed lists, so a single list missed by clearAll
    // is enough to make it non-zero. A new typed list needs a listener and a dispatch here to be
    // covered.
    int calls = 0;
    EventManager::Listen(name, [&](IArg*) { ++calls; });
    EventManager::onConsistencyFailedListeners.push_back([&] { ++calls; });
    EventManager::onErrorListeners.push_back([&](std::string) { ++calls; });
    EventManager::onJobFinishListeners.push_back([&](Job*) { ++calls; });
    EventManager::onStorageChangeListeners.push_back([&](int) { ++calls; });
    EventManager::onFundChangeListeners.push_back([&](int, int) { ++calls; });
    EventManager::onGemChangeListeners.push_back([&](int) { ++calls; });
    EventManager::onLevelChangeListeners.push_back([&](int) { ++calls; });
    EventManager::onRespectChangeListeners.push_back([&](int) { ++calls; });
    EventManager::onBuyMissingMoneyListeners.push_back([&](int, EventManager::RetryCallback) { ++calls; });
    EventManager::onBuyMissingOilListeners.push_back([&](int, EventManager::RetryCallback) { ++calls; });
    EventManager::onLoginListeners.push_back([&] { ++calls; });

    EventManager::clearAll();
    EventManager::Raise(name, new CountedArg(1));
    EventManager::onConsistencyFailed();
    EventManager::showError("x");
    EventManager::jobFinish(nullptr);
    EventManager::onStorageChanged(1);
    EventManager::onFundChange(1, 2);
    EventManager::onGemChange(1);
    EventManager::onBuyMissingMoney(1, [] {});
    EventManager::onBuyMissingOil(1, [] {});
    // These lists are walked directly through notifyEach, which takes the same arguments as their
    // callbacks.
    EventManager::onLevelChangeListeners.notifyEach(1);
    EventManager::onRespectChangeListeners.notifyEach(1);
    EventManager::onLoginListeners.notifyEach();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(EventManager::namedEventsLisneters.empty());
}

TEST_F(EventBusTest, TypedDispatchPassesItsArgumentsInOrder) {
    std::vector<std::string> seen;
    EventManager::onFundChangeListeners.push_back(
        [&](int f, int c) { seen.push_back("a" + std::to_string(f) + "/" + std::to_string(c)); });
    EventManager::onFundChangeListeners.push_back(
        [&](int f, int c) { seen.push_back("b" + std::to_string(f) + "/" + std::to_string(c)); });
    // Takes the text by value and changes it. The next listener still sees "bank_full" without the
    // mark, so one listener cannot alter what another receives.
    EventManager::onErrorListeners.push_back([&](std::string text) {
        text += "!";  // each listener has its own copy
        seen.push_back(text);
    });
    EventManager::onErrorListeners.push_back([&](const std::string& text) { seen.push_back(text); });
    EventManager::onFundChange(900, 1000);
    EventManager::showError("bank_full");
    EXPECT_EQ(seen, (std::vector<std::string>{"a900/1000", "b900/1000", "bank_full!", "bank_full"}));
}

TEST_F(EventBusTest, BuyMissingMoneyHandsEachListenerTheRetry) {
    int retries = 0;
    int missing = 0;
    // The bus only passes the retry along; it is the listener that decides to call it, at once
    // here or not at all.
    EventManager::onBuyMissingMoneyListeners.push_back([&](int amount, EventManager::RetryCallback retry) {
        missing = amount;
        retry();
    });
    EventManager::onBuyMissingOilListeners.push_back(
        [&](int, EventManager::RetryCallback retry) { retry(); });
    EventManager::onBuyMissingMoney(250, [&] { ++retries; });
    EXPECT_EQ(missing, 250);
    EXPECT_EQ(retries, 1);
    EventManager::onBuyMissingOil(10, [&] { retries += 10; });
    // One retry from the money call plus ten from the oil call. A money retry run again by the
    // second call would give another total.
    EXPECT_EQ(retries, 11);
}

// The consistency walk checks the length of its list as it goes, while the gem walk stops at the
// entries that were there when it began. Code that adds listeners from inside a listener must know
// which kind it is in.
TEST_F(EventBusTest, OnlyTheConsistencyWalkReachesListenersAddedDuringIt) {
    EventManager::onConsistencyFailedListeners.push_back([&] {
        trace.push_back(1);
        EventManager::onConsistencyFailedListeners.push_back([&] { trace.push_back(2); });
    });
    EventManager::onConsistencyFailed();
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));

    trace.clear();
    EventManager::onGemChangeListeners.push_back([&](int) {
        trace.push_back(1);
        EventManager::onGemChangeListeners.push_back([&](int) { trace.push_back(2); });
    });
    EventManager::onGemChange(5);
    EXPECT_EQ(trace, (std::vector<int>{1})) << "an added gem listener runs from the next dispatch on";
    trace.clear();
    EventManager::onGemChange(5);
    // The first listener adds another entry in this dispatch too, but only the one added last time
    // runs, so the trace is 1, 2 and not 1, 2, 2.
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
}

TEST_F(EventBusTest, OwnersRemoveOnlyTheirOwnEntries) {
    // Owners are only compared by address, so two plain integers serve as well as real objects.
    int building = 0, hud = 0;
    EventManager::onFundChangeListeners.add([&](int, int) { trace.push_back(1); }, &building);
    EventManager::onFundChangeListeners.push_back([&](int, int) { trace.push_back(2); });
    EventManager::onFundChangeListeners.add([&](int, int) { trace.push_back(3); }, &hud);
    EventManager::onJobFinishListeners.add([&](Job*) { trace.push_back(4); }, &building);
    EventManager::onJobFinishListeners.add([&](Job*) { trace.push_back(5); }, &hud);

    // One call goes through the typed lists and returns the total removed: one fund entry and one
    // job entry make 2.
    EXPECT_EQ(EventManager::removeListenersOf(&building), 2u);
    EXPECT_EQ(EventManager::removeListenersOf(nullptr), 0u)
        << "entries without an owner are nobody's to remove";
    EventManager::onFundChange(1, 1);
    EventManager::jobFinish(nullptr);
    // The fund change gives 2 and 3, then the job gives 5. Entries 1 and 4 belonged to the removed
    // owner.
    EXPECT_EQ(trace, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(EventManager::onFundChangeListeners.countOwnedBy(&hud), 1u);
}

TEST_F(EventBusTest, AnOwnerReleasedDuringATypedDispatchIsNotCalledAfterwards) {
    // A fund change that demolishes a building: the building's own listener,
    // later in the list, must not run on a released object.
    struct Building {
        std::vector<int>* trace;
        void onFunds() { trace->push_back(2); }
    };
    auto* building = new Building{&trace};
    EventManager::onFundChangeListeners.push_back([&](int, int) {
        trace.push_back(1);
        // The entries must go before the object does, as the later listener holds a plain pointer
        // to it. Removing them in mid-walk is enough to keep that listener from being called.
        EventManager::removeListenersOf(building);
        delete building;
        building = nullptr;
    });
    // The pointer is copied into the closure because the shared variable is set to null by the
    // first listener.
    EventManager::onFundChangeListeners.add([b = building](int, int) { b->onFunds(); }, building);
    EventManager::onFundChangeListeners.push_back([&](int, int) { trace.push_back(3); });
    EventManager::onFundChange(1, 1);
    // The third listener still runs after the second was taken out, so here a removal does not
    // skip the next entry, unlike in the named lists.
    EXPECT_EQ(trace, (std::vector<int>{1, 3}));
}

TEST_F(EventBusTest, ClearAllFromATypedListenerStopsTheWalk) {
    EventManager::onErrorListeners.push_back([&](std::string) {
        trace.push_back(1);
        EventManager::clearAll();  // a scene switch started by an error
    });
    EventManager::onErrorListeners.push_back([&](std::string) { trace.push_back(2); });
    EventManager::showError("consistency_failed");
    // The second listener was in the list when the walk began, yet it does not run: clearing takes
    // effect at once, even in mid-walk.
    EXPECT_EQ(trace, (std::vector<int>{1}));
}

}  // namespace
