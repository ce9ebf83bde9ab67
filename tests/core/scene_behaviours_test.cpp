// The small behaviours scene content attaches to objects, run frame by frame on a fixed step with a seeded
// generator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/activate_object.hpp"
#include "core/array_modifier.hpp"
#include "control/camera_controls.hpp"
#include "core/destroy_object.hpp"
#include "core/game_controller.hpp"
#include "core/move_between_positions.hpp"
#include "core/saved_values.hpp"
#include "core/simple_motions.hpp"
#include "core/sprite_renderer_color_fade.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_rect.hpp"

namespace game {
namespace {

// 64 steps make one second, which is how the tests below turn times into frame counts: 5 s are 320
// frames, 0.5 s are 32.
constexpr float kDt = 1.0f / 64.0f;  // exact in binary: frame times add up without drift

// A started app with no first scene set, which tests fill by hand and advance frame by frame. The
// saved values are static, so they are reset on the way in and on the way out.
class World {
 public:
  explicit World(int32_t seed = 11) {
    SavedValues::restoreStartValues();
    eng::AppConfig cfg;
    cfg.frameDt = kDt;
    cfg.seed = seed;
    app_ = std::make_unique<eng::App>(cfg);
    app_->start();
  }
  ~World() { SavedValues::restoreStartValues(); }

  eng::Runtime& rt() { return app_->runtime(); }
  void step(int frames = 1) { app_->run(frames); }
  // Runs one frame with a real frame time other than kDt, for checking how a behaviour takes a
  // long frame.
  void stepReal(float realDt) { app_->step(realDt); }
  double time() { return rt().timeState().time; }
  // An object whose components and fields are all set before any creation callback runs, as content
  // loading does.
  eng::Object* build(const std::string& name, const std::function<void(eng::Object&)>& setup,
                     eng::Object* parent = nullptr) {
    // Creation callbacks run at commit, after setup has filled in the fields. With a plain
    // createObject and addComponent, a behaviour that reads its fields on creation would see the
    // defaults.
    eng::CreationBatch batch(rt());
    eng::Object* o = batch.createObject(name, parent);
    setup(*o);
    batch.commit();
    return o;
  }

