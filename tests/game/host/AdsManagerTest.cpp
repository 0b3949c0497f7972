// Every host call: the right class, method, signature and arguments; missing methods skipped;
// class references released.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/host/AdsManager.h"
#include "tests/game/support/GameFixture.h"

namespace {

using host::HostArg;

// Sends each row of one table through three tests: with the complete host, with the row's method
// taken away, and with no host at all. A row pairs a lambda calling AdsManager with the class
// path, method, signature and arguments the recording host should have noted. The row index is the
// test parameter, so the table and the range given to the suite must agree in size. Two further
// tests stand outside the rows: one sends a null mail text, the other compares the table's size
// with the recording host's method list.
struct HostCase {
    const char* name;
    // The lambda fixes its own arguments, so AdsManager calls with different parameters fit one
    // type; the same values must be repeated in args.
    std::function<void()> call;
    const char* classPath;
    const char* method;
    // A JNI descriptor: parameter types in parentheses, then the return type. (II)V takes two ints
    // and returns nothing.
    const char* signature;
    std::vector<HostArg> args;
};

const char* kHelper = host::kHelperClass;

// The table is a local static built on first use, so it is ready for the tests and the name
// generator alike, and the references handed out stay valid.
const std::vector<HostCase>& cases() {
    static const std::vector<HostCase> kCases = {
        {"GameServicesSignIn",
         [] { AdsManager::gameServicesSignIn(); },
         kHelper,
         "gameServicesSignIn",
         "()V",
         {}},
        {"ShowLeaderboards",
         [] { AdsManager::showLeaderboards(); },
         kHelper,
         "showLeaderboards",
         "()V",
         {}},
        {"ShowAchievements",
         [] { AdsManager::showAchievements(); },
         kHelper,
         "showAchievements",
         "()V",
         {}},
        {"UpdateTopScoreLeaderboard",
         [] { AdsManager::updateTopScoreLeaderboard(4321); },
         kHelper,
         "updateTopScoreLeaderboard",
         "(I)V",
         {4321}},
        {"UpdateTopLevelLeaderboard",
         [] { AdsManager::updateTopLevelLeaderboard(5); },
         kHelper,
         "updateTopLevelLeaderboard",
         "(I)V",
         {5}},
        {"UpdateAchievement",
         [] { AdsManager::updateAchievement(3, -9); },
         kHelper,
         "updateAchievement",
         "(II)V",
         {3, -9}},
        {"MoreGames", [] { AdsManager::moreGames(); }, kHelper, "showChartBoostMoreApp", "()V", {}},
        {"ShowFullAddMob",
         [] { AdsManager::showFullAddMob(); },
         kHelper,
         "showFullAddMob",
         "()V",
         {}},
        {"ShowAddMob", [] { AdsManager::showAddMob(); }, kHelper, "showAddMob", "()V", {}},
        {"ShowRevMob", [] { AdsManager::showRevMob(); }, kHelper, "showRevMob", "()V", {}},
        {"HideAddMob", [] { AdsManager::hideAddMob(); }, kHelper, "hideAddMob", "()V", {}},
        {"ShowCB", [] { AdsManager::showCB(); }, kHelper, "showCB", "()V", {}},
        {"PostFB", [] { AdsManager::postFB(); }, kHelper, "showFacebook", "()V", {}},
        {"PostTW", [] { AdsManager::postTW(); }, kHelper, "showTwitter", "()V", {}},
        {"SendEmail",
         [] { AdsManager::sendEmail("Grüße from Tovan"); },
         kHelper,
         "sendEmail",
         "(Ljava/lang/String;)V",
         {std::string("Grüße from Tovan")}},
        {"ShowSite", [] { AdsManager::showSite(); }, kHelper, "showSite", "()V", {}},
        {"PlayVideo",
         [] { AdsManager::playVideo(7); },
         host::kActivityClass,
         "playVideo",
         "(I)V",
         {7}},
    };
    return kCases;
}

class AdsManagerTest : public game_testing::GameFixture,
                       public ::testing::WithParamInterface<size_t> {
  protected:
    // The index is not checked here, so the suite's range must stay within the table.
    const HostCase& hostCase() const { return cases()[GetParam()]; }
};

TEST_P(AdsManagerTest, ReachesItsHostMethodWithItsArguments) {
    hostCase().call();
    // Stops the test unless there was exactly one call, before calls()[0] is read.
    ASSERT_EQ(host().calls().size(), 1u);
    const game_testing::HostCall& c = host().calls()[0];
    EXPECT_EQ(c.classPath, hostCase().classPath);
    EXPECT_EQ(c.name, hostCase().method);
    EXPECT_EQ(c.signature, hostCase().signature);
    EXPECT_EQ(c.args, hostCase().args);
    EXPECT_EQ(host().outstandingClassRefs(), 0);
}

TEST_P(AdsManagerTest, AMissingHostMethodIsSkipped) {
    // Only this row's method is missing, so the lookup is what fails.
    installHostWithout({hostCase().method});
    hostCase().call();
    EXPECT_TRUE(host().calls().empty());
    // The failing lookup must give back its class references just as the successful call does.
    EXPECT_EQ(host().outstandingClassRefs(), 0);
    // The activity class has one method: without it the host has no such class at all.
    EXPECT_TRUE(engine::Log::contains(std::string("no static method ") + hostCase().classPath +
                                      "." + hostCase().method + hostCase().signature) ||
                engine::Log::contains(std::string("no class ") + hostCase().classPath));
}

TEST_P(AdsManagerTest, WithNoHostInstalledNothingHappens) {
    host::NativeInterface::install(nullptr);
    hostCase().call();
    EXPECT_TRUE(engine::Log::contains(std::string("Host: none installed, ") + hostCase().method));
}

// The range is half open: indices 0 to 16 for 17 rows. A new row needs the end raised too, or it
// gets no test.
INSTANTIATE_TEST_SUITE_P(EveryOperation, AdsManagerTest, ::testing::Range<size_t>(0, 17),
                         [](const auto& testCase) {
                             // gtest wants unique names made of letters, digits and underscores,
                             // which binds the names in the table.
                             return std::string(cases()[testCase.param].name);
                         });

class AdsManagerTextTest : public game_testing::GameFixture {};

TEST_F(AdsManagerTextTest, ANullMailTextIsSentEmpty) {
    // Null must still arrive as one argument, an empty string, rather than as a call without
    // arguments.
    AdsManager::sendEmail(nullptr);
    ASSERT_EQ(host().calls().size(), 1u);
    EXPECT_EQ(host().calls()[0].args, std::vector<HostArg>{std::string()});
}

TEST_F(AdsManagerTextTest, TheTableCoversEveryHostMethod) {
    // Compares counts only, so a method added to the recording host without a row shows up here.
    EXPECT_EQ(cases().size(), game_testing::RecordingHost::hostMethods().size());
}

}  // namespace
