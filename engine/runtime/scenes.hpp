#pragma once
// Scenes: a registry of builders by name, and the active scene.
//
// A load replaces every object except those kept across loads (keepAcrossLoads marks the object's root
// and its whole subtree); kept objects keep their identity, their Refs and their state. The load runs at
// the end of the frame it was asked in, after the destruction queue: the old scene's objects get their
// onDisable/onDestroy while isLoaded() reads false (objects that those callbacks create, detach or
// activate go too), the scene settings reset, then the builder creates the new scene. New objects get
// onCreate/onEnable inside the builder and onStart in the next frame's start phase, after all exist.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace eng {

class Object;
class Runtime;

using SceneBuilder = std::function<void(Runtime&)>;

// Scene-wide values (render settings, physics gravity, ...): one default-made T per type, reset on load.
class SceneSettings {
 public:
  template <class T>
  T& get() {
    auto& slot = slots_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  template <class T>
  const T* find() const {
    auto it = slots_.find(std::type_index(typeid(T)));
    return it == slots_.end() ? nullptr : static_cast<const T*>(it->second.get());
  }
  void clear() { slots_.clear(); }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> slots_;
};

class SceneManager {
 public:
  explicit SceneManager(Runtime* runtime) : runtime_(runtime) {}

  void add(std::string name, SceneBuilder builder);  // replaces a builder of the same name
  bool has(std::string_view name) const;

  // Asks for a load at the end of this frame; the last request of a frame wins. Outside a step the load
  // happens at the end of the next step. An unknown name logs an error and changes nothing.
  bool load(std::string_view name);
  bool reload() { return load(active_); }
  // Loads at once; for drivers and tests outside a step (inside a step it is the same as load()).
  bool loadNow(std::string_view name);

  const std::string& activeName() const { return active_; }
  // False while an unload runs (destroy callbacks can tell) and while the runtime shuts down.
  bool isLoaded() const { return loaded_; }
  bool isLoadPending() const { return pending_; }
  const std::string& pendingName() const { return pendingName_; }
  int loadCount() const { return loadCount_; }

  void keepAcrossLoads(Object* object);
  SceneSettings& settings() { return settings_; }

 private:
  friend class Runtime;
  void performLoad();  // end of frame

  Runtime* runtime_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::string active_;
  std::string pendingName_;
  bool pending_ = false;
  bool loaded_ = true;
  int loadCount_ = 0;
  SceneSettings settings_;
};

// Facade on the current runtime, for gameplay code.
class Scenes {
 public:
  static void add(std::string name, SceneBuilder builder);
  static bool load(std::string_view name);
  static bool reload();
  static const std::string& activeName();
  static bool isLoaded();
  static void keepAcrossLoads(Object* object);
  template <class T>
  static T& settings() {
    return current().settings().get<T>();
  }

 private:
  static SceneManager& current();
};

}  // namespace eng
