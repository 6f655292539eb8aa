// What the game's start-up registers with the application object: the home
// scene, and the exit releases that free the game tables when the
// application is destroyed.

#include <gtest/gtest.h>

#include "base/StructureManager.h"
#include "base/UnitManager.h"
#include "base/WeaponManager.h"
#include "core/AppDelegate.h"
#include "core/SceneLoader.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/testing/Harness.h"
#include "village/GameStatics.h"
#include "village/VillageScene.h"

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { resetGameStatics(); }
    void TearDown() override {
        SceneLoader::releaseInstance();
        resetGameStatics();
    }

    eng::testing::Harness harness;
};

TEST_F(StartupTest, TheGameTablesAreFreedAtExitByTheReleasesTheGameRegisters) {
    VillageScene::registerScene();
    ASSERT_TRUE(StructureManager::getStructuresInfo().HasMember("office"));
    ASSERT_TRUE(UnitManager::getUnitsInfo().HasMember("male"));
    ASSERT_TRUE(WeaponManager::getWeaponsInfo().HasMember("rifle"));

    AppDelegate app;
    app.onDestroy();
    EXPECT_TRUE(StructureManager::structuresInfo.IsNull());
    EXPECT_TRUE(UnitManager::unitsInfo.IsNull());
    EXPECT_TRUE(WeaponManager::weaponsInfo.IsNull());
}

TEST_F(StartupTest, ARestartedProcessRegistersTheReleasesAfresh) {
    VillageScene::registerScene();
    AppDelegate().onDestroy();
    // The restart empties the process statics, exit releases included, and
    // starts the game again.
    resetGameStatics();
    VillageScene::registerScene();
    StructureManager::getStructuresInfo();
    AppDelegate().onDestroy();
    EXPECT_TRUE(StructureManager::structuresInfo.IsNull());

    resetGameStatics();
    StructureManager::getStructuresInfo();
    AppDelegate().onDestroy();
    EXPECT_FALSE(StructureManager::structuresInfo.IsNull()) << "nothing registered, nothing freed";
}

}  // namespace
