#pragma once
// A label that says how long ago a moment was ("5m 3s ago"), or how long
// until it comes ("2h later"), in the job timer's format followed by the
// language's word. Log rows, chat rows, gang, war, duel and challenge pages
// show them; every label refreshes itself whenever Passed5Seconds is raised
// (the server link raises it before each ping), so none needs a timer.

#include <cstdint>
#include <string>

#include "engine/Label.h"
#include "engine/Types.h"

class TimestampLabel : public eng::Label {
public:
    // Each label listens under a tag of its own so that its destructor can
    // remove exactly its listener; the numbers start high, clear of the small
    // tags pages use.
    static inline int sTimestampStaticTag = 1000000;

    // Public only for the factory; use create.
    TimestampLabel() = default;
    // Autoreleased; none when the label cannot initialise. The time is in
    // seconds since the epoch. Creating a label raises Passed5Seconds, so
    // every living label (this one included) shows the current text.
    static TimestampLabel* create(std::int64_t time, const std::string& font, float fontSize,
                                  eng::Size dimensions, eng::TextHAlign hAlignment,
                                  eng::TextVAlign vAlignment);
    bool init(std::int64_t time, const std::string& font, float fontSize, eng::Size dimensions,
              eng::TextHAlign hAlignment, eng::TextVAlign vAlignment);

    // Rewrites the text from the engine clock.
    virtual void updateInfo();

    std::int64_t getTime() const { return time_; }
    int getListenerTag() const { return tag_; }

protected:
    ~TimestampLabel() override;

private:
    std::int64_t time_ = 0;
    int tag_ = 0;
    bool listening_ = false;
};
