// The cloud boss: turn the bow by dragging so that a web shot now meets a bird on its way,
// then press fire.
#pragma once

#include "autoplay/StagePlayer.h"

class LevelThreeMonsterScene;

namespace autoplay {

class CloudBossPlayer final : public StagePlayer {
  public:
    explicit CloudBossPlayer(LevelThreeMonsterScene& stage) : stage_(stage) {}
    void play(double now, Hands& hands) override;

    // The bow's turn (degrees) at which a web shot `delay` seconds from now meets a bird, the
    // nearest to `from`; false when no turn does.
    bool aim(double delay, float from, float& turn) const;

  private:
    LevelThreeMonsterScene& stage_;
    double fNextShot_ = 0;
};

}  // namespace autoplay
