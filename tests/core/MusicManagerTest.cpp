/*
 * Drives the MusicManager singleton against the engine's audio object, which records its calls as
 * lines of text that the tests compare. Playlist steps, starts and stops act at once, while volume
 * changes and the move to the next track wait for timers that run only when the harness is
 * stepped. The manager and the audio are shared by the whole process, so the fixture resets the
 * audio and deletes the instance around its tests. Case tables cover index steps, deletions,
 * volumes and stored settings.
 */
#include "core/MusicManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Settings.h"
#include "engine/testing/Harness.h"

namespace {

using Calls = std::vector<std::string>;
using Paths = std::vector<std::string>;

// The home village scene's playlist: seven entries, some repeated.
const Paths kHomePlaylist = {"sounds/bg_music.mp3", "sounds/bg4.mp3", "sounds/bg1.mp3", "sounds/bg4.mp3",
                             "sounds/bg_music.mp3", "sounds/bg2.mp3", "sounds/bg4.mp3"};

class MusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio().reset();
        // Fetched after the audio reset, so tests that compare the full call list begin with an
        // empty one.
        music = MusicManager::GetSingleInstance();
    }
    void TearDown() override {
        MusicManager::DeleteInstance();
        audio().reset();
    }

    static eng::Audio& audio() { return eng::Audio::shared(); }

    // Lets the deferred volume updates and the track check run.
    void stepSeconds(double seconds) { harness.stepSeconds(seconds); }

    eng::testing::Harness harness;
    // Not owned by the fixture: DeleteInstance ends its life, so a test that calls it must fetch
    // the pointer again before using it.
    MusicManager* music = nullptr;
};

TEST_F(MusicManagerTest, StartPlayPlaysTheCurrentTrackOnceOnTheMusicChannel) {
    music->PushNewMusics(kHomePlaylist);
    music->GoToMusicById(2);
    music->StartPlay();

    EXPECT_TRUE(music->GetBackGroundPlayingState());
    // Entry 2 is bg1. It is loaded and then played once instead of looped, because the manager
    // itself moves on through the list when a track ends.
    EXPECT_EQ(audio().calls(), (Calls{"music.preload sounds/bg1.mp3", "music.play sounds/bg1.mp3 once"}));

    // Already playing: a second start changes nothing.
    music->StartPlay();
    EXPECT_EQ(audio().calls().size(), 2u);
}

TEST_F(MusicManagerTest, AnEndedTrackIsFollowedByTheNextAndTheLastByTheFirst) {
    music->PushNewMusics(kHomePlaylist);
    music->GoToMusicById(6);
    music->StartPlay();
    audio().clearCalls();

    // This ends the track on the audio side only; the manager still counts as playing and finds
    // out at its next track check.
    audio().finishCurrentTrack();
    stepSeconds(MusicManager::kTrackCheckSeconds);

    // Entry 6 is the last of seven, so the next index, 7, wraps to 0.
    EXPECT_EQ(music->GetCurrentMusicNo(), 0);
    EXPECT_EQ(audio().currentTrack(), "sounds/bg_music.mp3");
    EXPECT_TRUE(audio().isMusicPlaying());

    // And on: the next end plays entry 1.
    audio().finishCurrentTrack();
    stepSeconds(MusicManager::kTrackCheckSeconds);
    EXPECT_EQ(music->GetCurrentMusicNo(), 1);
    EXPECT_EQ(audio().currentTrack(), "sounds/bg4.mp3");
}

TEST_F(MusicManagerTest, StoppedMusicIsNotAdvancedByTheTrackCheck) {
    music->PushNewMusics(kHomePlaylist);
    music->StartPlay();
    music->StopPlaying();
    EXPECT_FALSE(music->GetBackGroundPlayingState());
    EXPECT_FALSE(audio().isMusicPlaying());
    // The check must go when the music stops. A silent channel would otherwise look like an ended
    // track, and the next one would start by itself.
    EXPECT_FALSE(music->isScheduled("trackCheck"));

    stepSeconds(2.0);
    EXPECT_EQ(music->GetCurrentMusicNo(), 0);
    EXPECT_FALSE(audio().isMusicPlaying());
}

