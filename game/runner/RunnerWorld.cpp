// The five runner worlds: forest, ice, cloud, dark sun and sea.
#include "game/runner/RunnerWorld.h"

#include <cassert>

namespace {

using Cycle = RunnerWorld::Cycle;
using Fade = RunnerWorld::Fade;
using ListId = RunnerWorld::ListId;
using PictureRow = RunnerWorld::PictureRow;
using PropPicture = RunnerWorld::PropPicture;
using PropRun = RunnerWorld::PropRun;
using HazardRow = RunnerWorld::HazardRow;

// Z-orders, back to front: the first entry becomes the sky layer and the last the front layer.
// Each nLayerZ in a world's rows has to be one of its own entries, since the stage's layerAt gives
// nullptr for any other value.
constexpr int kFiveLayers[] = {0, 10, 20, 30, 40};
// The sea adds 5 and 35 to the usual five: 5 holds its far rocks behind the first wave, 35 holds
// the nearest wave and the tint.
constexpr int kSevenLayers[] = {0, 5, 10, 20, 30, 35, 40};
// Has to equal the last entry of both layer lists above, because ground strips and other
// foreground pieces use it to land in the front layer.
constexpr int kFront = 40;

// Moon and sun with their glows on the stage; the cloud world has its planet for a moon.
constexpr RunnerWorld::SkyPiece kMoonAndSun[] = {
    {"moon", -0.2f, false, 2, 1, Cycle::Moon},
    {"moonrise", -0.2f, true, 149, 1, Cycle::Moon},
    {"sun", -0.25f, false, 2, 1, Cycle::Sun},
    {"sunrise", -0.25f, true, 149, 1, Cycle::Sun},
};
// The glows stay paired with their bodies because the four entries are copied from the shared
// table; a change there moves the ice sky as well.
constexpr RunnerWorld::SkyPiece kIceSky[] = {
    kMoonAndSun[0],
    kMoonAndSun[1],
    kMoonAndSun[2],
    kMoonAndSun[3],
    {"planet_back", -0.2f, false, 2, 1, Cycle::Planet},
};
// The planet replaces the moon's disc but keeps Cycle::Moon, so it runs on the same cycle as the
// moonrise glow copied from the shared table.
constexpr RunnerWorld::SkyPiece kCloudSky[] = {
    {"cloud_planet", -0.2f, false, 2, 1, Cycle::Moon},
    kMoonAndSun[1],
    kMoonAndSun[2],
    kMoonAndSun[3],
};
// Disc and glow share the start x of -0.3 and the sun's cycle, which keeps them together; change
// both or neither.
constexpr RunnerWorld::SkyPiece kDarkSunSky[] = {
    {"dark_sun", -0.3f, false, 2, 0.5f, Cycle::Sun},
    {"sunrise", -0.3f, true, 149, 1.2f, Cycle::Sun},
    {"planet dark sun", -0.2f, false, 2, 1, Cycle::Planet},
};

// The height of 0 is a filler, as bOnGround puts the strip on the ground instead. Factor 1 moves
// it at the full scroll speed, in step with other front-layer scenery of factor 1.
constexpr PictureRow groundStrip(const char* pPicture) {
    return {pPicture, 0, kFront, 1, false, 1, 1, true};
}
constexpr PictureRow kForestPairs[] = {
    {"trees_back", 0.05f, 10, 0, false, 1, 0.2f, false},
    groundStrip("slide ground"),
};
constexpr PictureRow kIcePairs[] = {
    {"ice_back_layer", 0.05f, 10, 0, true, 1, 0.2f, false},
    groundStrip("slide ground2"),
};
// With a spacing of 1.1, the second copy of a picture 1000 points wide starts at 1099, where a
// spacing of 1 would give 999.
constexpr PictureRow kDarkSunPairs[] = {
    {"backlayer", 0.45f, 10, 0, true, 1.1f, 0.2f, false},
    groundStrip("slide ground3"),
};
// Depth comes from the factors: the nearer the wave's layer, the faster it moves (0.25, 0.6, 0.8)
// and the lower it sits. The wave on 35 needs the seven-layer list.
constexpr PictureRow kSeaPairs[] = {
    {"wave1", 0.25f, 10, 0, false, 1, 0.25f, false},
    {"wave3", 0.19f, 30, 0, false, 1, 0.6f, false},
    {"wave2", 0.1f, 35, 0, false, 1, 0.8f, false},
    groundStrip("black sea terrain"),
};

constexpr RunnerWorld::StillPiece kFog[] = {{"fog2", 0.5f, 0.07f, 20, 1, {0.5f, 0}}};
// Lies in the front layer, with z-order -1 to keep it behind that layer's pieces of z-order 0 and
// up.
constexpr RunnerWorld::StillPiece kCloudFog[] = {{"fog2", 0.5f, 0, kFront, -1, {0.5f, 0}}};
constexpr RunnerWorld::StillPiece kSand[] = {
    {"sand_ground_layer", 0.5f, 0.5f, 10, 1, {0.5f, 0.5f}}};

// Forest props.
constexpr PropPicture kForestFar[] = {{"tree hole", 0.04f, -0.01f},
                                      {"tree bulb effect", 0.04f, -0.01f}};
constexpr PropPicture kSmallTree[] = {{"small tree", 0.05f, -0.01f}};
// Repeats act as weights, since one entry is drawn per sprite: the orange tree fills four of the
// six places, the face and the mushroom one each.
constexpr PropPicture kForestBig[] = {{"tree orange", 0, 0}, {"tree orange", 0, 0},
                                      {"tree orange", 0, 0}, {"tree face", 0, 0},
                                      {"mushroom", 0, 0},    {"tree orange", 0, 0}};
// Each sprite starts 0.7 of the newest one's width further on, so after a tree 200 points wide the
// next starts 140 points on. The height draw k is 0, 1 or 2, which gives 0.04, 0.03 or 0.02 of the
// screen height.
constexpr PropRun kForestFarRuns[] = {{5, 0, kForestFar, true, 3, 0.7f, 0, false, false}};
// The first run makes 1 + draw % 4 small trees, 1 to 4, and the second one big piece, so a refill
// adds 2 to 5 sprites. The big pieces have no height step, so their height draw changes nothing.
constexpr PropRun kForestNearRuns[] = {{1, 4, kSmallTree, true, 3, 0.7f, 0, false, false},
                                       {1, 0, kForestBig, true, 3, 0.7f, 0, false, false}};
constexpr RunnerWorld::ListRow kForestLists[] = {
    {ListId::FarTrees, 0.5f, 20, kForestFarRuns},
    {ListId::NearTrees, 0.7f, 30, kForestNearRuns},
};

// Ice props.
constexpr PropPicture kIceFar[] = {{"ice1", 0.09f, -0.015f},
                                   {"ice4", 0.09f, -0.015f},
                                   {"ice5", 0.09f, -0.015f},
                                   {"ice6", 0.09f, -0.015f}};
constexpr PropPicture kIceNear[] = {{"ice2", 0, -0.02f}, {"ice3", -0.15f, -0.02f}};
constexpr PropPicture kStatue[] = {{"statue", 0, 0}};
constexpr PropRun kIceFarRuns[] = {{5, 0, kIceFar, true, 3, 1, 0, false, false}};
// Four to six ice pieces (4 + draw % 3) and one statue, which is never mirrored.
constexpr PropRun kIceNearRuns[] = {{4, 3, kIceNear, true, 3, 1, 0, false, false},
                                    {1, 0, kStatue, false, 3, 1, 0, false, false}};
constexpr RunnerWorld::ListRow kIceLists[] = {
    {ListId::FarTrees, 0.5f, 20, kIceFarRuns},
    {ListId::NearTrees, 0.7f, 30, kIceNearRuns},
};

// Cloud props.
constexpr PropPicture kAirRocks[] = {{"air_rock", 0.4f, 0.05f}, {"air_rock2", 0.4f, 0.05f}};
constexpr PropPicture kGroundCloud[] = {{"ground cloud", -0.06f, 0}};
constexpr PropPicture kFarClouds[] = {{"cloud1", 0.28f, 0.08f}, {"cloud2", 0.28f, 0.08f}};
constexpr PropPicture kCloudRocks[] = {{"rock1", 0.04f, -0.02f},
                                       {"rock2", 0.04f, -0.02f},
                                       {"rock3", 0.04f, -0.02f},
                                       {"rock4", 0.04f, -0.02f}};
constexpr PropPicture kNearClouds[] = {{"cloud3", 0.25f, -0.03f}, {"cloud4", 0.25f, -0.03f}};
// The step is drawn anew for each rock: 2 + draw % 4 gives 2 to 5 newest widths. With five height
// steps the rocks start at 0.4 to 0.6 of the screen height.
constexpr PropRun kCloudFarRockRuns[] = {{5, 0, kAirRocks, true, 5, 2, 4, false, false}};
constexpr PropRun kCloudFarTreeRuns[] = {{5, 0, kFarClouds, true, 5, 1, 0, false, false}};
constexpr PropRun kCloudNearTreeRuns[] = {{4, 3, kCloudRocks, true, 3, 1.5f, 0, false, false}};
// These clouds share layer 30 and factor 0.7 with the rocks of the run above, so the drawn z-order
// is what varies their depth within that layer.
constexpr PropRun kCloudCloudRuns[] = {{4, 3, kNearClouds, true, 3, 1.5f, 0, true, false}};
// This world has no picture pairs and so no ground strip; these clouds run along the front layer
// instead. A step of one width sets them end to end, and the zero height step keeps them level.
constexpr PropRun kCloudNearRockRuns[] = {{10, 0, kGroundCloud, false, 3, 1, 0, false, false}};
// The ids name slots, not contents: here NearTrees holds rocks and NearRocks holds ground clouds.
// Code that looks a list up by id gets whatever the world put there.
constexpr RunnerWorld::ListRow kCloudLists[] = {
    {ListId::FarRocks, 0.2f, 10, kCloudFarRockRuns},
    {ListId::FarTrees, 0.5f, 20, kCloudFarTreeRuns},
    {ListId::NearTrees, 0.7f, 30, kCloudNearTreeRuns},
    {ListId::Clouds, 0.7f, 30, kCloudCloudRuns},
    {ListId::NearRocks, 1, kFront, kCloudNearRockRuns},
};

// Dark-sun props.
constexpr PropPicture kDarkFar[] = {{"rock2", 0, -0.02f},
                                    {"rock2", 0, -0.02f},
                                    {"rock1", 0, -0.02f},
                                    {"rock1", 0, -0.02f},
                                    {"city_rock", 0, -0.02f}};
constexpr PropPicture kDarkNear[] = {{"rock3 (2)", 0.12f, -0.015f}, {"rock4 (2)", 0.12f, -0.015f}};
constexpr PropRun kDarkFarRuns[] = {{5, 0, kDarkFar, true, 3, 1.3f, 0, false, false}};
constexpr PropRun kDarkNearRuns[] = {{4, 3, kDarkNear, true, 3, 1.5f, 0, false, false}};
constexpr RunnerWorld::ListRow kDarkSunLists[] = {
    {ListId::FarTrees, 0.5f, 20, kDarkFarRuns},
    {ListId::NearTrees, 0.7f, 30, kDarkNearRuns},
};

// Sea props.
constexpr PropPicture kSeaRocks[] = {
    {"sea-rock1", 0.3f, -0.03f}, {"sea-rock2", 0.3f, -0.03f}, {"sea-rock3", 0.3f, -0.03f}};
constexpr PropPicture kHighWaves[] = {
    {"high-wave1", 0.28f, -0.03f}, {"high-wave2", 0.28f, -0.03f}, {"high-wave3", 0.28f, -0.03f}};
constexpr PropRun kSeaFarRuns[] = {{5, 0, kSeaRocks, true, 3, 1.7f, 0, false, false}};
constexpr PropRun kSeaNearRuns[] = {{5, 0, kHighWaves, false, 3, 1, 0, false, true}};
// Layer 5 and factor 0.1 put the rocks behind the first wave and make them the slowest scenery
// here, so they read as far away.
constexpr RunnerWorld::ListRow kSeaLists[] = {
    {ListId::FarTrees, 0.1f, 5, kSeaFarRuns},
    {ListId::NearTrees, 0.5f, 20, kSeaNearRuns},
};

// A bush is made at 1.1 screen widths and goes to 1.6 if a block is there: on a screen 1000 points
// wide, 1100 becomes 1600.
constexpr HazardRow kBush[] = {
    {"bush01", 0.35f, "bush%02d.png", 24, 0.05f, false, 1.6f, 0, "snd/bush_appear.mp3"}};
// With no animation pattern the frame count and delay have no use and stay 0.
constexpr HazardRow kIceRock[] = {
    {"icerock01", 0.35f, nullptr, 0, 0, false, 1.6f, 0, "snd/black_crystal.mp3"}};
constexpr HazardRow kLightning[] = {
    {"lightining01", 0.35f, "lightining%02d.png", 13, 0.04f, true, 1.9f, 0, "snd/thunder.mp3"}};
constexpr HazardRow kFireGeyser[] = {{"fire-gayser01", 0.4f, "fire-gayser%02d.png", 25, 0.04f,
                                      false, 1.6f, 0, "snd/fire_geyser.mp3"}};
// A coin picks the kind for each hazard. The tags 0 and 1 lead from a sprite back to its row, so
// they must differ within one world.
constexpr HazardRow kSeaHazards[] = {
    {"water01", 0.4f, "water%02d.png", 25, 0.04f, false, 1.6f, 0, "snd/water_geyser.mp3"},
    {"lightining-blue01", 0.35f, "lightining-blue%02d.png", 14, 0.04f, true, 1.9f, 1,
     "snd/thunder.mp3"},
};

// Emits from the right edge (fX 1) with gravity pulling mostly to the left, so the particles drift
// against the hero's run. The life variance is fixed at 50: a life of 100 spans 50 to 150.
constexpr RunnerWorld::ParticleRow fallingSnow(const char* pTexture, float fLife) {
    return {false, pTexture, 1, fLife, 50, {-250, -10}, 230, 150, false};
}

// Row order matters: get() finds a world by position, so world n must stay at index n - 1 and
// agree with its nWorld. The spans only point at the tables above, which therefore have to live as
// long as the program. A kill target is passed, not met: 9 in the forest means the tenth kill
// clears the stage. Hazards start at 1.1 widths, so the forest's wake-up point of 0.9 is reached
// sooner than the 0.8 used by the others. A null tint goes with Fade::None.
const RunnerWorld kWorlds[RunnerWorld::kWorldCount] = {
    {.nWorld = 1,
     .vecLayerZ = kFiveLayers,
     .pSky = "sky",
     .vecSkyPieces = kMoonAndSun,
     .pTint = "night",
     .nTintLayerZ = 30,
     .fade = Fade::Day,
     .vecPairs = kForestPairs,
     .pGround = "ground",
     .fGroundY = -0.03f,
     .vecStills = kFog,
     .vecLists = kForestLists,
     .pBlockFrames = {"block1", "block2"},
     .fBlockTopDrop = 40,
     .vecHazards = kBush,
     .fWakeX = 0.9f,
     .nBlockGapMin = 35,
     .nBlockGapRange = 50,
     .nHazardGapMin = 45,
     .nHazardGapRange = 70,
     .nKillTarget = 9,
     .pAmbient = "snd/forest_ambient.mp3",
     .particles = fallingSnow("leaf.png", 100)},
    {.nWorld = 2,
     .vecLayerZ = kFiveLayers,
     .pSky = "sky2",
     .vecSkyPieces = kIceSky,
     .pTint = "night",
     .nTintLayerZ = 30,
     .fade = Fade::Day,
     .vecPairs = kIcePairs,
     .pGround = "ground",
     .fGroundY = -0.03f,
     .vecStills = kFog,
     .vecLists = kIceLists,
     .pBlockFrames = {"block", "block"},
     .fBlockTopDrop = 40,
     .vecHazards = kIceRock,
     .fWakeX = 0.8f,
     .nBlockGapMin = 35,
     .nBlockGapRange = 50,
     .nHazardGapMin = 45,
     .nHazardGapRange = 70,
     .nKillTarget = 14,
     .pAmbient = "snd/winter_ambient.mp3",
     .particles = {false, "ice-sprite.png", 0.75f, 40, 10, {-400, -50}, 330, 220, true}},
    {.nWorld = 3,
     .vecLayerZ = kFiveLayers,
     .pSky = "sky2",
     .vecSkyPieces = kCloudSky,
     .pTint = "yellow",
     .nTintLayerZ = 30,
     .fade = Fade::Day,
     .vecPairs = {},
     .pGround = "ground",
     .fGroundY = -0.18f,
     .vecStills = kCloudFog,
     .vecLists = kCloudLists,
     .pBlockFrames = {"block cloud1", "block cloud2"},
     .fBlockTopDrop = 40,
     .vecHazards = kLightning,
     .fWakeX = 0.8f,
     .nBlockGapMin = 35,
     .nBlockGapRange = 50,
     .nHazardGapMin = 45,
     .nHazardGapRange = 70,
     .nKillTarget = 19,
     .pAmbient = "snd/pinkclouds_ambient.mp3",
     .particles = fallingSnow("clouds-sprite.png", 200)},
    {.nWorld = 4,
     .vecLayerZ = kFiveLayers,
     .pSky = "sky_dark_sun",
     .vecSkyPieces = kDarkSunSky,
     .pTint = nullptr,
     .nTintLayerZ = 0,
     .fade = Fade::None,
     .vecPairs = kDarkSunPairs,
     .pGround = "ground_layer",
     .fGroundY = -0.03f,
     .vecStills = kSand,
     .vecLists = kDarkSunLists,
     .pBlockFrames = {"block_darksun1", "block_darksun2"},
     .fBlockTopDrop = 20,
     .vecHazards = kFireGeyser,
     .fWakeX = 0.8f,
     .nBlockGapMin = 35,
     .nBlockGapRange = 50,
     .nHazardGapMin = 45,
     .nHazardGapRange = 70,
     .nKillTarget = 24,
     .pAmbient = "snd/desert_ambient.mp3",
     .particles = fallingSnow("dark-sun-sprite.png", 200)},
    {.nWorld = 5,
     .vecLayerZ = kSevenLayers,
     .pSky = "sky",
     .vecSkyPieces = kMoonAndSun,
     .pTint = "night",
     .nTintLayerZ = 35,
     .fade = Fade::Sea,
     .vecPairs = kSeaPairs,
     .pGround = "ground",
     .fGroundY = -0.03f,
     .vecStills = {},
     .vecLists = kSeaLists,
     .pBlockFrames = {"block1", "block2"},
     .fBlockTopDrop = 40,
     .vecHazards = kSeaHazards,
     .fWakeX = 0.8f,
     .nBlockGapMin = 35,
     .nBlockGapRange = 50,
     .nHazardGapMin = 45,
     .nHazardGapRange = 50,
     .nKillTarget = 29,
     .pAmbient = "snd/ocean_ambient.mp3",
     .particles = {true, "fire.png", 0.7f, 4, -1, {-1500, -50}, 1000, 900, false}},
};

}  // namespace

// Worlds count from 1, so world 3 reads index 2; the caller must pass 1 to kWorldCount. The result
// refers to the static table, and RunnerScene keeps its address for its whole life, so pass the
// reference on rather than a temporary copy of the row.
const RunnerWorld& RunnerWorld::get(int nWorld) {
    assert(nWorld >= 1 && nWorld <= kWorldCount);
    return kWorlds[nWorld - 1];
}
