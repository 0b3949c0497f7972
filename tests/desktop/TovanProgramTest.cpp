// The tovan program itself, run as a player or a script would run it: bad command lines and
// files end with a clear message and the right status, write errors are not reported as
// success, and SIGINT or SIGTERM end a headless run cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/TouchScript.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/TempDir.h"

// Starts the game as a child process and judges it from outside, by its exit status, its output
// text and the files it leaves in a temporary folder. A test builds an argument list, often
// through headless(), and hands it to Program. It then calls finish() at once, or first waits with
// waitFor() for a line that shows the child has got far enough to be signalled or to hold its
// lock. The output is complete only after finish(), which drains the pipe before it collects the
// exit status. XServer supplies a display for the one test that opens a real window.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using host::TouchScript;

// A started program with its standard output and error on one pipe.
class Program {
  public:
    // unread: the output goes to a pipe whose reader has gone before the program writes to it,
    // as into a pager that was quit or `| head -n 3`.
    explicit Program(const std::vector<std::string>& args, bool unread = false) {
        // raw will hold pointers into these strings, so argv must be complete before raw is filled
        // and must stay alive until the spawn returns.
        std::vector<std::string> argv = {testing_support::tovanProgram()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        // The argument array of a new process ends with a null pointer.
        raw.push_back(nullptr);
        int fds[2];
        // Without a pipe nothing is started: pid_ and out_ keep their -1, started() is false and
        // the destructor has nothing to do.
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output and standard error share the write end, so a test need not know on which
        // of them a message comes.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        // The child must not keep a read end of its own pipe. With unread set it would count as a
        // reader, and writes would fill the pipe instead of failing.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // posix_spawn returns an error number and does not promise what pid_ holds after a
        // failure, hence the reset to -1 that started() relies on.
        if (posix_spawn(&pid_, testing_support::tovanProgram(), &actions, nullptr, raw.data(),
                        environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // With the parent's write end closed, only the child's side holds one, so a read reports
        // the end once the child is gone. Left open here, it would keep readSome() waiting
        // forever.
        out_ = fds[0];
        // With out_ at -1 readSome() gives up at once, so finish() goes straight to the wait and
        // output() stays empty.
        if (unread) {
            ::close(out_);
            out_ = -1;
        }
    }
    // Ends a program that a failed assertion left running. finish() has set pid_ to -1 for one
    // already collected, so a process number the system may have given away again is not
    // signalled.
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    // Tells whether the start worked, not whether the program still runs; after finish() it is
    // false again.
    bool started() const { return pid_ > 0; }
    // Reads the output until it holds text (true) or the program closes it (false).
    bool waitFor(const std::string& text) {
        // The search covers all output so far, so a text split over two reads is found, and one
        // that was read earlier is found without reading more.
        while (output_.find(text) == std::string::npos)
            if (!readSome()) return false;
        return true;
    }
    // Reads everything to the end and waits for the exit; the exit status, or 128 + the
    // signal that ended it.
    int finish() {
        // Reading comes before the wait: a child that has filled the pipe blocks in its write and
        // could not exit while the parent only waited.
        while (readSome()) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        // A program that exits with 130 by itself and one killed by SIGINT (2) both give 130 here,
        // so a test that must tell them apart has to look at the output too.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Call it only on a started program and before finish(), while pid_ still names the child.
    void signal(int sig) { ::kill(pid_, sig); }
    const std::string& output() const { return output_; }

  private:
    // Blocks until there is output. True means that reading may go on, not that bytes came: a read
    // interrupted by a signal also gives true. The end of the output and other errors give false.
    bool readSome() {
        if (out_ < 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) return false;
        output_.append(buffer, static_cast<size_t>(n));
        return true;
    }
    pid_t pid_ = -1;
    // The read end of the pipe; -1 when there is no pipe or nobody is to read it.
    int out_ = -1;
    std::string output_;
};

// An X server of the test's own, on the first free display, for runs in a real window.
class XServer {
  public:
    XServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        // With -displayfd the server picks a free display itself and writes the number to the
        // given descriptor. The child inherits the pipe's write end under the same number, so that
        // number can go on the command line.
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-nolisten", "tcp",        "-screen",
                                         "0",         "1280x720x24"};
        std::vector<char*> raw;
        for (std::string& a : args)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Looked up on the PATH. When it cannot be started, pid_ is -1, the read loop is skipped
        // and display() stays empty.
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The server writes its display's number once it takes clients.
        std::string number;
        char c = 0;
        // Waits for the server to be ready, one byte at a time up to the newline: "99\n" becomes
        // ":99". A server that quits early closes its end, the read returns 0 and the loop ends.
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    // SIGTERM, unlike SIGKILL, lets the server remove its lock file and socket; the wait then
    // collects it.
    ~XServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // Empty when no server started.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

class TovanProgramTest : public ::testing::Test {
  protected:
    // Writes the bytes unchanged and returns the path. The unnamed stream closes at the end of its
    // statement, so the file is complete before a program is started on it. A folder in the name
    // must exist already.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string at(const std::string& name) const { return (dir_.path() / name).string(); }
    // A short headless run with its progress in this test's folder, then the flags given.
    std::vector<std::string> headless(std::vector<std::string> more) const {
        // The defaults come first because a test may give a flag again and counts on the later
        // one: with "--seconds", "2" added, the run lasts 2 seconds and not 0.1.
        std::vector<std::string> args = {"--headless",    "--seconds", "0.1",
                                         "--skip-videos", "--data",    at("data")};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // The cases that one test loops over share this folder, and with it the data folder inside.
    testing_support::TempDir dir_;
};

TEST_F(TovanProgramTest, BadCommandLinesAndFilesEndWithAMessageAndTheirStatus) {
    fs::create_directories(dir_.path() / "empty");
    file("plain", "x");
    // One byte over the limit, the smallest size that must be refused.
    const std::string bigScript = file("big.txt", std::string(TouchScript::kMaxBytes + 1, '#'));
    // The name of the event holds terminal sequences that clear the screen and set the window
    // title; the message must show them as \x1b and \x07. The run of A is added as a separate
    // string because A is a hex digit and would extend the \x07 escape.
    const std::string binaryScript =
        file("binary.txt", "1 \x1b[2J\x1b]0;title\x07" + std::string(300, 'A') + " 5 5\n");
    // The status depends on when a failure shows. For --stats a folder that is not there gives 2,
    // while /dev/full, which opens but refuses the data, gives 1. The screenshot gives 1 in both
    // cases. Each message is only a part of the output, so it can leave out what varies.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"a window of 4 GB of pixels", headless({"--window", "16384x16384"}), 2,
         "at most 7680x4320 pixels"},
        {"a run longer than a day", headless({"--seconds", "90000"}), 2,
         "--seconds: expected a positive number of seconds up to 86400"},
        {"a script that never ends", headless({"--script", "/dev/zero"}), 2,
         "--script: /dev/zero is not a regular file"},
        {"a folder as the script", headless({"--script", dir_.path().string()}), 2,
         "is not a regular file"},
        {"a script too large", headless({"--script", bigScript}), 2,
         "is larger than 1048576 bytes"},
        {"a script of binary bytes", headless({"--script", binaryScript}), 2,
         "unknown event '\\x1b[2J\\x1b]0;title\\x07AAAA"},
        {"a missing script", headless({"--script", at("none.txt")}), 2,
         "No such file or directory"},
        {"a content folder that is no pack", headless({"--content", at("empty")}), 2,
         "is not a content pack: it has no .tovan-content-pack"},
        {"a content folder that is not there", headless({"--content", at("none")}), 2,
         "--content: no such directory"},
        {"a full disk for the statistics", headless({"--stats", "/dev/full"}), 1,
         "--stats: cannot write /dev/full: No space left on device"},
        {"statistics in no folder", headless({"--stats", at("no/such/stats.txt")}), 2,
         "--stats: cannot write"},
        {"a full disk for the screenshot", headless({"--screenshot", "/dev/full"}), 1,
         "screenshot: cannot write /dev/full"},
        {"a screenshot in no folder", headless({"--screenshot", at("no/such/shot.png")}), 1,
         "screenshot: cannot write"},
        {"a full disk for the recording", headless({"--record", "/dev/full"}), 1,
         "--record: cannot write /dev/full"},
        {"a recording in no folder", headless({"--record", at("no/such/run.txt")}), 2,
         "--record: cannot write"},
        {"state hashes in no folder", headless({"--state-hash", at("no/such/hashes.txt")}), 2,
         "--state-hash: cannot write"},
        {"a missing recording", {"--replay", at("none.txt")}, 2, "No such file or directory"},
        {"a touch script to replay",
         {"--replay", file("taps.txt", "1 down 5 5\n")},
         2,
         "taps.txt: line 1: not a recording of this game"},
        {"a recording of another build",
         {"--replay", file("other.txt", "tovan recording 1 build 00ff\n")},
         2,
         "other.txt: line 1: recorded by another build of the game (build 00ff"},
    };
    for (const auto& c : cases) {
        Program tovan(c.args);
        ASSERT_TRUE(tovan.started());
        EXPECT_EQ(tovan.finish(), c.status) << c.what << "\n" << tovan.output();
        EXPECT_NE(tovan.output().find(c.message), std::string::npos) << c.what << "\n"
                                                                     << tovan.output();
        // Nothing the files held reaches the terminal raw.
        EXPECT_EQ(tovan.output().find('\x1b'), std::string::npos) << c.what;
    }
}

TEST_F(TovanProgramTest, ARunRecordedByTheProgramReplaysOnIt) {
    {
        // The block ends this run before the replay opens its recording.
        Program tovan(headless({"--route", "1", "--seconds", "2", "--record", at("run.txt"),
                                "--state-hash", at("live.txt")}));
        ASSERT_TRUE(tovan.started());
        ASSERT_EQ(tovan.finish(), 0) << tovan.output();
    }
    // The replay is given no --headless, --seconds or --data, only the recording and a file for
    // its own hashes.
    Program tovan({"--replay", at("run.txt"), "--state-hash", at("replay.txt")});
    ASSERT_TRUE(tovan.started());
    EXPECT_EQ(tovan.finish(), 0) << tovan.output();
    // 2 seconds at 60 frames each make the 120.
    EXPECT_NE(tovan.output().find("120 frames, the same state throughout"), std::string::npos)
        << tovan.output();
    std::ifstream live(at("live.txt")), replayed(at("replay.txt"));
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string a((std::istreambuf_iterator<char>(live)), {});
    const std::string b((std::istreambuf_iterator<char>(replayed)), {});
    // The hashes must start with second 1. Without this check two missing or empty files would
    // compare as equal.
    EXPECT_EQ(a.substr(0, 2), "1 ");
    EXPECT_EQ(a, b);
}

TEST_F(TovanProgramTest, TheLogSaysWhereProgressIsKeptOnlyWhereItCanBe) {
    // A path that leads through a plain file fails for every user, root included, which taking
    // away permissions would not ensure.
    file("plain", "x");
    {
        Program tovan(headless({}));
        EXPECT_EQ(tovan.finish(), 0) << tovan.output();
        EXPECT_NE(tovan.output().find("Host: progress kept in " + at("data") + "/store.xml"),
                  std::string::npos)
            << tovan.output();
    }
    {
        // A data folder below a plain file can never be made.
        Program tovan({"--headless", "--seconds", "0.1", "--data", at("plain/data")});
        // Status 0: a run that cannot save its progress is still a good run, and only the log
        // tells.
        EXPECT_EQ(tovan.finish(), 0) << tovan.output();
        EXPECT_EQ(tovan.output().find("progress kept in"), std::string::npos) << tovan.output();
        EXPECT_NE(tovan.output().find("Host: progress is not saved this time"), std::string::npos)
            << tovan.output();
    }
    {
        // A lock that cannot be taken: this copy cannot know that no other writes the save.
        fs::create_directories(at("unlockable/store.xml.lock"));
        // The folder just made has the lock file's name, and a folder cannot be opened for writing
        // as a file.
        Program tovan({"--headless", "--seconds", "0.1", "--data", at("unlockable")});
        EXPECT_EQ(tovan.finish(), 0) << tovan.output();
        EXPECT_EQ(tovan.output().find("progress kept in"), std::string::npos) << tovan.output();
        EXPECT_NE(tovan.output().find("Host: progress read from " + at("unlockable") +
                                      "/store.xml, whose lock cannot be taken; this copy saves "
                                      "nothing"),
                  std::string::npos)
            << tovan.output();
    }
}

// A window on an X display, as a player opens it: in a sanitizer build the leak checker looks
// at the whole run, the window's libraries included.
TEST_F(TovanProgramTest, AWindowOnAnXDisplayOpensAndEndsCleanly) {
    // Declared before the program so that it is destroyed after it: the window's display outlasts
    // the window.
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    // The child gets the environment as it is at this moment, so DISPLAY must be set and
    // SDL_VIDEODRIVER removed before. headless() is not used, since its first flag would prevent
    // the window.
    Program tovan({"--seconds", "0.5", "--skip-videos", "--mute", "--data", at("data"), "--config",
                   at("config")});
    ASSERT_TRUE(tovan.started());
    EXPECT_EQ(tovan.finish(), 0) << tovan.output();
    EXPECT_NE(tovan.output().find("renderer software"), std::string::npos) << tovan.output();
}

// Every file a run writes has one rule: a failure to write it is said once, however often the
// run tries, and the run ends with status 1. The bot wins the forest boss in a moment of wall
// time, writing its report and the stage's picture as the stage is left and its report again
// at the end.
TEST_F(TovanProgramTest, EveryOutputThatCannotBeWrittenIsSaidOnceAndFailsTheRun) {
    file("plain", "x");
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"a file in place of the pictures' folder",
         {"--autoplay-shots", at("plain")},
         "--autoplay-shots: cannot make the folder " + at("plain")},
        {"a full disk for the report", {"--autoplay-report", "/dev/full"}, "--autoplay-report: "},
        {"a full disk for the state hashes", {"--state-hash", "/dev/full"}, "--state-hash: "},
    };
    for (const auto& c : cases) {
        // The 600 seconds replace the 0.1 of headless() and are only an upper bound; the bot is
        // expected to finish before.
        std::vector<std::string> args =
            headless({"--autoplay", "--route", "6", "--seconds", "600", "--data", at("data")});
        args.insert(args.end(), c.args.begin(), c.args.end());
        Program tovan(args);
        ASSERT_TRUE(tovan.started());
        EXPECT_EQ(tovan.finish(), 1) << c.what << "\n" << tovan.output();
        const std::string& out = tovan.output();
        const size_t first = out.find(c.message);
        EXPECT_NE(first, std::string::npos) << c.what << "\n" << out;
        // Cuts the message down to its flag, such as "--autoplay-shots:", so that a second
        // complaint counts even when it is worded differently.
        const std::string flag = c.message.substr(0, c.message.find(':') + 1);
        // Starts one character after the first message so as not to find that one again. If it
        // never came, first is npos, first + 1 wraps to 0 and the whole output is searched.
        EXPECT_EQ(out.find(flag, first + 1), std::string::npos) << c.what << ": said again\n"
                                                                << out;
        // The failed write does not stop the game: the bot plays to its end, and only then does
        // the status tell.
        EXPECT_NE(out.find("Host: autoplay finished"), std::string::npos) << c.what << "\n" << out;
    }
}

TEST_F(TovanProgramTest, AnOutputNobodyReadsLeavesTheRunAndItsRecordingWhole) {
    {
        // The last argument asks for a pipe without a reader. Writing to one raises SIGPIPE, which
        // ends a process that does not handle or ignore it; finish() would then give 128 + 13 =
        // 141 and not 0.
        Program tovan(headless({"--route", "1", "--seconds", "1", "--record", at("run.txt")}),
                      true);
        ASSERT_TRUE(tovan.started());
        EXPECT_EQ(tovan.finish(), 0);
    }
    Program replay({"--replay", at("run.txt")});
    EXPECT_EQ(replay.finish(), 0) << replay.output();
    // One second is 60 frames, so the recording was written to its end although the output went
    // nowhere.
    EXPECT_NE(replay.output().find("60 frames, the same state throughout"), std::string::npos)
        << replay.output();
}

TEST_F(TovanProgramTest, SigintAndSigtermEndAHeadlessRunCleanly) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        // A day of game time: only the signal ends it.
        Program tovan({"--headless", "--seconds", "86400", "--data", at("data"), "--screenshot",
                       at("never.png")});
        ASSERT_TRUE(tovan.started());
        // A signal that comes before the program has set up its handling would end it without the
        // message checked below.
        ASSERT_TRUE(tovan.waitFor("Host: content from")) << tovan.output();
        tovan.signal(sig);
        EXPECT_EQ(tovan.finish(), 128 + sig) << tovan.output();
        // The status alone would be the same for a program simply killed by the signal; this line
        // shows that it noticed the signal and ended by itself.
        EXPECT_NE(tovan.output().find(sig == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM"),
                  std::string::npos)
            << tovan.output();
        EXPECT_FALSE(fs::exists(at("never.png"))) << "an interrupted run keeps no screenshot";
    }
}

}  // namespace

