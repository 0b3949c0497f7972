// Touch delivery: front-most first, claims and refusals, swallowing, and nodes that get nothing.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestDriver.h"

using namespace engine;
using testing_support::TestDriver;

namespace {

// A layer that logs what it gets into a shared journal.
class Recorder : public Layer {
  public:
    static Recorder* create(std::string name, std::string* journal, TouchMode mode, bool claim,
                            bool swallow) {
        auto* r = makeAutoreleased<Recorder>();
        r->name_ = std::move(name);
        r->journal_ = journal;
        r->claim_ = claim;
        // Mode and swallowing are set before touches are enabled, so the layer starts listening
        // with its final settings.
        r->setTouchMode(mode);
        r->setSwallowsTouches(swallow);
        r->setTouchEnabled(true);
        return r;
    }
    // Capital letters mark the batch callbacks used by AllAtOnce, small letters the per-touch ones
    // used by OneByOne, so the journal also shows which way a touch came.
    void onTouchesBegan(const std::vector<Touch*>& t) override { note("B", t.size()); }
    void onTouchesMoved(const std::vector<Touch*>& t) override { note("M", t.size()); }
    void onTouchesEnded(const std::vector<Touch*>& t) override { note("E", t.size()); }
    // The result decides the rest of the gesture: after a refusal this layer gets neither the
    // moves nor the end of that touch.
    bool onTouchBegan(Touch*) override {
        note(claim_ ? "b+" : "b-", 1);
        return claim_;
    }
    void onTouchMoved(Touch*) override { note("m", 1); }
    void onTouchEnded(Touch*) override { note("e", 1); }

  private:
    // The count is written only above one, so a single touch gives "layerB " and two together give
    // "layerB2 ".
    void note(const char* what, size_t n) {
        *journal_ += name_ + what + (n > 1 ? std::to_string(n) : "") + " ";
    }
    std::string name_;
    std::string* journal_ = nullptr;
    bool claim_ = false;
};

using Mode = Layer::TouchMode;

struct Fixture {
    // Members are built in the order they are declared, so the driver exists before the scene is
    // created and is destroyed after the other members.
    TestDriver driver;
    Scene* scene = Scene::create();
    std::string journal;
    Fixture() { driver.director().runWithScene(scene); }
    Recorder* add(const char* name, int z, Mode mode, bool claim = true, bool swallow = true) {
        Recorder* r = Recorder::create(name, &journal, mode, claim, swallow);
        scene->addChild(r, z);
        return r;
    }
    // One finger goes down, moves and lifts under the same id, so a listener that follows it to
    // the end logs three entries.
    void gesture() {
        driver.touchBegin(1, {10, 10});
        driver.touchMove(1, {12, 12});
        driver.touchEnd(1, {12, 12});
    }
};

}  // namespace

TEST(TouchDispatch, ButtonInFrontSwallowsItsTouch) {
    Fixture f;
    f.add("layer", 0, Mode::AllAtOnce);
    f.add("button", 10, Mode::OneByOne, true, true);
    f.gesture();
    // The layer has no entry at all: the button at z 10 is asked first, and its claim with
    // swallowing keeps every phase from the layer at z 0.
    EXPECT_EQ(f.journal, "buttonb+ buttonm buttone ");
}

TEST(TouchDispatch, RefusedTouchGoesOnToTheLayerBehind) {
    Fixture f;
    f.add("layer", 0, Mode::AllAtOnce);
    // Swallowing is on but the claim is refused; swallowing counts only for a claimed touch, so
    // the layer still gets the whole gesture.
    f.add("button", 10, Mode::OneByOne, false, true);
    f.gesture();
    EXPECT_EQ(f.journal, "buttonb- layerB layerM layerE ");
}

TEST(TouchDispatch, ClaimWithoutSwallowSharesTheTouch) {
    Fixture f;
    f.add("back", 0, Mode::OneByOne, true, false);
    f.add("front", 5, Mode::OneByOne, true, false);
    f.gesture();
    // Each phase visits both claimers, z 5 before z 0, before the next phase starts.
    EXPECT_EQ(f.journal, "frontb+ backb+ frontm backm fronte backe ");
}

