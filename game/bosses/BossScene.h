// The frame of every boss fight: the hit counter, the boss timer that starts the boss's actions
// after a drawn whole number of seconds, the hit with its explosion and reaction, the death at the
// tenth hit, the departure and the way back to the map with the progress saved. A world's class
// supplies its row, its sprites, its action, its per-tick hit scan and its controls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/Events.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "game/bosses/BossWorld.h"
#include "game/flow/StageScene.h"

class BossScene : public StageScene {
  public:
    static constexpr const char* kTimerKey = "MonsterTimer";
    // The hurt look of a boss's parts during the hit reaction.
    static constexpr engine::Color3B kHurtTint{220, 20, 60};
    static constexpr engine::Color3B kNoTint{255, 255, 255};
    // The explosion: its first frame, the pattern of its 10 frames and their delay.
    static constexpr const char* kExplosionFrame = "explosion-dragon01";
    static constexpr const char* kExplosionPattern = "explosion-dragon%02d.png";
    static constexpr int kExplosionFrames = 10;
    static constexpr float kExplosionDelay = 0.04f;
    static constexpr int kExplosionZ = 20;

    // The creation step; fails only when the engine layer does.
    bool init() final;

    // The boss timer: counts the time since the last action, draws the next interval when none
    // is set, runs the action once the interval has passed, then the world's per-tick work.
    void MonsterTimer(float dt);
    // The two ends of the hit reaction, run by the stage's reaction sequence: the boss timer
    // stopped and restarted as the row says, and the world's hurt and normal look.
    void hitMonster(engine::Node* node);
    void resumeMonster(engine::Node* node);
    // The end of a won fight: all sound stopped, the progress saved, back to the map.
    void goToMenu(engine::Node* node);

    // The pause holds the whole fight still: the stage itself (the boss timer at its rate, a
    // hit reaction under way), the boss and its parts, every projectile and the physics world.
    // It also sets bPaused, which the resume clears.
    void pauseGame(engine::Node* sender) override;
    void doResume(engine::Node* node) override;

    const BossWorld& world() const { return *pWorld; }
    // From the tenth hit on: the boss is leaving and nothing counts any more.
    bool isDying() const { return bDying; }
    // A hit reaction is running on the stage.
    bool isReacting() const;
    // The current boss action has taken all the hits it may (never, without a limit).
    bool roundIsFull() const;

    engine::Sprite* pMonster = nullptr;    // the boss's main sprite (none in the cloud)
    engine::Sprite* pExplosion = nullptr;  // none without an explosion
    float fMonsterElapsed = 0;             // seconds counted since the last boss action
    bool bMonsterIntervalSet = false;      // nMonsterInterval holds the interval waited for
    int32_t nMonsterInterval = 0;          // whole seconds
    bool bPaused = false;                  // the overlay is shown: no new touch is taken
    int32_t nRoundHits = 0;                // hits taken during the current boss action
    // The world's weapon buttons: disabled while paused (and at death where the row says).
    std::vector<engine::MenuItem*> vecWeaponItems;

  protected:
    explicit BossScene(const BossWorld& world);

    // The world's sprites, pMonster and its weapon buttons among them, made after the counter
    // and before the explosion (their draw order is set by their z-orders).
    virtual void createWorld() = 0;
    // The boss's next attack. nRoundHits is back at 0 when it runs.
    virtual void doMonsterAction() = 0;
    // The world's work on every boss-timer call after the interval test: scenery, hit tests
    // between projectiles, boss and hero, projectiles that left the screen.
    virtual void checkHits() {}
    // The world's side of the reaction: its hurt sound, its parts held (holdRed) and its hurt
    // frame; and back (releaseWhite, the normal frame).
    virtual void showHurt() {}
    virtual void showRecovered() {}
    // Controls. A touch is offered only while the stage is neither paused nor dying; returning
    // false refuses it (its moves and end do not follow). Taken unless the world says otherwise.
    virtual bool touchBegan(engine::Touch* /*touch*/) { return true; }
    virtual void touchMoved(engine::Touch* /*touch*/) {}
    virtual void touchEnded(engine::Touch* /*touch*/) {}
    // Tilts, while neither paused nor dying; the world switches the accelerometer on itself.
    virtual void tilted(const engine::Acceleration& /*acceleration*/) {}
    // Listeners of the world's own, registered right after the touch listener.
    virtual void addListeners() {}
    // What the pause holds still besides the stage, its explosion and disabling the weapon
    // buttons: the boss, its parts and the projectiles in flight.
    virtual std::vector<engine::Node*> heldOnPause() { return {pMonster}; }
    // Appends the nodes of a list of the stage's to `nodes`.
    static void appendAll(std::vector<engine::Node*>& nodes,
                          const std::vector<engine::RefPtr<engine::Sprite>>& list);
    // The death's motion: by default the boss moves by the row's departure (or the stage waits)
    // and then goToMenu runs.
    virtual void depart();

    // A hit found by the world's rule, at the point of impact: the explosion, the count, the
    // reaction and, at the tenth, the death. False (nothing happens) once the boss is dying.
    bool scoreHit(engine::Vec2 impact);
    // A miss that costs a point (never below 0); nothing once the boss is dying.
    void takePenalty();
    // The explosion alone, at p.
    void explodeAt(engine::Vec2 p);
    // (Re)schedules the boss timer every `fInterval` seconds (0: every frame).
    void scheduleMonsterTimer(float fInterval);
    // The end of a projectile's or a part's life: the node leaves the stage (with clean-up) and
    // the list that holds it, whose reference may be its last. A node no longer listed is only
    // taken off the stage.
    static void takeOffStage(std::vector<engine::RefPtr<engine::Sprite>>& list, engine::Node* node);
    // The reaction's hold on a boss's parts: their actions paused and their colour red; and
    // its end.
    static void holdRed(std::initializer_list<engine::Node*> parts);
    static void releaseWhite(std::initializer_list<engine::Node*> parts);
    // A static frame of edges for a physics stage, with the default material, added to the
    // stage: its size and centre in shares of the screen, its edges `fThickness` points wide.
    // It reports contacts with the bodies whose category meets `nContactTestMask`.
    engine::Node* addEdgeBox(engine::Vec2 size, engine::Vec2 centre, float fThickness,
                             uint32_t nContactTestMask = 0);

    PauseOverlay::PauseList pauseList() final;

  private:
    // The action, after the interval test or at once on creation.
    void startMonsterAction();
    void die();

    bool onTouchBegan(engine::Touch* touch) final;
    void onTouchMoved(engine::Touch* touch) final;
    void onTouchEnded(engine::Touch* touch) final;
    void onTouchCancelled(engine::Touch* touch) final;
    void onAcceleration(const engine::Acceleration& acceleration) final;

    const BossWorld* pWorld;
    bool bDying = false;
};
