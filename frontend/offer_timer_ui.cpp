/*
 * Turns an end time in absolute milliseconds into label text that a single routine rewrites. The
 * setters and onEnable() write offerEndUtc and then call restart(), which stops the old routine
 * before it starts another, so two countdowns never write the label in turn. The routine subtracts
 * the clock from the end on each pass instead of counting ticks, so a late wake-up does not add up
 * to an error. An end given through a setter lasts until the next enable, which writes its own.
 */
#include "frontend/offer_timer_ui.hpp"

#include <algorithm>

#include "engine/ui/ui_graphic.hpp"

namespace game {

namespace {
constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr int64_t kMsPerHour = 60 * kMsPerMinute;
constexpr int64_t kMsPerDay = 24 * kMsPerHour;
constexpr float kTick = 1;

std::string number(int64_t v) { return std::to_string(std::max<int64_t>(v, 0)); }
}  // namespace

eng::UtcDateTime OfferTimerUI::GetEndOfTodayUtc() {
  eng::UtcDateTime t = eng::Clock::utcNow();
  t.hour = 23;
  t.minute = 59;
  t.second = 59;
  // With the milliseconds cleared the end is 23:59:59.000, so an enable within the last second of
  // the day shows the expired text at once.
  t.millisecond = 0;
  return eng::Clock::utcFromMs(eng::Clock::msFromUtc(t));
}

std::string OfferTimerUI::FormatRemainingTime(Duration remaining) const {
  // Parts of a span truncate toward zero, so a negative span gives negative parts, written as 0.
  const int64_t ms = remaining.count();
  const int64_t totalHours = ms / kMsPerHour;
  // Units are cut, not rounded: 303,999 ms is 5 whole minutes and 303 % 60 = 3 seconds, so it
  // reads "5m 3s".
  if (ms < kMsPerHour)
    return number(ms / kMsPerMinute % 60) + minutesShort + " " + number(ms / kMsPerSecond % 60) + secondsShort;
  if (ms < kMsPerDay) return number(totalHours) + hoursShort + " " + number(ms / kMsPerMinute % 60) + minutesShort;
  // 93,600,000 ms is 26 hours: 1 whole day, and 26 % 24 = 2 hours are left beside it.
  return number(ms / kMsPerDay) + daysShort + " " + number(totalHours % 24) + hoursShort;
}

void OfferTimerUI::SetOfferEndTimeUtc(const eng::UtcDateTime& end) {
  offerEndUtc = eng::Clock::msFromUtc(end);
  restart();
}

void OfferTimerUI::SetOfferDuration(Duration duration) {
  offerEndUtc = eng::Clock::wallClockMs() + duration.count();
  restart();
}

void OfferTimerUI::onEnable() {
  if (initializeFromDuration)
    offerEndUtc = eng::Clock::wallClockMs() + int64_t(durationHours) * kMsPerHour;
  else
    offerEndUtc = eng::Clock::msFromUtc(GetEndOfTodayUtc());
  restart();
}

void OfferTimerUI::onDisable() { stop(); }

void OfferTimerUI::stop() {
  if (countdown_) stopRoutine(countdown_);
  // The id is cleared so that a repeated stop() does not hand the same routine to stopRoutine()
  // again.
  countdown_ = {};
}

void OfferTimerUI::restart() {
  stop();
  // A countdown waits for the label to be shown: enabling starts one.
  if (isActiveAndEnabled()) countdown_ = startRoutine(countdown());
}

eng::Routine OfferTimerUI::countdown() {
  while (true) {
    const int64_t remaining = offerEndUtc - eng::Clock::wallClockMs();
    eng::UiText* text = timerText.get();
    // An end reached exactly counts as expired. Returning ends the routine, so the label stays
    // untouched until the next restart().
    if (remaining <= 0) {
      if (text) text->text = expiredText;
      co_return;
    }
    if (text) text->text = endsInText + " " + FormatRemainingTime(Duration(remaining));
    co_await eng::waitSeconds(kTick);
  }
}

void OfferTimerUI::describe(eng::Binder<OfferTimerUI>& b) {
  b.base<eng::Component>()
      .field("timerText", &OfferTimerUI::timerText)
      .field("initializeFromDuration", &OfferTimerUI::initializeFromDuration)
      .field("durationHours", &OfferTimerUI::durationHours)
      .field("endsInText", &OfferTimerUI::endsInText)
      .field("expiredText", &OfferTimerUI::expiredText)
      .field("daysShort", &OfferTimerUI::daysShort)
      .field("hoursShort", &OfferTimerUI::hoursShort)
      .field("minutesShort", &OfferTimerUI::minutesShort)
      .field("secondsShort", &OfferTimerUI::secondsShort);
}

}  // namespace game
