// The forest boss: tap the dragon where no log lies in the way, and fling a log aside when
// every part of the dragon is covered.
#pragma once

#include "autoplay/StagePlayer.h"

class LevelOneMonsterScene;

namespace autoplay {

class ForestBossPlayer final : public StagePlayer {
  public:
    // With `keys`, it plays with key actions instead of touches and tilts.
    explicit ForestBossPlayer(LevelOneMonsterScene& stage, bool keys = false)
        : stage_(stage), bKeys_(keys) {}
    void play(double now, Hands& hands) override;

  private:
    LevelOneMonsterScene& stage_;
    bool bKeys_;
    double fNextTap_ = 0;
};

}  // namespace autoplay
