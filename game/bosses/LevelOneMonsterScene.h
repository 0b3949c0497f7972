// The forest's boss fight: a dragon rises from below the ground, roars so that the whole stage
// shakes and drops a pile of logs that fall under physics in front of it. The finger is the
// weapon: logs are grabbed, dragged and flung away; a tap on the dragon where no log is under the
// finger hits it. Three hits per rise; a fourth tap sends it back down early.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/Sprite.h"
#include "game/bosses/BossScene.h"

class LevelOneMonsterScene final : public BossScene {
  public:
    // The physics of the stage: gravity in points/s², and the frame of static edges around it
    // (its floor at 0.14 of the screen height, its walls two screen widths beyond each side).
    static constexpr float kGravity = -400;
    static constexpr float kEdgeWidths = 5;
    static constexpr float kEdgeHeights = 2;
    static constexpr float kEdgeCentreY = 1.14f;
    static constexpr float kEdgeThickness = 3;
    // A drop: four columns of seven logs, none while this many or more are left.
    static constexpr int kLogColumns = 4;
    static constexpr int kLogRows = 7;
    static constexpr int kDropLimit = 16;
    static constexpr float kLogFallSpeed = -900;
    // The log bodies, and the mark the touch handler looks for on a body.
    static constexpr float kLogDensity = 100.5f;
    static constexpr float kLogFriction = 0.7f;
    static constexpr float kLogAddedMass = 50000;
    static constexpr float kLogBoxHeight = 0.8f;  // of the log's height
    static constexpr int kLogTag = 0x80;
    static constexpr int kLogZ = 15;
    // A drag pulls its log with at most this many times the log's mass.
    static constexpr float kDragForcePerMass = 5000;
    // One rise of the dragon, from the start of its action until it is back below the ground.
    static constexpr float kRiseSeconds = 5.82f;
    // A shake: its steps, their interval, and the largest offsets (times fScaleY).
    static constexpr int kShakeSteps = 11;
    static constexpr float kShakeInterval = 0.08f;
    static constexpr float kShakeX = 30;
    static constexpr float kShakeY = 10;
    static constexpr const char* kShakeKey = "shakeScreen";

    static engine::Scene* createScene();
    LevelOneMonsterScene() : BossScene(BossWorld::get(1)) {}

    // The log drop: 28 logs above the screen, unless 16 or more are still in the scene.
    void addWoodArray(engine::Node* node);
    // A roar and a screen shake of kShakeSteps steps.
    void doScreenShake(engine::Node* node);
    // One shake step: the whole stage (counter and buttons included) to a random offset; the
    // last step puts it back.
    void shakeScreen(float dt);
    // a + (b - a) × one draw × 2⁻³¹: uniform in [a, b).
    static float rangeRandom(float a, float b);
    // Where the dragon stands when it is hidden below the ground (fractions of the screen).
    static engine::Vec2 hiddenPlace();
    // The rectangle a tap must fall in to hit the dragon, in the stage's space.
    engine::Rect dragonTarget() const;

    engine::Sprite* pPawLeft = nullptr;
    engine::Sprite* pPawRight = nullptr;
    engine::Sprite* pWingLeft = nullptr;
    engine::Sprite* pWingRight = nullptr;
    int nShakeCount = 0;  // shake steps left
    // The logs now in the scene, each with one reference of the stage's.
    std::vector<engine::RefPtr<engine::Sprite>> vecLogs;
    // One drag anchor per finger that holds a log, by touch id, with the log it holds.
    struct Drag {
        engine::RefPtr<engine::Node> pAnchor;
        engine::Sprite* pLog = nullptr;
    };
    std::unordered_map<int, Drag> mapDragNodes;

  protected:
    void createWorld() override;
    // One rise: up, the logs, two roars with shakes, down; the paws stamp, the wings beat.
    void doMonsterAction() override;
    // Logs flung more than their width beyond either side of the screen leave the scene.
    void checkHits() override;
    void showHurt() override;
    void showRecovered() override;
    // A log under the finger is grabbed; otherwise a tap on the dragon hits it (or, with the
    // rise's hits all taken, sends it down). Only a grab keeps the touch.
    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;
    // A finger held when the overlay comes up lets go of its log.
    void dropTouch(int nTouchId) override { releaseDrag(nTouchId); }
    // The dragon with its paws and wings; the logs stand still with the physics world.
    std::vector<engine::Node*> heldOnPause() override {
        return {pMonster, pPawLeft, pPawRight, pWingLeft, pWingRight};
    }
    void depart() override;

  private:
    engine::Sprite* makeLog(int nColumn, int nRow);
    bool grabLogAt(int nTouchId, engine::Vec2 p);
    void tapDragonAt(engine::Vec2 p);
    // The finger's anchor leaves the stage, and its joint with it.
    void releaseDrag(int nTouchId);
    void removeLog(size_t i);
    // A touch's place in the stage's space (the stage moves while it shakes); the physics
    // world is in this space too.
    engine::Vec2 stagePoint(const engine::Touch* touch) const;
};
