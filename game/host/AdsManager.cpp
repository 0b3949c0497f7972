// Each operation names its host method and signature; one helper does lookup, call, release.
#include "game/host/AdsManager.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/host/NativeInterface.h"

namespace {
// Whether the host had the method and was called.
bool callHost(const char* classPath, const char* name, const char* signature,
              std::vector<host::HostArg> args = {}) {
    // Fetched anew on each call, so a host installed or replaced later is picked up without any
    // setup here.
    host::NativeInterface* bridge = host::NativeInterface::current();
    if (!bridge) {
        engine::log("Host: none installed, %s skipped", name);
        return false;
    }
    host::StaticMethod method = bridge->findStaticMethod(classPath, name, signature);
    if (!method) return false;  // the lookup has logged it
    // The class reference inside method must outlive the call, so the release comes after it. Both
    // returns above leave before a reference is held and owe no release.
    bridge->callStaticVoidMethod(method, args);
    bridge->releaseClass(method);
    // True means only that the method was found and called; a void method reports nothing about
    // its own success.
    return true;
}

void callHelper(const char* name, const char* signature, std::vector<host::HostArg> args = {}) {
    // The result is dropped, so callers of these operations cannot tell a skipped call from a made
    // one.
    callHost(host::kHelperClass, name, signature, std::move(args));
}
}  // namespace

void AdsManager::gameServicesSignIn() {
    // In the signature the parentheses hold the argument types and V is a void result; the text is
    // part of the lookup key and must match the host's exactly.
    callHelper("gameServicesSignIn", "()V");
}
void AdsManager::showLeaderboards() {
    callHelper("showLeaderboards", "()V");
}
void AdsManager::showAchievements() {
    callHelper("showAchievements", "()V");
}
void AdsManager::updateTopScoreLeaderboard(int score) {
    callHelper("updateTopScoreLeaderboard", "(I)V", {score});
}
void AdsManager::updateTopLevelLeaderboard(int level) {
    callHelper("updateTopLevelLeaderboard", "(I)V", {level});
}
void AdsManager::updateAchievement(int a, int b) {
    callHelper("updateAchievement", "(II)V", {a, b});
}
void AdsManager::moreGames() {
    // The host's method name differs from this one, as in postFB and postTW, so renaming either
    // side means checking this string.
    callHelper("showChartBoostMoreApp", "()V");
}
void AdsManager::showFullAddMob() {
    callHelper("showFullAddMob", "()V");
}
void AdsManager::showAddMob() {
    callHelper("showAddMob", "()V");
}
void AdsManager::showRevMob() {
    callHelper("showRevMob", "()V");
}
void AdsManager::hideAddMob() {
    callHelper("hideAddMob", "()V");
}
void AdsManager::showCB() {
    callHelper("showCB", "()V");
}
void AdsManager::postFB() {
    callHelper("showFacebook", "()V");
}
void AdsManager::postTW() {
    callHelper("showTwitter", "()V");
}
void AdsManager::sendEmail(const char* text) {
    // Building a std::string from a null pointer is undefined, so null is replaced first. The
    // argument holds its own copy of the text.
    callHelper("sendEmail", "(Ljava/lang/String;)V", {std::string(text ? text : "")});
}
void AdsManager::showSite() {
    callHelper("showSite", "()V");
}
bool AdsManager::playVideo(int n) {
    // Goes straight to callHost, since it needs another class and the result: WrapperClass pauses
    // the game only on true.
    return callHost(host::kActivityClass, "playVideo", "(I)V", {n});
}
