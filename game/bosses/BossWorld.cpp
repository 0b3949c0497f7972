// The five boss worlds' rows.
#include "game/bosses/BossWorld.h"

#include "engine/core/Log.h"

namespace {

constexpr float kEveryFrame = 0;
constexpr float kEveryTwentieth = 0.05f;
constexpr const char* kDragonDeath = "snd/dragon_death.mp3";
// Every boss that leaves the screen takes this long.
constexpr float kDepartureSeconds = 2.5f;
// The cloud's flock has nobody to send off: the stage only waits.
constexpr float kFlockWaitSeconds = 3.5f;

const BossWorld kWorlds[BossWorld::kWorldCount] = {
    // Forest: taps on a dragon that rises from the ground; it sinks back out of sight.
    {.nWorld = 1,
     .pBackground = "background_forest",
     .fTimerInterval = kEveryTwentieth,
     .nIntervalBase = 6,
     .nIntervalSpan = 6,
     .bFirstActionAtOnce = true,
     .nMaxRoundHits = 3,
     .fHitReaction = 1,
     .bTimerStopsOnHit = true,
     .fResumeInterval = kEveryTwentieth,
     .bExplosion = true,
     .pDeathSound = kDragonDeath,
     .bPauseStageAtDeath = true,
     .bHurtAtDeath = false,
     .bTouchOffAtDeath = true,
     .bWeaponsOffAtDeath = false,
     .departure = {0, -1},
     .fDepartureSeconds = kDepartureSeconds},
    // Ice: rocks sent back by the shield; the dragon walks off to the right.
    {.nWorld = 2,
     .pBackground = "background-icedragon",
     .fTimerInterval = kEveryFrame,
     .nIntervalBase = 3,
     .nIntervalSpan = 3,
     .bFirstActionAtOnce = true,
     .nMaxRoundHits = 0,
     .fHitReaction = 0.5f,
     .bTimerStopsOnHit = true,
     .fResumeInterval = kEveryTwentieth,
     .bExplosion = true,
     .pDeathSound = nullptr,
     .bPauseStageAtDeath = true,
     .bHurtAtDeath = true,
     .bTouchOffAtDeath = true,
     .bWeaponsOffAtDeath = false,
     .departure = {0.5f, 0},
     .fDepartureSeconds = kDepartureSeconds},
    // Cloud: birds caught in webs simply fall; no explosion, no reaction, nobody departs.
    {.nWorld = 3,
     .pBackground = "sky2",
     .fTimerInterval = kEveryFrame,
     .nIntervalBase = 2,
     .nIntervalSpan = 2,
     .bFirstActionAtOnce = false,
     .nMaxRoundHits = 0,
     .fHitReaction = 0,
     .bTimerStopsOnHit = false,
     .fResumeInterval = kEveryFrame,
     .bExplosion = false,
     .pDeathSound = nullptr,
     .bPauseStageAtDeath = false,
     .bHurtAtDeath = false,
     .bTouchOffAtDeath = true,
     .bWeaponsOffAtDeath = true,
     .departure = {0, 0},
     .fDepartureSeconds = kFlockWaitSeconds},
    // Dark sun: stones thrown at a diving dragon; it flies up and out.
    {.nWorld = 4,
     .pBackground = "back-stage",
     .fTimerInterval = kEveryFrame,
     .nIntervalBase = 3,
     .nIntervalSpan = 4,
     .bFirstActionAtOnce = false,
     .nMaxRoundHits = 3,
     .fHitReaction = 0.7f,
     .bTimerStopsOnHit = true,
     .fResumeInterval = kEveryFrame,
     .bExplosion = true,
     .pDeathSound = kDragonDeath,
     .bPauseStageAtDeath = true,
     .bHurtAtDeath = true,
     .bTouchOffAtDeath = false,
     .bWeaponsOffAtDeath = false,
     .departure = {0, 0.7f},
     .fDepartureSeconds = kDepartureSeconds},
    // Sea: anchors at a serpent's head; the reaction leaves the timer running, so hits overlap.
    {.nWorld = 5,
     .pBackground = "sky",
     .fTimerInterval = kEveryFrame,
     .nIntervalBase = 6,
     .nIntervalSpan = 5,
     .bFirstActionAtOnce = false,
     .nMaxRoundHits = 0,
     .fHitReaction = 0.5f,
     .bTimerStopsOnHit = false,
     .fResumeInterval = kEveryFrame,
     .bExplosion = true,
     .pDeathSound = kDragonDeath,
     .bPauseStageAtDeath = true,
     .bHurtAtDeath = true,
     .bTouchOffAtDeath = true,
     .bWeaponsOffAtDeath = false,
     .departure = {0, -0.5f},
     .fDepartureSeconds = kDepartureSeconds},
};

}  // namespace

const BossWorld& BossWorld::get(int nWorld) {
    if (nWorld < 1 || nWorld > kWorldCount) {
        engine::log("No boss world %d; using the forest's", nWorld);
        return kWorlds[0];
    }
    return kWorlds[nWorld - 1];
}
