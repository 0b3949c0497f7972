// The forest boss: tap the dragon where no log lies in the way, and fling a log aside when
// every part of the dragon is covered.
#pragma once

#include "autoplay/StagePlayer.h"

class LevelOneMonsterScene;

namespace autoplay {

class ForestBossPlayer final : public StagePlayer {
  public:
    explicit ForestBossPlayer(LevelOneMonsterScene& stage) : stage_(stage) {}
    void play(double now, Hands& hands) override;

  private:
    LevelOneMonsterScene& stage_;
    double fNextTap_ = 0;
};

}  // namespace autoplay
