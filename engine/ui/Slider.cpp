/*
 * Keeps a whole-number percent and converts it both ways: percentAt turns a touch point into a
 * percent, and layoutPictures turns the percent into the ball's place and the progress width.
 * Changes to the percent go through setPercent, which clamps and lays out again without firing.
 * Touches go through slideTo, which adds the PercentChanged event when the value really moves.
 * Which ball picture shows is decided separately, from the enabled and highlighted states.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Picture.h"

namespace eng::ui {
namespace {

// Bar under progress under ball, all under what the game adds.
constexpr int kBarZ = -3;
constexpr int kProgressZ = -2;
constexpr int kBallZ = -1;

}  // namespace

Slider::Slider() = default;

Slider* Slider::create() {
    return makeObject<Slider>();
}

Slider* Slider::create(const std::string& bar, const std::string& progress, const std::string& ballNormal,
                       const std::string& ballPressed, const std::string& ballDisabled) {
    return makeObject<Slider>(bar, progress, ballNormal, ballPressed, ballDisabled);
}

bool Slider::init() {
    return init(std::string(), std::string(), std::string(), std::string(), std::string());
}

bool Slider::init(const std::string& bar, const std::string& progress, const std::string& ballNormal,
                  const std::string& ballPressed, const std::string& ballDisabled) {
    if (!Widget::init()) return false;
    // All five sprites must exist before the first load call below, because each load ends in
    // layoutPictures, which touches every one of them.
    bar_ = Sprite::create();
    progress_ = Sprite::create();
    ballNormal_ = Sprite::create();
    ballPressed_ = Sprite::create();
    ballDisabled_ = Sprite::create();
    addChild(bar_.get(), kBarZ);
    addChild(progress_.get(), kProgressZ);
    addChild(ballNormal_.get(), kBallZ);
    addChild(ballPressed_.get(), kBallZ);
    addChild(ballDisabled_.get(), kBallZ);
    setTouchEnabled(true);
    loadBarPicture(bar);
    loadProgressBarPicture(progress);
    loadBallPictures(ballNormal, ballPressed, ballDisabled);
    return true;
}

void Slider::loadBarPicture(const std::string& name) {
    showPicture(bar_.get(), name, PictureSource::File);
    // Loading a bar resizes the slider, so the ball and progress are laid out again for the new
    // width.
    Widget::setContentSize(bar_->naturalSize());
    layoutPictures();
}

void Slider::loadProgressBarPicture(const std::string& name) {
    showPicture(progress_.get(), name, PictureSource::File);
    layoutPictures();
}

void Slider::loadBallPictures(const std::string& normal, const std::string& pressed,
                              const std::string& disabled) {
    // Stored before layoutPictures, which reaches shownBallPicture and chooses by these names. An
    // empty name makes that state fall back to the normal ball.
    ballPressedName_ = pressed;
    ballDisabledName_ = disabled;
    showPicture(ballNormal_.get(), normal, PictureSource::File);
    showPicture(ballPressed_.get(), pressed, PictureSource::File);
    showPicture(ballDisabled_.get(), disabled, PictureSource::File);
    layoutPictures();
}

Sprite* Slider::shownBallPicture() const {
    // Disabled is tested first, so it wins over a highlight.
    if (!isEnabled()) return ballDisabledName_.empty() ? ballNormal_.get() : ballDisabled_.get();
    if (isHighlighted() && !ballPressedName_.empty()) return ballPressed_.get();
    return ballNormal_.get();
}

void Slider::setPercent(int percent) {
    percent_ = std::clamp(percent, 0, maxPercent_);
    layoutPictures();
}

void Slider::setMaxPercent(int maxPercent) {
    // xForPercent and layoutPictures divide by the maximum, so it must never be zero.
    maxPercent_ = std::max(maxPercent, 1);
    // Goes through setPercent even if the percent still fits, since the ball moves when the scale
    // changes: 80 under a new maximum of 50 becomes 50, and 20 moves from a fifth to two fifths of
    // the way.
    setPercent(percent_);
}

Vec2 Slider::ballPosition() const {
    return Vec2(xForPercent(percent_), contentSize().height / 2);
}

float Slider::xForPercent(int percent) const {
    return contentSize().width * static_cast<float>(percent) / static_cast<float>(maxPercent_);
}

int Slider::percentAt(Vec2 worldPoint) const {
    const float width = contentSize().width;
    // An empty bar has no scale to measure against, and this avoids dividing by zero.
    if (width <= 0) return 0;
    const float fraction = worldToLocal(worldPoint).x / width;
    // On a 200 wide bar with maximum 10, x = 150 gives 7.5 and rounds to 8. Points left of the bar
    // give a negative number, which the clamp below turns into 0.
    const long rounded = std::lround(fraction * static_cast<float>(maxPercent_));
    return static_cast<int>(std::clamp(rounded, 0L, static_cast<long>(maxPercent_)));
}

bool Slider::hitTest(Vec2 worldPoint) const {
    const Sprite* ball = shownBallPicture();
    // The ball is centred on the bar's end at 0 and at the maximum, so part of it can lie outside
    // the bar's box and must still take the touch.
    return Widget::hitTest(worldPoint) || (!ball->isEmpty() && ball->containsWorldPoint(worldPoint));
}

bool Slider::onTouchBegan(Touch* touch) {
    Widget::onTouchBegan(touch);
    // Fired before the ball moves, so a listener hears BallDown first and still reads the old
    // percent in it.
    fire(EventType::BallDown);
    slideTo(touch->location());
    return true;
}

void Slider::onTouchMoved(Touch* touch) {
    // The ball stays in the finger while it drags, even off the bar.
    slideTo(touch->location());
    // Sent for every move, even one too small to change the percent.
    fireTouchEvent(TouchEventType::Moved);
}

void Slider::onTouchEnded(Touch* touch) {
    Widget::onTouchEnded(touch);
    fire(EventType::BallUp);
}

void Slider::onTouchCancelled(Touch* touch) {
    Widget::onTouchCancelled(touch);
    fire(EventType::BallCancelled);
}

void Slider::onHighlightChanged() {
    refreshBall();
}

void Slider::onEnabledChanged() {
    refreshBall();
}

void Slider::layoutPictures() {
    const Size size = contentSize();
    fitPicture(bar_.get(), size, false);
    // The progress picture is cut at the ball: it starts at the bar's left
    // edge and is as wide as the part up to the ball.
    const Size progressSize = progress_->naturalSize();
    progress_->setAnchor(Vec2(0, 0.5f));
    progress_->setPosition(Vec2(0, size.height / 2));
    // Scaled from the progress picture's own natural width, not the bar's: 180 wide at 25 of 100
    // shows 45.
    progress_->setContentSize(
        Size(progressSize.width * static_cast<float>(percent_) / static_cast<float>(maxPercent_),
             progressSize.height));
    const Vec2 ball = ballPosition();
    // All three balls move together, so a change of state only has to switch visibility.
    for (Sprite* s : {ballNormal_.get(), ballPressed_.get(), ballDisabled_.get()}) s->setPosition(ball);
    refreshBall();
}

void Slider::refreshBall() {
    Sprite* shown = shownBallPicture();
    for (Sprite* s : {ballNormal_.get(), ballPressed_.get(), ballDisabled_.get()}) s->setVisible(s == shown);
}

void Slider::slideTo(Vec2 worldPoint) {
    const int next = percentAt(worldPoint);
    // Small movements within one percent fire nothing.
    if (next == percent_) return;
    setPercent(next);
    fire(EventType::PercentChanged);
}

void Slider::fire(EventType type) {
    // The callback may drop the last outside reference to the slider; this one keeps it alive
    // until the call returns.
    RefPtr<Slider> keep(this);
    // Called through a copy, so the callback can replace itself with setEventCallback while it is
    // running.
    auto callback = eventCallback_;
    if (callback) callback(this, type);
}

}  // namespace eng::ui
