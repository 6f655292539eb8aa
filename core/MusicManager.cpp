/*
 * Plays a list of tracks in turn and sets the volumes of the music and effects channels. The state
 * shared by its methods is the playlist, the index currentMusicNo and the flag playing; edits to
 * the list adjust the index, and StartPlay brings back one that has fallen outside. On a music
 * channel, a repeating timer notices that a track has ended and calls NextMuic, which stops,
 * advances and starts again. Volume and mute setters only store their value and arm a short timer,
 * whose callback writes the result to the channel.
 */
#include "core/MusicManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

constexpr const char* kLogTag = "music";

// Timer keys. Setting a volume twice inside the delay re-arms the same key,
// so the channel hears the last value once.
constexpr const char* kMusicVolumeTimer = "musicVolume";
constexpr const char* kEffectsVolumeTimer = "effectsVolume";
constexpr const char* kTrackCheckTimer = "trackCheck";

MusicManager* instance = nullptr;

// A hand-edited settings file may hold anything; the channel only takes 0-1.
float saneVolume(float volume, float fallback, const char* what) {
    // This test has to come first: NaN compares false with both bounds and would pass the range
    // check below. Infinity also takes the default here, while a finite 1.5 is clamped to 1.
    if (!std::isfinite(volume)) {
        eng::Log::warn(kLogTag, std::string(what) + " volume is not a number; using the default");
        return fallback;
    }
    if (volume < 0.0f || volume > 1.0f) {
        eng::Log::warn(kLogTag, std::string(what) + " volume outside 0-1; clamped");
        return std::clamp(volume, 0.0f, 1.0f);
    }
    return volume;
}

}  // namespace

MusicManager* MusicManager::GetSingleInstance() {
    if (instance == nullptr) {
        instance = new MusicManager();
        instance->init();
    }
    return instance;
}

void MusicManager::DeleteInstance() {
    // Does nothing without an instance. After a deletion, the next GetSingleInstance builds a new
    // player with an empty playlist and default state.
    if (instance == nullptr) return;
    // The scheduler holds a reference while timers are pending; dropping them
    // first lets the release below free the player now.
    instance->unscheduleAll();
    instance->release();
    instance = nullptr;
}

MusicManager::MusicManager() = default;

bool MusicManager::init() {
    if (!Node::init()) return false;
    backgroundMuteMode = false;
    foregroundMuteMode = false;
    return true;
}

// ---- Playlist ------------------------------------------------------------

void MusicManager::PushNewMusic(const std::string& path) {
    if (path.empty()) {
        eng::Log::warn(kLogTag, "ignored a track with an empty path");
        return;
    }
    playlist.push_back(path);
}

void MusicManager::PushNewMusics(const std::vector<std::string>& paths) {
    for (const auto& path : paths) PushNewMusic(path);
}

void MusicManager::ClearAllMusics() {
    // Stopping comes before the list is emptied. The index is left as it is, and StartPlay checks
    // it against the new list.
    StopPlaying();
    playlist.clear();
}

void MusicManager::DeleteMusicByAddress(const std::string& path) {
    // Only the first entry with this path goes; a track listed twice keeps its later entry.
    auto it = std::find(playlist.begin(), playlist.end(), path);
    if (it == playlist.end()) return;
    const auto index = static_cast<std::size_t>(it - playlist.begin());
    playlist.erase(it);
    // Erasing shifts later tracks down by one, so the index must follow. With the index at 3,
    // deleting track 1 makes it 2, which names the same track. Deleting the current track stops it
    // without starting another; the index then names the track after it, or the new last one if it
    // was at the end.
    if (index == currentMusicNo) {
        if (playing) StopPlaying();
        if (currentMusicNo >= playlist.size() && currentMusicNo > 0) --currentMusicNo;
    } else if (index < currentMusicNo) {
        --currentMusicNo;
    }
}

// An empty answer always means n is out of range, since PushNewMusic refuses empty paths.
std::string MusicManager::GetMusicAddressByIdNo(std::uint16_t n) const {
    return n < playlist.size() ? playlist[n] : std::string();
}

std::uint16_t MusicManager::indexInPlaylist(std::uint16_t n) const {
    return n < playlist.size() ? n : 0;
}

// ---- Playing ---------------------------------------------------------------

void MusicManager::StartPlay() {
    // While the music is muted no track starts, and playing stays false. A call during playback
    // changes nothing, which is why the methods that switch tracks stop first.
    if (backgroundMuteMode || playing) return;
    if (playlist.empty()) {
        eng::Log::debug(kLogTag, "nothing to play: the playlist is empty");
        return;
    }
    // A scene clears the list and pushes a shorter one while the index still
    // names a track of the old list; the new list then starts from the top.
    if (currentMusicNo >= playlist.size()) {
        eng::Log::debug(kLogTag,
                        "track " + std::to_string(currentMusicNo) + " is past the playlist; back to 0");
        currentMusicNo = indexInPlaylist(currentMusicNo);
    }
    playing = true;
    const std::string& track = playlist[currentMusicNo];
    eng::Audio& audio = eng::Audio::shared();
    if (audio.canPlayBackgroundMusic()) {
        audio.preloadMusic(track);
        // The track is played without looping, so its end shows up as a silent channel, which
        // checkTrack takes as the sign to move on.
        audio.playMusic(track, false);
        scheduleOnce([this](double) { updateMusicVolume(); }, kMusicVolumeTimer, kVolumeDelaySeconds);
        schedule([this](double) { checkTrack(); }, kTrackCheckTimer, kTrackCheckSeconds);
        return;
    }
    audio.preloadEffect(track);
    effectId = audio.playEffect(track, false, 1.0f, 0.0f, 1.0f);
    scheduleOnce([this](double) { updateEffectsVolume(); }, kEffectsVolumeTimer, kVolumeDelaySeconds);
}

