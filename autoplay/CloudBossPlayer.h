// The cloud boss: turn the bow by dragging so that a web shot now meets a bird on its way,
// then press fire.
#pragma once

#include "autoplay/StagePlayer.h"

class LevelThreeMonsterScene;

namespace autoplay {

class CloudBossPlayer final : public StagePlayer {
  public:
    // With `keys`, it plays with key actions instead of touches and tilts.
    explicit CloudBossPlayer(LevelThreeMonsterScene& stage, bool keys = false)
        : stage_(stage), bKeys_(keys) {}
    void play(double now, Hands& hands) override;

    // The bow's turn (degrees) at which a web shot `delay` seconds from now meets a bird, the
    // nearest to `from`; false when no turn does.
    bool aim(double delay, float from, float& turn) const;

  private:
    void playWithKeys(double now, Hands& hands, float current);

    LevelThreeMonsterScene& stage_;
    bool bKeys_;
    double fNextShot_ = 0;
};

}  // namespace autoplay