 private:
  std::unique_ptr<eng::App> app_;
};

bool near(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-4f) { return eng::math::distance(a, b) < eps; }

// --- Switching objects ---------------------------------------------------------------------------------

TEST(SceneSwitches, EachActsAtItsMoment) {
  // Targets made for an activator start switched off and the deactivator's target starts on, so
  // each change can be traced to the behaviour under test.
  World w;
  eng::Object* shownAtStart = w.rt().createObject("ShownAtStart");
  shownAtStart->setActive(false);
  eng::Object* shownOnEnable = w.rt().createObject("ShownOnEnable");
  shownOnEnable->setActive(false);
  eng::Object* hidden = w.rt().createObject("Hidden");
  eng::Object* late = w.rt().createObject("Late");
  late->setActive(false);
  eng::Object* both = w.rt().createObject("InBothLists");
  both->setActive(false);
  eng::Object* listed = w.rt().createObject("Listed");
  listed->setActive(false);

  ActivateObject* atStart = nullptr;
  // Two activators share one object: the first keeps the default and acts at start, the second
  // acts whenever it is enabled.
  eng::Object* enabler = w.build("Enabler", [&](eng::Object& o) {
    atStart = o.addComponent<ActivateObject>();
    atStart->_Object = shownAtStart;
    auto* onEnable = o.addComponent<ActivateObject>();
    onEnable->_Object = shownOnEnable;
    onEnable->_WorksOnEnable = true;
  });
  // A Ref and not a plain pointer, because this component removes itself and the test must be able
  // to ask whether it is gone.
  eng::Ref<DeactivateObject> hider;
  w.build("Hider", [&](eng::Object& o) {
    hider = o.addComponent<DeactivateObject>();
    hider->_Object = hidden;
  });
  ActivateObjectAfterTime* timer = nullptr;
  w.build("Timer", [&](eng::Object& o) {
    timer = o.addComponent<ActivateObjectAfterTime>();
    timer->_ObjectToActivate = late;
  });
  w.build("Lists", [&](eng::Object& o) {
    auto* lists = o.addComponent<ActivateOnstart>();
    // One object sits in both lists to settle their order: it ends up inactive, so deactivation
    // wins.
    lists->_ObjectsToActivate = {listed, both};
    lists->_ObjectsToDeactivate = {both};
  });
  eng::Object* selfHiding = w.build("SelfHiding", [](eng::Object& o) { o.addComponent<DeactivateOnAwake>(); });

  // On enable (inside the creation) before the first frame; the rest at start.
  EXPECT_TRUE(shownOnEnable->activeSelf());
  EXPECT_FALSE(shownAtStart->activeSelf());
  w.step();
  EXPECT_TRUE(shownAtStart->activeSelf());
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_TRUE(listed->activeSelf());
  EXPECT_FALSE(both->activeSelf());
  EXPECT_FALSE(selfHiding->activeSelf());
  EXPECT_FALSE(hider) << "the start-time deactivator removes itself";

  // An on-enable activator acts again on every re-enable.
  shownOnEnable->setActive(false);
  // The target was switched off just before, so finding it on again can only come from this
  // disable and enable. No frame runs in between.
  enabler->setActive(false);
  enabler->setActive(true);
  EXPECT_TRUE(shownOnEnable->activeSelf());

  // After time: on at the frame its timer reaches 5 s (320 frames), then it goes.
  eng::Ref<ActivateObjectAfterTime> timerRef = timer;
  // One frame has already run, so this makes 319. The next one is the 320th and switches the
  // object on, and the one after that removes the timer.
  w.step(318);
  EXPECT_FALSE(late->activeSelf());
  w.step();
  EXPECT_TRUE(late->activeSelf());
  w.step();
  EXPECT_FALSE(timerRef);
}

TEST(SceneSwitches, RandomActivationShowsForFiveSecondsAtIntervalsOfTenToTwenty) {
  // Show starts and ends over 200 s of scene time, per seed.
  auto run = [](int32_t seed) {
    World w(seed);
    eng::Object* target = w.rt().createObject("Flash");
    target->setActive(false);
    w.build("Randomly", [&](eng::Object& o) { o.addComponent<ActivateObjectRandomly>()->_ObjectToActivate = target; });
    std::vector<std::pair<double, bool>> changes;
    bool was = false;
    for (int frame = 0; frame < 200 * 64; ++frame) {
      w.step();
      if (target->activeSelf() != was) {
        was = target->activeSelf();
        changes.emplace_back(w.time(), was);
      }
    }
    return changes;
  };

  for (const int32_t seed : {1, 2, 3, 99}) {
    SCOPED_TRACE(seed);
    const auto changes = run(seed);
    // Even with the longest waits, shows start by about 20, 40 and so on to 180 s, so nine
    // complete ones fit into 200 s. Asking for 16 changes, or eight shows, leaves some room.
    ASSERT_GE(changes.size(), 16u);
    // The first show comes 5 to 20 s in: the timer starts somewhere in [0, 5] and waits for a draw in
    // [10, 20].
    EXPECT_GE(changes[0].first, 5.0);
    // The timer is looked at once per frame, so a draw that falls between two frames takes effect
    // up to one frame late.
    EXPECT_LE(changes[0].first, 20.0 + kDt);
    // The run may stop in the middle of a show, so a last start without an end is skipped.
    for (size_t i = 0; i + 1 < changes.size(); i += 2) {
      ASSERT_TRUE(changes[i].second);
      ASSERT_FALSE(changes[i + 1].second);
      // Five seconds are exactly 320 frames, so no extra frame is allowed here, unlike for the
      // random waits.
      EXPECT_NEAR(changes[i + 1].first - changes[i].first, 5.0, 1e-6);
      if (i + 2 < changes.size()) {
        // Measured from start to start, so the five seconds of showing are part of the interval.
        const double interval = changes[i + 2].first - changes[i].first;
        EXPECT_GT(interval, 10.0);
        EXPECT_LE(interval, 20.0 + kDt);
      }
    }
  }
  // The shared generator's seed decides the pattern, so a run replays exactly.
  EXPECT_EQ(run(5), run(5));
  EXPECT_NE(run(5), run(6));
}

// --- Destroying ------------------------------------------------------------------------------------------

TEST(SceneDestroy, AfterItsTimeOrOnRequest) {
  World w;
  // Refs turn false once their object is destroyed, which is what the checks below read.
  eng::Ref<eng::Object> timed = w.build("Timed", [](eng::Object& o) { o.addComponent<DestroyObject>()->_Time = 1; });
  Destroy* onRequest = nullptr;
  eng::Ref<eng::Object> requested = w.build("Requested", [&](eng::Object& o) { onRequest = o.addComponent<Destroy>(); });
  eng::Ref<eng::Object> inert = w.build("Inert", [](eng::Object& o) { o.addComponent<DestroyOnIos>(); });

  // 64 frames add up to the full second and the object is still there; the 65th takes it away.
  w.step(64);
  EXPECT_TRUE(timed);
  w.step();
  EXPECT_FALSE(timed) << "gone in the frame its second ran out";
  // Called between frames, so the object stays until the next step reaches its end. onRequest must
  // not be used after that.
  onRequest->DestroyOwnObject();
  EXPECT_TRUE(requested) << "readable until the end of the frame";
  w.step();
  EXPECT_FALSE(requested);
  EXPECT_TRUE(inert);
}

// --- MoveBetweenPositions --------------------------------------------------------------------------------

struct Widget {
  // Both pointers belong to the widget's object and are valid only as long as its World.
  eng::UiRect* rect = nullptr;
  MoveBetweenPositions* move = nullptr;
  eng::Vec2 at() const { return rect->anchoredPosition(); }
};

// Positions and setup go in before the creation callbacks run, since the component clamps its
// start index and snaps to it right then. setup comes after the positions and can rely on them.
Widget makeWidget(World& w, std::vector<eng::Vec2> positions, const std::function<void(MoveBetweenPositions&)>& setup = {}) {
  Widget out;
  w.build("Widget", [&](eng::Object& o) {
    out.rect = o.addComponent<eng::UiRect>();
    out.move = o.addComponent<MoveBetweenPositions>();
    out.move->positions = std::move(positions);
    // Calling an empty std::function would throw, and setup is optional.
    if (setup) setup(*out.move);
  });
  return out;
}

TEST(MoveBetweenPositions, StartIndexIsClampedAndIndicesWrapBothWays) {
  struct Case {
    int startIndex;
    int expected;
  };
  // 7 lies past the end and becomes the last index, 2; -3 becomes 0; 1 is valid and stays.
  for (const Case c : {Case{7, 2}, Case{-3, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.startIndex);
    World w;
    Widget g = makeWidget(w, {{0, 0}, {100, 0}, {100, 50}}, [&](MoveBetweenPositions& m) {
      m.startIndex = c.startIndex;
      m.loop = false;
    });
    EXPECT_EQ(g.move->startIndex, c.expected);
    EXPECT_EQ(g.move->targetIndex, c.expected);
    // No frame has run yet, so the widget is in place before it is first shown.
    EXPECT_EQ(g.at(), g.move->positions[static_cast<size_t>(c.expected)]) << "snapped at creation";
  }

  World w;
  Widget g = makeWidget(w, {{0, 0}, {100, 0}, {100, 50}}, [](MoveBetweenPositions& m) {
    m.startIndex = 7;
    m.loop = false;
  });
  // From the clamped index 2, next wraps to 0 and previous wraps back to 2. No frame runs between
  // the calls, so both count from the target and not from where the widget has got to.
  g.move->MoveNext();
  EXPECT_EQ(g.move->targetIndex, 0);
  EXPECT_TRUE(g.move->isMoving);
  g.move->MovePrevious();
  EXPECT_EQ(g.move->targetIndex, 2);
  // The list has indices 0 to 2, so 3 and -1 fall just outside it on either side. Unlike MoveNext,
  // this does not wrap.
  g.move->MoveToIndex(3);
  g.move->MoveToIndex(-1);
  EXPECT_EQ(g.move->targetIndex, 2) << "indices outside the list are ignored";
  g.move->MoveToIndex(1);
  EXPECT_EQ(g.move->targetIndex, 1);
}

TEST(MoveBetweenPositions, SpeedIsCappedAndTheWidgetLandsExactly) {
  // 800 units/s at 1/64 s is 12.5 units a frame; 105 units take eight full steps and a short ninth.
  struct Case {
    bool unscaled;
    float timeScale;
    bool moves;
  };
  // Paused, a widget on scaled time stays put and one on unscaled time moves at full speed.
  for (const Case c : {Case{false, 1, true}, Case{true, 0, true}, Case{false, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "unscaled " << c.unscaled << " time scale " << c.timeScale);
    World w;
    Widget g = makeWidget(w, {{0, 0}, {105, 0}}, [&](MoveBetweenPositions& m) {
      m.loop = false;
      // With the loop off, this alone starts the move to index 1, and it moves within the first
      // frame.
      m.autoRun = true;
      m.useUnscaledDeltaTime = c.unscaled;
    });
    w.rt().setTimeScale(c.timeScale);
    w.step();
    if (!c.moves) {
      EXPECT_EQ(g.at(), eng::Vec2(0, 0));
      continue;
    }
    EXPECT_EQ(g.at(), eng::Vec2(12.5f, 0));
    w.step(7);
    // 8 x 12.5 = 100. All these values are exact in binary, so the positions are compared without
    // a tolerance.
    EXPECT_EQ(g.at(), eng::Vec2(100, 0));
    EXPECT_TRUE(g.move->isMoving);
    // A full ninth step would reach 112.5; the widget covers the remaining 5 units and stops on
    // the target.
    w.step();
    EXPECT_EQ(g.at(), eng::Vec2(105, 0));
    EXPECT_FALSE(g.move->isMoving);
    // Arriving refills the wait even when the loop is off.
    EXPECT_EQ(g.move->delayTimer, 0.5f);
  }
}

TEST(MoveBetweenPositions, LoopWaitsBetweenMovesAndStartsOnTheFirstFrame) {
  World w;
  Widget g = makeWidget(w, {{0, 0}, {100, 0}, {100, 50}});  // loop, no autoRun, delay 0.5 s
  // The frame that sets off only picks the target; the widget starts moving in the frame after it.
  w.step();
  EXPECT_TRUE(g.move->isMoving) << "the wait starts spent";
  EXPECT_EQ(g.move->targetIndex, 1);
  EXPECT_EQ(g.at(), eng::Vec2(0, 0));
  // 100 units at 12.5 a frame are eight frames.
  w.step(8);
  EXPECT_EQ(g.at(), eng::Vec2(100, 0));
  EXPECT_FALSE(g.move->isMoving);

  // 0.5 s is 32 frames of waiting; the 32nd sets off for the next position.
  w.step(31);
  EXPECT_FALSE(g.move->isMoving);
  w.step();
  EXPECT_TRUE(g.move->isMoving);
  EXPECT_EQ(g.move->targetIndex, 2);
  // From (100, 0) to (100, 50) is half the distance, so four frames.
  w.step(4);
  EXPECT_EQ(g.at(), eng::Vec2(100, 50));
  // ... and from the last position on to the first.
  w.step(32);
  EXPECT_EQ(g.move->targetIndex, 0);
}

TEST(MoveBetweenPositions, StopMovingHoldsOnlyForWhatIsLeftOfTheWait) {
  World w;
  Widget g = makeWidget(w, {{0, 0}, {100, 0}, {100, 50}});
  // A move the loop started: the wait is spent, so the next frame moves on, past the current target.
  w.step(3);
  g.move->StopMoving();
  const eng::Vec2 heldAt = g.at();
  // The loop counts on from target 1 although it was never reached, so the new target is 2.
  // Setting off does not move the widget, hence the unchanged position.
  w.step();
  EXPECT_TRUE(g.move->isMoving);
  EXPECT_EQ(g.move->targetIndex, 2);
  EXPECT_EQ(g.at(), heldAt);

  // A move a button started while the loop waited: the rest of that wait holds the widget.
  World w2;
  // A wait of 1 s is 64 frames, so 48 are left after the 16 below.
  Widget h = makeWidget(w2, {{0, 0}, {100, 0}, {100, 50}}, [](MoveBetweenPositions& m) { m.delayTimer = 1; });
  w2.step(16);  // 0.25 s of the 1 s wait
  EXPECT_FALSE(h.move->isMoving);
  h.move->MoveToIndex(2);
  // These two frames of moving do not use up the wait, which still has 48 frames to go after the
  // stop: 47 pass idle and the 48th sets off.
  w2.step(2);
  h.move->StopMoving();
  w2.step(47);
  EXPECT_FALSE(h.move->isMoving);
  w2.step();
  EXPECT_TRUE(h.move->isMoving);
  // The stopped move aimed at index 2, the last one, so the next target wraps to 0.
  EXPECT_EQ(h.move->targetIndex, 0);
}

TEST(MoveBetweenPositions, WithoutPositionsItWarnsAndStaysIdle) {
  World w;
  // The capture has to exist before the widget does, because the warning is logged during its
  // creation.
  eng::LogCapture log;
  Widget g = makeWidget(w, {}, [](MoveBetweenPositions& m) { m.autoRun = true; });
  EXPECT_TRUE(log.contains(eng::LogLevel::Warning, "Widget: Positions nejsou nastavené."));
  // With an empty list these calls must do nothing: there is no index to wrap or move to.
  g.move->MoveNext();
  g.move->MoveToIndex(0);
  w.step(10);
  EXPECT_FALSE(g.move->isMoving);
  EXPECT_EQ(g.at(), eng::Vec2(0, 0));
}

// --- SpriteRendererColorFade -----------------------------------------------------------------------------

TEST(SpriteRendererColorFade, FadesUntilKillTimeThenFreezes) {
  World w;
  eng::SpriteRenderer* sprite = nullptr;
  SpriteRendererColorFade* fade = nullptr;
  eng::Object* o = w.build("Marker", [&](eng::Object& obj) {
    sprite = obj.addComponent<eng::SpriteRenderer>();
    // A colour unlike both the start and the end colour, so that the check after creation proves
    // it was overwritten.
    sprite->color = {0.2f, 0.3f, 0.4f, 0.5f};
    fade = obj.addComponent<SpriteRendererColorFade>();
    fade->_SpriteRenderer = sprite;
  });
  EXPECT_EQ(sprite->color, eng::Color(1, 1, 1, 1)) << "the start colour on enable";
  w.step();
  // The first frame goes 1/64 of the way from white to black. Alpha is 1 in both colours and does
  // not change.
  EXPECT_NEAR(sprite->color.r, 1 - kDt, 1e-6);
  EXPECT_EQ(sprite->color.a, 1.0f);

  // 3 s are 192 frames; the colour then stays where it got to, short of the end colour.
  w.step(191);
  const eng::Color frozen = sprite->color;
  // Each frame covers 1/64 of what is left, not of the whole, so 192 frames leave (63/64)^192,
  // about 0.049, and not 0.
  EXPECT_NEAR(frozen.r, std::pow(1 - kDt, 192.0f), 1e-4);
  w.step(100);
  EXPECT_EQ(sprite->color, frozen);
  EXPECT_GT(sprite->color.r, 0.0f);

  // A re-enable starts over.
  o->setActive(false);
  // Colour and timer are reset by the enabling itself, before any frame runs.
  o->setActive(true);
  EXPECT_EQ(sprite->color, eng::Color(1, 1, 1, 1));
  EXPECT_EQ(fade->_Timer, 0.0f);
  // A fast fade reaches the end colour at once: the factor is capped at 1.
  fade->_FadeSpeed = 1000;
  w.step();
  EXPECT_EQ(sprite->color, eng::Color(0, 0, 0, 1));
}

// --- ArrayModifier ---------------------------------------------------------------------------------------

std::vector<eng::Object*> childrenOf(const eng::Object& parent) {
  // Copies the list as it is now. Generate and Clear destroy generated children, so the pointers
  // must be fetched again after either call.
  std::vector<eng::Object*> out;
  for (size_t i = 0; i < parent.childCount(); ++i) out.push_back(parent.child(i));
  return out;
}

TEST(ArrayModifier, LinearCopiesStepOnInPositionTurnAndScale) {
  World w;
  eng::Object* source = w.rt().createObject("Crate");
  source->transform().setLocalScale({1, 2, 3});
  eng::Object* holder = w.rt().createObject("Array");
  // The holder stands away from the origin, so the checks below can tell local positions from
  // world ones.
  holder->transform().setPosition({5, 0, 0});
  // A child that was not generated; it has to survive each later Generate and Clear.
  w.rt().createObject("Keep", holder);
  auto* array = holder->addComponent<ArrayModifier>();
  array->source = source;
  array->stepOffset = {2, 0, 1};
  array->stepRotation = {0, 30, 0};
  // Scale steps multiply: x goes 1, 2, 4 over the three copies, y stays at 2, and z stays at 3
  // because its zero step counts as 1. Taken literally, a zero would flatten each copy after the
  // first.
  array->stepScale = {2, 1, 0};  // a zero step counts as 1

  array->Generate();
  const auto kids = childrenOf(*holder);
  // Keep and three copies, as count has not been set here and its default is 3.
  ASSERT_EQ(kids.size(), 4u);
  EXPECT_EQ(kids[0]->name(), "Keep");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const eng::Transform& t = kids[static_cast<size_t>(i) + 1]->transform();
    const float fi = static_cast<float>(i);
    EXPECT_EQ(kids[static_cast<size_t>(i) + 1]->name(), "Crate __ArrayGen [" + std::to_string(i) + "]");
    EXPECT_TRUE(near(t.localPosition(), {2 * fi, 0, fi}));
    EXPECT_LT(eng::math::angle(t.localRotation(), eng::math::euler(0, 30 * fi, 0)), 1e-2f);
    EXPECT_TRUE(near(t.localScale(), {std::pow(2.0f, fi), 2, 3}));
  }

  // A second run replaces the generated set only.
  array->count = 2;
  array->Generate();
  const auto again = childrenOf(*holder);
  // Keep and two copies. The old three are gone at once, without a frame to finish their removal.
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0]->name(), "Keep");
  EXPECT_EQ(again[2]->name(), "Crate __ArrayGen [1]");
  array->Clear();
  EXPECT_EQ(holder->childCount(), 1u);
}

TEST(ArrayModifier, RadialCopiesSitOnTheArcAndFaceTheCentre) {
  struct Case {
    int count;
    float arc;
    float start;
    std::vector<float> angles;
  };
  // A full circle is divided by the count, 360 / 4 = 90, so the last copy does not land on the
  // first. A partial arc is divided by count - 1, 180 / 3 = 60, so both ends are filled. One copy
  // alone sits at the start angle, where count - 1 would be zero.
  const Case cases[] = {
      {4, 360, 0, {0, 90, 180, 270}},
      {4, 180, 0, {0, 60, 120, 180}},
      {3, 90, 45, {45, 90, 135}},
      {1, 180, 30, {30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " over " << c.arc);
    World w;
    eng::Object* source = w.rt().createObject("Post");
    eng::Object* holder = w.rt().createObject("Ring");
    eng::Object* box = w.rt().createObject("Box");
    // Moved off the origin and off the ground, so a copy placed or aimed in world space would fail
    // the checks.
    box->transform().setPosition({10, 3, -4});
    auto* array = holder->addComponent<ArrayModifier>();
    array->mode = ArrayModifier::Mode::Radial;
    array->source = source;
    array->container = box;
    array->count = c.count;
    array->arcDegrees = c.arc;
    array->startAngle = c.start;
    array->radius = 2;

    array->Generate();
    EXPECT_EQ(holder->childCount(), 0u) << "the container holds the copies";
    const auto kids = childrenOf(*box);
    ASSERT_EQ(kids.size(), c.angles.size());
    for (size_t i = 0; i < kids.size(); ++i) {
      SCOPED_TRACE(i);
      const float a = c.angles[i] * eng::math::kDeg2Rad;
      const eng::Transform& t = kids[i]->transform();
      // Angles run from +x towards +z, so 90 degrees is (0, 0, 2).
      EXPECT_TRUE(near(t.localPosition(), {2 * std::cos(a), 0, 2 * std::sin(a)}));
      EXPECT_TRUE(near(t.forward(), eng::math::normalize(box->transform().position() - t.position())));
      EXPECT_TRUE(near(t.up(), eng::math::kUp));
    }
    // The old copies must be found in the container and not under the holder, or the ring would
    // double.
    array->Generate();
    EXPECT_EQ(box->childCount(), c.angles.size());
  }
}

TEST(ArrayModifier, NothingWithoutSourceOrCount) {
  World w;
  eng::Object* holder = w.rt().createObject("Array");
  auto* array = holder->addComponent<ArrayModifier>();
  // Neither call may create anything: the first has no source, the second has one but a count of
  // 0.
  array->Generate();
  array->source = w.rt().createObject("Crate");
  array->count = 0;
  array->Generate();
  EXPECT_EQ(holder->childCount(), 0u);
}

// --- Motions ---------------------------------------------------------------------------------------------

TEST(SceneMotions, SlerpToOriginClampsItsFactor) {
  World w;
  auto* slerp = w.rt().createObject("Swing")->addComponent<SlerpToOrigin>();
  slerp->_Offset = {0, 4, 0};
  slerp->transform().setLocalPosition({2, 0, 0});
  w.step();
  // The speed is 5, so one frame turns by a factor of 5/64, about 0.08, towards the offset.
  EXPECT_TRUE(near(slerp->transform().localPosition(),
                   eng::math::slerp(eng::Vec3(2, 0, 0), eng::Vec3(0, 4, 0), 5 * kDt)));
  // A 0.25 s frame would be a factor of 1.25: it lands on the offset instead of swinging past.
  w.rt().setMaxDeltaTime(1);
  w.stepReal(0.25f);
  EXPECT_TRUE(near(slerp->transform().localPosition(), {0, 4, 0}));
}

TEST(SceneMotions, RotateToCamFacesTheStrategyCamera) {
  World w;
  eng::Object* camera = w.rt().createObject("RTS Camera");
  camera->transform().setPose({0, 50, -100}, eng::math::euler(30, 45, 0));
  // Has to exist before the signs do, because each sign takes its camera from here while it is
  // being created.
  w.build("GameController", [&](eng::Object& o) {
    o.addComponent<GameController>()->_CameraControls = camera->addComponent<CameraControls>();
  });
  // The signs turn about the vertical axis only, so the expected directions lose their height and
  // are brought back to length 1.
  auto flat = [](eng::Vec3 v) { return eng::math::normalize(eng::Vec3(v.x, 0, v.z)); };

  for (const bool forwardOnly : {true, false}) {
    SCOPED_TRACE(forwardOnly);
    // The first pass leaves the camera moved, so the second starts from the same pose again.
    camera->transform().setPose({0, 50, -100}, eng::math::euler(30, 45, 0));
    RotateToCam* face = nullptr;
    eng::Object* sign = w.build("Sign", [&](eng::Object& o) {
      o.transform().setPosition({10, 0, 0});
      face = o.addComponent<RotateToCam>();
      face->_RotateOnlyToCameraForward = forwardOnly;
    });
    EXPECT_EQ(face->cam.get(), camera);
    const eng::Vec3 first = forwardOnly ? flat(camera->transform().forward())
                                        : flat(camera->transform().position() - sign->transform().position());
    EXPECT_TRUE(near(sign->transform().forward(), first));
    EXPECT_TRUE(near(sign->transform().up(), eng::math::kUp));

    // The camera moves and turns: only the toward-the-camera mode follows.
    camera->transform().setPose({40, 50, 20}, eng::math::euler(30, 200, 0));
    w.step(2);
    // In forward-only mode the sign keeps the direction it took at creation; otherwise it is
    // worked out afresh from the camera's new place.
    const eng::Vec3 now = forwardOnly ? first : flat(camera->transform().position() - sign->transform().position());
    EXPECT_TRUE(near(sign->transform().forward(), now));
    // Destruction takes effect at the end of a frame, so the step below clears this sign away
    // before the next mode builds its own.
    eng::destroy(sign);
    w.step();
  }
}

TEST(SceneMotions, SpinsAndPulses) {
  World w(3);
  auto* random = w.rt().createObject("Random")->addComponent<RandomRotation>();
  // x must land in 10 to 20 and y in -20 to -10. For z both limits are 0, so the result is exactly
  // 0.
  random->_RotationMin = {10, -20, 0};
  random->_RotationMax = {20, -10, 0};
  auto* spin = w.rt().createObject("Spin")->addComponent<RotateObject>();
  spin->_RotateAngles = {0, 90, 0};
  spin->_UnscaledTime = true;
  auto* pulse = w.rt().createObject("Pulse")->addComponent<PulsingScale>();
  pulse->transform().setLocalScale({2, 2, 2});
  eng::Object* condition = w.rt().createObject("Condition");
  auto* place = w.rt().createObject("Place")->addComponent<RepositionByActiveObject>();
  place->_ConditionObject = condition;
  place->_LocalPositionIfObjectActive = {1, 2, 3};
  place->_LocalPositionIfObjectInactive = {-1, 0, 0};

  w.step();
  for (int axis = 0; axis < 2; ++axis) {
    EXPECT_GE(random->_RealRotation[axis], random->_RotationMin[axis]);
    EXPECT_LE(random->_RealRotation[axis], random->_RotationMax[axis]);
  }
  EXPECT_EQ(random->_RealRotation.z, 0.0f);
  EXPECT_TRUE(near(place->transform().localPosition(), {1, 2, 3}));
  // Takes effect in the paused frames below, so the repositioning does not depend on game time.
  condition->setActive(false);

  // Paused, the real-time spinner still turns a quarter in a second; the game-time pulse holds still.
  w.rt().setTimeScale(0);
  // Read after the first frame, when the pulse has already left its base scale, so holding still
  // differs from never having started.
  const eng::Vec3 pulseBefore = pulse->transform().localScale();
  w.step(64);
  // The first frame turned the spinner by 90/64 degrees, and 64 paused frames add 90 more.
  EXPECT_LT(eng::math::angle(spin->transform().rotation(), eng::math::euler(0, 90 + 90 * kDt, 0)), 1e-2f);
  EXPECT_TRUE(near(pulse->transform().localScale(), pulseBefore));
  EXPECT_TRUE(near(place->transform().localPosition(), {-1, 0, 0}));
  w.rt().setTimeScale(1);
  w.step(10);
  const float t = static_cast<float>(w.time());
  // The scale follows from the game time and the starting scale of 2, not from the scale of the
  // frame before. The paused frames do not count, so t is 11/64 s and the scale is 2 x (1 + 0.15 x
  // sin(0.86)), about 2.23.
  EXPECT_TRUE(near(pulse->transform().localScale(), eng::Vec3(2) * (1 + 0.15f * std::sin(t * 5))));
}

}  // namespace
}  // namespace game
