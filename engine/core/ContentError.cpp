// Content error bookkeeping; callable from any thread (the picture decoder reports from its
// worker).
#include "engine/core/ContentError.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "engine/core/Log.h"

namespace engine {
namespace {
// Holds the process-wide record of content errors behind one mutex. report counts every call, logs
// a pair only the first time, and in strict mode passes it to the handler or exits the process.
// The setters and readers take the same lock.
struct State {
    std::mutex mutex;
    std::set<std::string> seen;
    int count = 0;
    bool strict = false;
    ContentError::Handler handler;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void ContentError::report(const std::string& kind, const std::string& name,
                          const std::string& detail) {
    State& s = state();
    // Copied under the lock but called after it is released, so a handler may itself use
    // ContentError without deadlocking on the non-recursive mutex.
    Handler handler;
    bool first;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.count;
        // The newline keeps kind and name apart, so "ab" with "c" differs from "a" with "bc".
        first = s.seen.insert(kind + '\n' + name).second;
        if (s.strict) handler = s.handler;
    }
    if (first) {
        logError("Content error: %s \"%s\"%s%s", kind.c_str(), name.c_str(),
                 detail.empty() ? "" : ": ", detail.c_str());
    }
    if (!strict()) return;
    if (handler) {
        handler(kind, name, detail);
    } else {
        logError("Strict mode: stopping on the content error above");
        std::exit(3);
    }
}

void ContentError::setStrict(bool strict) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().strict = strict;
}

bool ContentError::strict() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().strict;
}

void ContentError::setStrictHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().handler = std::move(handler);
}

int ContentError::count() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().count;
}

// Strict mode and its handler stay as they were.
void ContentError::reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().seen.clear();
    state().count = 0;
}

}  // namespace engine
