/*
 * Serves as the notification slot's default by keeping channels and scheduled notifications in
 * memory.
 */
#include "engine/platform/notifications.hpp"

#include "engine/app/app.hpp"

namespace eng {

std::unique_ptr<NotificationService> NotificationService::makeNull() {
  return std::make_unique<RecordingNotificationService>();
}

NotificationService* notificationService() { return service<NotificationService>(); }

void RecordingNotificationService::cancelAll() {
  ++cancelAllCalls_;
  scheduled_.clear();
}

void RecordingNotificationService::registerChannel(const NotificationChannel& channel) {
  ++registrations_;
  for (NotificationChannel& c : channels_)
    if (c.id == channel.id) {
      // Replaced in place, so the channel keeps its position from the first registration.
      c = channel;
      return;
    }
  channels_.push_back(channel);
}

int RecordingNotificationService::schedule(const Notification& notification, const std::string& channelId) {
  // Ids start at 1 and go on rising after cancelAll, so a cancelled notification's id is not given
  // out again.
  const int id = nextId_++;
  scheduled_.push_back(Scheduled{id, channelId, notification});
  return id;
}

}  // namespace eng
