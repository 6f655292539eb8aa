/*
 * Keeps a timed action consistent with its hosts and its bar. The constructor copies the data and
 * starts watching the target; watchHosts must run again after a pointer changes, and forgetHosts
 * relies on the handles it made. configureJob builds the display and update refreshes it from the
 * remaining time. The destructor repeats the cleanup that JobManager does when a job ends, so both
 * cleanup steps must bear being run twice.
 */
#include "base/Job.h"

#include "core/JobTimeText.h"

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "base/Building.h"
#include "core/IGameObj.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Types.h"

namespace {
constexpr const char* kTag = "Job";

// int(x) for the time texts and prices, without the undefined behaviour of
// converting a NaN or an out-of-range float.
int wholeSeconds(float seconds) {
    // NaN fails both comparisons below and would reach the cast, so it is sorted out first.
    if (std::isnan(seconds)) return 0;
    // INT_MAX becomes 2147483648 as a float, so >= also stops the first value that no longer fits
    // an int.
    if (seconds >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (seconds <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(seconds);
}
}  // namespace

Job::Job(int clientJid, IGameObj* target, float totalSeconds, float remainingSeconds,
         const rapidjson::Value& data, const char* name, Action onFinish, Action onCancel,
         UpdateAction onUpdate)
    : clientJid(clientJid),
      target(target),
      totalSeconds(totalSeconds),
      remainingSeconds(remainingSeconds),
      onFinish(std::move(onFinish)),
      onCancel(std::move(onCancel)),
      onUpdate(std::move(onUpdate)) {
    this->data.CopyFrom(data, this->data.GetAllocator());
    // The parent is still null here; one set later is picked up by the next watchHosts call, at
    // the latest when the job is added.
    watchHosts();
    // The parameters were moved from, so only the members tell whether an action was given.
    if (!this->onFinish || !this->onCancel)
        eng::Log::warn(kTag, std::string(name ? name : "job") + " " + std::to_string(clientJid) +
                                 " was made without its finish or cancel action");
}

Job::~Job() {
    forgetHosts();
    removeProgressDisplay();
}

// An unchanged pointer keeps its first handle: its object may have been released since, and a new
// handle may only be made from a live object.
void Job::watchHosts() {
    if (target != watchedTarget_) {
        watchedTarget_ = target;
        targetAlive_ = eng::WeakRef<IGameObj>(target);
    }
    if (parent != watchedParent_) {
        watchedParent_ = parent;
        parentAlive_ = eng::WeakRef<IGameObj>(parent);
    }
}

void Job::forgetHosts() {
    // A pointer changed since it was last watched is taken as it is: only
    // the watched ones can be told dead from alive.
    IGameObj* targetNow = target == watchedTarget_ ? targetAlive_.get() : target;
    IGameObj* parentNow = parent == watchedParent_ ? parentAlive_.get() : parent;
    if (targetNow && targetNow->job == this) targetNow->job = nullptr;
    if (parentNow && parentNow->job == this) parentNow->job = nullptr;
}

const rapidjson::Value& Job::emptyData() {
    static const rapidjson::Value empty("");
    return empty;
}

int Job::progressPercent() const {
    // A zero-length (or broken) job is as good as done: show the last step
    // before full instead of dividing by zero.
    if (!(totalSeconds > 0) || std::isnan(remainingSeconds)) return 99;
    // Flooring the remaining share rounds the shown share up: 50 of 200 seconds left gives 75, and
    // 299 of 300 left gives 100 - 99 = 1.
    const float shown = 100.0f - std::floor(remainingSeconds * 100.0f / totalSeconds);
    const int percent = wholeSeconds(shown);
    // With 0.5 of 100 seconds left the formula already gives 100, which is held at 99 until the
    // job really ends.
    return percent < 99 ? percent : 99;
}

void Job::configureJob(eng::Sprite* /*unused*/) {
    // This also turns showsProgress off, and nothing below turns it on again: the caller must set
    // it before update refreshes the new display.
    removeProgressDisplay();

    barBackground = eng::Sprite::create(kBarEmptyPicture);
    eng::Sprite* fill = eng::Sprite::create(kBarFullPicture);
    bar = fill ? eng::ProgressTimer::create(fill) : nullptr;
    if (bar) {
        bar->setKind(eng::ProgressTimer::Kind::Bar);
        bar->setMidpoint(eng::Vec2(0, 0));
        bar->setBarChangeRate(eng::Vec2(1, 0));
        bar->setPercentage(static_cast<float>(progressPercent()));
    }
    timeLabel = eng::Label::createWithSystemFont("Hello World", kTimeFont, kTimeFontSize);
    if (timeLabel) {
        timeLabel->setString(createLabel(wholeSeconds(remainingSeconds)));
        timeLabel->setPosition(0, -5);
        timeLabel->enableOutline(eng::Color4B(0, 0, 0, 255), 2);
    }

    barNode = eng::Node::create();
    if (barBackground) barNode->addChild(barBackground.get());
    if (bar) barNode->addChild(bar.get());
    if (timeLabel) barNode->addChild(timeLabel.get());

    // Measured on the unscaled fill picture: one 400 wide gives a scale of 0.5. Without a width
    // the division is skipped and the parts keep their own size.
    const float fullWidth = fill ? fill->boundingBox().size.width : 0;
    if (fullWidth > 0) {
        const float scale = kBarWidth / fullWidth;
        if (timeLabel) timeLabel->setScale(scale);
        setScale(scale);
    } else {
        eng::Log::warn(kTag, std::string("no picture \"") + kBarFullPicture + "\"; the bar is not scaled");
    }
}

// The time label is left out, so a later call changes the bar but not the text size that
// configureJob set.
void Job::setScale(float scale) {
    if (barBackground) barBackground->setScale(scale);
    if (bar) bar->setScale(scale);
}

void Job::update() {
    if (onUpdate) onUpdate(this);
    // Read after onUpdate, which runs even without a display and may itself have switched the
    // display off.
    if (!showsProgress) return;
    if (bar) bar->setPercentage(static_cast<float>(progressPercent()));
    if (timeLabel) timeLabel->setString(createLabel(wholeSeconds(remainingSeconds)));
}

void Job::removeProgressDisplay() {
    showsProgress = false;
    // The node may never have been added to the world, or may have been taken out already. Once
    // the references are reset, another call finds nothing to do.
    if (barNode && barNode->parent()) barNode->removeFromParent(true);
    barNode.reset();
    timeLabel.reset();
    bar.reset();
    barBackground.reset();
}

std::string Job::createLabel(int seconds) {
    // One formatter for every time text, so the job bars and the UI kit's
    // labels never drift apart.
    return jobTimeText(seconds);
}
