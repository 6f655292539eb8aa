#pragma once
// The shared music player: background music as a playlist, one track after
// the other, and the short sound effects of buildings, collecting and battle,
// each with its own volume and mute switch.
//
// It is an engine node that is never added to a scene: it only borrows the
// scheduler for its timers (the deferred volume updates and the track check),
// which run for unstaged nodes too. The audio engine has one music channel
// and an effects channel; on a platform that cannot play background music the
// current track is played once on the effects channel instead.
//
// The player's choices live in the settings store under the keys below; each
// scene reads them when it sets up its music and the settings page writes
// them. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Node.h"

namespace eng {
class Settings;
}

class MusicManager : public eng::Node {
public:
    // Settings-store keys and their defaults. The texts are what stored
    // settings files already hold.
    static constexpr const char* kBackgroundMuteKey = "BMute";
    static constexpr const char* kForegroundMuteKey = "FMute";
    static constexpr const char* kBackgroundVolumeKey = "BVol";
    static constexpr const char* kForegroundVolumeKey = "FVol";
    static constexpr bool kDefaultBackgroundMute = false;
    static constexpr bool kDefaultForegroundMute = false;
    static constexpr float kDefaultBackgroundVolume = 0.7f;
    static constexpr float kDefaultForegroundVolume = 0.4f;

    // A volume change is heard this long after the setter, not at once, and
    // the music channel is looked at this often for a track that has ended.
    static constexpr double kVolumeDelaySeconds = 0.5;
    static constexpr double kTrackCheckSeconds = 0.5;

    // Created on first use with an empty playlist at track 0, not playing,
    // neither channel muted.
    static MusicManager* GetSingleInstance();
    // Stops its timers and frees it (application exit). The next
    // GetSingleInstance makes a new one.
    static void DeleteInstance();

    MusicManager();
    bool init() override;

    // ---- Playlist ----------------------------------------------------------
    void PushNewMusic(const std::string& path);
    void PushNewMusics(const std::vector<std::string>& paths);
    // Stops the music and empties the playlist; the current index stays, so
    // StartPlay takes care of an index past the end of the next playlist.
    void ClearAllMusics();
    // Removes the first entry equal to path; the current index keeps naming
    // the same track when an earlier entry goes.
    void DeleteMusicByAddress(const std::string& path);
    // "" when n is past the end.
    std::string GetMusicAddressByIdNo(std::uint16_t n) const;
    std::uint16_t GetCurrentMusicNo() const { return currentMusicNo; }
    std::size_t GetMusicCount() const { return playlist.size(); }

    // ---- Playing -----------------------------------------------------------
    // Nothing when the music is muted, already playing or the playlist is
    // empty. An index past the end of the playlist starts it from the top.
    void StartPlay();
    void StopPlaying();
    // The name is kept as every caller spells it.
    void NextMuic();
    void PrevMusic();
    // A negative n or one past the end keeps the current track; the music
    // restarts either way when it was playing.
    void GoToMusicById(int n);
    bool GetBackGroundPlayingState() const { return playing; }

    // ---- Volumes and mute switches (heard kVolumeDelaySeconds later) -------
    void SetBackgroundVolume(float volume);
    float GetBackgroundVolume() const { return backgroundVolume; }
    void SetForegroundMusicVolume(float volume);
    float GetForegroundMusicVolume() const { return foregroundMusicVolume; }
    void SetBackgroundMuteMode(bool muted);
    bool GetBackgroundMuteMode() const { return backgroundMuteMode; }
    void SetForegroundMuteMode(bool muted);
    bool GetForegroundMuteMode() const { return foregroundMuteMode; }

    // Reads the four keys (with their defaults) and applies them through the
    // setters: what every scene's music set-up does after clearing the list.
    void ApplyStoredSettings(const eng::Settings& settings);

    // One sound effect, unless effects are muted.
    void PlayForeGroundSound(const std::string& path);

private:
    void updateMusicVolume();
    void updateEffectsVolume();
    void checkTrack();
    // An index inside the playlist, or 0 when the index was left past its end.
    std::uint16_t indexInPlaylist(std::uint16_t n) const;

    std::vector<std::string> playlist;
    std::uint16_t currentMusicNo = 0;
    bool playing = false;
    bool backgroundMuteMode = false;
    bool foregroundMuteMode = false;
    float backgroundVolume = kDefaultBackgroundVolume;
    float foregroundMusicVolume = kDefaultForegroundVolume;
    eng::Audio::EffectId effectId = eng::Audio::kNoEffect;
};