TEST_F(MusicManagerTest, MutedMusicDoesNotStartAndUnmutingDoesNotStartItEither) {
    music->PushNewMusics(kHomePlaylist);
    music->SetBackgroundMuteMode(true);
    music->StartPlay();
    EXPECT_FALSE(music->GetBackGroundPlayingState());

    // The muted start was dropped, not postponed, so unmuting finds nothing to resume, even after
    // a second of timers.
    music->SetBackgroundMuteMode(false);
    stepSeconds(1.0);
    EXPECT_FALSE(music->GetBackGroundPlayingState());
    EXPECT_FALSE(audio().isMusicPlaying());

    music->StartPlay();  // the caller starts it
    EXPECT_TRUE(audio().isMusicPlaying());
}

// A scene clears the home playlist while the index names its last entry and
// pushes its own single track: the music must start at that track, not read
// past the end of the list.
TEST_F(MusicManagerTest, AnIndexPastAShorterPlaylistStartsItFromTheTop) {
    music->PushNewMusics(kHomePlaylist);
    music->GoToMusicById(6);
    music->StartPlay();
    music->StopPlaying();
    music->ClearAllMusics();
    EXPECT_EQ(music->GetCurrentMusicNo(), 6);  // clearing keeps the index

    music->PushNewMusic("sounds/preattack.mp3");
    audio().clearCalls();
    music->StartPlay();

    // Index 6 is outside a list of one entry, so StartPlay moves it to 0 before it reads the path.
    EXPECT_EQ(music->GetCurrentMusicNo(), 0);
    EXPECT_EQ(audio().calls(),
              (Calls{"music.preload sounds/preattack.mp3", "music.play sounds/preattack.mp3 once"}));
}

TEST_F(MusicManagerTest, AnEmptyPlaylistPlaysNothing) {
    music->StartPlay();
    EXPECT_FALSE(music->GetBackGroundPlayingState());
    EXPECT_TRUE(audio().calls().empty());

    // With no entries there is nothing to wrap around to, so both steps must leave the index at 0
    // and not at 1 or -1.
    music->NextMuic();
    music->PrevMusic();
    EXPECT_EQ(music->GetCurrentMusicNo(), 0);
}

// One step from entry start of the home playlist. argument matters to "goto" rows alone; the
// others carry a 0 that is not used.
struct StepCase {
    const char* name;
    int start;
    const char* op;  // "next", "prev" or "goto"
    int argument;
    int expected;
};

class MusicStepTest : public MusicManagerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MusicStepTest, MovesTheIndexAndRestartsPlayingMusicOnTheNewTrack) {
    const StepCase& c = GetParam();
    music->PushNewMusics(kHomePlaylist);
    // Choosing the entry before StartPlay makes the music begin there, so the step under test is
    // the first restart.
    music->GoToMusicById(c.start);
    music->StartPlay();

    // Copied into a string because == between two char pointers would compare addresses and not
    // the words.
    const std::string op = c.op;
    if (op == "next") music->NextMuic();
    if (op == "prev") music->PrevMusic();
    if (op == "goto") music->GoToMusicById(c.argument);

    EXPECT_EQ(music->GetCurrentMusicNo(), c.expected);
    EXPECT_TRUE(music->GetBackGroundPlayingState());
    // The audio side is asked, not the manager. In the rows that move, the new path differs from
    // the old one, so an index that moved without a restart would be noticed.
    EXPECT_EQ(audio().currentTrack(), kHomePlaylist[static_cast<std::size_t>(c.expected)]);
    EXPECT_TRUE(audio().isMusicPlaying());
}

