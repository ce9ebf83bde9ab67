#pragma once
// LumenMobileNotificationsAndroid: each time it is created, cancels every reminder the app scheduled and
// schedules the five reminders again, 24 to 120 hours from now (device local time), so the reminders always
// count from the last start that reached it. LumenMobileNotificationsIos is its empty counterpart.
#include <string>

#include "engine/content/binder.hpp"
#include "engine/runtime/object.hpp"

namespace game {

class LumenMobileNotificationsAndroid : public eng::Component {
 public:
  static constexpr const char* kChannelId = "channel_id";
  static constexpr const char* kChannelName = "Default Channel";
  static constexpr const char* kChannelDescription = "Generic notifications";
  static constexpr int kChannelImportance = 3;

  struct Reminder {
    int hours;
    const char* title;
    const char* text;
  };
  // In scheduling order; the texts are exact, trailing spaces included.
  static constexpr Reminder kReminders[] = {
      {24, "Stressful day?", "Just chill out, and play few battles :) "},
      {48, "Stressed out?", "Don't worry about anything. Just come play and chill for a while :)"},
      {72, "How are you?", "Are you having a good day? :) "},
      {96, "I can write here anything I want", "You are not reading it anyway"},
      {120, "OH MY GOD, OPEN IT!", "PLEASE, IT WILL HELP US!"},
  };

  // Registers the channel, then schedules one notification pHours from now.
  void HitNotification(int pHours, const std::string& pTitle, const std::string& pText);

  void onCreate() override;

  static void describe(eng::Binder<LumenMobileNotificationsAndroid>& b);
};

class LumenMobileNotificationsIos : public eng::Component {
 public:
  static void describe(eng::Binder<LumenMobileNotificationsIos>& b) { b.base<eng::Component>(); }
};

}  // namespace game
