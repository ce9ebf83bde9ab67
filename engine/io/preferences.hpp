#pragma once
// Typed key-value preferences (ints, floats, strings) that survive restarts. Values live in memory; flush()
// hands the whole store to a backend, which for the game is one JSON file in the data folder.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"

namespace eng {

enum class PrefType { Int, Float, String };

const char* prefTypeName(PrefType type);  // "int", "float", "string"

// One stored value; the alternative is its type.
using PrefValue = std::variant<std::int32_t, float, std::string>;
PrefType prefTypeOf(const PrefValue& value);

// Sorted by key, so a flushed file does not depend on the order keys were first set.
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

// Where a Preferences store comes from and goes to. load() is called once, when the store opens; the change
// notifications come in call order, before the flush() that persists them.
class PreferencesBackend {
 public:
  virtual ~PreferencesBackend() = default;
  virtual PrefMap load() = 0;
  virtual bool flush(const PrefMap& all) = 0;
  virtual void wrote(const std::string& /*key*/, const PrefValue& /*value*/) {}
  virtual void deleted(const std::string& /*key*/) {}
  virtual void deletedAll() {}
};

// Keeps the flushed store in memory: what reopening on the same backend gives back.
class MemoryPreferencesBackend : public PreferencesBackend {
 public:
  MemoryPreferencesBackend() = default;
  explicit MemoryPreferencesBackend(PrefMap stored) : stored_(std::move(stored)) {}
  PrefMap load() override { return stored_; }
  bool flush(const PrefMap& all) override {
    stored_ = all;
    return true;
  }
  const PrefMap& stored() const { return stored_; }

 private:
  PrefMap stored_;
};

// For tests: a memory backend that also lists every change and flush in order.
class RecordingPreferencesBackend : public MemoryPreferencesBackend {
 public:
  enum class Kind { Write, Delete, DeleteAll, Flush };
  struct Event {
    Kind kind;
    std::string key;   // Write and Delete
    PrefValue value;   // Write
    PrefType type() const { return prefTypeOf(value); }
  };
  struct Write {
    std::string key;
    PrefType type;
    PrefValue value;
  };

  using MemoryPreferencesBackend::MemoryPreferencesBackend;

  bool flush(const PrefMap& all) override;
  void wrote(const std::string& key, const PrefValue& value) override;
  void deleted(const std::string& key) override;
  void deletedAll() override;

  // Every change and flush, in order.
  const std::vector<Event>& events() const { return events_; }
  // Only the writes (set calls), in order.
  std::vector<Write> writes() const;
  int flushCount() const { return flushes_; }
  void clear() {
    events_.clear();
    flushes_ = 0;
  }

 private:
  std::vector<Event> events_;
  int flushes_ = 0;
};

// One JSON file:
//   {"format":"wwbattle-preferences","version":1,"keys":{"<key>":{"type":"int|float|string","value":...}}}
// Ints are JSON integers, strings JSON strings, and floats the shortest decimal text that reads back to the
// same bits ("0.1", "-0", "inf", "nan"), so no value changes through double precision. A missing file is an
// empty store. A file that cannot be read or parsed is logged as an error, renamed to "<name>.bad", and the
// store starts empty; if it cannot be moved aside, flushes are refused so it is not overwritten. Flushes go
// through writeFileAtomic.
class FilePreferencesBackend : public PreferencesBackend {
 public:
  explicit FilePreferencesBackend(io::Path file) : file_(std::move(file)) {}
  PrefMap load() override;
  bool flush(const PrefMap& all) override;
  const io::Path& file() const { return file_; }

  // The file text for a store, and the store from a file text (nothing and a reason when malformed).
  static std::string encode(const PrefMap& all);
  static std::optional<PrefMap> decode(std::string_view text, std::string* error = nullptr);

 private:
  io::Path file_;
  bool blocked_ = false;
};

// The typed store. Reading a missing key, or a key holding another type, gives the caller's default.
class Preferences {
 public:
  // The file name in the data folder.
  static constexpr const char* kFileName = "prefs.json";

  // Loads from the backend at once. Without a backend the store lives in memory only.
  explicit Preferences(std::shared_ptr<PreferencesBackend> backend = nullptr);
  // A store on "prefs.json" in the given folder, loaded now. With no folder (the data folder was never set)
  // it logs an error and keeps the store in memory only.
  static std::unique_ptr<Preferences> openFile(const io::Path& folder = io::dataFolder());

  void setInt(std::string_view key, std::int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;

  bool hasKey(std::string_view key) const;
  // The type stored under a key, if any.
  std::optional<PrefType> typeOf(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  // Persists every value. False (and an error line from the backend) when it could not.
  bool flush();

  const PrefMap& values() const { return values_; }
  PreferencesBackend* backend() const { return backend_.get(); }

 private:
  void set(std::string_view key, PrefValue value);

  std::shared_ptr<PreferencesBackend> backend_;
  PrefMap values_;
};

// The process-wide store game code uses. Until one is set it is an in-memory store that writes nothing.
Preferences& preferences();
// Makes `prefs` current (null restores the in-memory one) and returns the previous one set.
Preferences* setPreferences(Preferences* prefs);

// Makes a store current while alive and restores the previous one when destroyed.
class PreferencesScope {
 public:
  explicit PreferencesScope(Preferences& prefs) : previous_(setPreferences(&prefs)) {}
  ~PreferencesScope() { setPreferences(previous_); }
  PreferencesScope(const PreferencesScope&) = delete;
  PreferencesScope& operator=(const PreferencesScope&) = delete;

 private:
  Preferences* previous_;
};

}  // namespace eng
