// The game's one random generator: every draw is lrand48() (a non-negative 31-bit value) taken
// modulo n, in the game's fixed order of draws, so a fixed seed replays the same game.
#pragma once

#include <cstdlib>

// One draw, % n (n > 0).
inline int randomBelow(int n) {
    return static_cast<int>(lrand48() % n);
}
