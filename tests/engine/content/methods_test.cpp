/*
 * Looks up bound methods by name and argument kind and runs them on an object passed as a raw
 * pointer. The describe functions fill the tables, describeType hands them out, and call does one
 * lookup and one invocation. The panels note what reached them, so the tests can tell which
 * overload or which class's version ran, and in what order.
 */
#include <gtest/gtest.h>

#include "engine/content/binder.hpp"

using namespace eng;

namespace {

struct Panel {
  virtual ~Panel() = default;
  std::vector<std::string> calls;
  void MenuActive(int i) { calls.push_back("int " + std::to_string(i)); }
  void MenuActive(const std::string& s) { calls.push_back("string " + s); }
  void Close() { calls.push_back("Close"); }
  bool Toggle(bool on) {
    calls.push_back(on ? "on" : "off");
    return on;
  }
  // Being const, this can write to volumes only because that list is mutable. It also puts a const
  // member function in the table.
  void SetVolume(float v) const { volumes.push_back(v); }
  void Point(Object* o) { calls.push_back(o ? "object" : "none"); }
  mutable std::vector<float> volumes;
  static void describe(Binder<Panel>& b) {
    // The explicit parameter type picks the overload, since &Panel::MenuActive alone could mean
    // either one.
    b.method<int>("MenuActive", &Panel::MenuActive)
        .method<const std::string&>("MenuActive", &Panel::MenuActive)
        .method("Close", &Panel::Close)
        .method("Toggle", &Panel::Toggle)
        .method("SetVolume", &Panel::SetVolume)
        .method("Point", &Panel::Point);
  }
};

// A second base in front moves the Panel part away from the start of the object, so a missing pointer
// adjustment on the way to an inherited method would show.
struct Padding {
  virtual ~Padding() = default;
  double pad[3] = {};
};

struct ShopPanel : Padding, Panel {
  void Close() { calls.push_back("ShopPanel.Close"); }
  void Buy(int n) { calls.push_back("Buy " + std::to_string(n)); }
  static void describe(Binder<ShopPanel>& b) {
    b.base<Panel>().method("Close", &ShopPanel::Close).method("Buy", &ShopPanel::Buy);
  }
};

// Gives false when no entry fits. The object must be of the type that t describes, because void*
// drops the type and nothing here checks it. Leaving out arg stands for a call without an
// argument.
bool call(const TypeInfo& t, void* self, std::string_view name, const CallArg& arg = {}) {
  // The object goes into the lookup, not the call, so the result is already tied to it.
  BoundMethod m = t.findMethod(self, name, arg.kind);
  if (!m) return false;
  m(arg);
  return true;
}

}  // namespace

TEST(MethodTable, OverloadIsChosenByTheArgumentKind) {
  const TypeInfo& t = describeType<Panel>();
  Panel p;
  EXPECT_TRUE(call(t, &p, "MenuActive", 2));
  EXPECT_TRUE(call(t, &p, "MenuActive", "Shop"));
  EXPECT_TRUE(call(t, &p, "Close"));
  EXPECT_TRUE(call(t, &p, "Toggle", true));
  // The cast gives the null pointer its Object* type, which is what the lookup matches on.
  EXPECT_TRUE(call(t, &p, "Point", static_cast<Object*>(nullptr)));
  EXPECT_EQ(p.calls, (std::vector<std::string>{"int 2", "string Shop", "Close", "on", "none"}));
}

TEST(MethodTable, IntReachesAFloatMethodButNothingElseConverts) {
  const TypeInfo& t = describeType<Panel>();
  Panel p;
  EXPECT_TRUE(call(t, &p, "SetVolume", 0.5f));
  EXPECT_TRUE(call(t, &p, "SetVolume", 1));
  EXPECT_EQ(p.volumes, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FALSE(call(t, &p, "MenuActive", 1.5f));
  EXPECT_FALSE(call(t, &p, "MenuActive"));
  // A surplus argument is not dropped: the lookup fails.
  EXPECT_FALSE(call(t, &p, "Close", 1));
  EXPECT_FALSE(call(t, &p, "Missing"));
  EXPECT_EQ(p.calls.size(), 0u);
}

TEST(MethodTable, InheritedEntriesAreFoundThroughTheBaseAndDerivedOnesWin) {
  const TypeInfo& t = describeType<ShopPanel>();
  ShopPanel s;
  EXPECT_TRUE(call(t, &s, "MenuActive", 4));  // declared on Panel, reached with the adjusted pointer
  // Close is not virtual and is registered by both classes, so the entry found decides which body
  // runs.
  EXPECT_TRUE(call(t, &s, "Close"));
  EXPECT_TRUE(call(t, &s, "Buy", 3));
  EXPECT_EQ(s.calls, (std::vector<std::string>{"int 4", "ShopPanel.Close", "Buy 3"}));
  EXPECT_TRUE(t.hasMethod("Toggle"));
  EXPECT_FALSE(describeType<Panel>().hasMethod("Buy"));
}
