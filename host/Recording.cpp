// Reading and writing recorded games.
#include "host/Recording.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/core/DecimalText.h"
#include "host/BuildIdentity.h"
#include "host/HostFiles.h"
#include "host/Options.h"

namespace host {

namespace {

using Phase = engine::EventDispatcher::Phase;
using Entry = engine::KeyValueStore::Entry;
using Kind = Recording::Event::Kind;

// Indexed by the numeric value of Phase: eventText picks the word by the phase and parseEvent
// turns the index back into one, so the order here must stay that of the enum. The words are part
// of the file format.
const char* const kPhases[] = {"began", "moved", "ended", "cancelled"};

// Shortest text that reads back as exactly this number.
template <typename T>
std::string exact(T v) {
    // Used for the pixel scale, touch positions, tilt and time steps. A value rounded in the file
    // would let a replay drift away from the run and its hashes.
    return engine::shortestDecimal(v);
}

// Takes an optional '-' and then digits only; '+', blanks and an empty string fail. The range
// includes both ends, and out is written only on success.
bool toInteger(const std::string& s, long long low, long long high, long long& out) {
    const bool negative = !s.empty() && s[0] == '-';
    // A lone "-" has no digits and fails here. Twenty characters is the length of the lowest
    // 64-bit number, -9223372036854775808, so anything longer is refused.
    if (s.size() <= (negative ? 1u : 0u) || s.size() > 20) return false;
    for (size_t i = negative ? 1 : 0; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Twenty digits without a sign get past the length test but do not fit; from_chars then
    // reports the overflow through ec.
    if (ec != std::errc() || end != s.data() + s.size() || v < low || v > high) return false;
    out = v;
    return true;
}

// The limit holds on both sides of zero, so a caller that wants no negative values tests for them
// itself, as the pixel scale and the time step do. The finite test is needed because NaN is not
// greater than any limit.
template <typename T>
bool toNumber(const std::string& s, double limit, T& out) {
    T v = 0;
    if (!engine::readDecimal(s, v) || !std::isfinite(v) ||
        std::fabs(static_cast<double>(v)) > limit)
        return false;
    out = v;
    return true;
}

// Takes only the form hashText() writes, so that a hash has one spelling. Sixteen hex digits are
// exactly 64 bits and cannot overflow.
bool toHash(const std::string& s, uint64_t& out) {
    if (s.size() != 16) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    // from_chars reads hex digits of either case, so capitals need a test of their own. A prefix
    // such as "0x" stops the reading at the 'x' and fails the end test.
    return ec == std::errc() && end == s.data() + s.size() && s.find_first_of("ABCDEF") == s.npos;
}

// Everything from the first '#' is a comment, so "5 key 13 down # jump" gives four fields, and no
// field can contain a '#'. The '\r' counts as a blank, which lets files with Windows line ends
// read the same.
std::vector<std::string> fieldsOf(std::string line) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r", i);
        if (start == std::string::npos) break;
        // The last field has no blank after it; the search then gives npos, which min turns into
        // the line's length.
        const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        w.push_back(line.substr(start, end - start));
        i = end;
    }
    return w;
}

// Reads the lines of a recording, one at a time, keeping its line number for errors.
class Reader {
  public:
    // Keeps a reference and no copy, so the text must outlive the reader.
    explicit Reader(const std::string& text) : text_(text) {}

    // The next line with any fields; false at the end of the text.
    bool next(std::vector<std::string>& w) {
        // If the text is already used up, w keeps the fields of an earlier line, so callers must
        // look at the result before they touch w.
        while (at_ < text_.size()) {
            // A last line without a newline ends at the size of the text; at_ then moves one past
            // it, which ends the loop next time.
            const size_t newline = std::min(text_.find('\n', at_), text_.size());
            // Blank and comment lines count too, so that the number in an error is the one an
            // editor shows.
            ++number_;
            w = fieldsOf(text_.substr(at_, newline - at_));
            at_ = newline + 1;
            if (!w.empty()) return true;
        }
        ++number_;  // a missing line is the one after the last
        return false;
    }
    // Names the line read last. It returns false so that a parser can report and leave in one
    // return statement.
    bool fail(std::string& error, const std::string& what) const {
        error = "line " + std::to_string(number_) + ": " + what;
        return false;
    }

