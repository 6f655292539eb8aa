#include "core/TimestampLabel.h"

#include <cmath>
#include <limits>

#include "core/EventManager.h"
#include "core/JobTimeText.h"
#include "core/Lang.h"
#include "engine/Clock.h"
#include "engine/Ref.h"

namespace {

// Whole seconds for the timer text; a gap beyond the int range (a corrupt
// time from the server) reads as the largest one rather than overflowing.
int wholeSeconds(double seconds) {
    const double magnitude = std::fabs(seconds);
    if (!(magnitude < static_cast<double>(std::numeric_limits<int>::max()))) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(magnitude);
}

}  // namespace

TimestampLabel* TimestampLabel::create(std::int64_t time, const std::string& font, float fontSize,
                                       eng::Size dimensions, eng::TextHAlign hAlignment,
                                       eng::TextVAlign vAlignment) {
    return eng::makeObject<TimestampLabel>(time, font, fontSize, dimensions, hAlignment, vAlignment);
}

bool TimestampLabel::init(std::int64_t time, const std::string& font, float fontSize, eng::Size dimensions,
                          eng::TextHAlign hAlignment, eng::TextVAlign vAlignment) {
    if (!initWithTTF("0", font, fontSize, dimensions, hAlignment, vAlignment)) return false;
    time_ = time;
    tag_ = sTimestampStaticTag++;
    // Weak: the destructor removes the listener, but a label destroyed while
    // the event is being dispatched must not be reached in that dispatch.
    eng::WeakRef<TimestampLabel> self(this);
    EventManager::ListenByTag(
        EventManager::Passed5Seconds,
        [self](IArg*) {
            if (TimestampLabel* label = self.get()) label->updateInfo();
        },
        tag_);
    listening_ = true;
    EventManager::Raise(EventManager::Passed5Seconds);
    return true;
}

TimestampLabel::~TimestampLabel() {
    if (listening_) EventManager::CleanByTag(EventManager::Passed5Seconds, tag_);
}

void TimestampLabel::updateInfo() {
    const double elapsed = static_cast<double>(eng::Clock::nowSeconds()) - static_cast<double>(time_);
    if (elapsed == 0) {
        setString(jobTimeText(0));
        return;
    }
    const std::string word = Lang::getString(elapsed > 0 ? "ago" : "later");
    setString(jobTimeText(wholeSeconds(elapsed)) + " " + word);
}
