// The host calls against the Java host in a real VM: every operation arrives on the Java side
// with its arguments, texts arrive as the characters they were, and lookups that fail, methods
// that throw and mismatched arguments leave no exception pending.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "game/host/AdsManager.h"
#include "jni/JniEntry.h"
#include "tests/jni/JavaVmFixture.h"

namespace {

using jni_testing::JavaVmFixture;

// Drives the host bridge from C++ and reads back what the Java host logged. Ordinary calls go
// through AdsManager, while failing lookups, throwing methods and wrong arguments use the bridge's
// own find, call and release steps. Taking the Java log empties it, so each comparison covers the
// calls since the last take. The failure tests finish with a call that must still arrive, which
// shows that the bridge stays usable.
class JniBridgeTest : public JavaVmFixture {};

TEST_F(JniBridgeTest, TheVmThatLoadsTheLibraryIsKept) {
    // Initialising the video player's class loads the library (its static native method lives
    // there), which hands the library the VM.
    jclass player = env()->FindClass("com/tovan/game/VideoPlayer");
    // Fatal, because the method lookup below must not be given a null class.
    ASSERT_NE(player, nullptr);
    ASSERT_NE(env()->GetStaticMethodID(player, "onOver", "()V"), nullptr);
    env()->DeleteLocalRef(player);
    EXPECT_EQ(host::keptJavaVm(), jni_testing::javaVm());
}

struct Operation {
    std::function<void()> call;
    const char* received;  // the Java host's log entry
};

// Several operations reach a Java method of another name, such as moreGames and
// showChartBoostMoreApp, so the table pins the mapping too. The largest 32-bit int and a negative
// number show that integers cross with their full range and sign.
TEST_F(JniBridgeTest, EveryHostOperationArrivesOnTheJavaSideWithItsArguments) {
    const std::vector<Operation> operations = {
        {[] { AdsManager::gameServicesSignIn(); }, "HostHelper.gameServicesSignIn()"},
        {[] { AdsManager::showLeaderboards(); }, "HostHelper.showLeaderboards()"},
        {[] { AdsManager::showAchievements(); }, "HostHelper.showAchievements()"},
        {[] { AdsManager::updateTopScoreLeaderboard(2147483647); },
         "HostHelper.updateTopScoreLeaderboard(2147483647)"},
        {[] { AdsManager::updateTopLevelLeaderboard(5); },
         "HostHelper.updateTopLevelLeaderboard(5)"},
        {[] { AdsManager::updateAchievement(3, -9); }, "HostHelper.updateAchievement(3, -9)"},
        {[] { AdsManager::moreGames(); }, "HostHelper.showChartBoostMoreApp()"},
        {[] { AdsManager::showFullAddMob(); }, "HostHelper.showFullAddMob()"},
        {[] { AdsManager::showAddMob(); }, "HostHelper.showAddMob()"},
        {[] { AdsManager::showRevMob(); }, "HostHelper.showRevMob()"},
        {[] { AdsManager::hideAddMob(); }, "HostHelper.hideAddMob()"},
        {[] { AdsManager::showCB(); }, "HostHelper.showCB()"},
        {[] { AdsManager::postFB(); }, "HostHelper.showFacebook()"},
        {[] { AdsManager::postTW(); }, "HostHelper.showTwitter()"},
        {[] { AdsManager::sendEmail("Grüße from Tovan"); },
         "HostHelper.sendEmail(\"Grüße from Tovan\")"},
        {[] { AdsManager::showSite(); }, "HostHelper.showSite()"},
        // Video 2 is the one the game asks for after the sea boss's first defeat.
        {[] { AdsManager::playVideo(2); }, "GameActivity.playVideo(2)"},
    };
    std::vector<std::string> expected;
    for (const Operation& op : operations) {
        op.call();
        // Checked after each call, so a pending exception is blamed on the operation that left it.
        ASSERT_FALSE(env()->ExceptionCheck()) << op.received;
        expected.push_back(op.received);
    }
    std::vector<std::string> received = takeJavaLog();
    // The video player's report of the end of video 2 may already be there.
    std::erase(received, "VideoPlayer: video 2 over on tovan-video-player");
    // Compares whole lists, so a missing, extra or reordered call fails as well.
    EXPECT_EQ(received, expected);
    // This prefix is shared by the messages for a missing class and for a missing static method.
    EXPECT_FALSE(engine::Log::contains("Host: no "));
}

TEST_F(JniBridgeTest, ACallFromAThreadNotAttachedToTheVmArrives) {
    // Both start at the opposite of the value expected below, so the test can't pass on values the
    // thread never wrote.
    jint before = JNI_OK;
    jint during = JNI_EDETACHED;
    std::thread gameThread([&] {
        void* e = nullptr;
        // GetEnv only asks and does not attach the thread, so the attachment seen after the call
        // was made by the call itself.
        before = jni_testing::javaVm()->GetEnv(&e, JNI_VERSION_1_6);
        AdsManager::updateTopLevelLeaderboard(4);
        during = jni_testing::javaVm()->GetEnv(&e, JNI_VERSION_1_6);
    });
    // Joining first makes the thread's writes to before and during visible here and puts its call
    // in the log.
    gameThread.join();
    EXPECT_EQ(before, JNI_EDETACHED);
    EXPECT_EQ(during, JNI_OK);
    EXPECT_EQ(takeJavaLog(), std::vector<std::string>{"HostHelper.updateTopLevelLeaderboard(4)"});
}

struct TextCase {
    const char* name;
    const char* utf8;  // null: no text at all
    // UTF-16, as Java holds it, so that replacement characters and surrogate pairs are compared
    // unit by unit.
    std::u16string received;
};

// GoogleTest finds this by overload lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class JniTextTest : public JavaVmFixture, public ::testing::WithParamInterface<TextCase> {};

TEST_P(JniTextTest, MailTextArrivesAsTheCharactersItWas) {
    // The null case passes a null pointer here, and Java is expected to receive an empty string.
    AdsManager::sendEmail(GetParam().utf8);
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_EQ(takeJavaLogUtf16(), std::vector<std::u16string>{u"HostHelper.sendEmail(\"" +
                                                              GetParam().received + u"\")"});
}

// Malformed input is replaced, not dropped. A sequence cut off after two valid bytes gives one
// U+FFFD, while the overlong pair gives two and the encoded surrogate three, one for each byte.
// The dragon, U+1F409, becomes the pair D83D DC09. The literal with the stray byte is split
// because a hex escape would otherwise take the following b as another digit. The last argument
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Texts, JniTextTest,
    ::testing::Values(TextCase{"Ascii", "Hi there", u"Hi there"},
                      TextCase{"Accents", "Grüße, Tovan", u"Grüße, Tovan"},
                      TextCase{"Empty", "", u""}, TextCase{"Null", nullptr, u""},
                      // Past U+FFFF: a surrogate pair in Java.
                      TextCase{"Dragon", "\xF0\x9F\x90\x89 won", u"\U0001F409 won"},
                      TextCase{"StrayByte",
                               "a\xFF"
                               "b",
                               u"a\uFFFDb"},
                      TextCase{"CutOff", "ab\xE2\x82", u"ab\uFFFD"},
                      TextCase{"Overlong", "\xC0\xAF!", u"\uFFFD\uFFFD!"},
                      TextCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct MissingCase {
    const char* name;
    const char* classPath;
    const char* method;
    const char* signature;
    // Only the start of the message, up to the exception's class, so the rest of Java's wording
    // doesn't matter.
    const char* logged;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class JniMissingMethodTest : public JavaVmFixture,
                             public ::testing::WithParamInterface<MissingCase> {};

TEST_P(JniMissingMethodTest, IsSkippedAndLoggedWithNoExceptionPending) {
    const MissingCase& c = GetParam();
    // Asks the bridge directly, since the names looked up here are ones the host does not offer.
    const host::StaticMethod method = bridge().findStaticMethod(c.classPath, c.method, c.signature);
    EXPECT_FALSE(method);
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(engine::Log::contains(c.logged)) << c.logged;
    // The VM goes on answering.
    AdsManager::showSite();
    // The exact list also shows that the failed lookup called nothing on the Java side.
    EXPECT_EQ(takeJavaLog(), std::vector<std::string>{"HostHelper.showSite()"});
}

// Each case fails for a different reason: the class, the method name, the parameter list, or a
// method that is not static. updateAchievement does exist, but with two ints, so asking for (I)V
// must not find it.
INSTANTIATE_TEST_SUITE_P(
    Lookups, JniMissingMethodTest,
    ::testing::Values(
        MissingCase{"NoClass", "com/tovan/game/NoSuchHost", "showSite", "()V",
                    "Host: no class com/tovan/game/NoSuchHost (java.lang.NoClassDefFoundError"},
        MissingCase{"NoMethod", "com/tovan/game/HostHelper", "showNothing", "()V",
                    "Host: no static method com/tovan/game/HostHelper.showNothing()V "
                    "(java.lang.NoSuchMethodError"},
        MissingCase{"OtherSignature", "com/tovan/game/HostHelper", "updateAchievement", "(I)V",
                    "Host: no static method com/tovan/game/HostHelper.updateAchievement(I)V "
                    "(java.lang.NoSuchMethodError"},
        MissingCase{"NotStatic", "com/tovan/game/FaultyHost", "notStatic", "()V",
                    "Host: no static method com/tovan/game/FaultyHost.notStatic()V "
                    "(java.lang.NoSuchMethodError"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(JniBridgeTest, AHostMethodThatThrowsIsLoggedAndCleared) {
    const host::StaticMethod method =
        bridge().findStaticMethod("com/tovan/game/FaultyHost", "fail", "(I)V");
    ASSERT_TRUE(method);
    // The 7 returns in the exception's text, "host failure 7", which proves that the argument
    // reached the method before it threw.
    bridge().callStaticVoidMethod(method, {7});
    // Released only after the last call through this method.
    bridge().releaseClass(method);
    EXPECT_FALSE(env()->ExceptionCheck());
    EXPECT_TRUE(
        engine::Log::contains("Host: com/tovan/game/FaultyHost.fail threw "
                              "java.lang.IllegalStateException: host failure 7"));
    AdsManager::showCB();
    EXPECT_EQ(takeJavaLog(), std::vector<std::string>{"HostHelper.showCB()"});
}

TEST_F(JniBridgeTest, ArgumentsThatDoNotMatchTheSignatureAreNotSent) {
    const host::StaticMethod method =
        bridge().findStaticMethod(host::kHelperClass, "updateAchievement", "(II)V");
    ASSERT_TRUE(method);
    // Too few arguments twice, then too many, then the right number with a string where an int
    // belongs, so both count and type are covered.
    const std::vector<std::vector<host::HostArg>> mismatches = {
        {}, {1}, {1, 2, 3}, {std::string("1"), 2}};
    for (const auto& args : mismatches)
        bridge().callStaticVoidMethod(method, args);
    // A matching call through the same method; being the only entry in the Java log, it shows that
    // none of the four mismatches arrived.
    bridge().callStaticVoidMethod(method, {1, 2});
    bridge().releaseClass(method);
    EXPECT_EQ(takeJavaLog(), std::vector<std::string>{"HostHelper.updateAchievement(1, 2)"});
    // The second signature is derived from the arguments passed: a string and an int, the last
    // mismatch, give (Ljava/lang/String;I)V.
    EXPECT_TRUE(
        engine::Log::contains("Host: com/tovan/game/HostHelper.updateAchievement(II)V not "
                              "called with arguments for (Ljava/lang/String;I)V"));
}

}  // namespace
