// The options in the store, checked on the way in.
#include "game/guide/PlayerOptions.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/sprites/FrameNames.h"
#include "engine/store/KeyValueStore.h"
#include "game/app/Globals.h"

namespace {

// Keeps one shared set of options in step with the store. load() builds a checked set and puts it
// in force; apply() writes only the differences and then calls load(), so both end in the same
// checks and the same listener call. The small queries at the end read the set in force.
PlayerOptions gOptions;
bool gNamesOverlay = false;
// The calm screen: a quarter of a shake's reach, hit flashes at under half strength.
constexpr float kCalmShake = 0.25f;
constexpr uint8_t kCalmFlash = 110;
PlayerOptions::Listener gListener;

std::string key(const char* pName) {
    return std::string(PlayerOptions::kKeyPrefix) + pName;
}

// An integer option: its stored value if `valid`, else the default (reported).
int readInteger(const char* pName, int nDefault, bool (*valid)(int)) {
    // A missing key gives the default, which passes the check, so only a bad stored value is
    // logged.
    const int n = engine::KeyValueStore::instance().getInteger(key(pName), nDefault);
    if (valid(n)) return n;
    engine::log("Stored %s %d is out of range; using %d", key(pName).c_str(), n, nDefault);
    return nDefault;
}

bool isVolume(int n) {
    return n >= 0 && n <= 100;
}
bool isSpeed(int n) {
    return std::find(std::begin(PlayerOptions::kSpeeds), std::end(PlayerOptions::kSpeeds), n) !=
           std::end(PlayerOptions::kSpeeds);
}

}  // namespace

PlayerOptions& PlayerOptions::current() {
    return gOptions;
}

void PlayerOptions::load() {
    const PlayerOptions d;
    const engine::KeyValueStore& store = engine::KeyValueStore::instance();
    PlayerOptions o;
    o.nMusicVolume = readInteger("musicVolume", d.nMusicVolume, isVolume);
    o.nEffectsVolume = readInteger("effectsVolume", d.nEffectsVolume, isVolume);
    o.bShowNames = store.getBool(key("showNames"), d.bShowNames);
    o.bHints = store.getBool(key("hints"), d.bHints);
    o.nGameSpeed = readInteger("gameSpeed", d.nGameSpeed, isSpeed);
    o.bNoHurt = store.getBool(key("noHurt"), d.bNoHurt);
    o.bCalmScreen = store.getBool(key("calmScreen"), d.bCalmScreen);
    o.bLeftHanded = store.getBool(key("leftHanded"), d.bLeftHanded);
    gOptions = o;
    // Asked for, the names show from the start (F4 and --show-names also show them).
    if (o.bShowNames) engine::FrameNames::instance().setShown(true);
    if (gListener) gListener(gOptions);
}

void PlayerOptions::apply(const PlayerOptions& options) {
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    const PlayerOptions& o = options;
    // Still the old set until load() replaces it, so the comparisons below work. Callers pass a
    // changed copy: a set edited in place through current() would equal itself, nothing would be
    // written and load() would bring the stored values back.
    const PlayerOptions& was = gOptions;
    // Every set rewrites the file: only what changed is written.
    auto integer = [&store](const char* pName, int nNow, int nWas) {
        if (nNow != nWas) store.setInteger(key(pName), nNow);
    };
    auto flag = [&store](const char* pName, bool bNow, bool bWas) {
        if (bNow != bWas) store.setBool(key(pName), bNow);
    };
    // Clamped before comparing: 130 is stored as 100, and not written at all if 100 was in force.
    integer("musicVolume", std::clamp(o.nMusicVolume, 0, 100), was.nMusicVolume);
    integer("effectsVolume", std::clamp(o.nEffectsVolume, 0, 100), was.nEffectsVolume);
    flag("showNames", o.bShowNames, was.bShowNames);
    // Hiding has to happen here, since load() only ever turns the names on.
    if (o.bShowNames != was.bShowNames) engine::FrameNames::instance().setShown(o.bShowNames);
    flag("hints", o.bHints, was.bHints);
    integer("gameSpeed", isSpeed(o.nGameSpeed) ? o.nGameSpeed : 100, was.nGameSpeed);
    flag("noHurt", o.bNoHurt, was.bNoHurt);
    flag("calmScreen", o.bCalmScreen, was.bCalmScreen);
    flag("leftHanded", o.bLeftHanded, was.bLeftHanded);
    load();
}

void PlayerOptions::setListener(Listener listener) {
    gListener = std::move(listener);
    // A new listener gets the set in force at once; an empty one ends the calls.
    if (gListener) gListener(gOptions);
}

void PlayerOptions::setNamesOverlayAvailable(bool bAvailable) {
    gNamesOverlay = bAvailable;
}

bool PlayerOptions::namesOverlayAvailable() {
    return gNamesOverlay;
}

void PlayerOptions::reset() {
    // Neither the store nor the listener is told; the next load() brings the stored values back.
    gOptions = PlayerOptions{};
}

float PlayerOptions::shakeScale() {
    return gOptions.bCalmScreen ? kCalmShake : 1.0f;
}

float PlayerOptions::handedX(float fX) {
    // Mirrors about the window's middle: at a width of 1000, 100 becomes 900, and a second pass
    // gives 100 again.
    return gOptions.bLeftHanded ? winSize.width - fX : fX;
}

uint8_t PlayerOptions::flashOpacity() {
    return gOptions.bCalmScreen ? kCalmFlash : 255;
}

bool PlayerOptions::isPlayerKey(const std::string& k) {
    return k.starts_with(kKeyPrefix) || k.starts_with(kHintPrefix);
}
