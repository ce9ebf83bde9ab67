#pragma once
// OfferTimerUI: a countdown label ("Ends in 1h 30m") to an end in UTC, read from the virtual clock. Every
// enabling starts a new countdown (24 hours by default, or to the end of the current UTC day); once the
// end has passed the label reads "Expired" and is no longer updated. The label updates every second of
// game time.
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/app/clock.hpp"
#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/runtime/routine.hpp"

namespace eng {
class UiText;
}

namespace game {

class OfferTimerUI : public eng::Component {
 public:
  using Duration = std::chrono::milliseconds;

  eng::Ref<eng::UiText> timerText;
  int64_t offerEndUtc = 0;  // the end, ms since 1970-01-01T00:00:00Z
  bool initializeFromDuration = true;
  int durationHours = 24;
  std::string endsInText = "Ends in";
  std::string expiredText = "Expired";
  std::string daysShort = "d";
  std::string hoursShort = "h";
  std::string minutesShort = "m";
  std::string secondsShort = "s";

  // A new end, and the countdown starts again.
  void SetOfferEndTimeUtc(const eng::UtcDateTime& end);
  void SetOfferDuration(Duration duration);
  // Under an hour: "5m 3s"; under a day: whole hours and minutes ("1h 30m"); otherwise days and hours
  // ("1d 2h"). Numbers below 0 are written as 0.
  std::string FormatRemainingTime(Duration remaining) const;
  // 23:59:59 UTC of the current UTC date.
  static eng::UtcDateTime GetEndOfTodayUtc();

  bool isCounting() const { return isRoutineRunning(countdown_); }

  void onEnable() override;
  void onDisable() override;

  static void describe(eng::Binder<OfferTimerUI>& b);

 private:
  void restart();
  void stop();
  eng::Routine countdown();

  eng::RoutineId countdown_;
};

}  // namespace game
