// One job on its own: the time text, the bar's percentage, the progress
// display it builds and refreshes, and that the display leaves the world
// with the job and never piles up.

#include "base/Job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace {

// A job owned by the handle alone (the creator's reference is dropped).
eng::RefPtr<Job> makeJob(float total, float remaining, Job::UpdateAction onUpdate = nullptr) {
    // A new job starts with one reference and the handle adds a second. Releasing the first leaves
    // the handle as sole owner, so resetting it destroys the job at once, which the display tests
    // rely on.
    eng::RefPtr<Job> job(new Job(
        7, nullptr, total, remaining, Job::emptyData(), "test", [] {}, [] {}, std::move(onUpdate)));
    job->release();
    return job;
}

struct LabelCase {
    int seconds;
    const char* text;
};

class JobLabelTest : public ::testing::TestWithParam<LabelCase> {};

// At most two units are written and the rest is cut off, not rounded: 3661 s gives "1h 1m" without
// its last second, and 90061 s gives "1d 1h". A zero second unit is left out, so 60 s is "1m".
// Negative times fall under the plain seconds form.
TEST_P(JobLabelTest, WritesWholeUnits) {
    EXPECT_EQ(Job::createLabel(GetParam().seconds), GetParam().text);
}

// Whole days end with a blank: the game's own text.
INSTANTIATE_TEST_SUITE_P(Table, JobLabelTest,
                         ::testing::Values(LabelCase{0, "0 s"}, LabelCase{59, "59 s"}, LabelCase{60, "1m"},
                                           LabelCase{61, "1m 1s"}, LabelCase{3599, "59m 59s"},
                                           LabelCase{3600, "1h"}, LabelCase{3661, "1h 1m"},
                                           LabelCase{7199, "1h 59m"}, LabelCase{86399, "23h 59m"},
                                           LabelCase{86400, "1d "}, LabelCase{90000, "1d 1h"},
                                           LabelCase{90061, "1d 1h"}, LabelCase{-3, "-3 s"}));

struct PercentCase {
    float total;
    float remaining;
    int percent;
};

class JobPercentTest : public ::testing::TestWithParam<PercentCase> {};

// A running job must not look finished, so the value stops at 99: with 0.4 of 100 s left, 99.6 %
// is done, yet 99 is shown. A total of zero or less also gives 99. NaN needs care because turning
// it into an int is undefined.
TEST_P(JobPercentTest, NeverShowsFullWhileRunning) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(makeJob(c.total, c.remaining)->progressPercent(), c.percent)
        << c.remaining << " of " << c.total;
}

INSTANTIATE_TEST_SUITE_P(Table, JobPercentTest,
                         ::testing::Values(PercentCase{100, 100, 0}, PercentCase{100, 30, 70},
                                           PercentCase{100, 0.4f, 99}, PercentCase{100, 0, 99},
                                           PercentCase{100, -2, 99}, PercentCase{60, 59.5f, 1},
                                           // A zero-length job must not divide by zero.
                                           PercentCase{0, 0, 99}, PercentCase{0, -1, 99},
                                           PercentCase{-5, 3, 99}, PercentCase{100, NAN, 99}));

class JobDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Director::instance().reset(); }
    // The pool is drained first so that nodes waiting for their release are gone before the
    // director is reset.
    void TearDown() override {
        eng::AutoreleasePool::drain();
        eng::Director::instance().reset();
    }
};

TEST_F(JobDisplayTest, BuildsBackgroundBarAndLabelTwoHundredWide) {
    // The odd fraction shows how both displays treat part of a second: 30.7 s left reads "30 s",
    // and the bar stands at 70 although 69.3 % is done.
    eng::RefPtr<Job> job = makeJob(100, 30.7f);
    job->configureJob();
    ASSERT_TRUE(job->barNode);
    ASSERT_TRUE(job->bar);
    ASSERT_TRUE(job->barBackground);
    ASSERT_TRUE(job->timeLabel);
    EXPECT_FALSE(job->showsProgress) << "the building turns the display on";

    // Children are kept in the order they are drawn, so the empty picture has to come first and
    // the text last, or the bar would cover it.
    const std::vector<eng::Node*> children = job->barNode->children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], job->barBackground.get());
    EXPECT_EQ(children[1], job->bar.get());
    EXPECT_EQ(children[2], job->timeLabel.get());

    EXPECT_EQ(job->barBackground->pictureName(), Job::kBarEmptyPicture);
    EXPECT_EQ(job->bar->sprite()->pictureName(), Job::kBarFullPicture);
    EXPECT_EQ(job->bar->kind(), eng::ProgressTimer::Kind::Bar);
    EXPECT_EQ(job->bar->midpoint(), eng::Vec2(0, 0));
    EXPECT_EQ(job->bar->barChangeRate(), eng::Vec2(1, 0));
    EXPECT_FLOAT_EQ(job->bar->percentage(), 70);
    // The width comes from scaling the picture to the wanted size, hence the tolerance. The label
    // is a sibling of the bar, not its child, and doesn't inherit that scale; it has to be given
    // the same one.
    EXPECT_NEAR(job->bar->boundingBox().size.width, Job::kBarWidth, 1e-3);
    EXPECT_FLOAT_EQ(job->timeLabel->scale(), job->bar->scale());

    EXPECT_EQ(job->timeLabel->string(), "30 s");
    EXPECT_EQ(job->timeLabel->fontName(), Job::kTimeFont);
    EXPECT_FLOAT_EQ(job->timeLabel->fontSize(), Job::kTimeFontSize);
    EXPECT_EQ(job->timeLabel->position(), eng::Vec2(0, -5));
    EXPECT_TRUE(job->timeLabel->hasOutline());
    EXPECT_FLOAT_EQ(job->timeLabel->outlineWidth(), 2);
}

