// The persistent key-value store: values and defaults, its file format, unknown entries, bad
// files and values, writes interrupted at every step (failed, crashed or killed), locks and
// directories it cannot use, and names that are no save to read.
#include "engine/store/KeyValueStore.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/ContentError.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Step = KeyValueStore::WriteStep;

// A missing file reads as the empty string, just as an empty file does, so a caller who cares
// about the difference has to check that the file exists first.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The unnamed stream is closed at the end of the statement, so the bytes are in the file before
// the caller opens a store on it. Earlier contents are cut off, and a failure to write is not
// reported.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A store file of exactly `size` bytes holding curLevel = level, padded with a comment.
std::string saveOfSize(size_t size, int level) {
    // The size has to cover head and tail, or the subtraction wraps round to a huge count. For a
    // one-digit level they take 46 and 11 bytes, so a size of 60 leaves 3 bytes of padding. The
    // padding is all 'x' because two hyphens in a row may not stand inside an XML comment.
    const std::string head = "<store><integer key=\"curLevel\">" + std::to_string(level) +
                             "</integer><!--",
                      tail = "--></store>";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// Runs check in a child process as a user who owns none of the test's files (root, who may
// write anything, becomes nobody), and answers what it returned. Log capture carries over.
bool asAnotherUser(const std::function<bool()>& check) {
    // Test failures recorded in a child do not reach the parent's test run, so the check answers
    // with a bool that travels as the exit status: 0 for true, 1 for false, 2 when the user could
    // not be changed. Leaving by _exit runs no destructors, so the child does not tear down its
    // copy of the fixture.
    const pid_t child = ::fork();
    if (child == 0) {
        // Groups go first and the user last, because a process that has given up root may no
        // longer change its groups. If the tests do not run as root the child keeps its user, so
        // the permissions a caller sets must bar the owner as well.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a child ended by a signal and a failed change of user all count as false, so
    // a check that did not run cannot pass.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The fixture behind all the suites here; the aliases further down only give the tests other suite
// names. GoogleTest builds a new object for each test, so no test sees another's directory.
class StoreTest : public ::testing::Test {
  protected:
    // The error count and the log belong to the whole process, so they are cleared before and
    // after a test; otherwise exact counts would include what an earlier test reported.
    void SetUp() override {
        ContentError::reset();
        Log::startCapture();
    }
    void TearDown() override {
        Log::stopCapture();
        ContentError::reset();
    }
    fs::path file() const { return dir_.path() / KeyValueStore::kFileName; }
    // Each call makes a separate store on the same directory. Called while another store is alive,
    // it gives a second copy that reads what is on disk but cannot write, which is how many tests
    // look at the file. Used as a temporary it is gone at the end of the statement, and its claim
    // on the file with it.
    std::unique_ptr<KeyValueStore> open() const {
        return std::make_unique<KeyValueStore>(dir_.path().string());
    }
    // Files in the directory other than the store itself and its lock.
    std::vector<std::string> others() const {
        // Both temporary files and corrupt files kept aside show up in this list. The names are
        // gathered first, so callers may delete the files while looping over the result; their
        // order is whatever the file system gives.
        const std::string lock = std::string(KeyValueStore::kFileName) + KeyValueStore::kLockSuffix;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            if (e.path().filename() != KeyValueStore::kFileName && e.path().filename() != lock)
                names.push_back(e.path().filename().string());
        return names;
    }

    testing_support::TempDir dir_;
};

using StoreValues = StoreTest;

TEST_F(StoreValues, RoundTripThroughTheFile) {
    {
        auto store = open();
        store->setInteger("curLevel", 3);
        store->setInteger("negative", -42);
        store->setBool("starAnimState", true);
        store->setBool("off", false);
        EXPECT_EQ(store->getInteger("curLevel", 1), 3) << "the value is there at once";
    }
    // The first store went out of scope above, so these values can only come from the file, and
    // this store becomes the owner that may write below.
    auto store = open();
    EXPECT_EQ(store->getInteger("curLevel", 1), 3);
    EXPECT_EQ(store->getInteger("negative", 0), -42);
    EXPECT_TRUE(store->getBool("starAnimState", false));
    EXPECT_FALSE(store->getBool("off", true));

    const std::string text = readFile(file());
    EXPECT_NE(text.find("<integer key=\"curLevel\">3</integer>"), std::string::npos) << text;
    EXPECT_NE(text.find("<bool key=\"starAnimState\">true</bool>"), std::string::npos) << text;
    EXPECT_TRUE(others().empty()) << "no temporary file left behind";
    EXPECT_EQ(ContentError::count(), 0);

    // Overwriting a key, also with the other kind, keeps one entry per key.
    store->setInteger("curLevel", 6);
    // "negative" was the integer -42 until now; the entry has to change its kind, not gain a twin
    // of the other kind.
    store->setBool("negative", true);
    auto again = open();
    EXPECT_EQ(again->getInteger("curLevel", 1), 6);
    EXPECT_TRUE(again->getBool("negative", false));
    const std::string after = readFile(file());
    // The first and the last place where the name occurs are the same only if it occurs once. The
    // read of 6 above rules out that it is missing altogether.
    EXPECT_EQ(after.find("curLevel"), after.rfind("curLevel")) << after;
}

TEST_F(StoreValues, MissingKeysGiveTheirDefaults) {
    auto store = open();
    EXPECT_EQ(store->getInteger("curLevel", 1), 1);
    // Asking again with another default shows that the answer is the caller's default and that the
    // first question did not store one.
    EXPECT_EQ(store->getInteger("curLevel", 7), 7);
    EXPECT_FALSE(store->getBool("starAnimState", false));
    EXPECT_TRUE(store->getBool("starAnimState", true));
    EXPECT_FALSE(fs::exists(file())) << "reading alone writes nothing";
    EXPECT_EQ(ContentError::count(), 0);
}

TEST_F(StoreValues, KeepsEntriesItDoesNotKnow) {
    writeFile(file(),
              "<?xml version=\"1.0\"?>\n<store version=\"2\">\n"
              "  <!-- written by a later version -->\n"
              "  <string key=\"playerName\">Ada</string>\n"
              "  <integer key=\"other\">7</integer>\n"
              "  <float key=\"volume\" unit=\"dB\">-3.5</float>\n"
              "</store>\n");
    auto store = open();
    // Setting a value rewrites the file at once, without a flush, so the store opened next sees it
    // although this one is still alive.
    store->setInteger("curLevel", 2);

    auto reread = open();
    EXPECT_EQ(reread->getInteger("curLevel", 1), 2);
    EXPECT_EQ(reread->getInteger("other", 0), 7);
    const std::string text = readFile(file());
    for (const char* kept :
         {"<store version=\"2\">", "<string key=\"playerName\">Ada</string>",
          "<float key=\"volume\" unit=\"dB\">-3.5</float>", "written by a later version"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost from\n" << text;
}

// Every key and value the reader can make of a file is written back so that it reads the same,
// when the rewrite is for another key; and keys the game sets itself read back as they were set.
TEST_F(StoreValues, AwkwardKeysAndValuesSurviveARewriteForAnotherKey) {
    struct Case {
        std::string entry;  // as the file holds it
        std::string key;    // as the reader makes it
        int value;
    };
    // Each entry is read, written back and read again. In "split twice" the parser drops both
    // instructions; if the writer then ran the remaining pieces together, 11 and 5 would come back
    // as 115. The number is taken from the first piece of text, so "10" followed by "junk" is 10
    // and not a broken value.
    const Case cases[] = {
        {"<integer key=\"line&#10;feed\">1</integer>", "line\nfeed", 1},
        // A raw line break, tab or carriage return in an attribute reads as a space.
        {"<integer key=\"raw\nline\r\nbreaks\ttab\">2</integer>", "raw line breaks tab", 2},
        {"<integer key=\"tab&#9;cr&#13;crlf&#13;&#10;\">3</integer>", "tab\tcr\rcrlf\r\n", 3},
        {"<integer key=\"  spaces  \">4</integer>", "  spaces  ", 4},
        {"<integer key='say \"hi\" &apos;there&apos;'>5</integer>", "say \"hi\" 'there'", 5},
        {"<integer key=\"&amp; &lt; &gt; &quot;\">6</integer>", "& < > \"", 6},
        {"<integer key=\"Grüße ☃ 𝄞\">7</integer>", "Grüße ☃ 𝄞", 7},
        {"<integer key=\"control&#1;&#31;\">8</integer>", "control\x01\x1f", 8},
        {"<integer key=\"raw byte \xff\">9</integer>", "raw byte \xff", 9},
        // The parser drops processing instructions; the text on either side must stay apart.
        {"<integer key=\"split\">10<?note?>\njunk</integer>", "split", 10},
        {"<integer key=\"split twice\">11<?a?> <?b?>5</integer>", "split twice", 11},
        {"<integer key=\"around\">&#13;\t12\n</integer>", "around", 12},
        {"<integer key=\"cdata\"><![CDATA[13]]>x</integer>", "cdata", 13},
        {"<integer key=\"comment\"><!-- c -->14</integer>", "comment", 14},
    };
    // A later version's text entry, every character in the form the writer gives it.
    const std::string note =
        "<string key=\"note\">  two  spaces,\ttab,\nline, cr&#13;, &amp; &lt; &gt; \"quoted\" "
        "'single', Grüße ☃</string>";
    // Blanks written as references are text, where raw blanks are not.
    const std::string blanks = "<string key=\"blanks\">&#10;&#9; <?a?>after</string>";
    // Once the instruction is dropped, the line feed, tab and space stand alone before "after".
    // Written raw, such a run of blanks would not count as text at the next reading, so the writer
    // is expected to put it in a CDATA section of its own.
    const std::string blanksKept = "<string key=\"blanks\"><![CDATA[\n\t ]]>after</string>";
    std::string text = "<?xml version=\"1.0\"?>\n<store>\n";
    for (const Case& c : cases)
        text += "  " + c.entry + "\n";
    writeFile(file(), text + "  " + note + "\n  " + blanks + "\n</store>\n");

    {
        auto store = open();
        // No case holds -1, so a key that was not found cannot pass for a value that was read.
        for (const Case& c : cases)
            ASSERT_EQ(store->getInteger(c.key, -1), c.value) << "on opening: " << c.entry;
        // This one change makes the store write the whole file again, including the entries nobody
        // touched.
        store->setInteger("curLevel", 2);
        // The same awkward characters now come in through the setter instead of the parser, under
        // keys that are new to the file. The value is moved by 100, so 13 becomes 113 and a mix-up
        // with the original entry would show.
        for (const Case& c : cases)
            store->setInteger("set " + c.key, 100 + c.value);
        ASSERT_TRUE(store->flush());
    }
    auto reread = open();
    for (const Case& c : cases) {
        EXPECT_EQ(reread->getInteger(c.key, -1), c.value) << "after a rewrite: " << c.entry;
        EXPECT_EQ(reread->getInteger("set " + c.key, -1), 100 + c.value)
            << "set by the game: " << c.key;
    }
    EXPECT_EQ(reread->getInteger("curLevel", 1), 2);
    const std::string after = readFile(file());
    // The entry has to come back byte for byte: a tab and a line feed in text stay raw, while the
    // carriage return stays a reference, because a parser turns a raw one into a line feed.
    EXPECT_NE(after.find(note), std::string::npos) << "a text entry changed:\n" << after;
    EXPECT_NE(after.find(blanksKept), std::string::npos) << "blanks lost:\n" << after;
    EXPECT_EQ(ContentError::count(), 0);
}

// An XML element should not repeat an attribute, but a file may hold one that does. Reader and
// setter must agree on which key counts: if the setter matched any key attribute, setting "second"
// would overwrite the 15 with 3.
TEST_F(StoreValues, AnEntryAnswersToItsFirstKeyOnly) {
    writeFile(file(),
              "<?xml version=\"1.0\"?>\n<store>\n"
              "  <integer key=\"first\" key=\"second\">15</integer>\n</store>\n");
    {
        auto store = open();
        EXPECT_EQ(store->getInteger("first", -1), 15);
        EXPECT_EQ(store->getInteger("second", -1), -1);
        store->setInteger("second", 3);
        ASSERT_TRUE(store->flush());
    }
    auto reread = open();
    EXPECT_EQ(reread->getInteger("first", -1), 15) << "setting the second key left it alone";
    EXPECT_EQ(reread->getInteger("second", -1), 3);
}

TEST_F(StoreValues, ValueOfTheWrongKindReadsAsTheDefaultAndIsReported) {
    // asBool picks the getter, and only the expected value of that kind is looked at; the other is
    // filler. reports is the number of content errors that the single read may add.
    struct Case {
        std::string entry;
        bool asBool;
        int expectedInteger;
        bool expectedBool;
        int reports;
    };
    // The defaults used below are 99 and true. For a bool the default can equal the value in the
    // file, so the report count is what tells the two apart: "true" gives true with no report,
    // "maybe" gives true with one. 99999999999 does not fit an int and must yield 99, not a
    // wrapped number.
    const Case cases[] = {
        {"<integer key=\"k\">12</integer>", false, 12, false, 0},
        {"<integer key=\"k\"> 12\n</integer>", false, 12, false, 0},
        {"<integer key=\"k\">-5</integer>", false, -5, false, 0},
        {"<integer key=\"k\">abc</integer>", false, 99, false, 1},
        {"<integer key=\"k\">3.5</integer>", false, 99, false, 1},
        {"<integer key=\"k\">12abc</integer>", false, 99, false, 1},
        {"<integer key=\"k\"></integer>", false, 99, false, 1},
        {"<integer key=\"k\">99999999999</integer>", false, 99, false, 1},
        {"<bool key=\"k\">true</bool>", false, 99, false, 1},
        {"<bool key=\"k\">true</bool>", true, 0, true, 0},
        {"<bool key=\"k\">0</bool>", true, 0, false, 0},
        {"<bool key=\"k\">maybe</bool>", true, 0, true, 1},
        {"<integer key=\"k\">1</integer>", true, 0, true, 1},
    };
    for (const Case& c : cases) {
        // The count is compared exactly for each case, so it starts from zero every time round.
        ContentError::reset();
        writeFile(file(), "<store>" + c.entry + "</store>");
        auto store = open();
        if (c.asBool) {
            EXPECT_EQ(store->getBool("k", true), c.expectedBool) << c.entry;
        } else {
            EXPECT_EQ(store->getInteger("k", 99), c.expectedInteger) << c.entry;
        }
        EXPECT_EQ(ContentError::count(), c.reports) << c.entry;
    }
}

using StoreCorruptFile = StoreTest;

TEST_F(StoreCorruptFile, GivesDefaultsAndIsKeptAsideWithItsBytesIntact) {
    // The samples fail in different ways: no markup, a tag cut short, a sound document with the
    // wrong root, and binary bytes. The last is built with an explicit length because it begins
    // with a zero byte, where a plain C string would end.
    const std::string garbage[] = {
        "not xml at all",
        "<store><integer key=\"curLevel\">5</inte",
        "",
        "<other><integer key=\"curLevel\">5</integer></other>",
        std::string("\x00\xff\xfe<store>\x01", 10),
    };
    for (const std::string& bytes : garbage) {
        ContentError::reset();
        // The file kept by the round before has to go, or this round's would be numbered 2 and the
        // checks for "corrupt-1" would look at old bytes.
        for (const std::string& name : others())
            fs::remove(dir_.path() / name);
        writeFile(file(), bytes);

        auto store = open();
        EXPECT_EQ(store->getInteger("curLevel", 1), 1);
        EXPECT_EQ(ContentError::count(), 1);
        EXPECT_TRUE(Log::contains("store.xml.corrupt-1"));
        // The bad file is renamed, not copied, so its place is free for the new file written
        // below.
        EXPECT_FALSE(fs::exists(file()));
        const fs::path kept = dir_.path() / "store.xml.corrupt-1";
        // Needed before the comparison, since readFile gives the same answer for a missing file as
        // for an empty one.
        ASSERT_TRUE(fs::exists(kept));
        EXPECT_EQ(readFile(kept), bytes);

        // The store goes on: a new file, the kept one untouched.
        store->setInteger("curLevel", 4);
        EXPECT_EQ(open()->getInteger("curLevel", 1), 4);
        EXPECT_EQ(readFile(kept), bytes);
    }
}

TEST_F(StoreCorruptFile, NeverOverwritesAFileKeptEarlier) {
    writeFile(file(), "first garbage");
    // Opening alone sets the bad file aside. The temporary store ends with this statement, so the
    // next one can claim the file and move the second garbage too.
    open();
    writeFile(file(), "second garbage");
    open();
    EXPECT_EQ(readFile(dir_.path() / "store.xml.corrupt-1"), "first garbage");
    EXPECT_EQ(readFile(dir_.path() / "store.xml.corrupt-2"), "second garbage");
}

using StoreAtomicWrite = StoreTest;

// Listed in the order a write goes through them. Rename is the turning point: before it the store
// file is untouched, after it the new contents are in place.
const Step kSteps[] = {Step::OpenTemp,  Step::WriteTemp, Step::SyncTemp,
                       Step::CloseTemp, Step::Rename,    Step::SyncDirectory};

TEST_F(StoreAtomicWrite, FailureAtEachStepLeavesOldContentsUntilTheRename) {
    for (Step failing : kSteps) {
        // When the directory sync fails the rename has already been done, so the file holds 2 even
        // though the write counts as failed. For the five steps before it the file still holds 1.
        const bool renamed = failing == Step::SyncDirectory;
        SCOPED_TRACE(static_cast<int>(failing));
        // Each round starts from a file holding only the old value 1, written by a store that is
        // gone again before the one under test opens.
        fs::remove(file());
        open()->setInteger("curLevel", 1);

        // Capture is started anew because the round before logged the same messages that this
        // round looks for.
        Log::startCapture();
        auto store = open();
        std::vector<Step> seen;
        // The hook is asked at each step, and an answer of false makes that step fail. Recording
        // the steps shows that none is tried after the failed one.
        store->setWriteHook([&](Step s) {
            seen.push_back(s);
            return s != failing;
        });
        store->setInteger("curLevel", 2);
        EXPECT_EQ(seen.back(), failing) << "the write stopped at the failing step";
        EXPECT_TRUE(Log::contains("cannot write"));
        EXPECT_EQ(store->getInteger("curLevel", 0), 2) << "the game goes on with the new value";
        // The failing store still holds the file, so this second copy can only read; it shows what
        // is on disk, not what is in the other's memory.
        EXPECT_EQ(open()->getInteger("curLevel", 0), renamed ? 2 : 1);
        EXPECT_TRUE(others().empty()) << "a failed write cleans its temporary file up";

        // Besides letting the next write through, this drops the hook's reference to seen, which
        // is destroyed before store.
        store->setWriteHook(nullptr);
        // The failed change is still pending, so flush writes it without another setInteger. That
        // holds after a failed directory sync as well, where the file already has the new value
        // but the write was not confirmed.
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(Log::contains("written again"));
        EXPECT_EQ(open()->getInteger("curLevel", 0), 2);
    }
}

TEST_F(StoreAtomicWrite, CrashBeforeEachStepLeavesOldOrNewContents) {
    for (Step crash : kSteps) {
        SCOPED_TRACE(static_cast<int>(crash));
        ContentError::reset();
        for (const std::string& name : others())
            fs::remove(dir_.path() / name);
        // This temporary store writes the old value and is gone before the next line, so the store
        // opened there owns the file. From the second round on it also clears nothing the loop
        // above has not removed already.
        open()->setInteger("curLevel", 1);
        auto store = open();
        // Exit status 0 means that the child reached its step; the child's own exit with 1 means
        // that the write ended without getting there.
        store->setWriteHook([crash](Step s) {
            if (s == crash) ::_exit(0);  // dies on the spot: no clean-up of any kind
            return true;
        });

        // The fork comes before the new value is set, so the parent's copy has nothing pending and
        // does not write 2 on the child's behalf.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            store->setInteger("curLevel", 2);
            ::_exit(1);  // the hook was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the child crashed at its step";

        // A crash after the rename leaves the new contents; any earlier, the old. A temporary
        // file left half-written (or whole) is never read in place of the store.
        const int expected = crash > Step::Rename ? 2 : 1;
        EXPECT_EQ(open()->getInteger("curLevel", 0), expected);
        EXPECT_EQ(ContentError::count(), 0) << "the store file is never seen corrupt";
        store.reset();  // the crashed copy's lock went with it
        auto reopened = open();
        reopened->setInteger("curLevel", 3);
        EXPECT_EQ(open()->getInteger("curLevel", 0), 3) << "a stale temporary file is no bar";
        EXPECT_TRUE(others().empty());
    }
}

// Reads the counter values a writer child acknowledged, one int each, until the pipe has no
// more: with `wait` it waits for the first (or the child's end; two minutes at most, so a child
// that never writes fails the test instead of hanging it), else it takes what is there.
std::vector<int> readAcknowledged(int fd, bool wait) {
    std::vector<int> values;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // The long timeout, 120,000 ms, applies only while nothing has been read; after the first
        // value it drops to 0, so the rest is drained without waiting. A closed pipe also ends the
        // wait, and the read below then returns 0 bytes.
        if (::poll(&ready, 1, wait && values.empty() ? 120'000 : 0) <= 0) break;
        int value = 0;
        const ssize_t n = ::read(fd, &value, sizeof value);
        // A write as small as one int goes into a pipe whole or not at all, so a value cut in half
        // by the kill cannot turn up here.
        if (n != static_cast<ssize_t>(sizeof value)) break;  // end of the pipe
        values.push_back(value);
    }
    return values;
}

TEST_F(StoreAtomicWrite, SurvivesBeingKilledMidWrite) {
    // A store big enough that a write takes a while, so kills land inside writes too.
    {
        auto store = open();
        for (int i = 0; i < 200; ++i)
            store->setBool("padding" + std::to_string(i), true);
        store->setInteger("counter", 0);
    }
    // The fixed seed gives the same list of delays on every run; where in a write the kill lands
    // still depends on the machine.
    std::mt19937 random(12345);
    int lastSeen = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Each side closes the end it does not use. If the parent kept the writing end open, a
        // child that died early would not show as the end of the pipe, and the parent would wait
        // the full two minutes.
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            // The child opens its own store after the fork. No store of the parent is alive at
            // this point, so the child becomes the file's owner and its writes count.
            KeyValueStore store(dir_.path().string());
            for (int i = store.getInteger("counter", 0) + 1;; ++i) {
                store.setInteger("counter", i);
                // A number goes into the pipe only after flush has confirmed it, so every number
                // the parent reads is a promise that the file must keep.
                if (store.flush() && ::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(1);
            }
        }
        ::close(acks[1]);
        // The kill comes at a random moment after the child's first acknowledged write, however
        // slowly a loaded machine lets it start.
        std::vector<int> acknowledged = readAcknowledged(acks[0], true);
        // Waits between 500 and 20,499 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that left by itself, because its pipe failed, would not test anything and fails
        // here.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Collects what the child wrote between its first number and the kill; the pipe keeps
        // these after the writer's death. The last of them is what the counter is measured
        // against.
        for (int value : readAcknowledged(acks[0], false))
            acknowledged.push_back(value);
        ::close(acks[0]);
        ASSERT_FALSE(acknowledged.empty()) << "the child acknowledged a write before its end";

        ContentError::reset();
        // The killed child's hold on the file ended with its process. This store in turn goes at
        // the end of the round, so that the next child can own the file.
        auto store = open();
        const int counter = store->getInteger("counter", -1);
        // The last value it acknowledged, or the one it was writing when it died.
        EXPECT_GE(counter, acknowledged.back());
        // If the last number received was 17, the file may hold 17, or 18 when the kill came after
        // the rename but before the child could report it. Anything higher was not yet begun.
        EXPECT_LE(counter, acknowledged.back() + 1);
        EXPECT_GT(counter, lastSeen) << "every round wrote on from the last";
        // The last padding entry stands for the rest of the file: the counter alone could be right
        // in a file that had lost entries.
        EXPECT_TRUE(store->getBool("padding199", false));
        EXPECT_EQ(ContentError::count(), 0);
        lastSeen = counter;
    }
}

using StoreSecondCopy = StoreTest;

TEST_F(StoreSecondCopy, ReadsTheValuesButNeverWritesWhileTheFirstHoldsTheFile) {
    auto first = open();
    first->setInteger("curLevel", 3);
    EXPECT_TRUE(first->isSaving());

    Log::startCapture();
    auto second = open();
    EXPECT_EQ(second->access(), KeyValueStore::Access::InUse);
    EXPECT_FALSE(second->isSaving());
    EXPECT_TRUE(Log::contains("in use by another copy of the game"));
    EXPECT_EQ(second->getInteger("curLevel", 1), 3);
    second->setInteger("curLevel", 5);
    EXPECT_EQ(second->getInteger("curLevel", 1), 5) << "the second copy plays on in memory";
    EXPECT_FALSE(second->flush());
    EXPECT_NE(readFile(file()).find(">3<"), std::string::npos) << "the file is the first's";

    // The first copy writes on after the second has set its own value. The 4 found at the end
    // shows that the second's 5 did not reach the file, not even when that copy was closed.
    first->setInteger("curLevel", 4);
    EXPECT_EQ(first->getInteger("curLevel", 1), 4);
    second.reset();
    first.reset();
    // Once both are gone the next copy owns the file again.
    auto third = open();
    EXPECT_TRUE(third->isSaving());
    EXPECT_EQ(third->getInteger("curLevel", 1), 4);
}

TEST_F(StoreSecondCopy, NeverSetsAsideAFileTheFirstCopyOwns) {
    auto first = open();
    first->setInteger("curLevel", 2);
    // Written past the first store, which does not know of it. The second copy finds a bad file,
    // reports it and uses defaults, but moving it is left to the owner.
    writeFile(file(), "half a file");
    auto second = open();
    EXPECT_EQ(second->getInteger("curLevel", 1), 1);
    EXPECT_EQ(ContentError::count(), 1);
    EXPECT_EQ(readFile(file()), "half a file") << "left where it is";
    EXPECT_TRUE(others().empty()) << "no .corrupt copy made by the second copy";
}

TEST_F(StoreSecondCopy, AClaimHookDecidesInsteadOfTheFileLock) {
    // Where file locks do not reach the other copies, the host's claim says who writes.
    std::vector<std::string> asked;
    bool held = false;
    // The hook is static and holds references to two locals, so it has to be removed before the
    // test ends; left in place, it would also decide for the stores of later tests.
    KeyValueStore::setClaimHook([&](const std::string& lockPath) {
        asked.push_back(lockPath);
        return held;
    });
    auto bystander = open();
    // The hook answers at the moment a store is opened: the bystander was told no, and changing
    // the answer now does not make it an owner.
    held = true;
    auto owner = open();
    KeyValueStore::setClaimHook(nullptr);

    // One question per store opened, both about the same lock path.
    EXPECT_EQ(asked, std::vector<std::string>(2, file().string() + KeyValueStore::kLockSuffix));
    EXPECT_EQ(bystander->access(), KeyValueStore::Access::InUse);
    EXPECT_TRUE(Log::contains("in use by another copy of the game"));
    EXPECT_TRUE(owner->isSaving()) << "the claim's holder writes although no file lock is taken";
    owner->setInteger("curLevel", 2);
    bystander->setInteger("curLevel", 5);
    EXPECT_FALSE(bystander->flush());
    EXPECT_NE(readFile(file()).find(">2<"), std::string::npos) << "only the holder wrote";
    EXPECT_FALSE(fs::exists(file().string() + KeyValueStore::kLockSuffix)) << "no lock file made";
}

TEST_F(StoreAtomicWrite, EachWriteUsesATemporaryFileOfItsOwn) {
    // Left by a copy that died mid-write, with the name an older build used.
    writeFile(dir_.path() / "store.xml.tmp", "stale");
    auto store = open();
    EXPECT_TRUE(others().empty()) << "the file's owner clears what dead writers left";
    std::vector<std::string> temporaries;
    // At SyncTemp the temporary file has its contents but has not been renamed, so it is the one
    // other file in the directory and its name can be noted.
    store->setWriteHook([&](Step s) {
        if (s == Step::SyncTemp)
            for (const std::string& name : others())
                temporaries.push_back(name);
        return true;
    });
    store->setInteger("curLevel", 2);
    store->setInteger("curLevel", 3);
    // Two changes make two writes, with one temporary file present in each. Stopping here on a
    // different count keeps the loop below from passing on an empty list.
    ASSERT_EQ(temporaries.size(), 2u);
    for (const std::string& name : temporaries) {
        // rfind with position 0 can only match at the start, so this tests for the prefix.
        EXPECT_EQ(name.rfind("store.xml.tmp-", 0), 0u) << name;
        EXPECT_GT(name.size(), std::string("store.xml.tmp-").size()) << name;
    }
    EXPECT_TRUE(others().empty());
    EXPECT_EQ(open()->getInteger("curLevel", 1), 3);
}

using StoreDirectory = StoreTest;

TEST_F(StoreDirectory, CreatesMissingDirectories) {
    const fs::path nested = dir_.path() / "a" / "b";
    // Two levels are missing and both have to be made. The store is a temporary, so the next
    // statement opens the directory afresh and reads the value from the file.
    KeyValueStore(nested.string()).setInteger("curLevel", 2);
    EXPECT_EQ(KeyValueStore(nested.string()).getInteger("curLevel", 1), 2);
}

TEST_F(StoreDirectory, UnusableDirectoryIsLoggedAndValuesLiveInMemory) {
    // A directory below a plain file can be neither created nor written, even by root.
    writeFile(dir_.path() / "plain", "x");
    const fs::path blocked = dir_.path() / "plain" / "tovan";
    KeyValueStore store(blocked.string());
    EXPECT_TRUE(Log::contains("cannot create"));
    EXPECT_EQ(store.access(), KeyValueStore::Access::NoDirectory);
    EXPECT_FALSE(store.isSaving());
    store.setInteger("curLevel", 5);
    store.setBool("starAnimState", true);
    EXPECT_EQ(store.getInteger("curLevel", 1), 5);
    EXPECT_TRUE(store.getBool("starAnimState", false));
    EXPECT_FALSE(store.flush());
    // The store has by now failed to open its directory, taken two changes and refused a flush;
    // all of that may log only the one line from opening.
    int lines = 0;
    for (const std::string& line : Log::captured())
        if (line.find("Store:") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1) << "one line, not one per write";
}

TEST_F(StoreDirectory, DefaultsToTheUsersDataDirectory) {
    // A null xdg stands for a variable that is not set at all.
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/ada", "/data/xdg/tovan"},
        {nullptr, "/home/ada", "/home/ada/.local/share/tovan"},
        {"relative/ignored", "/home/ada", "/home/ada/.local/share/tovan"},
        {"", "/home/ada", "/home/ada/.local/share/tovan"},
    };
    // The value is copied into a string because the pointer from getenv may no longer be good once
    // setenv changes the variable.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    for (const Case& c : cases) {
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        // An expectation that fails does not leave the test, so the loop runs on and the
        // environment is put back below for the tests that follow.
        EXPECT_EQ(KeyValueStore::defaultDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

TEST_F(StoreDirectory, InstanceIsTheOneTheHostInstalled) {
    // The installed store is owned by KeyValueStore and would outlive the test, so the last line
    // removes it while its directory still exists.
    KeyValueStore::setInstance(open());
    KeyValueStore::instance().setInteger("curLevel", 4);
    EXPECT_EQ(KeyValueStore::instance().filePath(), file().string());
    EXPECT_EQ(open()->getInteger("curLevel", 1), 4);
    KeyValueStore::setInstance(nullptr);
}

TEST_F(StoreValues, EntriesAreTheValuesTheGameCanReadInTheFilesOrder) {
    writeFile(file(),
              "<?xml version=\"1.0\"?>\n<store>\n"
              "  <integer key=\"curLevel\"> 4 </integer>\n"
              "  <string key=\"playerName\">Ada</string>\n"
              "  <bool key=\"starAnimState\">true</bool>\n"
              "  <integer key=\"broken\">4x</integer>\n"
              "  <bool key=\"sound\">0</bool>\n"
              "  <integer key=\"curLevel\">5</integer>\n"
              "  <bool key=\"maybe\">perhaps</bool>\n"
              "  <integer>3</integer>\n"
              "</store>\n");
    using Kind = KeyValueStore::Entry::Kind;
    // The second curLevel is left out because the first entry of a key counts, as it does for the
    // getters. The text entry, "4x", "perhaps" and the entry without a key are left out as
    // unreadable. Bools are held as 1 and 0.
    const std::vector<KeyValueStore::Entry> expected = {
        {Kind::Integer, "curLevel", 4}, {Kind::Bool, "starAnimState", 1}, {Kind::Bool, "sound", 0}};
    EXPECT_EQ(open()->entries(), expected);
    // A getter asked for "broken" would report a content error; listing passes over such entries
    // without one.
    EXPECT_EQ(ContentError::count(), 0) << "listing reads nothing the game would";
}

TEST_F(StoreValues, AStoreInMemoryStartsFromItsEntriesAndWritesNoFile) {
    using Kind = KeyValueStore::Entry::Kind;
    const std::vector<KeyValueStore::Entry> start = {{Kind::Integer, "curLevel", 3},
                                                     {Kind::Bool, "starAnimState", 1}};
    auto store = KeyValueStore::inMemory(start);
    EXPECT_EQ(store->access(), KeyValueStore::Access::MemoryOnly);
    EXPECT_FALSE(store->isSaving());
    EXPECT_EQ(store->getInteger("curLevel", 1), 3);
    EXPECT_TRUE(store->getBool("starAnimState", false));
    store->setInteger("curLevel", 6);
    EXPECT_EQ(store->getInteger("curLevel", 1), 6);
    // A store in memory has no file it ought to write, so flush succeeds, unlike in a store that
    // was refused its file and answers false.
    EXPECT_TRUE(store->flush()) << "nothing is left to save";
    // The changed key keeps its place in the list, and the entry that was not touched is as it was
    // given.
    EXPECT_EQ(store->entries(),
              (std::vector<KeyValueStore::Entry>{{Kind::Integer, "curLevel", 6}, start[1]}));
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    EXPECT_FALSE(Log::contains("Store:"));
}

using StoreLock = StoreTest;

TEST_F(StoreLock, ALockThatCannotBeTakenLeavesTheSaveToNoCopy) {
    // A folder in the lock's place: no copy can lock, so none may write, or two copies started
    // together would overwrite each other's progress.
    fs::create_directory(dir_.path() / "store.xml.lock");
    writeFile(file(), "<store><integer key=\"curLevel\">6</integer></store>");
    auto first = open();
    auto second = open();
    // Neither copy holds the lock, so the second is not told that the file is in use; both get the
    // same answer, and both can still read the save.
    for (KeyValueStore* store : {first.get(), second.get()}) {
        EXPECT_EQ(store->access(), KeyValueStore::Access::Unlockable);
        EXPECT_FALSE(store->isSaving());
        EXPECT_EQ(store->getInteger("curLevel", 1), 6);
    }
    EXPECT_TRUE(Log::contains("cannot lock"));
    second->setInteger("curLevel", 4);
    EXPECT_EQ(second->getInteger("curLevel", 1), 4) << "play goes on in memory";
    EXPECT_FALSE(second->flush());
    EXPECT_EQ(readFile(file()), "<store><integer key=\"curLevel\">6</integer></store>");
    EXPECT_TRUE(others().empty());
}

TEST_F(StoreLock, ALockFileThisUserMayNotWriteStillLocks) {
    // A lock file restored from a backup as read only, in a folder the player may write.
    const fs::path save = dir_.path() / "save";
    fs::create_directory(save);
    // Others get the right to pass through the parent directory, without which the child, running
    // as another user, could not reach the folder inside it.
    fs::permissions(dir_.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(save, fs::perms::all);
    writeFile(save / "store.xml.lock", "");
    fs::permissions(save / "store.xml.lock",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(asAnotherUser([&] {
        // Constructed from left to right, so first is the one that takes the lock. A lock held
        // through a read-only file must still keep second out.
        KeyValueStore first(save.string()), second(save.string());
        first.setInteger("curLevel", 3);
        return first.access() == KeyValueStore::Access::ReadWrite && first.flush() &&
               second.access() == KeyValueStore::Access::InUse;
    }));
}

TEST_F(StoreDirectory, AFolderThatTakesNoFileIsSaidAtOpening) {
    struct Case {
        const char* name;
        bool lockFilePresent;
        KeyValueStore::Access access;
        const char* said;
    };
    // What is already there decides how far opening gets. An existing lock file can be locked, and
    // the store then finds that the folder takes no new file; without one, the lock file cannot be
    // created and it stops at that.
    const Case cases[] = {
        {"an earlier run left the lock", true, KeyValueStore::Access::NotWritable,
         "cannot be written"},
        {"no lock file yet", false, KeyValueStore::Access::Unlockable, "cannot lock"},
    };
    fs::permissions(dir_.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path save = dir_.path() / (c.lockFilePresent ? "with-lock" : "without-lock");
        fs::create_directory(save);
        const std::string bytes = "<store><integer key=\"curLevel\">3</integer></store>";
        writeFile(save / KeyValueStore::kFileName, bytes);
        if (c.lockFilePresent) writeFile(save / "store.xml.lock", "");
        // Write permission is taken from the owner too, so the case also holds when the tests do
        // not run as root and the child keeps its user.
        fs::permissions(save, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        EXPECT_TRUE(asAnotherUser([&] {
            Log::startCapture();
            KeyValueStore store(save.string());
            // Worked out before any value is set, so the message must come from opening and not
            // from the first failed write.
            const bool saidAtOnce = Log::contains(c.said) && !store.isSaving();
            store.setInteger("curLevel", 5);
            return saidAtOnce && store.access() == c.access && !store.flush() &&
                   store.getInteger("curLevel", 1) == 5;
        }));
        EXPECT_EQ(readFile(save / KeyValueStore::kFileName), bytes);
        // Files can be removed from a folder only by someone who may write to it, so the owner
        // gets that right back for the clean-up.
        fs::permissions(save, fs::perms::owner_all);
    }
}

using StoreFile = StoreTest;

TEST_F(StoreFile, OnlyARegularFileOfASavesSizeIsRead) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* said;
    };
    // Plain reading would go wrong in its own way on the first two: opening a pipe nobody writes
    // to blocks, and the zero device has no end. The last case is one byte over the limit, the
    // counterpart of the file at exactly the limit below.
    const Case cases[] = {
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "not a regular file"},
        {"a link to an endless device",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
        {"a file larger than any save",
         [](const fs::path& p) { writeFile(p, saveOfSize(KeyValueStore::kMaxFileBytes + 1, 4)); },
         "a save may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs an empty place to put its object, so each has a directory of its own.
        testing_support::TempDir dir;
        const fs::path path = dir.path() / KeyValueStore::kFileName;
        c.make(path);
        // symlink_status looks at the link itself. With status, the check at the end would see the
        // device behind it and miss a link replaced by something else.
        const fs::file_status before = fs::symlink_status(path);
        Log::startCapture();
        KeyValueStore store(dir.path().string());
        EXPECT_EQ(store.access(), KeyValueStore::Access::Unreadable);
        EXPECT_TRUE(Log::contains(path.string())) << "the message names the file";
        EXPECT_TRUE(Log::contains(c.said));
        EXPECT_EQ(store.getInteger("curLevel", 1), 1);
        store.setInteger("curLevel", 2);
        // The store could not read what is there, so it must not write either: the rename at the
        // end of a write would replace the player's file.
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(fs::symlink_status(path).type(), before.type()) << "the player's file stays";
    }
    // The largest save there may be still reads.
    writeFile(file(), saveOfSize(KeyValueStore::kMaxFileBytes, 4));
    EXPECT_EQ(open()->getInteger("curLevel", 1), 4);
}

}  // namespace
}  // namespace engine
