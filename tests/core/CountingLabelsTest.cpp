// The two labels that change their own text: the counter that rolls towards
// its value a tenth at a time, and the time stamp that says how long ago (or
// until when) a moment is and refreshes on every Passed5Seconds.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/JobTimeText.h"
#include "core/Lang.h"
#include "core/ScoreLabel.h"
#include "core/TimestampLabel.h"
#include "engine/Clock.h"
#include "engine/MissingAssets.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/testing/Harness.h"

namespace {

// Bitmap font that counter() gives its labels. ACounterStartsAtZeroInTheHudFont also checks that
// it loads with no missing asset, so a wrong path here fails that test.
constexpr const char* kHudFont = "fonts/BitmapBerlinB.fnt";
// The fixed present, in seconds. SetUp puts the manual clock on it, so a stamp made for kNow - 10
// is exactly ten seconds old.
constexpr std::int64_t kNow = 1714745229;

// A stamp for the tag tests, which read just its tag; the moment 0 and the empty size play no part
// there.
TimestampLabel* makeStamp() {
    return TimestampLabel::create(0, "fonts/Yekan.ttf", 20, eng::Size(), eng::TextHAlign::Center,
                                  eng::TextVAlign::Center);
}

// The labels of a process share one tag counter, above the tags pages use;
// whatever labels earlier tests made, each next one takes the next tag.
TEST(TimestampTagTest, EachLabelTakesTheNextTagAboveOneMillion) {
    eng::testing::Harness harness;
    EventManager::clearAll();
    const int start = TimestampLabel::sTimestampStaticTag;
    ASSERT_GE(start, 1000000);
    eng::RefPtr<TimestampLabel> first(makeStamp());
    eng::RefPtr<TimestampLabel> second(makeStamp());
    EXPECT_EQ(first->getListenerTag(), start);
    EXPECT_EQ(second->getListenerTag(), start + 1);
    // The counter holds the next tag to give out, not the last one given: from 1000000 the two
    // labels take 1000000 and 1000001, and it ends on 1000002.
    EXPECT_EQ(TimestampLabel::sTimestampStaticTag, start + 2);
    EventManager::clearAll();
}

// The first label of a process takes one million: checked in a process of
// its own, so the order of the tests here does not matter.
TEST(TimestampTagTest, TheFirstLabelOfAProcessTakesOneMillion) {
    // The threadsafe style runs the test binary afresh for the child, so its static counter is at
    // its first value. A plain fork would inherit a counter that earlier tests had already moved
    // on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report back just through its exit code, so the check on the tag is turned into
    // 0 or 1 there.
    EXPECT_EXIT(
        {
            eng::testing::Harness harness;
            eng::RefPtr<TimestampLabel> first(makeStamp());
            std::exit(first->getListenerTag() == 1000000 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct TimeTextCase {
    int seconds;
    const char* text;
};

class JobTimeTextTest : public ::testing::TestWithParam<TimeTextCase> {};

// At most two units are written and smaller ones dropped: 3661 s is 1h 1m and its last second is
// lost. A unit that is zero is left out, so 3600 gives "1h". The rows sit on both sides of each
// change of unit, such as 59 and 60 or 86399 and 86400.
TEST_P(JobTimeTextTest, WritesWholeUnits) {
    EXPECT_EQ(jobTimeText(GetParam().seconds), GetParam().text);
}

// Whole days end with a blank: the game's own text.
INSTANTIATE_TEST_SUITE_P(Table, JobTimeTextTest,
                         ::testing::Values(TimeTextCase{0, "0 s"}, TimeTextCase{59, "59 s"},
                                           TimeTextCase{60, "1m"}, TimeTextCase{61, "1m 1s"},
                                           TimeTextCase{3599, "59m 59s"}, TimeTextCase{3600, "1h"},
                                           TimeTextCase{3661, "1h 1m"}, TimeTextCase{86399, "23h 59m"},
                                           TimeTextCase{86400, "1d "}, TimeTextCase{90000, "1d 1h"},
                                           TimeTextCase{-3, "-3 s"}));

// Labels are hung in a scene that the harness steps by hand, with time standing on kNow until a
// test moves it. Counters move with the frames, stamps with the clock and the Passed5Seconds
// event, so a test drives the two kinds separately.
class CountingLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listeners are static and outlive a test; leftovers would spoil the counts that
        // timestampListeners() returns.
        EventManager::clearAll();
        eng::MissingAssets::clear();
        eng::Clock::setManual(static_cast<double>(kNow));
        scene = harness.pushEmptyScene();
        // One counting step per frame.
        harness.setFrameSeconds(ScoreLabel::kTickSeconds);
    }
    void TearDown() override {
        // The manual time is global too, so it is handed back before the next test.
        eng::Clock::useSystem();
        EventManager::clearAll();
    }

    // The default "$" holds no number and so counts as zero, yet differs from "0", which lets a
    // test see whether the text was rewritten. Returns null when the label could not be made.
    ScoreLabel* counter(const std::string& text = "$") {
        ScoreLabel* label = ScoreLabel::create(text, kHudFont, 0, eng::TextHAlign::Center, eng::Vec2());
        if (label) scene->addChild(label);
        return label;
    }

    // The text after every tick until the counting stops.
    std::vector<int> countTo(ScoreLabel* label, int value) {
        label->setScore(value);
        std::vector<int> shown;
        // The guard ends a count that never settles; the check after the loop then reports it
        // instead of the test hanging.
        for (int guard = 0; label->isCounting() && guard < 1000; ++guard) {
            const std::string before = label->string();
            harness.stepFrames(1);
            // Texts that did not change are skipped, so a tick that merely ends the counting adds
            // nothing to the list. This also keeps a starting "$" away from stoi, which would
            // throw on it.
            if (label->string() != before) shown.push_back(std::stoi(label->string()));
        }
        EXPECT_FALSE(label->isCounting());
        return shown;
    }

    // Takes the moment itself, not an offset from now. Making a stamp raises Passed5Seconds, so
    // the stamps already in the scene are refreshed as well.
    TimestampLabel* stamp(std::int64_t time) {
        TimestampLabel* label = TimestampLabel::create(time, "fonts/Yekan.ttf", 20, eng::Size(60, 20),
                                                       eng::TextHAlign::Center, eng::TextVAlign::Bottom);
        if (label) scene->addChild(label);
        return label;
    }

    // Counts the listeners of the event under any tag, not just those of stamps. An event nobody
    // has listened to may have no entry, which counts as zero.
    static std::size_t timestampListeners() {
        auto it = EventManager::namedEventsLisneters.find(EventManager::Passed5Seconds);
        return it == EventManager::namedEventsLisneters.end() ? 0 : it->second.size();
    }

    eng::testing::Harness harness;
    eng::Scene* scene = nullptr;
};

TEST_F(CountingLabelsTest, ACounterStartsAtZeroInTheHudFont) {
    ScoreLabel* label = counter();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->string(), "$");
    EXPECT_EQ(label->getShown(), 0);
    EXPECT_EQ(label->getTarget(), 0);
    EXPECT_EQ(label->kind(), eng::Label::Kind::Bitmap);
    EXPECT_EQ(label->fontName(), kHudFont);
    EXPECT_FALSE(label->isCounting());
    EXPECT_EQ(eng::MissingAssets::count(), 0u);
}

TEST_F(CountingLabelsTest, ACounterMadeWithANumberStartsFromIt) {
    ScoreLabel* label = counter("250");
    EXPECT_EQ(label->getShown(), 250);
    // Counting to the value already shown writes no new text, hence the empty list.
    EXPECT_EQ(countTo(label, 250), (std::vector<int>{}));
    EXPECT_EQ(label->string(), "250");
}

TEST_F(CountingLabelsTest, ACounterNeedsItsFont) {
    EXPECT_EQ(ScoreLabel::create("0", "fonts/NoSuchFont.fnt", 0, eng::TextHAlign::Center, eng::Vec2()),
              nullptr);
    EXPECT_TRUE(eng::MissingAssets::contains("fonts/NoSuchFont.fnt"));
}

TEST_F(CountingLabelsTest, TheTextSetsTheShownValue) {
    ScoreLabel* label = counter();
    // The leading number is read and the rest ignored, as in "12abc", which gives 12; a text
    // without one gives 0. The text itself stays as it was set.
    const std::pair<const char*, int> cases[] = {
        {"250", 250}, {"  -7", -7}, {"12abc", 12}, {"abc", 0}, {"", 0}};
    for (const auto& [text, value] : cases) {
        label->setString(text);
        EXPECT_EQ(label->getShown(), value) << '"' << text << '"';
        EXPECT_EQ(label->string(), text);
    }
}

TEST_F(CountingLabelsTest, CountsUpATenthOfTheGapPerTickAtLeastTwo) {
    ScoreLabel* label = counter();
    // The tenth is cut to a whole number: the gap of 100 gives 10, then 90 gives 9, then 81 gives
    // 8. From 72 the gap is 28, whose tenth is 2, and from there the least step of 2 carries it to
    // 100.
    EXPECT_EQ(countTo(label, 100), (std::vector<int>{10, 19, 27, 34, 40, 46, 51, 55, 59, 63, 66, 69, 72, 74,
                                                     76, 78, 80, 82, 84, 86, 88, 90, 92, 94, 96, 98, 100}));
    EXPECT_EQ(label->getShown(), 100);
    EXPECT_EQ(label->getTarget(), 100);
}

TEST_F(CountingLabelsTest, CountsDownTheMirrorImageAndEndsOnTheTarget) {
    ScoreLabel* label = counter("100");
    const std::vector<int> shown = countTo(label, 0);
    // The indexes below need these entries, so a shorter list has to end the test here.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], 90);
    EXPECT_EQ(shown[1], 81);
    EXPECT_EQ(shown[shown.size() - 2] - shown.back(), 2);
    EXPECT_EQ(shown.back(), 0);
}

TEST_F(CountingLabelsTest, ASmallGapIsCappedAtTheTarget) {
    ScoreLabel* label = counter("0");
    // The least step of 2 would pass 1, so it is cut to the target.
    EXPECT_EQ(countTo(label, 1), (std::vector<int>{1}));
    // Setting the text also sets the shown value, so the next count starts from 0 again.
    label->setString("0");
    EXPECT_EQ(countTo(label, -2), (std::vector<int>{-2}));
    // From 1 to -2 the first step of 2 falls short.
    label->setString("1");
    EXPECT_EQ(countTo(label, -2), (std::vector<int>{-1, -2}));
}

TEST_F(CountingLabelsTest, AScoreAlreadyShownStopsAtTheFirstTickWithTheTextUnchanged) {
    ScoreLabel* label = counter("$");
    label->setScore(0);
    // setScore starts the counting even when nothing is to be done; the first tick finds the gap
    // empty and stops without writing "0" over the "$".
    EXPECT_TRUE(label->isCounting());
    harness.stepFrames(1);
    EXPECT_FALSE(label->isCounting());
    EXPECT_EQ(label->string(), "$");
}

TEST_F(CountingLabelsTest, ANewScoreWhileCountingTurnsTheCountAround) {
    ScoreLabel* label = counter("0");
    label->setScore(100);
    harness.stepFrames(2);
    // Two ticks up from 0 give 10 and then 19, so the way back starts from 19 and not from 100.
    EXPECT_EQ(label->getShown(), 19);
    EXPECT_EQ(countTo(label, 0).back(), 0);
    EXPECT_EQ(label->getTarget(), 0);
}

TEST_F(CountingLabelsTest, TheWidestGapCountsWithoutOverflow) {
    // The gap is 4294967295, which does not fit an int, so the difference has to be taken in a
    // wider type.
    ScoreLabel* label = counter(std::to_string(INT_MIN));
    label->setScore(INT_MAX);
    int ticks = 0;
    // Each tick takes about a tenth off the gap, so even this one closes in roughly 200 ticks,
    // well under the limit. The ticks are called directly, without frames.
    while (label->getShown() != INT_MAX && ticks < 1000) {
        label->updateScore(0.05f);
        ++ticks;
    }
    EXPECT_EQ(label->getShown(), INT_MAX);
    EXPECT_EQ(label->string(), std::to_string(INT_MAX));
}

TEST_F(CountingLabelsTest, AStampSaysHowLongAgoOrUntilWhen) {
    struct Case {
        std::int64_t offset;  // the moment minus now
        std::string text;
    };
    // The suffix follows the sign of the offset, and a moment that is exactly now has none. The
    // second row is 176400 s, two days and one hour.
    const Case cases[] = {
        {-90, jobTimeText(90) + " " + Lang::getString("ago")},
        {-(2 * 86400 + 3600), "2d 1h " + Lang::getString("ago")},
        {0, jobTimeText(0)},
        {3600, "1h " + Lang::getString("later")},
    };
    for (const Case& c : cases) {
        TimestampLabel* label = stamp(kNow + c.offset);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->string(), c.text) << c.offset;
    }
    EXPECT_EQ(stamp(kNow)->string(), "0 s");
}

TEST_F(CountingLabelsTest, AMomentBeyondTheTimerRangeReadsAsTheLongestTime) {
    // Half of INT64_MIN leaves room to subtract the present without overflowing 64 bits, while the
    // result is still far outside an int and is capped at INT_MAX seconds.
    TimestampLabel* label = stamp(INT64_MIN / 2);
    EXPECT_EQ(label->string(), jobTimeText(INT_MAX) + " " + Lang::getString("ago"));
}

TEST_F(CountingLabelsTest, EveryStampRefreshesOnPassed5Seconds) {
    TimestampLabel* older = stamp(kNow - 10);
    TimestampLabel* newer = stamp(kNow);
    EXPECT_EQ(older->string(), "10 s " + Lang::getString("ago"));

    eng::Clock::advance(50);
    // Moving the clock alone changes no text; the stamp is rewritten when the event comes. Then 10
    // + 50 seconds read as "1m".
    EXPECT_EQ(older->string(), "10 s " + Lang::getString("ago"));
    EventManager::Raise(EventManager::Passed5Seconds);
    EXPECT_EQ(older->string(), "1m " + Lang::getString("ago"));
    EXPECT_EQ(newer->string(), "50 s " + Lang::getString("ago"));

    // Making a stamp raises the event too, so the others catch up.
    eng::Clock::advance(5);
    stamp(kNow);
    EXPECT_EQ(older->string(), "1m 5s " + Lang::getString("ago"));
}

TEST_F(CountingLabelsTest, AStampStopsListeningWhenItGoes) {
    TimestampLabel* kept = stamp(kNow);
    TimestampLabel* dropped = stamp(kNow);
    // A listener under a small tag that belongs to no stamp: it must still be there after the
    // dropped stamp takes its own away, which is why the count goes from 3 to 2.
    EventManager::ListenByTag(
        EventManager::Passed5Seconds, [](IArg*) {}, 7);
    EXPECT_EQ(timestampListeners(), 3u);

    dropped->removeFromParent();
    harness.stepFrames(1);  // the pool lets go of it
    EXPECT_EQ(timestampListeners(), 2u);
    // Had the dropped stamp left its listener behind, this would call into a label that is gone.
    EventManager::Raise(EventManager::Passed5Seconds);
    EXPECT_EQ(kept->string(), "0 s");
}

}  // namespace
