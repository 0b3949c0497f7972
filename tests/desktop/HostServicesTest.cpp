// The desktop's host methods, reached the way the game reaches them: through AdsManager and the
// native-interface seam, by class path, name and signature.
#include <gtest/gtest.h>

#include "game/host/AdsManager.h"
#include "game/host/NativeInterface.h"
#include "host/HostServices.h"
#include "host/VideoPlayer.h"

namespace {

using host::HostServices;
using host::VideoPlayer;

// Routes the game's AdsManager calls to the desktop's host methods and checks what arrives. Before
// each test the fixture has HostServices make a registry and installs it in NativeInterface; a
// call then goes through that registry to a method that records itself as text in services, and
// playVideo also reaches videos. The tests share no state, since the fixture is built anew for
// each. The registry counts the class references it hands out, so a test can check at its end that
// all were given back.
class HostServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto registry = services.makeRegistry(&videos);
        // Taken before the move, which leaves the local pointer empty. NativeInterface owns the
        // registry from then on; registry_ only looks at it.
        registry_ = registry.get();
        host::NativeInterface::install(std::move(registry));
    }
    // TearDown runs before the fixture's members are destroyed, so the registry is uninstalled
    // while services and videos still exist.
    void TearDown() override { host::NativeInterface::install(nullptr); }

    HostServices services;
    VideoPlayer videos{nullptr, false};
    host::HostMethodRegistry* registry_ = nullptr;
};

TEST_F(HostServicesTest, EveryGameCallReachesItsMethodWithItsArguments) {
    const struct {
        void (*call)();
        // The method's name as the host knows it, which can differ from the game's: postFB arrives
        // as showFacebook. Text arguments are recorded in quotes, and a null e-mail text arrives
        // as an empty one.
        const char* recorded;
    } cases[] = {
        {[] { AdsManager::gameServicesSignIn(); }, "gameServicesSignIn()"},
        {[] { AdsManager::showLeaderboards(); }, "showLeaderboards()"},
        {[] { AdsManager::showAchievements(); }, "showAchievements()"},
        {[] { AdsManager::updateTopScoreLeaderboard(1234); }, "updateTopScoreLeaderboard(1234)"},
        {[] { AdsManager::updateTopLevelLeaderboard(5); }, "updateTopLevelLeaderboard(5)"},
        {[] { AdsManager::updateAchievement(3, -7); }, "updateAchievement(3, -7)"},
        {[] { AdsManager::moreGames(); }, "showChartBoostMoreApp()"},
        {[] { AdsManager::showFullAddMob(); }, "showFullAddMob()"},
        {[] { AdsManager::showAddMob(); }, "showAddMob()"},
        {[] { AdsManager::showRevMob(); }, "showRevMob()"},
        {[] { AdsManager::hideAddMob(); }, "hideAddMob()"},
        {[] { AdsManager::showCB(); }, "showCB()"},
        {[] { AdsManager::postFB(); }, "showFacebook()"},
        {[] { AdsManager::postTW(); }, "showTwitter()"},
        {[] { AdsManager::sendEmail("Hello, world"); }, "sendEmail(\"Hello, world\")"},
        {[] { AdsManager::sendEmail(nullptr); }, "sendEmail(\"\")"},
        {[] { AdsManager::showSite(); }, "showSite()"},
        {[] { AdsManager::playVideo(6); }, "playVideo(6)"},
    };
    for (const auto& c : cases) {
        // Comparing with the count from before shows that one call records exactly one entry; as
        // an ASSERT it also keeps back() from running on an empty list.
        const size_t before = services.calls().size();
        c.call();
        ASSERT_EQ(services.calls().size(), before + 1) << c.recorded;
        EXPECT_EQ(services.calls().back(), c.recorded);
    }
    EXPECT_EQ(registry_->outstandingClassRefs(), 0);
}

TEST_F(HostServicesTest, PlayVideoPutsTheVideosCardOnScreen) {
    AdsManager::playVideo(8);
    EXPECT_TRUE(videos.isShowing());
    EXPECT_EQ(videos.currentVideo(), 8);
}

TEST_F(HostServicesTest, MethodsAreFoundOnlyUnderTheirClassAndSignature) {
    for (const HostServices::Method& m : HostServices::methods()) {
        host::StaticMethod found = registry_->findStaticMethod(m.classPath, m.name, m.signature);
        EXPECT_TRUE(found) << m.name;
        // A successful lookup holds a class reference; without this release the count checked at
        // the end would not be 0.
        registry_->releaseClass(found);
        // Compared as std::string because == on two char pointers would compare addresses, not
        // text.
        const char* otherClass = std::string(m.classPath) == host::kHelperClass
                                     ? host::kActivityClass
                                     : host::kHelperClass;
        EXPECT_FALSE(registry_->findStaticMethod(otherClass, m.name, m.signature)) << m.name;
        // "(J)V" is the JNI signature of a method that takes one long and returns nothing; the
        // right class and name must not be enough to match.
        EXPECT_FALSE(registry_->findStaticMethod(m.classPath, m.name, "(J)V")) << m.name;
    }
    // Agrees with the table of game calls above: 18 rows, two of them for sendEmail.
    EXPECT_EQ(HostServices::methods().size(), 17u);
    EXPECT_EQ(registry_->outstandingClassRefs(), 0);
}

}  // namespace
