/*
 * Drives the shared Audio object and checks it in two ways: by the text it records for each
 * command, and by the state its queries report afterwards. Music is a single channel with a
 * current track, while effects run side by side under numeric ids. Both live in one object used by
 * every case, so the fixture resets it around each of them.
 */
#include "engine/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using eng::Audio;
using Calls = std::vector<std::string>;

class AudioTest : public ::testing::Test {
protected:
    // Ids must start at 1 and the call list must be empty for the exact values below to hold; the
    // reset afterwards keeps state from reaching later tests.
    void SetUp() override { audio().reset(); }
    void TearDown() override { audio().reset(); }
    static Audio& audio() { return Audio::shared(); }
};

TEST_F(AudioTest, RecordsTheMusicChannelCallsInOrder) {
    Audio& a = audio();
    a.preloadMusic("sounds/bg_music.mp3");
    a.playMusic("sounds/bg_music.mp3", false);
    a.setMusicVolume(0.7f);
    a.pauseMusic();
    a.resumeMusic();
    a.stopMusic();
    // Commands are written as text with their arguments: a false loop flag reads "once", and 0.7f
    // is printed in short form as 0.7.
    EXPECT_EQ(a.calls(), (Calls{"music.preload sounds/bg_music.mp3", "music.play sounds/bg_music.mp3 once",
                                "music.volume 0.7", "music.pause", "music.resume", "music.stop"}));
    a.clearCalls();
    EXPECT_TRUE(a.calls().empty());
}

TEST_F(AudioTest, MusicStatesFollowPlayPauseStopAndTheTrackEnding) {
    Audio& a = audio();
    EXPECT_FALSE(a.isMusicPlaying());
    a.pauseMusic();  // nothing to pause: nothing changes
    EXPECT_FALSE(a.isMusicPaused());

    a.playMusic("sounds/bg4.mp3", true);
    EXPECT_TRUE(a.isMusicPlaying());
    EXPECT_TRUE(a.isMusicLooping());
    EXPECT_EQ(a.currentTrack(), "sounds/bg4.mp3");

    // Background: paused, so not playing, but still loaded; back again.
    a.pauseMusic();
    EXPECT_FALSE(a.isMusicPlaying());
    EXPECT_TRUE(a.isMusicLoaded("sounds/bg4.mp3"));
    a.resumeMusic();
    EXPECT_TRUE(a.isMusicPlaying());

    // A test ends the track, as it would end by itself; even a looping one.
    a.finishCurrentTrack();
    EXPECT_FALSE(a.isMusicPlaying());
    // Ending a track keeps its name, so currentTrack alone does not tell whether anything is
    // playing.
    EXPECT_EQ(a.currentTrack(), "sounds/bg4.mp3");
    a.resumeMusic();  // a finished track does not come back
    EXPECT_FALSE(a.isMusicPlaying());

    a.playMusic("sounds/bg1.mp3", false);
    // The loop flag belongs to the latest play call and does not carry over from bg4.
    EXPECT_FALSE(a.isMusicLooping());
    EXPECT_TRUE(a.isMusicPlaying());
}

TEST_F(AudioTest, StoppingTheMusicReleasesItsData) {
    Audio& a = audio();
    a.preloadMusic("sounds/bg_music.mp3");
    EXPECT_TRUE(a.isMusicLoaded("sounds/bg_music.mp3"));
    a.playMusic("sounds/bg_music.mp3", false);
    // Stop differs from pause here: a paused track stays loaded, a stopped one has to be loaded
    // again.
    a.stopMusic();
    EXPECT_FALSE(a.isMusicPlaying());
    EXPECT_FALSE(a.isMusicLoaded("sounds/bg_music.mp3"));
}

TEST_F(AudioTest, TheBackgroundMusicCapabilityCanBeSwitched) {
    Audio& a = audio();
    EXPECT_TRUE(a.canPlayBackgroundMusic());
    a.setCanPlayBackgroundMusic(false);
    EXPECT_FALSE(a.canPlayBackgroundMusic());
    // The switch is part of the state that reset restores, and its default is true.
    a.reset();
    EXPECT_TRUE(a.canPlayBackgroundMusic());
}

