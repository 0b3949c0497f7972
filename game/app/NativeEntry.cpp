// The game library's C entry points.
#include "game/app/NativeEntry.h"

#include "game/host/WrapperClass.h"

extern "C" void Java_com_tovan_game_VideoPlayer_onOver(void* /*env*/, void* /*cls*/) {
    WrapperClass::videoDidEnd();
}
