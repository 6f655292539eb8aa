#pragma once
// Timed actions. Each reads its start values from the target when it starts,
// so a kept action run again moves from wherever the node is then. Moves and
// scales go through the node's virtual setters, so a subclass that reacts to
// being moved (a unit that re-sorts its depth) sees every step.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Types.h"

namespace eng {

// 2D move to a point; the 3D form also moves the depth.
class MoveTo : public IntervalAction {
public:
    static MoveTo* create(double durationSeconds, Vec2 to);
    static MoveTo* create(double durationSeconds, Vec3 to);
    MoveTo* clone() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    Vec3 to_;
    Vec3 from_;
    bool withDepth_ = false;
};

class MoveBy : public IntervalAction {
public:
    static MoveBy* create(double durationSeconds, Vec2 delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    Vec2 delta_;
    Vec2 from_;
};

// Cubic Bezier from the position at start, through two control points, to
// the end point.
class BezierTo : public IntervalAction {
public:
    static BezierTo* create(double durationSeconds, Vec2 control1, Vec2 control2, Vec2 end);
    BezierTo* clone() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    Vec2 control1_, control2_, end_;
    Vec2 from_;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(double durationSeconds, float scale);
    static ScaleTo* create(double durationSeconds, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    float toX_ = 1, toY_ = 1;
    float fromX_ = 1, fromY_ = 1;
};

// Multiplies the scale at start by the factors.
class ScaleBy : public IntervalAction {
public:
    static ScaleBy* create(double durationSeconds, float factor);
    static ScaleBy* create(double durationSeconds, float factorX, float factorY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    float factorX_ = 1, factorY_ = 1;
    float fromX_ = 1, fromY_ = 1;
};

// Straight from the start angle to the given one: no wrap to the short way
// round, so 350 -> 10 turns back through 180.
class RotateTo : public IntervalAction {
public:
    static RotateTo* create(double durationSeconds, float degrees);
    RotateTo* clone() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    float to_ = 0;
    float from_ = 0;
};

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(double durationSeconds, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    float delta_ = 0;
    float from_ = 0;
};

// Moves the stored 3D rotation, each axis straight to its target.
class RotateTo3D : public IntervalAction {
public:
    static RotateTo3D* create(double durationSeconds, Vec3 degrees);
    RotateTo3D* clone() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    Vec3 to_;
    Vec3 from_;
};

// Each channel goes from its start value to the target; the value shown is
// truncated toward zero, so a tint reaches its target only at the end.
class TintTo : public IntervalAction {
public:
    static TintTo* create(double durationSeconds, Color3B color);
    TintTo* clone() const override;
    void start(Node* target) override;
    void update(float t) override;

private:
    Color3B to_;
    Color3B from_;
};

// From the opacity at start to the given one, truncated like a tint.
class FadeTo : public IntervalAction {
public:
    static FadeTo* create(double durationSeconds, std::uint8_t opacity);
    FadeTo* clone() const override;
    void start(Node* target) override;
    void update(float t) override;

protected:
    std::uint8_t to_ = 255;
    std::uint8_t from_ = 255;
};

// Fade to 255 / to 0, from the current opacity (not from 0 / 255).
class FadeIn : public FadeTo {
public:
    static FadeIn* create(double durationSeconds);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(double durationSeconds);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class Delay : public IntervalAction {
public:
    static Delay* create(double durationSeconds);
    Delay* clone() const override;
    Delay* reverse() const override;
};

// What a frame animation drives: a node that can show a picture by frame
// name. Sprites implement it; the animation on any other node does nothing
// (with a log line).
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual void showFrame(const std::string& frameName) = 0;
};

// Frame k shows from k x delay; the animation lasts frames x delay and the
// last frame stays when it ends. Frame 0 shows when the animation starts.
class FrameAnimation : public IntervalAction {
public:
    static FrameAnimation* create(std::vector<std::string> frameNames, double delayPerFrameSeconds);
    // The same over a list of names kept elsewhere and shared: a unit's eight
    // walking loops are the same names for every unit of its kind, so the
    // kinds build each list once instead of once a unit.
    using SharedFrames = std::shared_ptr<const std::vector<std::string>>;
    static FrameAnimation* create(SharedFrames frameNames, double delayPerFrameSeconds);
    FrameAnimation* clone() const override;
    FrameAnimation* reverse() const override;
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

    const std::vector<std::string>& frameNames() const { return *frames_; }
    double delayPerFrameSeconds() const { return delayPerFrame_; }

private:
    void show(std::size_t index);

    // Never null once created.
    SharedFrames frames_;
    double delayPerFrame_ = 0;
    FrameTarget* frameTarget_ = nullptr;
    std::size_t shown_ = 0;
    bool anyShown_ = false;
};

}  // namespace eng