// The valid entries are 0 to 6. Stepping wraps at both ends, 6 to 0 and 0 to 6, but a goto does
// not: -1 and 7 are refused and entry 4 plays on.
INSTANTIATE_TEST_SUITE_P(Steps, MusicStepTest,
                         ::testing::Values(StepCase{"NextFromTheMiddle", 2, "next", 0, 3},
                                           StepCase{"NextFromTheLastWrapsToTheFirst", 6, "next", 0, 0},
                                           StepCase{"PrevFromTheMiddle", 3, "prev", 0, 2},
                                           StepCase{"PrevFromTheFirstWrapsToTheLast", 0, "prev", 0, 6},
                                           StepCase{"GoToInRange", 1, "goto", 5, 5},
                                           StepCase{"GoToNegativeKeepsTheTrack", 4, "goto", -1, 4},
                                           StepCase{"GoToPastTheEndKeepsTheTrack", 4, "goto", 7, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicManagerTest, StepsOfStoppedMusicOnlyMoveTheIndex) {
    music->PushNewMusics(kHomePlaylist);
    // The index goes from 0 to 1, then to 4, then back to 3, without a single audio call, not even
    // a preload.
    music->NextMuic();
    music->GoToMusicById(4);
    music->PrevMusic();
    EXPECT_EQ(music->GetCurrentMusicNo(), 3);
    EXPECT_FALSE(music->GetBackGroundPlayingState());
    EXPECT_TRUE(audio().calls().empty());
}

// A playlist with its current index and playing state before one deletion, followed by the three
// values expected after it.
struct DeleteCase {
    const char* name;
    Paths playlist;
    int current;
    bool playing;
    const char* deleted;
    Paths expectedList;
    int expectedCurrent;
    bool expectedPlaying;
};

class MusicDeleteTest : public MusicManagerTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(MusicDeleteTest, RemovesTheFirstMatchAndKeepsTheIndexOnTheSameTrack) {
    const DeleteCase& c = GetParam();
    music->PushNewMusics(c.playlist);
    music->GoToMusicById(c.current);
    if (c.playing) music->StartPlay();

    music->DeleteMusicByAddress(c.deleted);

    Paths list;
    // Reads the list back through the public lookup, so both the remaining entries and their order
    // are compared.
    for (std::size_t i = 0; i < music->GetMusicCount(); ++i)
        list.push_back(music->GetMusicAddressByIdNo(static_cast<std::uint16_t>(i)));
    EXPECT_EQ(list, c.expectedList);
    EXPECT_EQ(music->GetCurrentMusicNo(), c.expectedCurrent);
    EXPECT_EQ(music->GetBackGroundPlayingState(), c.expectedPlaying);
}

// Deleting an entry before the current one lowers the index by one, so "c" at 2 is still current
// at 1. Deleting the current entry stops the music; the index stays and names the track that
// followed, or steps back if there was none, but not below 0. With "a", "b", "a" and index 2,
// deleting "a" takes entry 0, and the second "a" stays current at 1.
INSTANTIATE_TEST_SUITE_P(
    Deletes, MusicDeleteTest,
    ::testing::Values(
        DeleteCase{"BeforeTheCurrentKeepsItsTrack", {"a", "b", "c"}, 2, true, "a", {"b", "c"}, 1, true},
        DeleteCase{"AfterTheCurrentChangesNothingElse", {"a", "b", "c"}, 0, true, "c", {"a", "b"}, 0, true},
        DeleteCase{"TheCurrentInTheMiddleStopsAndKeepsTheIndex",
                   {"a", "b", "c"},
                   1,
                   true,
                   "b",
                   {"a", "c"},
                   1,
                   false},
        DeleteCase{"TheCurrentLastStepsBack", {"a", "b", "c"}, 2, false, "c", {"a", "b"}, 1, false},
        DeleteCase{"TheOnlyEntryStaysAtZero", {"a"}, 0, true, "a", {}, 0, false},
        DeleteCase{"OnlyTheFirstOfRepeatedEntries", {"a", "b", "a"}, 2, false, "a", {"b", "a"}, 1, false},
        DeleteCase{"AnAbsentPathChangesNothing", {"a", "b"}, 1, true, "z", {"a", "b"}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicManagerTest, AddressLookupPastTheEndIsEmpty) {
    music->PushNewMusics({"sounds/bg1.mp3", "sounds/bg2.mp3"});
    EXPECT_EQ(music->GetMusicAddressByIdNo(1), "sounds/bg2.mp3");
    // With two entries, 2 is the first index out of range. The lookup answers with an empty path
    // instead of failing.
    EXPECT_EQ(music->GetMusicAddressByIdNo(2), "");
    EXPECT_EQ(music->GetMusicAddressByIdNo(99), "");
}

struct VolumeCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the rows capture nothing; each
    // gets the manager as its argument.
    void (*change)(MusicManager*);
    bool musicChannel;  // else the effects channel
    // What the channel should have once the delay is over, which is 0 when the row mutes it.
    float heard;
};

class MusicVolumeTest : public MusicManagerTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(MusicVolumeTest, IsHeardHalfASecondAfterTheSetterNotAtOnce) {
    const VolumeCase& c = GetParam();
    // Picks the channel the row is about and reads it anew at each call, so the same expression
    // serves before, during and after the delay.
    auto channel = [&] { return c.musicChannel ? audio().musicVolume() : audio().effectsVolume(); };
    const float before = channel();

    c.change(music);
    EXPECT_FLOAT_EQ(channel(), before);
    // Stops 0.05 s short of the delay, where the old volume must still be heard; the next step
    // completes it.
    stepSeconds(MusicManager::kVolumeDelaySeconds - 0.05);
    EXPECT_FLOAT_EQ(channel(), before);
    stepSeconds(0.05);
    EXPECT_FLOAT_EQ(channel(), c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, MusicVolumeTest,
    ::testing::Values(
        VolumeCase{"MusicVolume", [](MusicManager* m) { m->SetBackgroundVolume(0.2f); }, true, 0.2f},
        VolumeCase{"MutedMusicIsSilent",
                   [](MusicManager* m) {
                       // Both setters fall into one delay. The channel must end at 0, so muting
                       // wins over the volume set just before it.
                       m->SetBackgroundVolume(0.9f);
                       m->SetBackgroundMuteMode(true);
                   },
                   true, 0.0f},
        VolumeCase{"EffectsVolume", [](MusicManager* m) { m->SetForegroundMusicVolume(0.3f); }, false, 0.3f},
        VolumeCase{"MutedEffectsAreSilent",
                   [](MusicManager* m) {
                       // Same as for the music: the 0.6 is kept by the manager but not heard while
                       // the effects are muted.
                       m->SetForegroundMusicVolume(0.6f);
                       m->SetForegroundMuteMode(true);
                   },
                   false, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicManagerTest, TwoChangesInsideTheDelayAreHeardOnceWithTheLastValue) {
    music->SetBackgroundVolume(0.2f);
    stepSeconds(0.3);
    music->SetBackgroundVolume(0.6f);
    // The first change would be due at 0.5 s and the second at 0.8 s, which the next step reaches.
    // A single call with 0.6 means that pending updates do not queue up, and 0.2 is not heard in
    // passing.
    audio().clearCalls();
    stepSeconds(0.5);
    EXPECT_EQ(audio().calls(), (Calls{"music.volume 0.6"}));
}

TEST_F(MusicManagerTest, WithoutAMusicChannelTheTrackPlaysOnceAsAnEffect) {
    // Pretends the platform has no separate music channel, so tracks have to go through the
    // effects channel.
    audio().setCanPlayBackgroundMusic(false);
    music->PushNewMusics(kHomePlaylist);
    music->SetBackgroundVolume(0.25f);
    stepSeconds(0.5);
    // The music volume has to reach the channel the track is heard on.
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 0.25f);

    audio().clearCalls();
    music->StartPlay();
    // The gain is 1 because the volume was already set on the channel above. The number after the
    // arrow is the id of the started effect, which the next check uses.
    EXPECT_EQ(audio().calls(), (Calls{"effect.preload sounds/bg_music.mp3",
                                      "effect.play sounds/bg_music.mp3 once pitch=1 pan=0 gain=1 -> 1"}));
    EXPECT_TRUE(audio().isEffectPlaying(1));

    // With no music channel to stop, the manager has to remember the effect's id and stop that
    // one.
    music->StopPlaying();
    EXPECT_FALSE(audio().isEffectPlaying(1));
    EXPECT_FALSE(music->GetBackGroundPlayingState());
}

TEST_F(MusicManagerTest, SoundEffectsPlayOnceUnlessMuted) {
    music->PlayForeGroundSound("sounds/victory.mp3");
    EXPECT_EQ(audio().calls(), (Calls{"effect.play sounds/victory.mp3 once pitch=1 pan=0 gain=1 -> 1"}));

    music->SetForegroundMuteMode(true);
    // Cleared after muting, so the check below sees only what the second sound does. A muted sound
    // is not played at all, as opposed to played at zero volume.
    audio().clearCalls();
    music->PlayForeGroundSound("sounds/victory.mp3");
    EXPECT_TRUE(audio().calls().empty());
}

// store writes the keys of a row, and the other members are what the manager's getters should then
// return. The volume heard can differ from them when a channel is muted.
struct StoredCase {
    const char* name;
    void (*store)(eng::Settings&);
    float musicVolume;
    float effectsVolume;
    bool musicMuted;
    bool effectsMuted;
};

class MusicStoredSettingsTest : public MusicManagerTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(MusicStoredSettingsTest, AppliesTheFourKeysWithTheirDefaults) {
    const StoredCase& c = GetParam();
    // A settings object of its own, so the shared settings are neither read nor changed.
    eng::Settings settings;
    c.store(settings);
    eng::LogCapture log;

    music->ApplyStoredSettings(settings);
    // Lets the delayed volume updates reach both channels before they are compared.
    stepSeconds(0.5);

    EXPECT_FLOAT_EQ(music->GetBackgroundVolume(), c.musicVolume);
    EXPECT_FLOAT_EQ(music->GetForegroundMusicVolume(), c.effectsVolume);
    EXPECT_EQ(music->GetBackgroundMuteMode(), c.musicMuted);
    EXPECT_EQ(music->GetForegroundMuteMode(), c.effectsMuted);
    // Muting does not overwrite the volume: with 0.1 stored and the mute on, the getter still
    // returns 0.1 while the channel is at 0.
    EXPECT_FLOAT_EQ(audio().musicVolume(), c.musicMuted ? 0.0f : c.musicVolume);
    EXPECT_FLOAT_EQ(audio().effectsVolume(), c.effectsMuted ? 0.0f : c.effectsVolume);
}

// Nothing stored gives 0.7 and 0.4 with both channels audible. A key of another type is not
// converted, so an int 1 does not count as true. Volumes are held between 0 and 1: 5 becomes 1 and
// -2 becomes 0.
INSTANTIATE_TEST_SUITE_P(Stored, MusicStoredSettingsTest,
                         ::testing::Values(StoredCase{"AFreshInstallUsesTheDefaults", [](eng::Settings&) {},
                                                      0.7f, 0.4f, false, false},
                                           StoredCase{"ThePlayersChoices",
                                                      [](eng::Settings& s) {
                                                          s.setFloat("BVol", 0.1f);
                                                          s.setFloat("FVol", 0.9f);
                                                          s.setBool("BMute", true);
                                                          s.setBool("FMute", false);
                                                      },
                                                      0.1f, 0.9f, true, false},
                                           StoredCase{"AKeyOfTheWrongTypeReadsAsItsDefault",
                                                      [](eng::Settings& s) {
                                                          s.setString("BVol", "loud");
                                                          s.setInt("FMute", 1);
                                                      },
                                                      0.7f, 0.4f, false, false},
                                           StoredCase{"VolumesOutsideTheRangeAreClamped",
                                                      [](eng::Settings& s) {
                                                          s.setFloat("BVol", 5.0f);
                                                          s.setFloat("FVol", -2.0f);
                                                      },
                                                      1.0f, 0.0f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicManagerTest, AVolumeThatIsNotANumberKeepsTheDefaultWithALogLine) {
    eng::LogCapture log;
    // NaN compares false with both bounds, so an ordinary clamp would let it through; it needs a
    // check of its own.
    music->SetBackgroundVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(music->GetBackgroundVolume(), MusicManager::kDefaultBackgroundVolume);
    EXPECT_TRUE(log.contains("music volume is not a number"));
}

TEST_F(MusicManagerTest, TheSingleInstanceLivesUntilDeletedThenStartsAfresh) {
    EXPECT_EQ(MusicManager::GetSingleInstance(), music);
    music->PushNewMusics(kHomePlaylist);
    music->GoToMusicById(3);
    music->StartPlay();
    music->SetBackgroundVolume(0.3f);  // a pending timer must not keep it alive
    // The count is compared with itself before and after, so the test does not depend on how many
    // instances exist at this point.
    const std::size_t alive = eng::LiveObjects::count("MusicManager");

    MusicManager::DeleteInstance();
    // A reference still waiting in the autorelease pool would keep the object counted, so the pool
    // is emptied before the check.
    eng::AutoreleasePool::drain();
    EXPECT_EQ(eng::LiveObjects::count("MusicManager"), alive - 1);

    // The old pointer is dead by now. The new instance must show none of the playlist, index or
    // playing state set above.
    music = MusicManager::GetSingleInstance();
    EXPECT_EQ(music->GetMusicCount(), 0u);
    EXPECT_EQ(music->GetCurrentMusicNo(), 0);
    EXPECT_FALSE(music->GetBackGroundPlayingState());
    EXPECT_FALSE(music->GetBackgroundMuteMode());
    EXPECT_FALSE(music->GetForegroundMuteMode());
}

}  // namespace
