#include "game/app/Sound.h"

#include <cstdio>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "game/app/Globals.h"
#include "game/app/Random.h"

namespace sound {

unsigned play(const char* pPath, bool bLoop) {
    if (!bSoundStatus) return 0;
    // The path goes to the sound engine in a kept string: effects play all through play, and a
    // new string for each would go to the heap.
    static std::string path;
    path.assign(pPath);
    return engine::AudioEngine::instance().playEffect(path, bLoop, 1, 0, 1);
}

unsigned playVariant(const char* pFormat, int nVariants, bool bLoop) {
    if (nVariants < 1) return play(pFormat, bLoop);
    const int nVariant = 1 + randomBelow(nVariants);
    // A path over 63 characters is cut short.
    char path[64];
    std::snprintf(path, sizeof path, pFormat, nVariant);
    return play(path, bLoop);
}

}  // namespace sound
