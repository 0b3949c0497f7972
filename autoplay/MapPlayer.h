// The world map: the newest world open is played next; once every boss is beaten, the bosses
// are fought again one after another from the boss window.
#pragma once

#include "autoplay/StagePlayer.h"

class MenuScene;

namespace autoplay {

class MapPlayer final : public StagePlayer {
  public:
    // `nBossToReplay` 1..5: that boss is opened from the boss window; 0: the newest world.
    // With `keys`, it plays with key actions instead of touches.
    MapPlayer(MenuScene& map, int nBossToReplay, bool keys = false)
        : map_(map), nBoss_(nBossToReplay), bKeys_(keys) {}
    void play(double now, Hands& hands) override;

    // What a player waits for before touching the map: an unlock animation over, the pawn
    // still.
    static constexpr double kLookSeconds = 1.0;

  private:
    MenuScene& map_;
    int nBoss_;
    bool bKeys_;
    double fSince_ = -1;  // when the map first looked settled
    double fNextTry_ = 0;
};

}  // namespace autoplay
