#pragma once
// Calls bound in content: a list of {target, method, arg} that a component runs on an event (a button's
// press, a cutscene phase, a widget's edit). Any component can hold one as a field:
//   eng::BindingList _PhaseEvent;   ...   b.field("_PhaseEvent", &Cutscener::_PhaseEvent);
// In content:
//   "_PhaseEvent": [ {"target": {"ref": 4, "comp": "MainMenu"}, "method": "MenuActive", "arg": 2},
//                    {"target": {"ref": 7}, "method": "Close"} ]
// "arg" is left out for a () method, or is an int, a float (written with a fraction: 2.0), a string, a bool
// or an object reference. Without "comp" the call goes to every component of the target that has the
// method, like a message.
#include <string>
#include <vector>

#include "engine/content/codec.hpp"
#include "engine/content/ref_codec.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {

struct Binding {
  Ref<Object> target;
  Ref<Component> component;  // set when the content named one
  std::string method;
  CallArg arg;               // its Object* is unused: see argObject
  Ref<Object> argObject;     // the object argument, kept as a Ref so copies remap it

  // Calls it; gives how many methods were called (0 when the target is gone or has no such method).
  int invoke() const;
};

class BindingList {
 public:
  std::vector<Binding> calls;

  // Runs every call in list order; a missing target is skipped.
  void invoke() const;
  bool empty() const { return calls.empty(); }
  size_t size() const { return calls.size(); }
  void add(Binding b) { calls.push_back(std::move(b)); }
};

namespace codec {
// Reads a list of call entries, checking that each target has the method for its argument. An entry without
// "arg" takes `valueKind` (ArgKind::None for a plain BindingList) and is marked in `passValue`; when the
// target has no method of that kind but has a () one, the entry calls that instead, unmarked. Entries with
// problems are reported and left out; a `j` that is not a list changes nothing.
bool readBindings(const Json& j, ArgKind valueKind, std::vector<Binding>& out, std::vector<bool>& passValue,
                  ReadContext& ctx);
// One entry as content holds it; without `withArg` its "arg" is left out.
Json writeBinding(const Binding& b, bool withArg, WriteContext& ctx);
// The entry with its target, component and object argument mapped into the copy.
Binding copyBinding(const Binding& b, const CopyContext& ctx);
}  // namespace codec

template <>
struct Codec<BindingList> {
  static bool read(const Json& j, BindingList& out, ReadContext& ctx);
  static Json write(const BindingList& v, WriteContext& ctx);
  static void copy(BindingList& dst, const BindingList& src, const CopyContext& ctx);
};

}  // namespace eng
