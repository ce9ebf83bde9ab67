#pragma once
// NotificationService: local notifications the device shows at a set time, on a channel the app registers
// first. A desktop has no notification centre the game uses, so the slot's default records what was asked
// (RecordingNotificationService) and shows nothing; tests read the record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  // the default level
  bool operator==(const NotificationChannel&) const = default;
};

struct Notification {
  std::string title;
  std::string text;
  int64_t fireTimeLocalMs = 0;  // device local time (LocalClock), ms since 1970-01-01T00:00 local
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  // Cancels every notification the app has scheduled.
  virtual void cancelAll() = 0;
  // Registers a channel, or updates the one with that id.
  virtual void registerChannel(const NotificationChannel& channel) = 0;
  // Schedules one notification on a registered channel; its id.
  virtual int schedule(const Notification& notification, const std::string& channelId) = 0;

  // The slot's default: a recording service.
  static std::unique_ptr<NotificationService> makeNull();
};

// The current App's notification service, or null without an App.
NotificationService* notificationService();

class RecordingNotificationService : public NotificationService {
 public:
  struct Scheduled {
    int id = 0;
    std::string channelId;
    Notification notification;
  };

  void cancelAll() override;
  void registerChannel(const NotificationChannel& channel) override;
  int schedule(const Notification& notification, const std::string& channelId) override;

  // Channels by id, in order of first registration.
  const std::vector<NotificationChannel>& channels() const { return channels_; }
  int channelRegistrations() const { return registrations_; }
  // What is scheduled and not cancelled, in scheduling order.
  const std::vector<Scheduled>& scheduled() const { return scheduled_; }
  int cancelAllCalls() const { return cancelAllCalls_; }

 private:
  std::vector<NotificationChannel> channels_;
  std::vector<Scheduled> scheduled_;
  int registrations_ = 0;
  int cancelAllCalls_ = 0;
  int nextId_ = 1;
};

}  // namespace eng