TEST_F(TovanProgramTest, ASecondCopyOnTheSameProgressSaysSoAndLeavesTheFileAlone) {
    const std::string saved =
        "<?xml version=\"1.0\"?>\n<store>\n  <integer key=\"curLevel\">3</integer>\n</store>\n";
    fs::create_directories(at("data"));
    file("data/store.xml", saved);
    Program first({"--headless", "--seconds", "86400", "--data", at("data")});
    ASSERT_TRUE(first.started());
    // The first copy must hold the progress before the second starts, or the second could become
    // the one that keeps it.
    ASSERT_TRUE(first.waitFor("Host: progress kept in " + at("data") + "/store.xml"))
        << first.output();

    // headless() names the same data folder, which is what makes the two copies meet.
    Program second(headless({}));
    EXPECT_EQ(second.finish(), 0) << second.output();
    EXPECT_NE(second.output().find("Host: progress read from " + at("data") +
                                   "/store.xml, which another copy of the game keeps; this "
                                   "copy saves nothing"),
              std::string::npos)
        << second.output();
    EXPECT_EQ(second.output().find("progress kept in"), std::string::npos) << second.output();

    // The file is read only after the first copy has ended, so whatever it writes on its way out
    // is checked too.
    first.signal(SIGTERM);
    EXPECT_EQ(first.finish(), 128 + SIGTERM) << first.output();
    std::ifstream in(at("data/store.xml"));
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Looks for the one entry and not for the exact text, since the first copy may write the file
    // anew.
    EXPECT_NE(now.find("<integer key=\"curLevel\">3</integer>"), std::string::npos) << now;
    // Only the save and its lock may remain; a temporary file from either copy would show up here.
    for (const auto& e : fs::directory_iterator(at("data"))) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "store.xml" || name == "store.xml.lock") << name << " left behind";
    }
}
