/*
 * Checks small front-end components by building their rectangles, groups and texts in code and
 * comparing the visible result with worked values. Some components react as soon as a value is
 * set, others only in a frame, so the tests step just where a frame is needed. Time comes from the
 * app's own clock, which lets minutes of countdown or reminders pass in a loop of fixed frames.
 * Components that read their fields on creation are built in a creation batch, with the fields set
 * before the commit.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/app/clock.hpp"
#include "engine/platform/local_time.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_horizontal_layout.hpp"
#include "engine/ui/ui_scroll_view.hpp"
#include "frontend/auto_hide_if_overflow.hpp"
#include "frontend/canvas_group_lerp_alpha.hpp"
#include "frontend/lumen_mobile_notifications.hpp"
#include "frontend/offer_timer_ui.hpp"
#include "frontend/scroll_rect_arrows.hpp"
#include "frontend/scroll_snap.hpp"
#include "frontend/ui_overflow_observer.hpp"
#include "tests/frontend/support.hpp"

namespace game {
namespace {

using namespace std::chrono;
using testing::FrontendTest;

// --- Reminders ----------------------------------------------------------------------------------------

TEST_F(FrontendTest, ASecondCreationWithinADayLeavesOnlyItsOwnFiveReminders) {
  auto* notifications = dynamic_cast<eng::RecordingNotificationService*>(eng::notificationService());
  ASSERT_NE(notifications, nullptr);
  // A local offset other than zero separates local from UTC time, so a fire time computed in UTC
  // would be an hour off.
  eng::LocalClock::setOffsetMinutes(60);
  runtime().createObject("Reminders")->addComponent<LumenMobileNotificationsAndroid>();
  ASSERT_EQ(notifications->scheduled().size(), 5u);

  runSeconds(5 * 60);  // the app is started again some minutes later
  // Taken with the offset still in force and with no frame before the creation below, so the fire
  // times can be compared to the millisecond.
  const int64_t second = eng::LocalClock::nowMs();
  runtime().createObject("Reminders")->addComponent<LumenMobileNotificationsAndroid>();
  // The offset is shared by the whole process, so it goes back to zero before any check can end
  // the test early.
  eng::LocalClock::setOffsetMinutes(0);

  const auto& scheduled = notifications->scheduled();
  // Five and not ten: the second creation drops the reminders left by the first.
  ASSERT_EQ(scheduled.size(), 5u);
  const int hours[] = {24, 48, 72, 96, 120};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(scheduled[i].channelId, "channel_id");
    // Counted from the second creation, 300,000 ms after the first. The last reminder lies 120 x
    // 3,600,000 = 432,000,000 ms ahead.
    EXPECT_EQ(scheduled[i].notification.fireTimeLocalMs, second + int64_t(hours[i]) * 3600000) << i;
    EXPECT_EQ(scheduled[i].notification.title, LumenMobileNotificationsAndroid::kReminders[i].title);
  }
  EXPECT_EQ(scheduled[0].notification.text, "Just chill out, and play few battles :) ");
  EXPECT_EQ(scheduled[2].notification.text, "Are you having a good day? :) ");
  EXPECT_EQ(scheduled[4].notification.title, "OH MY GOD, OPEN IT!");
  // Registering the same channel id again does not add another channel: two creations with five
  // reminders each register ten times and leave one entry.
  ASSERT_EQ(notifications->channels().size(), 1u);
  EXPECT_EQ(notifications->channels()[0],
            (eng::NotificationChannel{"channel_id", "Default Channel", "Generic notifications", 3}));
  EXPECT_EQ(notifications->channelRegistrations(), 10);  // before every scheduling
}

// --- Countdown ----------------------------------------------------------------------------------------

TEST(OfferTimerFormat, BoundariesOfTheThreeForms) {
  OfferTimerUI t;
  // Two units are shown: minutes and seconds below an hour, hours and minutes below a day, days
  // and hours from there on. Smaller parts are cut off, not rounded, so 59,999 ms reads 59 s and
  // the 30 minutes after 9 days 5 hours vanish. A negative span reads as zero.
  const std::pair<milliseconds, const char*> cases[] = {
      {minutes(5) + seconds(3), "5m 3s"},
      {seconds(59), "0m 59s"},
      {milliseconds(59999), "0m 59s"},
      {minutes(59) + seconds(59), "59m 59s"},
      {hours(1), "1h 0m"},
      {minutes(90), "1h 30m"},
      {hours(23) + minutes(59) + seconds(59), "23h 59m"},
      {hours(24), "1d 0h"},
      {hours(26), "1d 2h"},
      {hours(24 * 9 + 5) + minutes(30), "9d 5h"},
      {milliseconds(0), "0m 0s"},
      {-minutes(3) - seconds(4), "0m 0s"},
  };
  for (const auto& [span, text] : cases) EXPECT_EQ(t.FormatRemainingTime(span), text) << span.count();
  // The suffix follows the number directly, so a space between them has to be part of the suffix.
  t.minutesShort = " min";
  EXPECT_EQ(t.FormatRemainingTime(minutes(2)), "2 min 0s");
}

// Starts the app's clock at 22:00 UTC on a known day, so the time left until the end of that day
// is fixed.
class OfferTimerTest : public FrontendTest {
 protected:
  // Does not call the base SetUp, which would start an app without this clock start; the start
  // values are therefore restored here as well.
  void SetUp() override {
    SavedValues::restoreStartValues();
    eng::AppConfig cfg;
    cfg.clockStartMs = eng::Clock::msFromUtc(2024, 5, 1, 22, 0, 0);
    app_ = std::make_unique<eng::App>(cfg);
    ASSERT_TRUE(app_->start());
  }
  OfferTimerUI* timer(bool fromDuration, int hours = 24) {
    // The text, the mode and the hours must be in place before the component is enabled, because
    // the first text is written by then without a frame.
    eng::CreationBatch batch(runtime());
    eng::Object* o = batch.createObject("Offer");
    text_ = o->addComponent<eng::UiText>();
    OfferTimerUI* t = o->addComponent<OfferTimerUI>();
    t->timerText = text_;
    t->initializeFromDuration = fromDuration;
    t->durationHours = hours;
    batch.commit();
    return t;
  }
  eng::UiText* text_ = nullptr;
};

TEST_F(OfferTimerTest, CountsDownOnTheVirtualUtcClockThenReadsExpiredForGood) {
  OfferTimerUI* t = timer(true, 24);
  EXPECT_EQ(text_->text, "Ends in 1d 0h");
  t->SetOfferDuration(minutes(90));
  EXPECT_EQ(text_->text, "Ends in 1h 30m");
  t->SetOfferDuration(seconds(62));
  runSeconds(3);
  EXPECT_EQ(text_->text, "Ends in 0m 59s");
  // 61.5 of the 62 seconds have passed. Half a second left would format as 0 s, so the 1 s
  // expected below shows that the text is not rewritten in every frame.
  runSeconds(58.5f);
  EXPECT_EQ(text_->text, "Ends in 0m 1s");
  // Brings the total to 63 s, past the end.
  runSeconds(1.5f);
  EXPECT_EQ(text_->text, "Expired");
  EXPECT_FALSE(t->isCounting());
  // A foreign text shows whether the component still writes: a single late update would replace
  // it.
  text_->text = "touched";
  runSeconds(3);
  EXPECT_EQ(text_->text, "touched");  // no further updates

  // Every enabling starts a new countdown.
  t->setEnabled(false);
  // The new countdown takes its length from the 24 hours in the fields, not from the 62 seconds
  // set by the call earlier.
  t->setEnabled(true);
  EXPECT_EQ(text_->text, "Ends in 1d 0h");
  EXPECT_TRUE(t->isCounting());
  // An end one millisecond in the past expires at once, without waiting for a frame.
  t->SetOfferEndTimeUtc(eng::Clock::utcFromMs(eng::Clock::wallClockMs() - 1));
  EXPECT_EQ(text_->text, "Expired");
}

TEST_F(OfferTimerTest, WithoutTheDurationTheOfferEndsAtTheEndOfTheUtcDay) {
  // The 24 hours passed by default play no part in this mode. From 22:00:00 to 23:59:59 is 1 h 59
  // m 59 s, and the seconds are dropped from the text.
  OfferTimerUI* t = timer(false);
  const eng::UtcDateTime end = eng::Clock::utcFromMs(t->offerEndUtc);
  EXPECT_EQ(eng::Clock::format(end), "2024-05-01 23:59:59");
  EXPECT_EQ(text_->text, "Ends in 1h 59m");
  EXPECT_EQ(eng::Clock::format(OfferTimerUI::GetEndOfTodayUtc()), "2024-05-01 23:59:59");
}

// --- Fader --------------------------------------------------------------------------------------------

TEST_F(FrontendTest, TheFaderStartsAtItsEnableAlphaAndEasesOnGameTime) {
  eng::CreationBatch batch(runtime());
  eng::Object* o = batch.createObject("Panel");
  eng::UiGroup* group = o->addComponent<eng::UiGroup>();
  CanvasGroupLerpAlpha* fader = o->addComponent<CanvasGroupLerpAlpha>();
  fader->_CanvasGroup = group;
  fader->_OnEnableAlpha = 0;
  fader->_DesiredAlpha = 1;
  fader->_Speed = 6;  // 6 x 1/60 s: a tenth of the way per frame
  batch.commit();
  // The start alpha is in place right after the commit, before any frame, so the panel is not seen
  // at its old alpha.
  EXPECT_EQ(group->alpha, 0);
  step();
  EXPECT_NEAR(group->alpha, 0.1f, 1e-5f);
  step();
  // Each frame covers a tenth of the distance still left: 0.1 + 0.9 x 0.1 = 0.19.
  EXPECT_NEAR(group->alpha, 0.19f, 1e-5f);
  // A time scale of zero makes the step's game time zero, so five frames move nothing.
  runtime().setTimeScale(0);
  step(5);
  EXPECT_NEAR(group->alpha, 0.19f, 1e-5f);
  runtime().setTimeScale(1);
  fader->_Speed = 1000;  // a fraction above 1 is clamped: it arrives, never overshoots
  step();
  EXPECT_FLOAT_EQ(group->alpha, 1);
}

// --- Overflow -----------------------------------------------------------------------------------------

TEST_F(FrontendTest, OverflowHidersShowTheirTargetOnlyWhileItFits) {
  eng::UiRect* root = canvasRect();
  eng::UiRect* box = rectUnder(&root->object(), 200, 50, "Box");
  eng::UiRect* label = rectUnder(&box->object(), 150, 20, "Label");
  label->object().addComponent<AutoHideIfOverflow>();
  // 250 against the parent's 200. The change of width hides the label directly; no frame is run
  // before the check.
  label->setWidth(250);
  EXPECT_FALSE(label->object().activeSelf());
  label->object().setActive(true);
  label->setWidth(200);  // as wide as the parent still fits
  EXPECT_TRUE(label->object().activeSelf());

  // The observer sits on the box and not on the target, so it keeps running while the target is
  // inactive and can show it again. It compares widths in its frame, so each change needs a step.
  UIOverflowObserver* observer = box->object().addComponent<UIOverflowObserver>();
  eng::UiRect* target = rectUnder(&box->object(), 260, 20, "Target");
  observer->_target = target;
  step();
  EXPECT_FALSE(target->object().activeSelf());
  target->setWidth(180);
  step();
  EXPECT_TRUE(target->object().activeSelf());  // shown again once it fits
}

// --- Arrows -------------------------------------------------------------------------------------------

TEST_F(FrontendTest, ScrollArrowsShowWhereTheListCanStillGo) {
  eng::UiRect* root = canvasRect();
  eng::UiRect* view = rectUnder(&root->object(), 100, 100, "View");
  eng::UiScrollView* scroll = view->object().addComponent<eng::UiScrollView>();
  eng::UiRect* content = rectUnder(&view->object(), 100, 1000, "Content");
  // Pivot and anchors at the top centre make the content hang from the view's upper edge. With
  // 1000 units in a view of 100, there are 900 to scroll.
  content->setPivot({0.5f, 1});
  content->setAnchors({0.5f, 1}, {0.5f, 1});
  scroll->content = content;
  scroll->horizontal = false;
  eng::Object* up = runtime().createObject("Up");
  eng::Object* down = runtime().createObject("Down");
  ScrollRectArrows* arrows = runtime().createObject("Arrows")->addComponent<ScrollRectArrows>();
  arrows->_UpArrow = up;
  arrows->_DownArrow = down;
  arrows->_UnitsScrollRect = scroll;

  // Position 1 is the top and 0 the bottom. A small margin at both ends counts as having arrived:
  // 0.995 is 4.5 of the 900 units from the top and already hides the up arrow.
  const std::tuple<float, bool, bool> cases[] = {
      {1, false, true}, {0.5f, true, true}, {0, true, false}, {0.995f, false, true}, {0.005f, true, false}};
  for (const auto& [v, upShown, downShown] : cases) {
    scroll->setVerticalNormalizedPosition(v);
    arrows->UpdateArrows();
    EXPECT_EQ(up->activeSelf(), upShown) << v;
    EXPECT_EQ(down->activeSelf(), downShown) << v;
  }
}

// --- Carousel -----------------------------------------------------------------------------------------

class CarouselTest : public FrontendTest {
 protected:
  // A 400-wide view over three banners of 300, 200 and 300, padding 20 and spacing 10: centres at 170, 430
  // and 690.
  void SetUp() override {
    FrontendTest::SetUp();
    eng::UiRect* root = canvasRect();
    view_ = rectUnder(&root->object(), 400, 200, "View");
    scroll_ = view_->object().addComponent<eng::UiScrollView>();
    content_ = rectUnder(&view_->object(), 900, 200, "Content");
    // Anchored and pivoted at the left edge, the content's x is the offset of its left edge from
    // the view's, and scrolling to the right makes it negative.
    content_->setAnchors({0, 0.5f}, {0, 0.5f});
    content_->setPivot({0, 0.5f});
    scroll_->content = content_;
    scroll_->vertical = false;
    layout_ = content_->object().addComponent<eng::UiHorizontalLayout>();
    layout_->padding.left = 20;
    layout_->spacing = 10;
    // Each centre is the padding, the widths and gaps before it and half its own width: 20 + 150 =
    // 170, 20 + 300 + 10 + 100 = 430, 20 + 300 + 10 + 200 + 10 + 150 = 690.
    for (float w : {300.0f, 200.0f, 300.0f}) banners_.push_back(rectUnder(&content_->object(), w, 100, "Banner"));
  }
  ScrollSnap* snap() {
    // One batch, so the component has its view, content, layout and banners before it is created
    // in full.
    eng::CreationBatch batch(runtime());
    ScrollSnap* s = view_->object().addComponent<ScrollSnap>();
    s->_ScrollRect = scroll_;
    s->_Content = content_;
    s->_LayoutGroup = layout_;
    for (eng::UiRect* b : banners_) s->_Banners.emplace_back(b);
    batch.commit();
    return s;
  }
  float x() const { return content_->anchoredPosition().x; }

  eng::UiRect* view_ = nullptr;
  eng::UiScrollView* scroll_ = nullptr;
  eng::UiRect* content_ = nullptr;
  eng::UiHorizontalLayout* layout_ = nullptr;
  std::vector<eng::UiRect*> banners_;
};

TEST_F(CarouselTest, SettlesOnTheNearestBannerFirstOnATieAndOnUnscaledTime) {
  ScrollSnap* s = snap();
  step();
  // A banner is centred when the content's x is half the view's width minus the banner's centre,
  // here 30.
  EXPECT_FLOAT_EQ(s->_TargetPosition, 200 - 170);  // at rest on the first banner

  struct Case {
    float released;
    float target;
  };
  // The view's centre along the content is 200 minus the released x. The last case puts it at 800,
  // beyond the final centre, and still settles on 690.
  const Case cases[] = {
      {-150, 200 - 430},  // the view's centre at 350 along the content: the second banner (430) is nearer
      {-100, 200 - 170},  // centre at 300, exactly between 170 and 430: the first one wins
      {-600, 200 - 690},
  };
  runtime().setTimeScale(0);  // a paused game does not stop it
  for (const Case& c : cases) {
    content_->setAnchoredPosition({c.released, 0});
    // The event carries no data; the target is chosen from where the content stands on release.
    s->onEndDrag(eng::PointerEvent{});
    EXPECT_FLOAT_EQ(s->_TargetPosition, c.target) << c.released;
    EXPECT_TRUE(s->_IsSnapping);
    step();
    const float first = x();
    // Released at -150 with the target at -230, the first frame moves 80 / 6 and gives about
    // -163.33.
    EXPECT_NEAR(first, c.released + (c.target - c.released) / 6.0f, 1e-3f);  // 10 x 1/60 of the way
    // Each frame leaves 5/6 of the distance. The longest way here, 130, falls below 0.1 after
    // about 40 frames, so 120 are plenty.
    step(120);
    EXPECT_FALSE(s->_IsSnapping);
    EXPECT_EQ(x(), c.target);  // set exactly once within 0.1
  }
}

TEST_F(CarouselTest, JumpsToAnIndexAndIgnoresBadOnes) {
  ScrollSnap* s = snap();
  step();
  // Moves the content within the call and leaves no easing behind, so no step is needed before the
  // checks.
  s->SnapToIndexInstantly(2);
  EXPECT_EQ(x(), 200 - 690);
  EXPECT_FALSE(s->_IsSnapping);
  // Just below the first index, just past the last and far outside: the content stays where the
  // valid jump left it.
  for (int bad : {-1, 3, 40}) {
    s->SnapToIndexInstantly(bad);
    EXPECT_EQ(x(), 200 - 690) << bad;
  }
  s->SnapToIndexInstantly(1);
  EXPECT_EQ(x(), 200 - 430);
  // With no banners even index 0 is out of range. The content stands at -230 beforehand, so a jump
  // to the first banner's 30 would be noticed.
  s->_Banners.clear();
  s->SnapToIndexInstantly(0);
  EXPECT_EQ(x(), 200 - 430);
}

}  // namespace
}  // namespace game
