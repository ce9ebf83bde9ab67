/*
 * Rebuilds the app's pending reminders from a fixed table whenever the component is created.
 * Creation clears the old schedule, then hands each table row to the scheduling method, which
 * fetches the service again for itself and does nothing without one.
 */
#include "frontend/lumen_mobile_notifications.hpp"

#include "engine/platform/local_time.hpp"
#include "engine/platform/notifications.hpp"

namespace game {

namespace {
constexpr int64_t kMsPerHour = 3600000;
}

void LumenMobileNotificationsAndroid::onCreate() {
  eng::NotificationService* notifications = eng::notificationService();
  if (!notifications) return;
  // Has to run before the loop: after it, the call would drop the reminders just scheduled.
  notifications->cancelAll();
  for (const Reminder& r : kReminders) HitNotification(r.hours, r.title, r.text);
}

void LumenMobileNotificationsAndroid::HitNotification(int pHours, const std::string& pTitle,
                                                      const std::string& pText) {
  eng::NotificationService* notifications = eng::notificationService();
  if (!notifications) return;
  notifications->registerChannel(
      eng::NotificationChannel{kChannelId, kChannelName, kChannelDescription, kChannelImportance});
  eng::Notification n;
  n.title = pTitle;
  n.text = pText;
  // The product is 64-bit: 120 h gives 432000000 ms, while a 32-bit one would overflow from 597 h
  // on.
  n.fireTimeLocalMs = eng::LocalClock::nowMs() + int64_t(pHours) * kMsPerHour;
  notifications->schedule(n, kChannelId);
}

void LumenMobileNotificationsAndroid::describe(eng::Binder<LumenMobileNotificationsAndroid>& b) {
  b.base<eng::Component>();
}

}  // namespace game
