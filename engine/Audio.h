#pragma once
// The audio engine: one background-music channel and an effects channel.
//
// There is no sound device on this machine, so the audio engine is a
// recording fake: it keeps the state a player would have (what is loaded,
// what plays, the volumes) and writes every call, in order, to a list that
// tests and the runner read. Tests can also switch the capability to play
// background music and end the current track, as a real track ends.
// Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Audio {
public:
    using EffectId = std::uint32_t;
    // Never returned for a started effect.
    static constexpr EffectId kNoEffect = 0;

    static Audio& shared();

    // Music channel. A paused track is not playing (it is still loaded).
    void preloadMusic(std::string_view path);
    void playMusic(std::string_view path, bool loop);
    // Stops the track and releases its data.
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    bool isMusicPlaying() const;
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    // Whether this platform can play background music on the music channel.
    bool canPlayBackgroundMusic() const { return canPlayMusic_; }

    // Effects channel. Ids count up from 1 in the order effects start.
    void preloadEffect(std::string_view path);
    EffectId playEffect(std::string_view path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(EffectId id);
    bool isEffectPlaying(EffectId id) const;
    void setEffectsVolume(float volume);
    float effectsVolume() const { return effectsVolume_; }

    // Test control.
    void setCanPlayBackgroundMusic(bool can) { canPlayMusic_ = can; }
    // The current track ends as if it had played out (a looping one too).
    void finishCurrentTrack();
    // The effect ends as if it had played out.
    void finishEffect(EffectId id);
    const std::string& currentTrack() const { return track_; }
    bool isMusicPaused() const { return paused_; }
    bool isMusicLooping() const { return loop_; }
    bool isMusicLoaded(std::string_view path) const;
    bool isEffectLoaded(std::string_view path) const;
    // Every call, in order, one line each, e.g. "music.play sounds/bg.mp3 loop".
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Back to a new engine: nothing loaded or playing, volumes 1, capable.
    void reset();

private:
    void record(std::string line);

    std::vector<std::string> calls_;
    std::set<std::string, std::less<>> loadedMusic_;
    std::set<std::string, std::less<>> loadedEffects_;
    std::string track_;
    bool playing_ = false;
    bool paused_ = false;
    bool loop_ = false;
    float musicVolume_ = 1.0f;
    bool canPlayMusic_ = true;

    struct Effect {
        std::string path;
        bool loop = false;
    };
    std::map<EffectId, Effect> effects_;
    EffectId lastEffectId_ = kNoEffect;
    float effectsVolume_ = 1.0f;
};

}  // namespace eng