  private:
    const std::string& text_;
    size_t at_ = 0;
    int number_ = 0;
};

// Reads five lines in a fixed order: format and build, window, videos, route, steps. Each test
// asks for the next line first and then checks the field count, and only after that looks at the
// fields, so a short line cannot be indexed past its end. The store lines that follow are left to
// parse().
bool parseHeader(Reader& r, const std::string& expectedBuild, Recording& out, std::string& error) {
    std::vector<std::string> w;
    // The magic is two words, which the field splitter has taken apart; with the version, "build"
    // and the id they make the five fields.
    if (!r.next(w) || w.size() != 5 || w[0] + " " + w[1] != Recording::kMagic || w[3] != "build")
        return r.fail(error, std::string("not a recording of this game (expected '") +
                                 Recording::kMagic + " VERSION build ID')");
    long long version = 0;
    if (!toInteger(w[2], 0, 1000000, version))
        return r.fail(error, "expected a format version number, got " + HostFiles::quote(w[2]));
    // Checked before the build and the other lines, so a file of another format version is named
    // as such and not as a faulty line.
    if (version != Recording::kVersion)
        return r.fail(error, "a recording of format version " + w[2] + "; this build reads " +
                                 std::to_string(Recording::kVersion) + " only");
    out.build = w[4];
    // An empty expectedBuild accepts a recording of any build.
    if (!expectedBuild.empty() && out.build != expectedBuild)
        return r.fail(error, "recorded by another build of the game (build " + out.build +
                                 ", this is build " + expectedBuild +
                                 "); a recording replays on the build that made it only");

    // The size goes through the same limits as --window, so a file cannot ask for a window the
    // command line would refuse. The scale must be above 0 and at most 16.
    long long wide = 0, high = 0;
    if (!r.next(w) || w.size() != 4 || w[0] != "window" ||
        !toInteger(w[1], 1, Options::kMaxWindowSide, wide) ||
        !toInteger(w[2], 1, Options::kMaxWindowSide, high) || !Options::windowFits(wide, high) ||
        !toNumber(w[3], 16, out.pixelScale) || out.pixelScale <= 0)
        return r.fail(error, std::string("expected 'window W H SCALE' with ") +
                                 Options::kWindowLimits + ", as the command line allows");
    out.window = engine::Size(static_cast<float>(wide), static_cast<float>(high));
    if (!r.next(w) || w.size() != 2 || w[0] != "videos" || (w[1] != "shown" && w[1] != "skipped"))
        return r.fail(error, "expected 'videos shown' or 'videos skipped'");
    out.videosSkipped = w[1] == "skipped";
    // "route none" leaves this at -1, the same value Options uses for no route.
    long long route = -1;
    if (!r.next(w) || w.size() != 2 || w[0] != "route" ||
        (w[1] != "none" && !toInteger(w[1], 0, 10, route)))
        return r.fail(error, "expected 'route N' (0..10) or 'route none'");
    out.route = static_cast<int>(route);
    if (!r.next(w) || w.size() != 2 || w[0] != "steps" || (w[1] != "fixed" && w[1] != "recorded"))
        return r.fail(error, "expected 'steps fixed' or 'steps recorded'");
    out.recordedSteps = w[1] == "recorded";
    return true;
}

// After the frame and the verb come three fields per touch: "12 moved 1 100 200 2 50 60" has 8
// fields, and (8 - 2) / 3 gives 2 touches. The minimum of 5 fields makes sure there is at least
// one touch, as 2 fields alone would also divide evenly by 3.
bool parseTouches(const std::vector<std::string>& w, Recording::Event& e) {
    if (w.size() < 5 || (w.size() - 2) % 3 != 0 ||
        (w.size() - 2) / 3 > static_cast<size_t>(Recording::kMaxTouches))
        return false;
    for (size_t i = 2; i < w.size(); i += 3) {
        long long id = 0;
        engine::TouchPoint p;
        // Ids may be negative. The 32-bit range is checked here so that the cast to int below
        // loses nothing.
        if (!toInteger(w[i], INT32_MIN, INT32_MAX, id) ||
            !toNumber(w[i + 1], Recording::kMaxCoordinate, p.location.x) ||
            !toNumber(w[i + 2], Recording::kMaxCoordinate, p.location.y))
            return false;
        p.id = static_cast<int>(id);
        e.touches.push_back(p);
    }
    return true;
}

// One line of the run into e; "" when it reads, else what is wrong with it.
std::string parseEvent(const std::vector<std::string>& w, Recording::Event& e) {
    // Relies on parse() having checked that the line has at least two fields.
    const std::string& verb = w[1];
    // The count n includes the frame and the verb, so a verb with two values asks for 4.
    auto expect = [&](size_t n, const std::string& form) -> std::string {
        return w.size() == n ? "" : "expected 'FRAME " + form + "'";
    };
    for (int p = 0; p < 4; ++p) {
        if (verb != kPhases[p]) continue;
        e.kind = Kind::Touches;
        e.phase = static_cast<Phase>(p);
        return parseTouches(w, e) ? ""
                                  : "expected 'FRAME " + verb +
                                        " ID X Y [ID X Y ...]' with whole-number ids, at most " +
                                        std::to_string(Recording::kMaxTouches) + " touches";
    }
    long long a = 0, b = 0;
    if (verb == "clock") {
        e.kind = Kind::Clock;
        if (auto bad = expect(4, "clock SECONDS MICROS"); !bad.empty()) return bad;
        // Microseconds stop at 999999, so a full second has to be carried into the seconds field
        // and each time has one spelling.
        if (!toInteger(w[2], 0, 1LL << 40, a) || !toInteger(w[3], 0, 999999, b))
            return "expected clock seconds 0.." + std::to_string(1LL << 40) +
                   " and microseconds 0..999999";
        e.seconds = a;
        e.micros = b;
        return "";
    }
    if (verb == "tilt") {
        e.kind = Kind::Tilt;
        if (auto bad = expect(6, "tilt X Y Z TIME"); !bad.empty()) return bad;
        engine::Acceleration& t = e.acceleration;
        if (!toNumber(w[2], Recording::kMaxCoordinate, t.x) ||
            !toNumber(w[3], Recording::kMaxCoordinate, t.y) ||
            !toNumber(w[4], Recording::kMaxCoordinate, t.z) || !toNumber(w[5], 1e9, t.timestamp))
            return "tilt readings and their time must be plain numbers";
        return "";
    }
    if (verb == "key") {
        e.kind = Kind::Key;
        if (auto bad = expect(4, "key CODE down|up"); !bad.empty()) return bad;
        if (!toInteger(w[2], 0, 1 << 20, a) || (w[3] != "down" && w[3] != "up"))
            return "expected a key code 0.." + std::to_string(1 << 20) + " and down or up";
        e.key = static_cast<int>(a);
        e.pressed = w[3] == "down";
        return "";
    }
    if (verb == "skip" || verb == "background" || verb == "foreground") {
        // These three stand alone after the frame; further fields are an error.
        e.kind = verb == "skip"         ? Kind::Skip
                 : verb == "background" ? Kind::Background
                                        : Kind::Foreground;
        return expect(2, verb);
    }
    if (verb == "step") {
        e.kind = Kind::Step;
        if (auto bad = expect(3, "step DT"); !bad.empty()) return bad;
        // toNumber bounds the size but not the sign, hence the second test. A step of 0 is
        // allowed.
        if (!toNumber(w[2], Recording::kMaxStep, e.step) || e.step < 0)
            return "expected a time step of 0 to 1 s, got " + HostFiles::quote(w[2]);
        return "";
    }
    if (verb == "hash") {
        e.kind = Kind::Hash;
        if (auto bad = expect(4, "hash SECOND HASH"); !bad.empty()) return bad;
        if (!toInteger(w[2], 1, Recording::kMaxFrame, a) || !toHash(w[3], e.hash))
            return "expected a whole second and a hash of 16 lower-case hex digits";
        e.second = a;
        return "";
    }
    // An unknown verb is an error and is not skipped, since a replay that dropped an input would
    // no longer follow the run.
    return "unknown item " + HostFiles::quote(verb);
}

}  // namespace

