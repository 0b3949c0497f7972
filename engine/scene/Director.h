// The director runs the game loop on the game thread: input already delivered by the backend,
// queued tasks, actions, scheduled callbacks, scene changes, drawing and the autorelease drain.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/View.h"

namespace engine {

class Director {
  public:
    static Director& instance();

    // The view: the backend installs a factory; the game asks for a view by title.
    using ViewFactory = std::function<View*(const std::string& title)>;
    void setViewFactory(ViewFactory factory) { viewFactory_ = std::move(factory); }
    View* createView(const std::string& title);
    void setView(View* view);
    View* getView() const { return view_.get(); }
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }

    // Scenes.
    void runWithScene(Scene* scene);
    // Takes effect at the end of the current frame's updates, before drawing.
    void replaceScene(Scene* scene);
    // The old scene fades to the colour over half the time, then the new one appears from it.
    void replaceScene(Scene* scene, double fadeSeconds, Color3B color);
    Scene* getRunningScene() const { return running_.get(); }
    bool isInTransition() const { return transition_.active; }

    // Game loop pause: actions and scheduled callbacks stop; drawing, input and tasks go on.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Frame loop stop and start (the app in the background): the backend stops calling mainLoop.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Thread safe: runs the task on the game thread at the start of the next frame, also while
    // the game loop is paused.
    void runOnGameThread(std::function<void()> task);

    // One frame of dt seconds.
    void mainLoop(float dt);
    // The running scene drawn again as it stands: no time passes and nothing runs (a picture of
    // the frame for the host, which must leave the game's state as it was).
    void redraw() { draw(); }
    uint64_t getTotalFrames() const { return frames_; }
    double getGameTime() const { return gameTime_; }

    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actionManager_; }
    EventDispatcher& getEventDispatcher() { return dispatcher_; }

    // Ends the running scene and forgets everything (tests and shutdown).
    void reset();

  private:
    Director() = default;
    void drainTasks();
    void applyNextScene();
    void updateTransition(float dt);
    void draw();
    void setRunning(Scene* scene);

    struct Transition {
        bool active = false;
        RefPtr<Scene> incoming;
        double duration = 0;
        double elapsed = 0;
        Color3B color;
        bool switched = false;
    };

    ViewFactory viewFactory_;
    RefPtr<View> view_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    Transition transition_;
    Scheduler scheduler_;
    ActionManager actionManager_;
    EventDispatcher dispatcher_;
    double animationInterval_ = 1.0 / 60;
    bool displayStats_ = false;
    bool paused_ = false;
    bool animating_ = true;
    uint64_t frames_ = 0;
    double gameTime_ = 0;
    std::mutex tasksMutex_;
    std::vector<std::function<void()>> tasks_;
    std::vector<std::function<void()>> runningTasks_;
};

}  // namespace engine
