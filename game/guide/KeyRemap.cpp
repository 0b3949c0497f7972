// The host's key-binding service.
#include "game/guide/KeyRemap.h"

namespace {

KeyRemap::Host* gHost = nullptr;

}  // namespace

void KeyRemap::install(Host* pHost) {
    gHost = pHost;
}

KeyRemap::Host* KeyRemap::host() {
    return gHost;
}
