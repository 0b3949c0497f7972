// The save under SIGKILL: a child process writing the store is killed at random moments, hundreds
// of times; after each kill the file parses and holds the last value the child acknowledged or
// the one it was writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A child process that writes "counter" as fast as it can, counting on from the stored value,
// and sends each value down a pipe once the store says it is on disk. Killed with the object.
class CounterWriter {
  public:
    explicit CounterWriter(const std::string& directory) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            KeyValueStore store(directory);
            for (int i = store.getInteger("counter", 0) + 1;; ++i) {
                store.setInteger("counter", i);
                if (!store.flush()) ::_exit(3);
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
        }
        ::close(fds[1]);
        acks_ = fds[0];
    }
    ~CounterWriter() {
        kill();
        if (acks_ >= 0) ::close(acks_);
    }
    CounterWriter(const CounterWriter&) = delete;
    CounterWriter& operator=(const CounterWriter&) = delete;

    bool started() const { return pid_ > 0 && acks_ >= 0; }
    // The next acknowledged value; false once the child is gone and every ack is read.
    bool nextAck(int* value) {
        size_t got = 0;
        while (got < sizeof *value) {
            const ssize_t n =
                ::read(acks_, reinterpret_cast<char*>(value) + got, sizeof *value - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }
    // SIGKILL, then the wait status. Acks sent before the kill can still be read.
    int kill() {
        if (pid_ <= 0) return status_;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int acks_ = -1;
    int status_ = 0;
};

// Temporary files a write leaves when killed between making and renaming them.
int removeTemporaries(const fs::path& directory) {
    const std::string prefix = std::string(KeyValueStore::kFileName) + ".tmp";
    int removed = 0;
    for (const auto& e : fs::directory_iterator(directory))
        if (e.path().filename().string().rfind(prefix, 0) == 0) removed += fs::remove(e.path());
    return removed;
}

TEST(StoreKill, AtRandomMomentsLeavesTheLastAcknowledgedValueOrTheOneBeingWritten) {
    testing_support::TempDir dir;
    ContentError::reset();
    Log::startCapture();
    // A store big enough that a write takes a while, so kills land inside writes too. Written
    // out directly: setting 200 entries one by one would sync the disk 400 times.
    {
        std::ofstream file(dir.path() / KeyValueStore::kFileName);
        file << "<?xml version=\"1.0\"?>\n<store>\n";
        for (int i = 0; i < 200; ++i)
            file << "  <bool key=\"padding" << i << "\">true</bool>\n";
        file << "  <integer key=\"counter\">0</integer>\n</store>\n";
    }
    using Clock = std::chrono::steady_clock;
    // How long one write of that store takes here: each kill lands somewhere in the write after
    // the acks waited for, or just past it.
    Clock::duration writeTime;
    {
        KeyValueStore store(dir.path().string());
        constexpr int kTimed = 4;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kTimed; ++i)
            store.setBool("timed", i % 2 == 0);
        writeTime = (Clock::now() - start) / kTimed;
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    int acknowledged = 0, killedMidWrite = 0, landedBeforeAck = 0;
    constexpr int kKills = 200;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        CounterWriter writer(dir.path().string());
        ASSERT_TRUE(writer.started());
        if (random() % 2 == 0) {  // half the kills come after an acknowledged write
            int value = 0;
            ASSERT_TRUE(writer.nextAck(&value)) << "the writer died on its own";
            ASSERT_EQ(value, acknowledged + 1);
            acknowledged = value;
        }
        const Clock::time_point killAt =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               writeTime * std::uniform_real_distribution<double>(0, 1.5)(random));
        while (Clock::now() < killAt) {
        }
        const int status = writer.kill();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer exited with " << WEXITSTATUS(status);
        for (int value = 0; writer.nextAck(&value);) {
            ASSERT_EQ(value, acknowledged + 1);
            acknowledged = value;
        }
        if (removeTemporaries(dir.path()) > 0) ++killedMidWrite;

        ContentError::reset();
        KeyValueStore store(dir.path().string());
        EXPECT_EQ(ContentError::count(), 0) << "the file parses";
        const int counter = store.getInteger("counter", -1);
        ASSERT_TRUE(counter == acknowledged || counter == acknowledged + 1)
            << counter << " after " << acknowledged << " was acknowledged";
        EXPECT_TRUE(store.getBool("padding199", false));
        if (counter != acknowledged) ++landedBeforeAck;
        acknowledged = counter;  // the next writer counts on from what is stored
    }
    Log::stopCapture();
    EXPECT_GT(acknowledged, kKills / 4) << "the writers did write";
    EXPECT_GT(killedMidWrite, 0) << "some kills landed inside a write";
    std::printf("%d kills: %d inside a write, %d after a write landed but before its ack\n", kKills,
                killedMidWrite, landedBeforeAck);
}

}  // namespace
}  // namespace engine
