// The game loop.
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sprites/FrameNames.h"

namespace engine {

// Runs the game loop and owns the running scene. Each mainLoop call runs queued tasks, then,
// unless paused, physics, actions, scheduled callbacks and the fade clock; after that it swaps in
// a waiting scene, draws and drains the autorelease pool. Scene changes wait in next_, or in
// transition_ until a fade is half done, so a scene is not torn down while its own callbacks are
// running. Other threads reach the loop only through the mutex-guarded task list.
Director& Director::instance() {
    static Director* director = new Director();  // lives for the process
    return *director;
}

View* Director::createView(const std::string& title) {
    if (!viewFactory_) {
        log("No view backend installed; cannot create the view \"%s\"", title.c_str());
        return nullptr;
    }
    return viewFactory_(title);
}

// The interval is kept here as well, so one set before a view exists still reaches it.
void Director::setView(View* view) {
    view_ = view;
    if (view) view->setAnimationInterval(animationInterval_);
}

Size Director::getWinSize() const {
    return view_ ? view_->getFrameSize() : Size();
}

Size Director::getWinSizeInPixels() const {
    return view_ ? view_->getFrameSizeInPixels() : Size();
}

void Director::setAnimationInterval(double seconds) {
    animationInterval_ = seconds;
    if (view_) view_->setAnimationInterval(seconds);
}

void Director::setRunning(Scene* scene) {
    // This reference keeps the old scene alive through onExit and cleanup, and after running_
    // moves on.
    RefPtr<Scene> old = running_;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    // Must come before onEnter, or listeners the new scene adds there would be lost.
    dispatcher_.reset();
    running_ = scene;
    if (scene) scene->onEnter();
}

void Director::runWithScene(Scene* scene) {
    if (running_) {
        replaceScene(scene);
        return;
    }
    setRunning(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!running_) {
        setRunning(scene);
        return;
    }
    // Drops a fade in progress along with its incoming scene, which would otherwise replace this
    // one later.
    transition_ = Transition{};
    next_ = scene;
}

void Director::replaceScene(Scene* scene, double fadeSeconds, Color3B color) {
    if (!running_ || fadeSeconds <= 0) {
        replaceScene(scene);
        return;
    }
    next_ = nullptr;
    transition_ = Transition{true, scene, fadeSeconds, 0, color, false};
}

void Director::updateTransition(float dt) {
    if (!transition_.active) return;
    transition_.elapsed += dt;
    // Hands the scene over once, at the midpoint: a 1 s fade does so at 0.5 s, and applyNextScene
    // enters it in the same frame, under the full colour.
    if (!transition_.switched &&
        transition_.elapsed + ActionInterval::kTimeEpsilon >= transition_.duration / 2) {
        transition_.switched = true;
        next_ = transition_.incoming;
        transition_.incoming = nullptr;
    }
    if (transition_.elapsed + ActionInterval::kTimeEpsilon >= transition_.duration)
        transition_.active = false;
}

void Director::applyNextScene() {
    if (!next_) return;
    // Emptied before the switch, so a replaceScene made from onEnter is kept for the next frame.
    RefPtr<Scene> scene = std::move(next_);
    next_ = nullptr;
    setRunning(scene.get());
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::runOnGameThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    tasks_.push_back(std::move(task));
}

void Director::drainTasks() {
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        if (tasks_.empty()) return;
        // Tasks run outside the lock, so a task may queue another without deadlock; that one waits
        // for the next frame.
        runningTasks_.swap(tasks_);
    }
    for (auto& task : runningTasks_)
        task();
    runningTasks_.clear();
}

void Director::mainLoop(float dt) {
    drainTasks();
    if (!paused_) {
        gameTime_ += dt;
        // Physics first: the frame's callbacks and actions see where the bodies are now, and
        // what they move reaches the bodies at the next frame's steps.
        if (running_)
            if (PhysicsWorld* world = running_->getPhysicsWorld()) world->update(dt);
        actionManager_.update(dt);
        scheduler_.update(dt);
        updateTransition(dt);
    }
    // Outside the pause check, so a plain replaceScene works while paused, whereas a fade stands
    // still.
    applyNextScene();
    draw();
    AutoreleasePool::instance().drain();
    ++frames_;
}

void Director::draw() {
    Renderer* renderer = view_ ? view_->getRenderer() : nullptr;
    if (!renderer) return;
    renderer->beginFrame({0, 0, 0, 255});
    FrameNames::instance().beginFrame();
    if (running_) running_->visit(*renderer, Affine::identity(), 255);
    if (transition_.active) {
        double half = transition_.duration / 2;
        double e = transition_.elapsed;
        // Rises to 1 at the midpoint, then falls: with a 1 s fade, both 0.25 s and 0.75 s give
        // 0.5, stored as 128.
        double alpha = e < half ? e / half : 1.0 - (e - half) / half;
        alpha = std::clamp(alpha, 0.0, 1.0);
        Size s = getWinSize();
        Color4B c{transition_.color.r, transition_.color.g, transition_.color.b,
                  static_cast<uint8_t>(alpha * 255 + 0.5)};
        Vertex v[4];
        v[0].position = {0, 0};
        v[1].position = {s.width, 0};
        v[2].position = {0, s.height};
        v[3].position = {s.width, s.height};
        for (auto& x : v)
            x.color = c;
        renderer->drawQuad(nullptr, v);
    }
    renderer->endFrame();
    view_->present();
}

void Director::reset() {
    transition_ = Transition{};
    next_ = nullptr;
    setRunning(nullptr);
    dispatcher_.reset();
    {
        std::lock_guard<std::mutex> lock(tasksMutex_);
        // Cleared after the scene has exited, so tasks queued by its onExit are dropped too.
        tasks_.clear();
    }
    paused_ = false;
    animating_ = true;
    frames_ = 0;
    gameTime_ = 0;
    AutoreleasePool::instance().drain();
    view_ = nullptr;
    AutoreleasePool::instance().drain();
}

}  // namespace engine
