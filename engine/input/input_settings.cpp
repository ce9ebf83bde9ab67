/*
 * Supplies the built-in axes and reads the project's input section over them. Parsing starts from
 * a settings value that already holds the defaults, and each recognised key overwrites its part.
 * The small readers check the type before they convert, and report failure by returning false with
 * a message that carries the path of the entry. The first problem ends the parse, and the
 * half-filled settings are dropped, so a caller gets either a complete result or nothing.
 */
#include "engine/input/input_settings.hpp"

#include <cmath>

namespace eng {

std::vector<AxisSettings> InputSettings::defaultAxes() {
  std::vector<AxisSettings> axes;
  AxisSettings h;
  h.name = "Horizontal";
  h.negative = {Key::A, Key::LeftArrow};
  h.positive = {Key::D, Key::RightArrow};
  axes.push_back(h);
  AxisSettings v;
  v.name = "Vertical";
  v.negative = {Key::S, Key::DownArrow};
  v.positive = {Key::W, Key::UpArrow};
  axes.push_back(v);
  AxisSettings mx;
  mx.name = "Mouse X";
  mx.source = AxisSource::PointerX;
  mx.scale = 0.1f;
  axes.push_back(mx);
  // Copies the X axis to inherit its 0.1 scale; only the name and source differ. The wheel axis
  // below does the same, so changing the scale of `mx` changes all three.
  AxisSettings my = mx;
  my.name = "Mouse Y";
  my.source = AxisSource::PointerY;
  axes.push_back(my);
  AxisSettings sw = mx;
  sw.name = "Mouse ScrollWheel";
  sw.source = AxisSource::ScrollWheel;
  axes.push_back(sw);
  return axes;
}

namespace {

using Json = nlohmann::ordered_json;

// Returns false so that a reader can report and leave in one statement. A null `error` just drops
// the text.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// `out` keeps its earlier value on failure.
bool readFloat(const Json& j, float& out, const std::string& where, std::string* error) {
  if (!j.is_number()) return fail(error, where + ": expected a number");
  const double d = j.get<double>();
  if (!std::isfinite(d)) return fail(error, where + ": expected a finite number");
  out = static_cast<float>(d);
  return true;
}

// The list replaces what `out` held, and an empty list is valid and leaves no keys. After a
// failure `out` may hold the names read so far, which does no harm because the callers then
// abandon the whole axis.
bool readKeys(const Json& j, std::vector<Key>& out, const std::string& where, std::string* error) {
  if (!j.is_array()) return fail(error, where + ": expected a list of key names");
  out.clear();
  for (const Json& k : j) {
    if (!k.is_string()) return fail(error, where + ": expected a list of key names");
    auto key = keyFromName(k.get<std::string>());
    if (!key) return fail(error, where + ": unknown key \"" + k.get<std::string>() + "\"");
    out.push_back(*key);
  }
  return true;
}

// Fields that are not given keep the AxisSettings defaults, so {"name": "Fire1", "positive":
// ["Space"]} is a key axis with sensitivity 3. The name is read before the loop, whatever its
// place in the object, because the later messages quote it.
bool readAxis(const Json& j, AxisSettings& a, const std::string& where, std::string* error) {
  if (!j.is_object()) return fail(error, where + ": expected an object");
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
    return fail(error, where + ": needs a \"name\"");
  a.name = j["name"].get<std::string>();
  // A bad key list in the third entry is then reported as: input.axes[2] ("Fire1").negative:
  // expected a list of key names.
  const std::string at = where + " (\"" + a.name + "\")";
  for (const auto& [key, value] : j.items()) {
    if (key == "name") continue;
    if (key == "source") {
      static const std::pair<const char*, AxisSource> kSources[] = {{"Keys", AxisSource::Keys},
                                                                   {"PointerX", AxisSource::PointerX},
                                                                   {"PointerY", AxisSource::PointerY},
                                                                   {"ScrollWheel", AxisSource::ScrollWheel}};
      bool found = false;
      // A value that is not a string skips the search and ends in the same message as an unknown
      // name.
      if (value.is_string())
        for (const auto& [n, s] : kSources)
          if (value.get<std::string>() == n) a.source = s, found = true;
      if (!found) return fail(error, at + ": source must be Keys, PointerX, PointerY or ScrollWheel");
    } else if (key == "negative") {
      if (!readKeys(value, a.negative, at + ".negative", error)) return false;
    } else if (key == "positive") {
      if (!readKeys(value, a.positive, at + ".positive", error)) return false;
    } else if (key == "scale") {
      if (!readFloat(value, a.scale, at + ".scale", error)) return false;
    } else if (key == "sensitivity") {
      if (!readFloat(value, a.sensitivity, at + ".sensitivity", error)) return false;
    } else if (key == "gravity") {
      if (!readFloat(value, a.gravity, at + ".gravity", error)) return false;
    } else if (key == "snap") {
      if (!value.is_boolean()) return fail(error, at + ".snap: expected true or false");
      a.snap = value.get<bool>();
    } else {
      // Unknown keys are errors, so a misspelt "sensitivty" is reported instead of silently
      // leaving the default.
      return fail(error, at + ": unknown key \"" + key + "\"");
    }
  }
  return true;
}

}  // namespace

// A null section counts as absent and gives the defaults.
std::optional<InputSettings> InputSettings::fromJson(const Json& section, std::string* error) {
  InputSettings s;
  if (section.is_null()) return s;
  if (!section.is_object()) {
    fail(error, "input: expected an object");
    return std::nullopt;
  }
  for (const auto& [key, value] : section.items()) {
    if (key == "screen") {
      // The order of the tests matters: the size is checked before the elements are indexed, and
      // their type before get<double>() converts them.
      if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number() ||
          value[0].get<double>() < 1 || value[1].get<double>() < 1) {
        fail(error, "input.screen: expected [width, height] in pixels, each at least 1");
        return std::nullopt;
      }
      s.screenSize = {value[0].get<float>(), value[1].get<float>()};
    } else if (key == "multiTouch") {
      if (!value.is_boolean()) {
        fail(error, "input.multiTouch: expected true or false");
        return std::nullopt;
      }
      s.multiTouch = value.get<bool>();
    } else if (key == "axes") {
      if (!value.is_array()) {
        fail(error, "input.axes: expected a list");
        return std::nullopt;
      }
      std::vector<AxisSettings> given;
      for (size_t i = 0; i < value.size(); ++i) {
        AxisSettings a;
        if (!readAxis(value[i], a, "input.axes[" + std::to_string(i) + "]", error)) return std::nullopt;
        given.push_back(std::move(a));
      }
      // Defaults named again are replaced as a whole (every entry of that name).
      std::vector<AxisSettings> merged;
      // Two given "Horizontal" entries drop the one default of that name and are both kept: 4
      // remaining defaults + 2 given = 6 axes. An empty list leaves the defaults as they are.
      for (const AxisSettings& d : s.axes) {
        bool replaced = false;
        for (const AxisSettings& g : given) replaced = replaced || g.name == d.name;
        if (!replaced) merged.push_back(d);
      }
      // The given entries may be moved from only here, since the loop above still compares their
      // names.
      for (AxisSettings& g : given) merged.push_back(std::move(g));
      s.axes = std::move(merged);
    } else {
      fail(error, "input: unknown key \"" + key + "\"");
      return std::nullopt;
    }
  }
  return s;
}

// A project that is not an object, or has no "input" entry, gives the defaults without an error.
std::optional<InputSettings> InputSettings::fromProject(const Json& project, std::string* error) {
  if (project.is_object())
    if (auto it = project.find("input"); it != project.end()) return fromJson(*it, error);
  return InputSettings{};
}

}  // namespace eng
