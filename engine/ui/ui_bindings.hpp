#pragma once
// Calls that widgets run from content bindings.
//
// A button's click runs a BindingList (see engine/content/binding.hpp). A value widget (slider, input
// field) runs a ValueBindingList: the same {"target", "method", "arg"} entries, where an entry without
// "arg" hands the widget's new value to a method of the value's kind ((float) for a slider, (string) for
// an input field), or calls a () method when the target has only that, and an entry with "arg" passes
// that argument instead:
//   "onValueChanged": [{"target": {"ref": 4, "comp": "Options"}, "method": "SetSensitivity"},
//                      {"target": {"ref": 9}, "method": "Play", "arg": "click"}]
// Loading reports an entry whose method does not exist with that argument kind; the strict content check
// fails on it. In play such an entry logs an error and is skipped.
#include <string>
#include <vector>

#include "engine/content/binding.hpp"
#include "engine/content/codec.hpp"

namespace eng {

class Component;

namespace ui {
// Runs every call of the list for `owner` (named in messages); a call whose target lives but has no such
// method logs an error. Gives how many methods were called.
int invokeBindings(const BindingList& list, const Component& owner);
}  // namespace ui

template <class T>
struct ValueKind;
template <>
struct ValueKind<float> {
  static constexpr ArgKind kind = ArgKind::Float;
};
template <>
struct ValueKind<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
};
template <>
struct ValueKind<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
};
template <>
struct ValueKind<int> {
  static constexpr ArgKind kind = ArgKind::Int;
};

template <class T>
class ValueBindingList {
 public:
  struct Call {
    Binding binding;
    bool passValue = true;  // no "arg" in content: the widget's value is the argument
  };
  std::vector<Call> calls;

  static constexpr ArgKind kValueKind = ValueKind<T>::kind;

  bool empty() const { return calls.empty(); }
  size_t size() const { return calls.size(); }
  void add(Binding b, bool passValue) { calls.push_back({std::move(b), passValue}); }
  // Runs every call in order for `owner`, as ui::invokeBindings does.
  int invoke(const T& value, const Component& owner) const;
};

namespace ui {
// The parts of a value binding list's codec that do not depend on the value type.
bool readValueBindings(const Json& j, ArgKind valueKind, std::vector<Binding>& out, std::vector<bool>& passValue,
                       ReadContext& ctx);
Json writeValueBindings(const std::vector<const Binding*>& calls, const std::vector<bool>& passValue,
                        WriteContext& ctx);
int invokeBinding(const Binding& b, const Component& owner);
}  // namespace ui

template <class T>
int ValueBindingList<T>::invoke(const T& value, const Component& owner) const {
  const std::vector<Call> snapshot = calls;  // a call may rebind or remove its widget
  int n = 0;
  for (const Call& c : snapshot) {
    if (!c.passValue) {
      n += ui::invokeBinding(c.binding, owner);
      continue;
    }
    Binding b = c.binding;
    b.arg = CallArg(value);
    n += ui::invokeBinding(b, owner);
  }
  return n;
}

template <class T>
struct Codec<ValueBindingList<T>> {
  static bool read(const Json& j, ValueBindingList<T>& out, ReadContext& ctx) {
    std::vector<Binding> calls;
    std::vector<bool> pass;
    const bool ok = ui::readValueBindings(j, ValueBindingList<T>::kValueKind, calls, pass, ctx);
    ValueBindingList<T> result;
    for (size_t i = 0; i < calls.size(); ++i) result.add(std::move(calls[i]), pass[i]);
    out = std::move(result);
    return ok;
  }
  static Json write(const ValueBindingList<T>& v, WriteContext& ctx) {
    std::vector<const Binding*> calls;
    std::vector<bool> pass;
    for (const auto& c : v.calls) {
      calls.push_back(&c.binding);
      pass.push_back(c.passValue);
    }
    return ui::writeValueBindings(calls, pass, ctx);
  }
  static void copy(ValueBindingList<T>& dst, const ValueBindingList<T>& src, const CopyContext& ctx) {
    ValueBindingList<T> result;
    for (const auto& c : src.calls) result.add(codec::copyBinding(c.binding, ctx), c.passValue);
    dst = std::move(result);
  }
};

using FloatBindingList = ValueBindingList<float>;
using StringBindingList = ValueBindingList<std::string>;

}  // namespace eng