TEST_F(AudioTest, EffectsGetIdsInOrderAndStopById) {
    Audio& a = audio();
    a.preloadEffect("sounds/coin.mp3");
    EXPECT_TRUE(a.isEffectLoaded("sounds/coin.mp3"));
    // With only a path given, the effect plays once with pitch 1, pan 0 and gain 1, as the
    // recorded line below shows.
    Audio::EffectId first = a.playEffect("sounds/coin.mp3");
    Audio::EffectId track = a.playEffect("sounds/bg2.mp3", false, 1.0f, 0.0f, 1.0f);
    Audio::EffectId loop = a.playEffect("sounds/siren.mp3", true, 1.5f, -0.25f, 0.5f);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(track, 2u);
    EXPECT_EQ(loop, 3u);

    a.stopEffect(track);
    EXPECT_FALSE(a.isEffectPlaying(track));
    EXPECT_TRUE(a.isEffectPlaying(first));
    EXPECT_TRUE(a.isEffectPlaying(loop));
    a.finishEffect(first);
    EXPECT_FALSE(a.isEffectPlaying(first));
    a.stopEffect(999);  // unknown ids are harmless

    a.setEffectsVolume(0.4f);
    // The number after the arrow is the id handed out. Stopping the unknown id 999 is still
    // recorded, whereas finishEffect leaves no line, since it stands for an effect ending by
    // itself.
    EXPECT_EQ(a.calls(), (Calls{"effect.preload sounds/coin.mp3",
                                "effect.play sounds/coin.mp3 once pitch=1 pan=0 gain=1 -> 1",
                                "effect.play sounds/bg2.mp3 once pitch=1 pan=0 gain=1 -> 2",
                                "effect.play sounds/siren.mp3 loop pitch=1.5 pan=-0.25 gain=0.5 -> 3",
                                "effect.stop 2", "effect.stop 999", "effect.volume 0.4"}));
}

TEST_F(AudioTest, AnEmptyPathPlaysNothing) {
    Audio& a = audio();
    EXPECT_EQ(a.playEffect(""), Audio::kNoEffect);
    a.playMusic("", true);
    EXPECT_FALSE(a.isMusicPlaying());
    EXPECT_EQ(a.playEffect("sounds/coin.mp3"), 1u);  // no id was used up
}

TEST_F(AudioTest, VolumesAreKeptBetweenZeroAndOne) {
    struct Case {
        float asked, kept;
    };
    // Values outside the range move to the nearer end. NaN needs its own row because every ordered
    // comparison with it is false, so a plain clamp could let it through; it must become 0.
    const Case kCases[] = {{0.7f, 0.7f}, {0.0f, 0.0f},  {1.0f, 1.0f},
                           {1.5f, 1.0f}, {-0.2f, 0.0f}, {NAN, 0.0f}};
    Audio& a = audio();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.asked);
        a.setMusicVolume(c.asked);
        a.setEffectsVolume(c.asked);
        // Exact float comparison works because a value within range is kept unchanged.
        EXPECT_EQ(a.musicVolume(), c.kept);
        EXPECT_EQ(a.effectsVolume(), c.kept);
    }
}

// The loop gets id 1, the oldest shot 2 and the 255 that follow 3 to 257, so 256 one-shots play
// beside the loop. The next one, id 258, pushes out a single effect: the oldest one-shot. The loop
// is older still but is passed over, as it would not end by itself.
TEST_F(AudioTest, OldOneShotsMakeRoomButLoopsStay) {
    Audio& a = audio();
    Audio::EffectId loop = a.playEffect("sounds/siren.mp3", true);
    Audio::EffectId oldest = a.playEffect("sounds/shot.mp3");
    for (int i = 0; i < 255; ++i) a.playEffect("sounds/shot.mp3");
    EXPECT_TRUE(a.isEffectPlaying(oldest));
    Audio::EffectId newest = a.playEffect("sounds/shot.mp3");
    EXPECT_FALSE(a.isEffectPlaying(oldest));
    // Id 3 is next in age, so its survival shows that only one place was freed.
    EXPECT_TRUE(a.isEffectPlaying(oldest + 1));
    EXPECT_TRUE(a.isEffectPlaying(newest));
    EXPECT_TRUE(a.isEffectPlaying(loop));
}

}  // namespace
