/*
 * Keeps typed values in a sorted map and exchanges that map as a whole with a backend. Opening a
 * store loads the backend's map once; setters and deletes change the store's map first and then
 * notify the backend, which receives the full map only on flush(). The file backend converts
 * between map and JSON text with encode() and decode(), and the outcome of its load() decides
 * whether later flushes may write. One process-wide pointer selects the store that preferences()
 * returns, with an in-memory store standing in while it is null.
 */
#include "engine/io/preferences.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/log.hpp"

namespace eng {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFormat = "wwbattle-preferences";
constexpr int kVersion = 1;

// Without a precision argument, to_chars gives the shortest text that parseFloatText() turns back
// into the same float: 0.1f becomes "0.1", not the longer digits it would show once widened to
// double.
std::string floatText(float v) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// The whole text must be consumed, so "1.5x", " 1.5" and an empty text are refused, as is a number
// outside float's range.
std::optional<float> parseFloatText(std::string_view text) {
  float v = 0.0f;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<PrefType> typeFromName(std::string_view name) {
  if (name == "int") return PrefType::Int;
  if (name == "float") return PrefType::Float;
  if (name == "string") return PrefType::String;
  return std::nullopt;
}

// Always returns false, so decodeEntry() can set the reason and leave in one statement. A null
// `error` means the caller does not want the reason.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Adds one entry to `out` only after its type and value have both been checked. Earlier entries
// stay in `out` on failure, and decode() then drops the whole map.
bool decodeEntry(const std::string& key, const Json& entry, PrefMap& out, std::string* error) {
  if (!entry.is_object()) return fail(error, "key '" + key + "' is not an object");
  const auto t = entry.find("type");
  const auto v = entry.find("value");
  if (t == entry.end() || !t->is_string()) return fail(error, "key '" + key + "' has no type");
  if (v == entry.end()) return fail(error, "key '" + key + "' has no value");
  const auto type = typeFromName(t->get_ref<const std::string&>());
  if (!type) return fail(error, "key '" + key + "' has the unknown type '" + t->get_ref<const std::string&>() + "'");
  switch (*type) {
    case PrefType::Int: {
      // A number written as 1.0 is parsed as floating point and refused here, even though its
      // value is whole.
      if (!v->is_number_integer()) return fail(error, "key '" + key + "' has no integer value");
      // Unsigned JSON integers are read through their own width so large ones are not wrapped.
      const bool fits = v->is_number_unsigned()
                            ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
                            : v->get<std::int64_t>() >= INT32_MIN && v->get<std::int64_t>() <= INT32_MAX;
      // 2147483647 passes and 2147483648 does not. On the negative side -2147483648 is the last
      // value accepted, so the narrowing cast below cannot change the number.
      if (!fits) return fail(error, "key '" + key + "' holds an integer out of range");
      out.insert_or_assign(key, static_cast<std::int32_t>(v->get<std::int64_t>()));
      return true;
    }
    case PrefType::Float: {
      if (!v->is_string()) return fail(error, "key '" + key + "' has no float text");
      const auto f = parseFloatText(v->get_ref<const std::string&>());
      if (!f) return fail(error, "key '" + key + "' has the bad float text '" + v->get_ref<const std::string&>() + "'");
      out.insert_or_assign(key, *f);
      return true;
    }
    case PrefType::String:
      if (!v->is_string()) return fail(error, "key '" + key + "' has no string value");
      out.insert_or_assign(key, v->get<std::string>());
      return true;
  }
  return fail(error, "key '" + key + "' is malformed");
}

// Returns a reference to the pointer itself, so setPreferences() can swap it in place.
Preferences*& currentPrefs() {
  static Preferences* current = nullptr;
  return current;
}

Preferences& memoryPrefs() {
  static Preferences prefs;
  return prefs;
}

}  // namespace

const char* prefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  return "?";
}

// The indices follow the order of alternatives in PrefValue. Reordering them there breaks this
// switch and the in_place_index setters, and a new alternative would be reported as String.
PrefType prefTypeOf(const PrefValue& value) {
  switch (value.index()) {
    case 0: return PrefType::Int;
    case 1: return PrefType::Float;
    default: return PrefType::String;
  }
}

// --- Recording -------------------------------------------------------------------------------------------

