// The game library's C entry points.
#include "game/app/NativeEntry.h"

#include "engine/core/Log.h"
#include "game/app/AppDelegate.h"
#include "game/host/WrapperClass.h"

extern "C" void tovan_native_init(void) {
    engine::log("main: tovan_native_init");
    // The one application object lives for the process; a second start keeps it.
    if (!engine::Application::getInstance()) new AppDelegate();
}

extern "C" void Java_com_tovan_game_VideoPlayer_onOver(void* /*env*/, void* /*cls*/) {
    WrapperClass::videoDidEnd();
}
