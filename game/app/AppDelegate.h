// The game's application object: the rendering-context request, the launch sequence, and the
// frame loop and sound around going to the background. It holds no data.
#pragma once

#include "engine/scene/Application.h"

class AppDelegate : public engine::Application {
  public:
    static constexpr const char* kWindowTitle = "My Game";
    static constexpr int kFirstWorld = 1;
    static constexpr int kLastLevel = 6;  // "curLevel" once the sea boss is beaten
    static constexpr int kIntroVideo = 1;
    static constexpr int kNothingToRelease = 100;

    AppDelegate() = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
