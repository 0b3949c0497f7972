// The runner stage every world shares: the game layer its hero, helper, spawner and enemies see,
// the stage build and the frame loop that scrolls and refills the world. The counter, the pause
// overlay and the exits come from the stage frame underneath.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "game/actors/GameLayer.h"
#include "game/flow/StageScene.h"
#include "game/runner/RunnerWorld.h"

class RunnerScene : public StageScene, public GameLayer {
  public:
    // Two copies of one picture that tile endlessly as they scroll.
    struct PicturePair {
        engine::Sprite* pFirst;
        engine::Sprite* pSecond;
        const RunnerWorld::PictureRow* pRow;
    };
    // Props of one kind, oldest first; the list holds a reference besides the layer's.
    struct SceneryList {
        const RunnerWorld::ListRow* pRow;
        engine::Layer* pLayer;
        std::vector<engine::RefPtr<engine::Sprite>> vecSprites;
    };

    // The creation step: touches, seed, music and ambient loop, variables, the stage build, the
    // frame loop. Fails only when the engine layer does.
    bool init() override;

    // One frame: scroll, recycle and place the world, then the hero.
    void gameTimer(float dt);
    // The ground under the hero: the base level, a block's top or a cloud that carries him.
    float getCurrentHeight() const override;
    // The same for feet at any point of the front layer.
    float heightUnder(engine::Vec2 feet) const;

    // Prop refills: the batch of the list's row appended after its newest sprite.
    void createTrees(bool bNear);
    void createRocks(bool bNear);
    void createCloud();
    // One or two rows of blocks just beyond the right edge.
    void createObstacles();
    // One hazard just beyond the right edge, further right if a block is there.
    void createNewObs();

    // The touch controls: a swipe up jumps, a tap punches, and two taps ending in one second of
    // the clock throw the combo. Only the first touch of each delivery counts.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;

    // The first hint the player still needs here: jump, punch, combo, then Grum once charged.
    void teach();

    // The exit of a won stage after the hero's walk off screen.
    virtual void goToMonsterStage(engine::Node* node);
    // The hero's walk off screen once the stage is won, in seconds.
    static constexpr float kWalkOffSeconds = 3;
    // The frame loop's key.
    static constexpr const char* kTimerKey = "gameTimer";

    const RunnerWorld& world() const { return *pWorld; }
    // The scenery layer of that z-order; nullptr when the world has none.
    engine::Layer* layerAt(int nZ) const;
    SceneryList* sceneryList(RunnerWorld::ListId id);

    // The game layer its actors see: the members below.
    float getScrollSpeed() const override { return fScrollSpeed; }
    void setScrollSpeed(float fSpeed) override { fScrollSpeed = fSpeed; }
    const std::vector<engine::Layer*>& getLayers() const override { return vecLayers; }
    engine::Layer* getFrontLayer() const override { return pFrontLayer; }
    const SpriteList& getBlocks() const override { return vecBlocks; }
    const SpriteList& getHazards() const override { return vecHazards; }
    Tovan* getTovan() const override { return pTovan; }
    Counter* getCounter() const override { return pCounter; }
    Grum* getGrum() const override { return pGrum; }
    EnemyManage* getEnemyManage() const override { return pEnemyManage; }
    int getWorldNum() const override { return world().nWorld; }

    // The stage's members, in the order the hero, helper, spawner and enemies know them.
    Tovan* pTovan = nullptr;
    EnemyManage* pEnemyManage = nullptr;
    Grum* pGrum = nullptr;
    std::vector<engine::Layer*> vecLayers;  // back to front
    engine::Layer* pSkyLayer = nullptr;
    engine::Layer* pFrontLayer = nullptr;
    engine::Sprite* pSky = nullptr;
    engine::Sprite* pTint = nullptr;
    std::vector<engine::Sprite*> vecSkyPieces;  // sun, moon, planets and their glows
    std::vector<PicturePair> vecPairs;
    std::vector<SceneryList> vecSceneryLists;
    SpriteList vecBlocks;
    SpriteList vecHazards;
    int32_t lastTouchSec = 0;
    int32_t lastTouchUsec = 0;
    engine::Vec2 startPos;
    float fScrollSpeed = 0;
    float fBlockDistance = 0;
    float fHazardDistance = 0;
    int32_t nBlockGap = 0;
    int32_t nHazardGap = 0;
    bool bBlockGapSet = false;
    bool bHazardGapSet = false;
    bool bStageCleared = false;
    // A small copy of the hero at the top edge, where he is, while a jump takes more than half
    // of him above it.
    engine::Sprite* pHeroMarker = nullptr;
    static constexpr float kHeroMarkerScale = 0.4f;
    static constexpr uint8_t kHeroMarkerOpacity = 200;

  protected:
    explicit RunnerScene(const RunnerWorld& world)
        : StageScene(world.nWorld, kTimerKey), pWorld(&world) {}
    // Releases the spawner, and with it the stage's hold on the enemies still alive.
    ~RunnerScene() override;

    // The first props and the first row of blocks; the cloud world makes more.
    virtual void createFirstProps();
    // A hazard past the wake-up point; true when it woke up now (it wakes once only).
    virtual bool wakeHazard(engine::Sprite* pHazard);
    // Whether the hero can stand on this hazard.
    virtual bool carriesHero(const engine::Sprite* /*pHazard*/) const { return false; }
    // The end of the creation step.
    virtual void onCreated() {}

    const RunnerWorld::HazardRow& hazardRowForTag(int nTag) const;
    // What pausing holds still, in order: the helper's glow and button, the hero, the enemies,
    // the hazards, and last the stage itself.
    PauseOverlay::PauseList pauseList() override;
    // Keys: Up or Confirm swipes up (a jump), Action taps (a punch), Combo taps twice, Grum taps
    // the helper's button.
    KeyTarget playKeyTarget(KeyAction action) override;

  private:
    void initVariable();
    void initBackground();
    void buildSky();
    void buildPairs();
    void buildGround();
    void buildActors();
    // The marker shown, placed and given the hero's frame while he is above the window.
    void showHeroMarker();
    // The kill target is passed: scrolling, spawning and touches stop, the enemies left are
    // smashed and the hero walks off to the boss stage.
    void clearStage();
    void buildParticles();
    void refill(SceneryList& list);
    engine::Sprite* newBlock();
    engine::Vec2 heroFeet() const;

    void scrollPairs();
    void scrollLists();
    void scrollBlocks();
    void scrollHazards();
    // Adds the run since the last placement; true when the drawn gap is reached.
    bool gapReached(float& fDistance, int32_t& nGap, bool& bGapSet, int nMin, int nRange, float dt);

    const RunnerWorld* pWorld;
};
