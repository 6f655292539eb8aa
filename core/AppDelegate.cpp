#include "core/AppDelegate.h"

#include "core/HHelper.h"

#include "core/HostInterface.h"
#include "core/Lang.h"
#include "core/MusicManager.h"
#include "core/SceneHelper.h"
#include "core/SceneLoader.h"
#include "core/SceneRegistry.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "host/Analytics.h"

namespace {
constexpr const char* kLogTag = "app";
}

eng::ContextAttributes AppDelegate::contextAttributes() {
    eng::ContextAttributes attributes;
    attributes.redBits = 8;
    attributes.greenBits = 8;
    attributes.blueBits = 8;
    attributes.alphaBits = 8;
    attributes.depthBits = 16;
    attributes.stencilBits = 8;
    return attributes;
}

bool AppDelegate::onLaunch() {
    eng::Director& director = eng::Director::instance();
    host::Analytics& analytics = host::activeAnalytics();
    analytics.initialise();
    analytics.startSession();

    director.setContextAttributes(contextAttributes());
    if (!director.hasView()) director.createView(kViewName, {kViewWidth, kViewHeight});
    // The director's design size is fixed-width by construction: 1024 units
    // across, the height following the screen's aspect ratio (600 on a 1024
    // x 600 screen). Nothing is left to set here but reading it back.
    SceneHelper::refreshLocations();

    // The log-in reply turns the statistics on for debug accounts.
    director.setDisplayStats(false);
    director.setAnimationInterval(kFrameSeconds);

    HostInterface::connectToPlayGames();

    eng::Scene* master = eng::Scene::create();
    master->setName("master");
    SceneLoader::SetDefaultMasterScene(master);
    eng::Scene* home = SceneRegistry::createHomeScene();
    if (home) SceneLoader::getInstance()->Start(home);
    return true;
}

void AppDelegate::onBackground() {
    eng::Director& director = eng::Director::instance();
    director.stopFrameLoop();
    director.pause();
    eng::Audio::shared().pauseMusic();
    host::activeAnalytics().stopSession();
}

void AppDelegate::onForeground() {
    eng::Director& director = eng::Director::instance();
    director.resume();
    director.startFrameLoop();
    eng::Audio::shared().resumeMusic();
    // The background stopped the session; without a new one the time after
    // the player comes back would be counted nowhere.
    host::activeAnalytics().startSession();
}

void AppDelegate::onDestroy() {
    Lang::release();
    SceneLoader::releaseInstance();
    for (const auto& release : exitReleases_) {
        if (release) release();
    }
    MusicManager::DeleteInstance();
    HHelper::releaseShaders();
}

void AppDelegate::addExitRelease(std::function<void()> release) {
    if (!release) {
        eng::Log::warn(kLogTag, "addExitRelease: no function");
        return;
    }
    exitReleases_.push_back(std::move(release));
}

void AppDelegate::clearExitReleases() {
    exitReleases_.clear();
}
