// The game's music, composed as MIDI: a melody, its harmony, a bass line and drums over a chord
// progression, in the tempo, key and instruments of each theme. A theme is a loop of whole bars
// whose last bar leads back into its first.
#pragma once

#include <string>
#include <vector>

#include "content/Score.h"

namespace content {

// A theme as the phrases it is made of, each played at one or more places in the loop.
struct Composition {
    struct Phrase {
        Score score;
        double seconds = 0;          // its length; its notes may ring on past it
        std::vector<double> starts;  // where it stands in the loop, in seconds
    };
    std::vector<Phrase> phrases;
    double loopSeconds = 0;
};

class Composer {
  public:
    // The theme for a music file of the pack ("snd/Rvx_menu_looped.mp3", ...): the world map's,
    // the runner stages', the bosses'. Throws std::runtime_error for a name with no theme.
    static Composition theme(const std::string& soundName);
};

}  // namespace content