bool RecordingPreferencesBackend::flush(const PrefMap& all) {
  // The event is logged before the base class stores the map. Its value is a default PrefValue,
  // which type() reports as Int, so only Write events carry a meaningful type.
  events_.push_back(Event{Kind::Flush, {}, {}});
  ++flushes_;
  return MemoryPreferencesBackend::flush(all);
}

void RecordingPreferencesBackend::wrote(const std::string& key, const PrefValue& value) {
  // Key and value are copied, so a later set of the same key does not alter events already listed.
  events_.push_back(Event{Kind::Write, key, value});
}

void RecordingPreferencesBackend::deleted(const std::string& key) {
  events_.push_back(Event{Kind::Delete, key, {}});
}

void RecordingPreferencesBackend::deletedAll() { events_.push_back(Event{Kind::DeleteAll, {}, {}}); }

std::vector<RecordingPreferencesBackend::Write> RecordingPreferencesBackend::writes() const {
  std::vector<Write> out;
  for (const auto& e : events_)
    if (e.kind == Kind::Write) out.push_back(Write{e.key, e.type(), e.value});
  return out;
}

// --- File ------------------------------------------------------------------------------------------------

std::string FilePreferencesBackend::encode(const PrefMap& all) {
  // One key per line: readable, and a diff of two files shows the keys that changed. Texts that are not
  // valid UTF-8 cannot be JSON strings; their bad bytes are written as U+FFFD rather than losing the file.
  const auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
  // The outer object is assembled by hand because a compact dump would put everything on one line.
  // The constants go in unescaped, so they must not contain quotes or backslashes.
  std::string out = std::string("{\"format\":\"") + kFormat + "\",\"version\":" + std::to_string(kVersion) +
                    ",\"keys\":{";
  bool first = true;
  for (const auto& [key, value] : all) {
    Json entry = Json::object();
    entry["type"] = prefTypeName(prefTypeOf(value));
    switch (prefTypeOf(value)) {
      case PrefType::Int: entry["value"] = std::get<std::int32_t>(value); break;
      case PrefType::Float: entry["value"] = floatText(std::get<float>(value)); break;
      case PrefType::String: entry["value"] = std::get<std::string>(value); break;
    }
    // The separator goes before each entry, which avoids a trailing comma that JSON forbids. An
    // empty map yields just the braces, which decode() reads back as an empty store.
    out += first ? "\n" : ",\n";
    first = false;
    // Dumping the key as a JSON value quotes and escapes it. A key "lives" holding 3 becomes
    // "lives":{"type":"int","value":3}.
    out += dump(Json(key)) + ":" + dump(entry);
  }
  out += "\n}}\n";
  return out;
}

std::optional<PrefMap> FilePreferencesBackend::decode(std::string_view text, std::string* error) {
  // With exceptions turned off, bad input comes back as a discarded value, tested next.
  const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    fail(error, "not valid JSON");
    return std::nullopt;
  }
  if (!doc.is_object()) {
    fail(error, "not a JSON object");
    return std::nullopt;
  }
  const auto format = doc.find("format");
  if (format == doc.end() || *format != kFormat) {
    fail(error, std::string("no \"format\": \"") + kFormat + "\"");
    return std::nullopt;
  }
  const auto version = doc.find("version");
  // The integer check matters because the library compares 1.0 and 1 as equal; it keeps a
  // floating-point version out.
  if (version == doc.end() || !version->is_number_integer() || *version != kVersion) {
    fail(error, "unknown version");
    return std::nullopt;
  }
  const auto keys = doc.find("keys");
  if (keys == doc.end() || !keys->is_object()) {
    fail(error, "no \"keys\" object");
    return std::nullopt;
  }
  // One bad entry rejects the whole file. Returning the good ones would let the next flush
  // overwrite the file without the rest.
  PrefMap out;
  for (const auto& [key, entry] : keys->items())
    if (!decodeEntry(key, entry, out, error)) return std::nullopt;
  return out;
}