void MusicManager::StopPlaying() {
    if (!playing) return;
    // Cleared before the channel is touched, so that a track check still pending finds the player
    // stopped and removes itself.
    playing = false;
    eng::Audio& audio = eng::Audio::shared();
    if (!audio.canPlayBackgroundMusic()) {
        audio.stopEffect(effectId);
        return;
    }
    // When the track has ended by itself, there is nothing to stop and the check timer stays
    // armed. A following StartPlay arms the same key again; otherwise checkTrack drops the timer
    // on its next run.
    if (audio.isMusicPlaying()) {
        audio.stopMusic();
        unschedule(kTrackCheckTimer);
    }
}

void MusicManager::checkTrack() {
    if (!playing) {
        unschedule(kTrackCheckTimer);
        return;
    }
    if (!eng::Audio::shared().isMusicPlaying()) NextMuic();
}

void MusicManager::NextMuic() {
    // Remembered because StopPlaying clears the flag. A stopped player only moves its index and
    // stays silent.
    const bool wasPlaying = playing;
    if (wasPlaying) StopPlaying();
    const std::size_t next = std::size_t{currentMusicNo} + 1;
    // The list wraps around: with 3 tracks, index 2 gives 3, which is past the end, so 0 is next.
    // A list of one track therefore repeats it.
    currentMusicNo = next < playlist.size() ? static_cast<std::uint16_t>(next) : 0;
    if (wasPlaying) StartPlay();
}

void MusicManager::PrevMusic() {
    const bool wasPlaying = playing;
    if (wasPlaying) StopPlaying();
    // Index 0 wraps to the last track, and an index left over from a longer list lands there too.
    // With 3 tracks, 0 and 5 both become 2; 3 reaches 2 by the plain step down.
    if (currentMusicNo == 0 || currentMusicNo > playlist.size()) {
        currentMusicNo = playlist.empty() ? 0 : static_cast<std::uint16_t>(playlist.size() - 1);
    } else {
        --currentMusicNo;
    }
    if (wasPlaying) StartPlay();
}

void MusicManager::GoToMusicById(int n) {
    const bool wasPlaying = playing;
    if (wasPlaying) StopPlaying();
    // A number outside the list leaves the index alone, so a track that was playing starts over
    // from its beginning.
    if (n >= 0 && static_cast<std::size_t>(n) < playlist.size())
        currentMusicNo = static_cast<std::uint16_t>(n);
    if (wasPlaying) StartPlay();
}

// ---- Volumes -----------------------------------------------------------------

void MusicManager::SetBackgroundVolume(float volume) {
    backgroundVolume = saneVolume(volume, kDefaultBackgroundVolume, "music");
    scheduleOnce([this](double) { updateMusicVolume(); }, kMusicVolumeTimer, kVolumeDelaySeconds);
}

void MusicManager::SetForegroundMusicVolume(float volume) {
    foregroundMusicVolume = saneVolume(volume, kDefaultForegroundVolume, "effects");
    scheduleOnce([this](double) { updateEffectsVolume(); }, kEffectsVolumeTimer, kVolumeDelaySeconds);
}

void MusicManager::SetBackgroundMuteMode(bool muted) {
    // Muting does not stop the running track; it goes on at volume 0.
    backgroundMuteMode = muted;
    scheduleOnce([this](double) { updateMusicVolume(); }, kMusicVolumeTimer, kVolumeDelaySeconds);
}

void MusicManager::SetForegroundMuteMode(bool muted) {
    foregroundMuteMode = muted;
    scheduleOnce([this](double) { updateEffectsVolume(); }, kEffectsVolumeTimer, kVolumeDelaySeconds);
}

// The volume and the mute switch of a channel share one timer key, so these four calls leave one
// pending update per channel, which runs after both values are stored. A stored volume of 0.8 with
// mute on thus reaches the channel once, as 0.
void MusicManager::ApplyStoredSettings(const eng::Settings& settings) {
    SetBackgroundVolume(settings.getFloat(kBackgroundVolumeKey, kDefaultBackgroundVolume));
    SetForegroundMusicVolume(settings.getFloat(kForegroundVolumeKey, kDefaultForegroundVolume));
    SetBackgroundMuteMode(settings.getBool(kBackgroundMuteKey, kDefaultBackgroundMute));
    SetForegroundMuteMode(settings.getBool(kForegroundMuteKey, kDefaultForegroundMute));
}

void MusicManager::updateMusicVolume() {
    // The mute switch is applied only here and never overwrites the stored volume, so unmuting
    // brings back the earlier level.
    const float volume = backgroundMuteMode ? 0.0f : backgroundVolume;
    eng::Audio& audio = eng::Audio::shared();
    // Without a music channel the track plays as an effect, so the music
    // volume has to go to the effects channel to be heard at all.
    if (audio.canPlayBackgroundMusic()) {
        audio.setMusicVolume(volume);
    } else {
        audio.setEffectsVolume(volume);
    }
}

void MusicManager::updateEffectsVolume() {
    eng::Audio::shared().setEffectsVolume(foregroundMuteMode ? 0.0f : foregroundMusicVolume);
}

void MusicManager::PlayForeGroundSound(const std::string& path) {
    // A muted sound is not started at all, so it cannot become audible halfway through if the mute
    // is lifted.
    if (foregroundMuteMode) return;
    eng::Audio::shared().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}