TEST_F(JobDisplayTest, UpdateRefreshesOnlyWhileShown) {
    std::vector<float> updates;
    eng::RefPtr<Job> job = makeJob(100, 80, [&updates](Job* j) { updates.push_back(j->remainingSeconds); });
    job->configureJob();
    // The update action runs whether or not the display is shown; just the label and the bar wait
    // for `showsProgress`. They still show the 80 s from `configureJob`, that is 20 %, and move to
    // 75 s and 25 % after the next update.
    job->remainingSeconds = 75;
    job->update();
    EXPECT_EQ(updates, (std::vector<float>{75}));
    EXPECT_EQ(job->timeLabel->string(), "1m 20s") << "a hidden display keeps its text";
    EXPECT_FLOAT_EQ(job->bar->percentage(), 20);

    job->showsProgress = true;
    job->update();
    EXPECT_EQ(updates.size(), 2u);
    EXPECT_EQ(job->timeLabel->string(), "1m 15s");
    EXPECT_FLOAT_EQ(job->bar->percentage(), 25);

    // Without a display an update only runs the action.
    eng::RefPtr<Job> bare = makeJob(10, 5);
    // The flag alone builds nothing. `update` must check that the nodes exist, because the flag
    // can be set on a job that was never configured.
    bare->showsProgress = true;
    bare->update();
    EXPECT_FALSE(bare->barNode);
}

TEST_F(JobDisplayTest, ConfiguringAgainReplacesTheOldDisplay) {
    eng::RefPtr<eng::Layer> world(eng::Layer::create());
    eng::RefPtr<Job> job = makeJob(100, 50);
    for (int drag = 0; drag < 3; ++drag) {
        // Each call makes a new `barNode` and must first detach the old one from its parent, which
        // would otherwise keep it. The caller has to add the new node to the world again.
        job->configureJob();
        world->addChild(job->barNode.get(), 11000);
    }
    EXPECT_EQ(world->children().size(), 1u) << "hidden bars piled up";
    EXPECT_EQ(world->children()[0], job->barNode.get());

    job->removeProgressDisplay();
    EXPECT_TRUE(world->children().empty());
    EXPECT_FALSE(job->barNode);
}

TEST_F(JobDisplayTest, TheDisplayLeavesTheWorldWithTheJob) {
    eng::RefPtr<eng::Layer> world(eng::Layer::create());
    eng::RefPtr<Job> job = makeJob(100, 50);
    job->configureJob();
    world->addChild(job->barNode.get(), 11000);
    job->showsProgress = true;
    // The world holds its own reference to the bar, so releasing the job's handle would not be
    // enough: the job has to take the node out of its parent when it is destroyed.
    job.reset();
    EXPECT_TRUE(world->children().empty());
}

TEST_F(JobDisplayTest, DataIsCopied) {
    rapidjson::Document params;
    params.Parse(R"({"unit": 5, "slot": "a"})");
    eng::RefPtr<Job> job(new Job(
        3, nullptr, 10, 10, params, "restored", [] {}, [] {}));
    job->release();
    // Clearing the source shows that the job owns a deep copy. A rapidjson value lives in the
    // allocator of its document, so a job that merely referred to `params` would depend on the
    // caller keeping it.
    params.SetNull();
    ASSERT_TRUE(job->data.IsObject());
    EXPECT_EQ(job->data["unit"].GetInt(), 5);
    // A job without parameters holds a JSON string, not an object or null. Code that looks up
    // members in `data` must check `IsObject` first.
    EXPECT_TRUE(makeJob(1, 1)->data.IsString());
    EXPECT_STREQ(makeJob(1, 1)->data.GetString(), "");
}

}  // namespace