PrefMap FilePreferencesBackend::load() {
  // Each load judges the file afresh, so a block set by an earlier load does not linger.
  blocked_ = false;
  if (!io::exists(file_)) return {};
  std::string reason;
  std::optional<PrefMap> loaded;
  // `reason` is shared by both steps: it explains either the failed read or the failed decode in
  // the log lines below.
  if (auto text = io::readText(file_, &reason)) loaded = decode(*text, &reason);
  if (loaded) return std::move(*loaded);

  // What could not be read is kept, so the next flush cannot destroy it.
  io::Path aside = file_;
  // Appends to the full name without a separator, so prefs.json becomes prefs.json.bad in the same
  // folder.
  aside += ".bad";
  std::error_code ec;
  // The error_code overload reports failure without throwing. An earlier .bad file is replaced, so
  // only the latest unreadable file is kept.
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    blocked_ = true;
    log::error("Preferences file '" + file_.string() + "' is unreadable (" + reason +
               ") and cannot be moved aside (" + ec.message() + "); preferences will not be saved over it");
  } else {
    log::error("Preferences file '" + file_.string() + "' is unreadable (" + reason + "); moved aside to '" +
               aside.string() + "', starting with no preferences");
  }
  return {};
}

bool FilePreferencesBackend::flush(const PrefMap& all) {
  if (blocked_) {
    log::error("Preferences not saved: '" + file_.string() + "' could not be read and is kept as it is");
    return false;
  }
  // A bare file name has an empty parent path, and then there is no folder to create.
  const io::Path folder = file_.parent_path();
  if (!folder.empty()) io::createFolder(folder);
  std::string error;
  if (!io::writeFileAtomic(file_, encode(all), &error)) {
    log::error("Preferences not saved: " + error);
    return false;
  }
  return true;
}

// --- Store -----------------------------------------------------------------------------------------------

Preferences::Preferences(std::shared_ptr<PreferencesBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_shared<MemoryPreferencesBackend>()),
      values_(backend_->load()) {}

std::unique_ptr<Preferences> Preferences::openFile(const io::Path& folder) {
  if (folder.empty()) {
    log::error("Preferences have no data folder; they are kept in memory only");
    return std::make_unique<Preferences>();
  }
  return std::make_unique<Preferences>(std::make_shared<FilePreferencesBackend>(folder / kFileName));
}

// The map compares string views directly, so a std::string key is built only when the key is new.
// Setting an existing key may also change its type.
void Preferences::set(std::string_view key, PrefValue value) {
  auto it = values_.find(key);
  if (it == values_.end())
    it = values_.emplace(std::string(key), std::move(value)).first;
  else
    it->second = std::move(value);
  // Passes the stored key and value, since `value` has been moved from by now.
  backend_->wrote(it->first, it->second);
}

// The setters name the variant alternative by index, so the stored type never depends on overload
// or conversion rules.
void Preferences::setInt(std::string_view key, std::int32_t value) { set(key, PrefValue(std::in_place_index<0>, value)); }
void Preferences::setFloat(std::string_view key, float value) { set(key, PrefValue(std::in_place_index<1>, value)); }
void Preferences::setString(std::string_view key, std::string_view value) {
  set(key, PrefValue(std::in_place_index<2>, std::string(value)));
}

// Types are not converted: a key set with setFloat() to 3.0 gives `def` here, not 3. The other
// getters follow the same rule.
std::int32_t Preferences::getInt(std::string_view key, std::int32_t def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : def;
}

float Preferences::getFloat(std::string_view key, float def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string Preferences::getString(std::string_view key, std::string_view def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(def);
}

bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::optional<PrefType> Preferences::typeOf(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return prefTypeOf(it->second);
}

void Preferences::deleteKey(std::string_view key) {
  // The copy keeps the key alive for the notification, even if the caller's view points into the
  // map entry being erased. The backend is told even when the key was absent.
  const std::string k(key);
  values_.erase(k);
  backend_->deleted(k);
}

void Preferences::deleteAll() {
  values_.clear();
  backend_->deletedAll();
}

// Changes are not tracked, so every call hands over the full map, even an unchanged one.
bool Preferences::flush() { return backend_->flush(values_); }

Preferences& preferences() {
  Preferences* p = currentPrefs();
  return p ? *p : memoryPrefs();
}

// The pointer is not owned: the store must outlive its time as current. The result is null if none
// was set, and passing that null back restores the in-memory store, as PreferencesScope does.
Preferences* setPreferences(Preferences* prefs) { return std::exchange(currentPrefs(), prefs); }

}  // namespace eng