// A touch that begins after others ended starts afresh (the dispatcher reuses what ended ones
// held): neither claimed by nor swallowed for the listeners of the touches before it.
TEST(TouchDispatch, ATouchAfterOthersEndedStartsAfresh) {
    Fixture f;
    f.add("layer", 0, Mode::AllAtOnce);
    Recorder* button = f.add("button", 10, Mode::OneByOne, true, true);
    f.gesture();
    f.driver.touchBegin(2, {20, 20});
    f.driver.touchEnd(2, {20, 20});
    // The second touch has no move, so it adds only "buttonb+ buttone ". The layer stays silent
    // because the button claims and swallows afresh.
    EXPECT_EQ(f.journal, "buttonb+ buttonm buttone buttonb+ buttone ");
    button->removeFromParent();
    f.journal.clear();
    // Both ids were swallowed by the button earlier. With the button gone, any claim left over
    // under either id would keep the layer from hearing the full gesture.
    for (int id : {2, 1}) {
        f.driver.touchBegin(id, {10, 10});
        f.driver.touchMove(id, {11, 11});
        f.driver.touchEnd(id, {11, 11});
    }
    EXPECT_EQ(f.journal, "layerB layerM layerE layerB layerM layerE ");
}

TEST(TouchDispatch, InsertionOrderDecidesAmongEqualZ) {
    Fixture f;
    f.add("first", 3, Mode::OneByOne, false, false);
    f.add("second", 3, Mode::OneByOne, false, false);
    f.driver.touchBegin(1, {0, 0});
    // Both refuse, so both are asked and the order shows: at equal z the one added later counts as
    // in front.
    EXPECT_EQ(f.journal, "secondb- firstb- ");
}

TEST(TouchDispatch, FrozenHiddenAndDisabledNodesGetNothing) {
    Fixture f;
    Recorder* frozen = f.add("frozen", 1, Mode::OneByOne);
    Recorder* hidden = f.add("hidden", 2, Mode::OneByOne);
    Node* hiddenParent = Node::create();
    f.scene->addChild(hiddenParent, 3);
    // This recorder is itself visible and enabled; only its parent is hidden, so the test covers
    // visibility taken from an ancestor.
    Recorder* underHidden = Recorder::create("under", &f.journal, Mode::OneByOne, true, true);
    hiddenParent->addChild(underHidden);
    Recorder* off = f.add("off", 4, Mode::AllAtOnce);
    // The layer is behind all the others. The three OneByOne recorders would claim and swallow, so
    // if one still listened, the layer's entries would vanish as well.
    f.add("layer", 0, Mode::AllAtOnce);
    frozen->freeze();
    hidden->setVisible(false);
    hiddenParent->setVisible(false);
    off->setTouchEnabled(false);
    f.gesture();
    EXPECT_EQ(f.journal, "layerB layerM layerE ");
}

TEST(TouchDispatch, FrozenParentStillLetsChildrenListen) {
    Fixture f;
    Node* parent = Node::create();
    f.scene->addChild(parent);
    parent->addChild(Recorder::create("child", &f.journal, Mode::OneByOne, true, true));
    // Freezing silences only the node itself, unlike hiding, which also silences the nodes below
    // it.
    parent->freeze();
    f.driver.touchBegin(1, {0, 0});
    EXPECT_EQ(f.journal, "childb+ ");
}

TEST(TouchDispatch, MultiTouchGestureArrivesTogether) {
    Fixture f;
    f.add("layer", 0, Mode::AllAtOnce);
    // Both fingers go into one dispatch call, so the layer gets one callback holding two touches
    // instead of two callbacks.
    f.driver.director().getEventDispatcher().dispatchTouches(EventDispatcher::Phase::Began,
                                                             {{1, {0, 0}}, {2, {5, 5}}});
    f.driver.director().getEventDispatcher().dispatchTouches(EventDispatcher::Phase::Ended,
                                                             {{1, {0, 0}}, {2, {5, 5}}});
    EXPECT_EQ(f.journal, "layerB2 layerE2 ");
    EXPECT_EQ(f.driver.director().getEventDispatcher().activeTouchCount(), 0u);
}

