// Launch: the globals' start values, view, frame settings, scale factors, intro video, progress,
// seed, routing codes and the first loading scene.
#include "game/app/AppDelegate.h"

#include <cstdlib>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "game/actors/Counter.h"
#include "game/app/Globals.h"
#include "game/flow/LoadScene.h"
#include "game/guide/PlayerOptions.h"
#include "game/host/WrapperClass.h"

void AppDelegate::initGLContextAttrs() {
    engine::ContextAttributes attrs;
    attrs.red = attrs.green = attrs.blue = attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    engine::View::setRequestedContextAttributes(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    // A host may launch the game again without unloading the library: nothing of the last run
    // (routing codes, the boss flag, kills, a video it was waiting for) may leak into this one.
    resetGlobals();
    Counter::resetScore();
    WrapperClass::forgetVideo();
    PlayerOptions::load();

    engine::Director& director = engine::Director::instance();
    if (!director.getView()) director.setView(director.createView(kWindowTitle));
    if (!director.getView()) {
        // Without a window there is no size to scale by; nothing can be laid out.
        engine::log("No view for \"%s\"; the game cannot start", kWindowTitle);
        return false;
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);

    setScreen(director.getWinSize(),
              director.getWinSizeInPixels().width / director.getWinSize().width);

    WrapperClass::getShared()->playVideoForAndroid(kIntroVideo);

    const int stored = engine::KeyValueStore::instance().getInteger("curLevel", kFirstWorld);
    if (stored < kFirstWorld || stored > kLastLevel) {
        // A damaged or edited file: play on from the first world, and leave the file as it is.
        engine::log("Stored curLevel %d is outside %d..%d; starting at world %d", stored,
                    kFirstWorld, kLastLevel, kFirstWorld);
        nStageNum = kFirstWorld;
    } else {
        nStageNum = stored;
    }

    srand48(static_cast<long>(engine::Clock::timeSeconds()));
    nPrevStage = kNothingToRelease;
    nNextStage = 0;
    director.runWithScene(LoadScene::createScene());
    return true;
}

// In the background nothing may be heard, looping effects included; coming back brings only
// what the game had left playing, so music paused by the pause overlay or a video stays paused.
void AppDelegate::applicationDidEnterBackground() {
    engine::Director::instance().stopAnimation();
    engine::AudioEngine::instance().suspend();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::instance().startAnimation();
    // During a video the stage's effects stay away too, until the video's end.
    if (WrapperClass::isVideoPlaying())
        WrapperClass::resumeSoundAtVideoEnd();
    else
        engine::AudioEngine::instance().resumeSuspended();
}
