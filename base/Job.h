#pragma once
// One timed action of the game: building or upgrading a structure, hiring or
// upgrading a unit, building a weapon, healing. The time runs on the device
// (JobManager::tick counts it down); the server keeps its own copy, told by
// the request of the action that made the job and by the cancel and
// gem-finish requests. A job ends exactly once: completed (onFinish),
// cancelled (onCancel) or dropped (JobManager::removeJob).
//
// Jobs are reference counted but are not nodes. JobManager owns every job it
// lists; the job points at its target and its hosting building without
// owning them, and they point back through their `job` member, which the
// job clears when it ends. The progress display (a bar with a time label) is
// made by configureJob and put into the world by the building; the job
// keeps its nodes and takes them out of the world when it ends.

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "engine/Ref.h"

namespace eng {
class Label;
class Node;
class ProgressTimer;
class Sprite;
}  // namespace eng

class Building;
class IGameObj;

class Job : public eng::Ref {
public:
    using Action = std::function<void()>;
    using UpdateAction = std::function<void(Job*)>;

    static constexpr const char* kBarEmptyPicture = "loadingBarEmpty.png";
    static constexpr const char* kBarFullPicture = "loadingBarFull.png";
    static constexpr const char* kTimeFont = "fonts/BadabomBBFixed.ttf";
    static constexpr float kTimeFontSize = 100;
    // Width of the bar in world units before the building enlarges it.
    static constexpr float kBarWidth = 200;

    // Stores the arguments; no server id yet, no parent, no display. The
    // data is copied (callers' documents are gone soon after). The name
    // (the action, such as "StructureManager::buildStructureFinalize") is
    // only used in log lines and not kept.
    Job(int clientJid, IGameObj* target, float totalSeconds, float remainingSeconds,
        const rapidjson::Value& data, const char* name, Action onFinish, Action onCancel,
        UpdateAction onUpdate = nullptr);

    // The data of a new job: an empty string value.
    static const rapidjson::Value& emptyData();

    // Builds the progress display: background, bar (fills from its left
    // edge) and time label in `barNode`, scaled so the bar is kBarWidth wide.
    // Called again (a building that shows its bar anew after a move), it
    // first takes the old display out of the world, so hidden bars never
    // pile up. The sprite argument is not used.
    void configureJob(eng::Sprite* unused = nullptr);
    // Scales the background and the bar.
    void setScale(float scale);
    // Runs onUpdate, then, while the display follows the time, refreshes the
    // bar and the label.
    void update();
    // Takes the display out of the world and forgets it; showsProgress off.
    void removeProgressDisplay();

    // The bar's percentage: 100 - floor(remaining x 100 / total), never
    // above 99 while the job runs. A zero-length job shows 99.
    int progressPercent() const;

    // The time text of jobs and timers, by whole units with integer division:
    // "59 s", "1m", "1m 1s", "1h", "1h 1m", "1d " (the trailing blank is the
    // game's), "1d 1h". Negative seconds read as "<n> s".
    static std::string createLabel(int seconds);

    // The server's job id; 0 until the reply of the creating request.
    unsigned int jid = 0;
    int clientJid;
    // The building that hosts the job (the office for building jobs; the
    // office, gym, weaponry or hospital for unit and weapon jobs), or none.
    Building* parent = nullptr;
    // What is built, upgraded or healed.
    IGameObj* target;
    float totalSeconds;
    // May go below 0 between the tick that crosses 0 and the completing tick.
    float remainingSeconds;
    // Extra data: the home record's "params" of a restored job.
    rapidjson::Document data;

    // The progress display; none until configureJob. The world layer owns the
    // node once the building adds it; the job keeps a reference so that it
    // can always take the node out again.
    eng::RefPtr<eng::Node> barNode;
    eng::RefPtr<eng::Label> timeLabel;
    eng::RefPtr<eng::ProgressTimer> bar;
    eng::RefPtr<eng::Sprite> barBackground;
    // The display is on screen and follows the time.
    bool showsProgress = false;

    // Required: every creator sets both.
    Action onFinish;
    Action onCancel;
    // Runs on every whole-second change of the remaining time; may be empty.
    UpdateAction onUpdate;

protected:
    ~Job() override;

private:
    friend class JobManager;

    // The target and the parent as last seen, with handles that tell whether
    // they still live: a job that ends after one of them was released (a
    // scene torn down in another order) must not write into it.
    void watchHosts();
    // Makes the target and the parent stop pointing at this job, unless they
    // are gone or have moved on to a newer job (a finish action may start one).
    void forgetHosts();

    IGameObj* watchedTarget_ = nullptr;
    eng::WeakRef<IGameObj> targetAlive_;
    Building* watchedParent_ = nullptr;
    eng::WeakRef<IGameObj> parentAlive_;
};