TEST(TouchDispatch, TouchLocationsAndStart) {
    Fixture f;
    // The probe keeps the default touch mode, which delivers through the batch callbacks
    // overridden here.
    struct Probe : Layer {
        Vec2 start, end;
        void onTouchesBegan(const std::vector<Touch*>& t) override { start = t[0]->getLocation(); }
        void onTouchesEnded(const std::vector<Touch*>& t) override {
            end = t[0]->getLocation();
            // By now the touch is at (100, 300), but its start location must still be the (100,
            // 100) noted when it began.
            EXPECT_EQ(t[0]->getStartLocation(), start);
        }
    };
    Probe* p = makeAutoreleased<Probe>();
    p->setTouchEnabled(true);
    f.scene->addChild(p);
    f.driver.swipe({100, 100}, {100, 300});
    EXPECT_EQ(p->start, Vec2(100, 100));
    EXPECT_EQ(p->end, Vec2(100, 300));
}

TEST(AccelerationDispatch, OnlyLayersThatSwitchedItOnHearIt) {
    Fixture f;
    struct Tilt : Layer {
        // A count rather than a flag, so an event delivered twice would fail the test too.
        int heard = 0;
        double x = 0;
        void onAcceleration(const Acceleration& a) override {
            ++heard;
            x = a.x;
        }
    };
    Tilt* on = makeAutoreleased<Tilt>();
    Tilt* offLayer = makeAutoreleased<Tilt>();
    on->setAccelerometerEnabled(true);
    f.scene->addChild(on);
    f.scene->addChild(offLayer);
    f.driver.tilt(0.25, -0.5);
    EXPECT_EQ(on->heard, 1);
    // Exact comparison works because 0.25 has an exact binary form.
    EXPECT_EQ(on->x, 0.25);
    EXPECT_EQ(offLayer->heard, 0);
}

namespace {

// Notes each event it is shown; a layer may dispatch another while handling one.
struct Watcher : EventDispatcher::Observer {
    std::string* journal;
    explicit Watcher(std::string* j) : journal(j) {}
    // The phase is written as its number, 0 for Began, 1 for Moved and 2 for Ended, followed by
    // the number of points: "seen0:1 ".
    void touches(EventDispatcher::Phase phase, const std::vector<TouchPoint>& points) override {
        *journal += "seen" + std::to_string(static_cast<int>(phase)) + ":" +
                    std::to_string(points.size()) + " ";
    }
    // The cast drops any fraction, so the test uses whole values of x to tell events apart.
    void acceleration(const Acceleration& a) override {
        *journal += "tilt" + std::to_string(static_cast<int>(a.x)) + " ";
    }
    void key(KeyCode k, bool pressed) override {
        *journal += "key" + std::to_string(static_cast<int>(k)) + (pressed ? "+ " : "- ");
    }
};

class Relay : public Layer {
  public:
    bool onTouchBegan(Touch*) override {
        // A listener that makes input of its own: the observer is not shown it.
        Director::instance().getEventDispatcher().dispatchAcceleration({9, 0, 0, 0});
        // Refusing lets the touch go on to the button behind.
        return false;
    }
};

}  // namespace

TEST(TouchDispatch, TheObserverSeesEveryOutsideEventBeforeTheListenersAndNothingNested) {
    Fixture f;
    Watcher watcher(&f.journal);
    EventDispatcher& input = f.driver.director().getEventDispatcher();
    input.setObserver(&watcher);
    auto* relay = makeAutoreleased<Relay>();
    relay->setTouchMode(Mode::OneByOne);
    relay->setTouchEnabled(true);
    // At z 20 the relay is asked before the button, so its nested event is sent in the middle of
    // delivering the touch. If the observer were shown it, "tilt9 " would stand between "seen0:1 "
    // and "buttonb+ ".
    f.scene->addChild(relay, 20);
    f.add("button", 10, Mode::OneByOne, true, true);
    f.gesture();
    input.dispatchAcceleration({2, 0, 0, 0});
    input.dispatchKey(KeyCode::Back, true);
    // A lift of a finger nobody holds reaches no listener, and is seen all the same.
    input.dispatchTouches(EventDispatcher::Phase::Ended, {{5, {1, 1}}});
    // The watcher is a local destroyed before the fixture, so it is detached while both are alive.
    // The gesture that follows must leave only the button's entries.
    input.setObserver(nullptr);
    f.gesture();
    EXPECT_EQ(f.journal,
              "seen0:1 buttonb+ seen1:1 buttonm seen2:1 buttone tilt2 key4096+ seen2:1 "
              "buttonb+ buttonm buttone ");
}
