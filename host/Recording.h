// A recorded game: everything a run of the game depends on, so that a headless replay of it
// reaches the same state frame by frame. The game's randomness comes from the clock readings it
// seeds its generator with, and its course from the player's input and the frames' time steps;
// the recording holds all three, the window the game was laid out for and the progress it
// started from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"
#include "engine/store/KeyValueStore.h"

namespace host {

// The text format, one item a line, fields separated by single spaces; '#' starts a comment and
// blank lines are skipped. The header comes first, in this order:
//   tovan recording 1 build ID     format version 1, made by the build ID (the program's build
//                                  identity); another version or build is refused
//   window W H SCALE               the window in points and its pixels per point
//   videos shown|skipped           whether every video ended at once (--skip-videos)
//   route N|none                   the --route of the run
//   steps fixed|recorded           fixed: every frame 1/60 s (headless); recorded: a step line
//                                  for each frame (windowed runs)
//   store integer|bool KEY VALUE   one line per entry of the progress the run started from
// Then the run, in the order things happened; FRAME is the number of frames run before (0 up to
// the end line's count) and never decreases from one line to the next:
//   FRAME clock SECONDS MICROS     a reading of the clock by the game (seeds, the combo's second)
//   FRAME began|moved|ended|cancelled ID X Y [ID X Y ...]
//                                  touches handed to the game, in scene points
//   FRAME tilt X Y Z TIME          an accelerometer reading and its timestamp
//   FRAME key CODE down|up         a key the game saw (engine key codes)
//   FRAME skip                     the player skipped the video's title card on screen
//   FRAME background|foreground    the window lost or got back the focus
//   FRAME step DT                  the time step of frame FRAME, in seconds (recorded steps)
//   FRAME hash SECOND HASH         the state hash after frame FRAME, the first frame to reach
//                                  SECOND seconds of game time (16 hex digits)
//   end FRAMES HASH                the run's length and its final state hash; a recording
//                                  without it was cut short
// Numbers are decimal and are written so that they read back exactly.
struct Recording {
    static constexpr int kVersion = 1;
    static constexpr const char* kMagic = "tovan recording";
    // A regular file of at most this size (an hour of windowed play at 144 frames a second).
    static constexpr size_t kMaxBytes = 64u * 1024 * 1024;
    static constexpr long long kMaxFrame = 1000000000;
    static constexpr double kMaxCoordinate = 100000;
    static constexpr double kMaxStep = 1;
    static constexpr int kMaxTouches = 10;

    struct Event {
        enum class Kind { Clock, Touches, Tilt, Key, Skip, Background, Foreground, Step, Hash };
        Kind kind = Kind::Clock;
        int64_t frame = 0;
        int64_t seconds = 0, micros = 0;  // Clock
        engine::EventDispatcher::Phase phase = engine::EventDispatcher::Phase::Began;
        std::vector<engine::TouchPoint> touches;  // Touches
        engine::Acceleration acceleration;        // Tilt
        int key = 0;                              // Key
        bool pressed = false;
        double step = 0;     // Step
        int64_t second = 0;  // Hash
        uint64_t hash = 0;
        bool operator==(const Event& other) const;
    };

    std::string build;
    engine::Size window{1363, 768};
    float pixelScale = 1;
    bool videosSkipped = false;
    int route = -1;
    bool recordedSteps = false;
    std::vector<engine::KeyValueStore::Entry> store;
    std::vector<Event> events;
    int64_t frames = 0;
    uint64_t finalHash = 0;

    // This program's build identity: the linker's build id of the code that holds this
    // function, else "unknown".
    static std::string currentBuild();

    // False with "line N: ..." in error on the first line that is not of the format (a
    // recording cut short names the line after its last); expectedBuild empty accepts any build.
    static bool parse(const std::string& text, const std::string& expectedBuild, Recording& out,
                      std::string& error);
    static bool load(const std::string& path, const std::string& expectedBuild, Recording& out,
                     std::string& error);
    // The whole recording as text (the header, the events, the end line).
    std::string text() const;
    // A state hash as the format writes it: 16 lower-case hex digits.
    static std::string hashText(uint64_t hash);
};

// Writes a recording as the run goes, each item as it happens. Items that come before the
// header (the game starts before its window's size is known) wait for it.
class RecordingWriter {
  public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Creates (or empties) the file; false with the reason in error.
    bool open(const std::string& path, std::string& error);
    // The header of `header` (its events and end are not written).
    void writeHeader(const Recording& header);
    bool isOpen() const { return file_ != nullptr; }
    void write(const Recording::Event& event);
    // The end line, then the file is closed; false with the reason when anything failed.
    bool finish(int64_t frames, uint64_t finalHash, std::string& error);

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
    bool headerWritten_ = false;
    std::string waiting_;
};

}  // namespace host
