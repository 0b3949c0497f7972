// The dark-sun boss: while the dragon dives over a lane, throw stones from the button under it.
#pragma once

#include "autoplay/StagePlayer.h"

class LevelFourMonsterScene;

namespace autoplay {

class DarkSunBossPlayer final : public StagePlayer {
  public:
    explicit DarkSunBossPlayer(LevelFourMonsterScene& stage) : stage_(stage) {}
    void play(double now, Hands& hands) override;

  private:
    LevelFourMonsterScene& stage_;
    double fNextThrow_ = 0;
};

}  // namespace autoplay
