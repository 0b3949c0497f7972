// The application object a game derives from. The platform calls it once at launch and whenever
// the app goes to the background and comes back.
#pragma once

#include "engine/scene/View.h"

namespace engine {

class Application {
  public:
    // The one application object, or null before it is made.
    static Application* getInstance();

    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Before the view is made: the game states what its rendering context needs.
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Context attributes, then applicationDidFinishLaunching(); the platform calls it once.
    bool launch();

  protected:
    Application();
};

}  // namespace engine
