#pragma once
// Particle effects: smoke over an opened gift, hit sparks, explosions, the
// flare, heal and freeze spells. An effect comes from a particle file (our
// own JSON, kept under the "….plist" names the game uses; see
// docs/format-particles.md) or is one of the two stock effects, an explosion
// or a smoke, given a texture and colours in code.
//
// How many particles are alive follows only from scheduler time, the
// emission rate, the life and the total, never from a random draw, so a
// replayed battle has the same effects at the same steps. Per step, while
// the system is on stage and not paused:
//   1. every particle ages by dt; those whose age reaches their life die;
//   2. while emitting, the emission counter grows by rate x (the part of dt
//      inside the emission duration), and one particle is born per whole
//      unit of it while fewer than the total are alive (a full system keeps
//      no backlog). The counter starts at 1, so a system shows its first
//      particle on its first step;
//   3. emission ends when the duration is used up or on `stopEmitting`;
//   4. once emission has ended and no particle is alive the system is
//      finished, and one set to remove itself leaves its parent with
//      clean-up.
// Only what a particle looks like (direction, speed, size and colour spread)
// is drawn at random, from the engine's cosmetic random source.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "engine/Types.h"

namespace eng {

// Everything a particle file (or a stock effect) says about an effect.
struct ParticleSettings {
    static constexpr double kEmitUntilStopped = -1;
    static constexpr float kEndSizeOfStart = -1;
    static constexpr float kDefaultStartSize = 16;

    enum class Blend { Normal, Additive };

    std::string textureName;  // "" draws untextured
    unsigned totalParticles = 50;
    double durationSeconds = kEmitUntilStopped;
    // Particles per second; none means totalParticles / lifeSeconds, which
    // keeps a running system just full.
    std::optional<double> emissionRate;
    double lifeSeconds = 1;

    // Degrees counter-clockwise from the +x axis (90 is straight up).
    float angleDegrees = 90, angleVariance = 0;
    float speed = 0, speedVariance = 0;   // units per second
    Vec2 gravity;                         // units per second squared
    Vec2 sourceVariance;                  // half-extent of the emitter box
    float startSize = kDefaultStartSize;  // always above 0
    float startSizeVariance = 0;
    float endSize = kEndSizeOfStart, endSizeVariance = 0;
    Color4B startColor{255, 255, 255, 255}, startColorVariance{0, 0, 0, 0};
    Color4B endColor{255, 255, 255, 0}, endColorVariance{0, 0, 0, 0};
    Blend blend = Blend::Normal;

    double effectiveEmissionRate() const;

    // Reads a particle file (cached by name after the first good read). A
    // missing or malformed file gives none, an error line and an entry in
    // the missing assets; a member of the wrong type or out of range gives a
    // warning naming it and keeps its default, and the rest is used.
    static std::optional<ParticleSettings> load(const std::string& fileName);
    // Parses particle JSON; `sourceName` names it in log lines.
    static std::optional<ParticleSettings> parse(const std::string& json, const std::string& sourceName);
    // Forgets the parsed files (tests that rewrite a file, resource reload).
    static void clearCache();
};

enum class StockParticles {
    // A short burst in every direction that fades out.
    Explosion,
    // A slow upward drift of growing puffs for about a second and a half.
    Smoke,
};

class ParticleSystem : public Node {
public:
    // One live particle, in the system's node space (the emitter is at the
    // node's origin). Read by tests and by anything that draws.
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        double ageSeconds = 0;
        float startSize = 0, endSize = 0, size = 0;
        Color4B startColor, endColor, color;
    };

    // From a particle file; none when the file is missing or malformed (see
    // ParticleSettings::load). The file's texture is taken from the texture
    // cache; a missing picture is recorded there and the effect still runs.
    static ParticleSystem* create(const std::string& fileName);
    static ParticleSystem* createStock(StockParticles kind);
    static ParticleSystem* createWithSettings(const ParticleSettings& settings);

    bool init() override;
    bool init(const ParticleSettings& settings);

    // ---- Life ----------------------------------------------------------------
    // Whether the system leaves its parent (with clean-up) once finished.
    // Off by default.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool autoRemovesOnFinish() const { return autoRemove_; }
    // No particle is born after this; those alive live out their life.
    void stopEmitting() { emitting_ = false; }
    bool isEmitting() const { return emitting_; }
    // Emission has ended and no particle is alive.
    bool isFinished() const { return !emitting_ && particles_.empty(); }
    std::size_t liveCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Scheduler time the system has spent on stage, unpaused.
    double elapsedSeconds() const { return elapsed_; }

    // ---- Tuning --------------------------------------------------------------
    void setSpeed(float unitsPerSecond) { settings_.speed = unitsPerSecond; }
    float speed() const { return settings_.speed; }
    void setSpeedVariance(float variance) { settings_.speedVariance = variance; }
    float speedVariance() const { return settings_.speedVariance; }
    // Particles per second; negative reads as 0 (with a log line).
    void setEmissionRate(double perSecond);
    double emissionRate() const { return settings_.effectiveEmissionRate(); }
    // The most particles alive at once; at least 1. Lowering it below the
    // live count ends the newest particles at once.
    void setTotalParticles(unsigned total);
    unsigned totalParticles() const { return settings_.totalParticles; }
    // Seconds of emission; ParticleSettings::kEmitUntilStopped for no end.
    void setDuration(double seconds) { settings_.durationSeconds = seconds; }
    double duration() const { return settings_.durationSeconds; }
    // Seconds each particle lives; a value that is not above 0 is refused.
    void setLife(double seconds);
    double life() const { return settings_.lifeSeconds; }
    // Never 0: callers divide by it to scale an effect to a footprint. A
    // value that is not above 0 is refused with a log line.
    void setStartSize(float size);
    float startSize() const { return settings_.startSize; }
    void setEndSize(float size) { settings_.endSize = size; }
    // The end size, or the start size when the settings keep it.
    float endSize() const;
    void setStartColor(Color4B color) { settings_.startColor = color; }
    Color4B startColor() const { return settings_.startColor; }
    void setEndColor(Color4B color) { settings_.endColor = color; }
    Color4B endColor() const { return settings_.endColor; }
    void setGravity(Vec2 gravity) { settings_.gravity = gravity; }
    Vec2 gravity() const { return settings_.gravity; }

    // None draws untextured.
    void setTexture(Texture* texture);
    // Through the texture cache; an unknown picture is recorded there, the
    // system draws untextured and this answers false.
    bool setTextureByName(const std::string& pictureName);
    Texture* texture() const { return texture_.get(); }

    const ParticleSettings& settings() const { return settings_; }

    void update(double dt) override;

protected:
    void onEnter() override;
    void onExit() override;

private:
    void age(double dt);
    void emit(double dt);
    void bornOne();
    float spread(float variance);

    ParticleSettings settings_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    double emitCounter_ = 1;
    double elapsed_ = 0;
    bool emitting_ = true;
    bool autoRemove_ = false;
    bool removing_ = false;
    // Made at the first draw that needs it, so an effect without spread takes
    // no seed from the cosmetic source.
    std::optional<RandomEngine> random_;
};

}  // namespace eng
