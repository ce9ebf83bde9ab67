#pragma once
// Asset<T>: a shared content record (a unit type, an army, a settings asset) loaded once per run from
// records/**/*.rec.json by the asset store. Every holder sees the same instance, and changes to it last for
// the run, across scenes. In content: {"asset": "records/armies/ger.rec.json"}.
#include <cstddef>

namespace eng {

template <class T>
class Asset {
 public:
  Asset() = default;
  Asset(std::nullptr_t) {}
  explicit Asset(T* record) : record_(record) {}

  T* get() const { return record_; }
  T* operator->() const { return record_; }
  T& operator*() const { return *record_; }
  explicit operator bool() const { return record_ != nullptr; }
  bool operator==(const Asset&) const = default;
  void reset() { record_ = nullptr; }

 private:
  T* record_ = nullptr;
};

}  // namespace eng