// Compares the fields an event's kind does not use as well, so two equal events must have the same
// values there, normally the defaults. Numbers must match exactly, with no tolerance, which the
// text form allows because exact() reads back unchanged.
bool Recording::Event::operator==(const Event& o) const {
    auto sameTouches = [](const std::vector<engine::TouchPoint>& a,
                          const std::vector<engine::TouchPoint>& b) {
        // The order counts: the same touches listed in another order are not equal.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].id != b[i].id || !(a[i].location == b[i].location)) return false;
        return true;
    };
    const auto& a = acceleration;
    const auto& b = o.acceleration;
    return kind == o.kind && frame == o.frame && seconds == o.seconds && micros == o.micros &&
           phase == o.phase && sameTouches(touches, o.touches) && a.x == b.x && a.y == b.y &&
           a.z == b.z && a.timestamp == b.timestamp && key == o.key && pressed == o.pressed &&
           step == o.step && second == o.second && hash == o.hash;
}

std::string Recording::currentBuild() {
    const std::string id = linkedBuildId();
    return id.empty() ? "unknown" : id;
}

// Everything is read into a local recording, which is moved to out only once a valid end line with
// nothing after it has been seen. On failure out is as it was.
bool Recording::parse(const std::string& text, const std::string& expectedBuild, Recording& out,
                      std::string& error) {
    Recording r;
    Reader reader(text);
    if (!parseHeader(reader, expectedBuild, r, error)) return false;
    std::vector<std::string> w;
    std::map<std::string, bool> keys;
    bool more = reader.next(w);
    // The store lines form one block right after the header. The first line that is not one stays
    // in w for the loop below, so a store line after an event fails there as a bad frame number.
    for (; more && w[0] == "store"; more = reader.next(w)) {
        Entry e;
        long long value = 0;
        if (w.size() != 4 || (w[1] != "integer" && w[1] != "bool"))
            return reader.fail(error, "expected 'store integer|bool KEY VALUE'");
        e.kind = w[1] == "bool" ? Entry::Kind::Bool : Entry::Kind::Integer;
        const long long low = e.kind == Entry::Kind::Bool ? 0 : INT32_MIN;
        const long long high = e.kind == Entry::Kind::Bool ? 1 : INT32_MAX;
        if (!toInteger(w[3], low, high, value))
            return reader.fail(error, "the value of " + HostFiles::quote(w[2]) + " is not " +
                                          (e.kind == Entry::Kind::Bool ? "0 or 1" : "an integer"));
        // Looking up a new key adds it as false, so only a key met before is refused here.
        if (keys[w[2]]) return reader.fail(error, "the key " + HostFiles::quote(w[2]) + " twice");
        keys[w[2]] = true;
        e.key = w[2];
        e.value = static_cast<int>(value);
        r.store.push_back(e);
    }
    // last is the frame of the line before, and steps counts the time steps so far, which is also
    // the number of the frame whose step is due next.
    int64_t last = 0, steps = 0;
    for (; more; more = reader.next(w)) {
        long long frame = 0;
        if (w[0] == "end") {
            if (w.size() != 3 || !toInteger(w[1], 0, kMaxFrame, frame) ||
                !toHash(w[2], r.finalHash))
                return reader.fail(error, "expected 'end FRAMES HASH'");
            // The end may name the same frame as the last event, but none before it.
            if (frame < last)
                return reader.fail(error, "the end comes before frame " + std::to_string(last));
            r.frames = frame;
            // Frames count from 0, so a run of 3 frames has the steps 0, 1 and 2. With fixed steps
            // there are none to compare.
            if (r.recordedSteps && steps != frame)
                return reader.fail(error, "the run has " + std::to_string(frame) + " frames but " +
                                              std::to_string(steps) + " time steps");
            // Only blank and comment lines may follow the end line, because next() passes over
            // them.
            if (reader.next(w)) return reader.fail(error, "more after the end line");
            out = std::move(r);
            return true;
        }
        if (!toInteger(w[0], 0, kMaxFrame, frame))
            return reader.fail(error, "expected a frame number 0.." + std::to_string(kMaxFrame) +
                                          " or the end line, got " + HostFiles::quote(w[0]));
        // Several items may share a frame, so an equal number is fine; only going back is refused.
        if (frame < last)
            return reader.fail(error, "frame " + w[0] + " comes before the previous line's frame " +
                                          std::to_string(last));
        if (w.size() < 2) return reader.fail(error, "expected an item after the frame");
        last = frame;
        Event e;
        e.frame = frame;
        if (std::string bad = parseEvent(w, e); !bad.empty()) return reader.fail(error, bad);
        if (e.kind == Event::Kind::Step) {
            if (!r.recordedSteps)
                return reader.fail(error, "a time step in a recording of fixed steps");
            // Steps must come as 0, 1, 2 and so on: after the step of frame 1, another for frame 1
            // or one for frame 3 fails.
            if (frame != steps)
                return reader.fail(error, "the time step of frame " + w[0] + " where frame " +
                                              std::to_string(steps) + "'s was due");
            ++steps;
        }
        r.events.push_back(std::move(e));
    }
    // Reached when the text runs out first, as it does for a run that ended without
    // RecordingWriter::finish().
    return reader.fail(error, "the recording is cut short: no end line");
}

