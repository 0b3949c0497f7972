// The dark-sun boss: while the dragon dives over a lane, throw stones from the button under it.
#pragma once

#include "autoplay/StagePlayer.h"

class LevelFourMonsterScene;

namespace autoplay {

class DarkSunBossPlayer final : public StagePlayer {
  public:
    // With `keys`, it plays with key actions instead of touches and tilts.
    explicit DarkSunBossPlayer(LevelFourMonsterScene& stage, bool keys = false)
        : stage_(stage), bKeys_(keys) {}
    void play(double now, Hands& hands) override;

  private:
    LevelFourMonsterScene& stage_;
    bool bKeys_;
    double fNextThrow_ = 0;
};

}  // namespace autoplay
