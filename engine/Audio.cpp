#include "engine/Audio.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"
#include "engine/MainThread.h"

namespace eng {
namespace {

// One-shot effects never end by themselves in a fake, so a long session would
// pile them up; like a mixer's voice limit, starting one past this many ends
// the oldest one-shot. Looping effects are kept until stopped.
constexpr std::size_t kMaxOneShotEffects = 256;

// The shortest text that reads back as the same float, so "0.7" rather than
// "0.699999988" in the call list.
std::string shortFloat(float value) {
    char buffer[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}

float clampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;  // also NaN
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace

Audio& Audio::shared() {
    static auto* audio = new Audio();
    return *audio;
}

void Audio::record(std::string line) {
    ENG_ASSERT_MAIN_THREAD();
    calls_.push_back(std::move(line));
}

void Audio::preloadMusic(std::string_view path) {
    record("music.preload " + std::string(path));
    if (path.empty()) return;
    loadedMusic_.emplace(path);
}

void Audio::playMusic(std::string_view path, bool loop) {
    record("music.play " + std::string(path) + (loop ? " loop" : " once"));
    if (path.empty()) {
        Log::warn("audio", "ignored music with an empty path");
        return;
    }
    loadedMusic_.emplace(path);
    track_ = std::string(path);
    playing_ = true;
    paused_ = false;
    loop_ = loop;
}

void Audio::stopMusic() {
    record("music.stop");
    playing_ = false;
    paused_ = false;
    // The channel keeps one track's data; stopping hands it all back.
    loadedMusic_.clear();
}

void Audio::pauseMusic() {
    record("music.pause");
    if (playing_) paused_ = true;
}

void Audio::resumeMusic() {
    record("music.resume");
    paused_ = false;
}

bool Audio::isMusicPlaying() const {
    return playing_ && !paused_;
}

void Audio::setMusicVolume(float volume) {
    record("music.volume " + shortFloat(volume));
    musicVolume_ = clampVolume(volume);
}

void Audio::preloadEffect(std::string_view path) {
    record("effect.preload " + std::string(path));
    if (path.empty()) return;
    loadedEffects_.emplace(path);
}

Audio::EffectId Audio::playEffect(std::string_view path, bool loop, float pitch, float pan, float gain) {
    std::string line = "effect.play " + std::string(path) + (loop ? " loop" : " once") +
                       " pitch=" + shortFloat(pitch) + " pan=" + shortFloat(pan) +
                       " gain=" + shortFloat(gain);
    if (path.empty()) {
        record(line + " -> none");
        Log::warn("audio", "ignored an effect with an empty path");
        return kNoEffect;
    }
    const EffectId id = ++lastEffectId_;
    record(line + " -> " + std::to_string(id));
    loadedEffects_.emplace(path);

    if (!loop) {
        std::size_t oneShots = 0;
        for (const auto& [effectId, effect] : effects_)
            if (!effect.loop) ++oneShots;
        if (oneShots >= kMaxOneShotEffects) {
            // Ids grow with time, so the map's first one-shot is the oldest.
            for (auto it = effects_.begin(); it != effects_.end(); ++it) {
                if (it->second.loop) continue;
                effects_.erase(it);
                break;
            }
        }
    }
    effects_[id] = Effect{std::string(path), loop};
    return id;
}

void Audio::stopEffect(EffectId id) {
    record("effect.stop " + std::to_string(id));
    effects_.erase(id);
}

bool Audio::isEffectPlaying(EffectId id) const {
    return effects_.count(id) != 0;
}

void Audio::setEffectsVolume(float volume) {
    record("effect.volume " + shortFloat(volume));
    effectsVolume_ = clampVolume(volume);
}

void Audio::finishCurrentTrack() {
    playing_ = false;
    paused_ = false;
}

void Audio::finishEffect(EffectId id) {
    effects_.erase(id);
}

bool Audio::isMusicLoaded(std::string_view path) const {
    return loadedMusic_.find(path) != loadedMusic_.end();
}

bool Audio::isEffectLoaded(std::string_view path) const {
    return loadedEffects_.find(path) != loadedEffects_.end();
}

void Audio::reset() {
    *this = Audio();
}

}  // namespace eng