bool Recording::load(const std::string& path, const std::string& expectedBuild, Recording& out,
                     std::string& error) {
    std::string text;
    // The reader's own error is passed on unchanged; only errors from parse(), which know a line
    // number but no file, get the path put in front below.
    if (!HostFiles::readSmall(path, kMaxBytes, text, error)) return false;
    if (!parse(text, expectedBuild, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

namespace {

// The counterpart of parseHeader and the store loop in parse(): the order of the lines and the
// words must stay the same in both. The window is written in whole points, as the parser takes no
// fractions.
std::string headerText(const Recording& r) {
    std::string t = std::string(Recording::kMagic) + " " + std::to_string(Recording::kVersion) +
                    " build " + r.build + "\n";
    t += "window " + std::to_string(static_cast<int>(r.window.width)) + " " +
         std::to_string(static_cast<int>(r.window.height)) + " " + exact(r.pixelScale) + "\n";
    t += std::string("videos ") + (r.videosSkipped ? "skipped" : "shown") + "\n";
    t += "route " + (r.route < 0 ? std::string("none") : std::to_string(r.route)) + "\n";
    t += std::string("steps ") + (r.recordedSteps ? "recorded" : "fixed") + "\n";
    // The key goes in bare, as one field, so it has to be free of blanks and '#' to read back.
    for (const Entry& e : r.store)
        t += std::string("store ") + (e.kind == Entry::Kind::Bool ? "bool " : "integer ") + e.key +
             " " + std::to_string(e.value) + "\n";
    return t;
}

// The counterpart of parseEvent: for each kind it writes the fields in the order in which they are
// read there, so a new kind or field needs a change in both.
std::string eventText(const Recording::Event& e) {
    std::string t = std::to_string(e.frame) + " ";
    switch (e.kind) {
        case Kind::Clock:
            t += "clock " + std::to_string(e.seconds) + " " + std::to_string(e.micros);
            break;
        case Kind::Touches:
            t += kPhases[static_cast<int>(e.phase)];
            for (const engine::TouchPoint& p : e.touches)
                t += " " + std::to_string(p.id) + " " + exact(p.location.x) + " " +
                     exact(p.location.y);
            break;
        case Kind::Tilt:
            t += "tilt " + exact(e.acceleration.x) + " " + exact(e.acceleration.y) + " " +
                 exact(e.acceleration.z) + " " + exact(e.acceleration.timestamp);
            break;
        case Kind::Key:
            t += "key " + std::to_string(e.key) + (e.pressed ? " down" : " up");
            break;
        case Kind::Skip:
            t += "skip";
            break;
        case Kind::Background:
            t += "background";
            break;
        case Kind::Foreground:
            t += "foreground";
            break;
        case Kind::Step:
            t += "step " + exact(e.step);
            break;
        case Kind::Hash:
            t += "hash " + std::to_string(e.second) + " " + Recording::hashText(e.hash);
            break;
    }
    return t + "\n";
}

// Shared by text() and RecordingWriter::finish(), so both close a recording in the same way.
std::string endText(int64_t frames, uint64_t hash) {
    return "end " + std::to_string(frames) + " " + Recording::hashText(hash) + "\n";
}

}  // namespace

std::string Recording::hashText(uint64_t hash) {
    // Sixteen digits and the closing zero. The padding keeps small hashes at the length toHash
    // demands: 255 becomes 00000000000000ff.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

// Built from the same pieces RecordingWriter writes one by one, so the two give the same format.
std::string Recording::text() const {
    std::string t = headerText(*this);
    for (const Event& e : events)
        t += eventText(e);
    return t + endText(frames, finalHash);
}

RecordingWriter::~RecordingWriter() {
    // A file still open here was never finished: it is closed without an end line, and parse()
    // will then call it cut short.
    if (file_) std::fclose(file_);
}

bool RecordingWriter::open(const std::string& path, std::string& error) {
    // Mode "w" empties an existing file at once, before anything has been recorded.
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

void RecordingWriter::writeHeader(const Recording& header) {
    // Only the first header counts, and without an open file the call does nothing.
    if (!file_ || headerWritten_) return;
    // Events may arrive before the header is known. They wait in memory, and go out here behind
    // the header in the order they came, as the parser needs the header first.
    std::fputs((headerText(header) + waiting_).c_str(), file_);
    headerWritten_ = true;
    waiting_.clear();
}

void RecordingWriter::write(const Recording::Event& event) {
    if (!file_) return;
    if (headerWritten_)
        std::fputs(eventText(event).c_str(), file_);
    else
        waiting_ += eventText(event);
}

// With no file open there is nothing to finish, which counts as success; so does a second call,
// since file_ is cleared by the first.
bool RecordingWriter::finish(int64_t frames, uint64_t finalHash, std::string& error) {
    if (!file_) return true;
    if (!headerWritten_) {
        error = "cannot write " + path_ + ": the game never opened its window";
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    std::fputs(endText(frames, finalHash).c_str(), file_);
    // The results of the single writes are not looked at as they happen; the stream remembers an
    // error, which is read here while the file is still open.
    const bool failed = std::ferror(file_) != 0;
    // Closing flushes what is still buffered, so a full disk may show only now. That is why its
    // result counts as well.
    const bool closed = std::fclose(file_) == 0;
    // Cleared so that the destructor does not close the file again and later writes do nothing.
    file_ = nullptr;
    if (failed || !closed) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace host
