// The touch script of the headless mode: one event a line, stamped with the frame it happens
// in, so a run replays exactly whatever the machine's speed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/InputQueue.h"

namespace host {

// Format, one event per line ('#' starts a comment, blank lines are skipped):
//   FRAME down X Y [ID]     a finger goes down at (X, Y)
//   FRAME move X Y [ID]     it moves there
//   FRAME up X Y [ID]       it lifts there
//   FRAME tilt X Y Z        an accelerometer reading
// FRAME counts from 0 (the first frame after start) and never decreases from one line to the
// next. X and Y are window points with the origin at the bottom left, like the scene's. ID
// tells fingers apart (default 1); a finger goes down before it moves or lifts, and goes down
// only once until it lifts.
class TouchScript {
  public:
    static constexpr long long kMaxFrame = 100000000;
    static constexpr double kMaxCoordinate = 100000;
    // A script is a regular file of at most this size (some 40,000 events).
    static constexpr size_t kMaxBytes = 1024 * 1024;

    // False with "line N: ..." in error on the first malformed line.
    static bool parse(const std::string& text, std::vector<InputEvent>& out, std::string& error);
    static bool load(const std::string& path, std::vector<InputEvent>& out, std::string& error);
};

}  // namespace host
