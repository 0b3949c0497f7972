// Two copies of the game on one save folder at once, each in a process of its own: the first
// writes, the second reads the first's progress, says it does not save, never writes or sets the
// file aside, and the file ends holding the first copy's last value.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInUseLine = "is in use by another copy of the game";
constexpr int kChangesToSee = 5;

// What a copy reports to the test.
struct Report {
    enum Kind : int { Opened, Writing, Stopped } kind = Opened;
    int access = 0;            // Opened: the store's Access
    int counter = 0;           // Opened: "counter" as read; Stopped: the last value set
    int attempts = 0;          // Stopped: values set since the write command
    int saved = 0;             // Stopped: flush() calls that said the file holds the values
    int writeSteps = 0;        // Stopped: write steps the store took, counted by its write hook
    int badStarts = 0;         // Stopped: fresh opens that were not read only or saw a broken file
    int changesSeen = 0;       // Stopped: times a fresh open saw the counter other than before
    bool loggedInUse = false;  // Opened: the store's log said the file is another copy's
};

// A copy of the game in a child process, holding one store on the folder from start to quit.
// Commands down a pipe, each with a count: 'w' sets "counter" over and over, reporting Writing
// after that many values and Stopped at the next command; 'r' does the same and also opens the
// folder afresh after each value, as another start of the game would, and reports Writing only
// once those starts have seen the stored counter change kChangesToSee times (the first copy
// writing meanwhile); 'q' quits.
class StoreCopy {
  public:
    // first: counts on from the stored value; otherwise sets negative values, which the file
    // must never hold.
    StoreCopy(const std::string& directory, bool first) {
        int commands[2], reports[2];
        if (::pipe(commands) != 0) return;
        if (::pipe(reports) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(commands[1]);
            ::close(reports[0]);
            commands_ = commands[0];
            reports_ = reports[1];
            ::_exit(serve(directory, first));
        }
        ::close(commands[0]);
        ::close(reports[1]);
        commands_ = commands[1];
        reports_ = reports[0];
    }
    ~StoreCopy() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (commands_ >= 0) ::close(commands_);
        if (reports_ >= 0) ::close(reports_);
    }
    StoreCopy(const StoreCopy&) = delete;
    StoreCopy& operator=(const StoreCopy&) = delete;

    bool started() const { return pid_ > 0 && commands_ >= 0 && reports_ >= 0; }
    bool send(char command, int count = 0) {
        return whole(::write, commands_, &command, 1) && whole(::write, commands_, &count, 4);
    }
    // The next report; false when the copy is gone without one.
    bool next(Report* report) { return whole(::read, reports_, report, sizeof *report); }
    // Waits for the copy to end; its exit status, or -1.
    int quit() {
        if (!send('q')) return -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0)
            if (errno != EINTR) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    template <typename Call, typename Buffer>
    static bool whole(Call call, int fd, Buffer* buffer, size_t size) {
        for (size_t done = 0; done < size;) {
            const ssize_t n = call(fd, reinterpret_cast<char*>(buffer) + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    bool commandWaiting() const {
        pollfd p{commands_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    int serve(const std::string& directory, bool first) {
        Log::setSilent(true);
        Log::startCapture();
        KeyValueStore store(directory);
        int writeSteps = 0;
        store.setWriteHook([&writeSteps](KeyValueStore::WriteStep) {
            ++writeSteps;
            return true;
        });
        Report opened;
        opened.access = static_cast<int>(store.access());
        opened.counter = store.getInteger("counter", 0);
        opened.loggedInUse = Log::contains(kInUseLine);
        if (!whole(::write, reports_, &opened, sizeof opened)) return 2;

        int value = first ? opened.counter : 0;
        int lastSeen = opened.counter;
        for (;;) {
            char command = 0;
            int count = 0;
            if (!readCommand(&command, &count)) return 3;
            if (command == 'q') return 0;
            const bool freshStarts = command == 'r';
            Report stopped{Report::Stopped};
            bool reported = false;
            while (!commandWaiting()) {
                value += first ? 1 : -1;
                store.setInteger("counter", value);
                if (!first) store.setInteger("second", stopped.attempts);
                stopped.saved += store.flush();
                ++stopped.attempts;
                if (freshStarts) {
                    ContentError::reset();
                    KeyValueStore start(directory);
                    const int seen = start.getInteger("counter", -1);
                    if (start.access() != KeyValueStore::Access::InUse ||
                        ContentError::count() != 0 || seen < lastSeen)
                        ++stopped.badStarts;
                    stopped.changesSeen += seen != lastSeen;
                    lastSeen = seen;
                }
                if (!reported && stopped.attempts >= count &&
                    (!freshStarts || stopped.changesSeen >= kChangesToSee)) {
                    Report writing{Report::Writing};
                    if (!whole(::write, reports_, &writing, sizeof writing)) return 4;
                    reported = true;
                }
            }
            // The command that stopped the writing is a stop and nothing else.
            if (!readCommand(&command, &count)) return 3;
            stopped.counter = value;
            stopped.writeSteps = writeSteps;
            if (!whole(::write, reports_, &stopped, sizeof stopped)) return 4;
        }
    }
    bool readCommand(char* command, int* count) {
        return whole(::read, commands_, command, 1) && whole(::read, commands_, count, 4);
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int reports_ = -1;
};

// Writes until the copy has set `count` values, then stops it; its Stopped report.
Report writeFor(StoreCopy& copy, char command, int count) {
    Report writing, stopped;
    EXPECT_TRUE(copy.send(command, count));
    EXPECT_TRUE(copy.next(&writing));
    EXPECT_EQ(writing.kind, Report::Writing);
    EXPECT_TRUE(copy.send('s'));
    EXPECT_TRUE(copy.next(&stopped));
    EXPECT_EQ(stopped.kind, Report::Stopped);
    return stopped;
}

std::set<std::string> filesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(directory))
        names.insert(e.path().filename().string());
    return names;
}

TEST(StoreTwoCopies, TheSecondReadsButNeverWritesAndTheFileKeepsTheFirstsLastValue) {
    testing_support::TempDir dir;
    const std::string folder = dir.path().string();

    StoreCopy first(folder, true);
    ASSERT_TRUE(first.started());
    Report opened;
    ASSERT_TRUE(first.next(&opened));
    EXPECT_EQ(opened.access, static_cast<int>(KeyValueStore::Access::ReadWrite));
    EXPECT_FALSE(opened.loggedInUse);

    // The first copy writes on and on; the second starts once it has written, and sets its own
    // values hundreds of times while the first keeps writing, until its fresh starts have seen
    // several of the first's writes land.
    Report writing;
    ASSERT_TRUE(first.send('w', 1));
    ASSERT_TRUE(first.next(&writing));
    ASSERT_EQ(writing.kind, Report::Writing);

    StoreCopy second(folder, false);
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.next(&opened));
    EXPECT_EQ(opened.access, static_cast<int>(KeyValueStore::Access::InUse));
    EXPECT_TRUE(opened.loggedInUse) << "the second copy says it does not save";
    EXPECT_GE(opened.counter, 1) << "the second copy reads the first's progress";

    const Report duringWrites = writeFor(second, 'r', 300);
    Report last;
    ASSERT_TRUE(first.send('s'));
    ASSERT_TRUE(first.next(&last));
    ASSERT_EQ(last.kind, Report::Stopped);
    EXPECT_EQ(last.saved, last.attempts) << "every write of the first copy was saved";
    EXPECT_GT(last.writeSteps, 0);

    // With the first copy gone the lock is free, but a copy that started read only stays so.
    ASSERT_EQ(first.quit(), 0);
    const Report afterFirst = writeFor(second, 'w', 5);
    ASSERT_EQ(second.quit(), 0);

    for (const Report& r : {duringWrites, afterFirst}) {
        EXPECT_EQ(r.saved, 0) << "flush() never claimed the second copy's values were saved";
        EXPECT_EQ(r.writeSteps, 0) << "the second copy never began a write";
        EXPECT_EQ(r.badStarts, 0) << "a start beside a writing copy saw a broken file, took "
                                     "the lock or saw progress go back";
    }
    EXPECT_GE(duringWrites.attempts, 300);
    EXPECT_GE(duringWrites.changesSeen, kChangesToSee) << "the first copy wrote meanwhile";

    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{KeyValueStore::kFileName,
                                                          std::string(KeyValueStore::kFileName) +
                                                              KeyValueStore::kLockSuffix}))
        << "no file set aside, no temporary file left";
    ContentError::reset();
    Log::startCapture();
    KeyValueStore after(folder);
    Log::stopCapture();
    EXPECT_EQ(ContentError::count(), 0) << "the file parses";
    EXPECT_EQ(after.access(), KeyValueStore::Access::ReadWrite);
    EXPECT_EQ(after.getInteger("counter", -1), last.counter) << "the first copy's last value";
    EXPECT_EQ(after.getInteger("second", -1), -1) << "nothing of the second copy's";
}

}  // namespace
}  // namespace engine
