// The application object's registration and launch.
#include "engine/scene/Application.h"

#include <cassert>

namespace engine {
namespace {
// Keeps one process-wide pointer to the application object, set by its constructor and cleared by
// its destructor, and starts the game with context attributes stated first.
Application* gInstance = nullptr;
}

Application* Application::getInstance() {
    return gInstance;
}

Application::Application() {
    assert(!gInstance && "one application object per process");
    gInstance = this;
}

Application::~Application() {
    if (gInstance == this) gInstance = nullptr;
}

bool Application::launch() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

}  // namespace engine
