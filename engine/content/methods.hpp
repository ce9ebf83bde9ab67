#pragma once
// Calls by method name through the class descriptions: buttons, animation events, messages and the
// name-only scheduled calls (Component::schedule(name, delay)) all end here.
#include <string_view>

#include "engine/content/type_info.hpp"

namespace eng {

class Component;
class Object;

// The method `name` of c's class (or a base) that takes arg's kind; empty when there is none or c's class
// is not registered.
BoundMethod findMethod(Component& c, std::string_view name, ArgKind kind = ArgKind::None);
// Calls it; false (nothing called) when c's class has no such method.
bool callMethod(Component& c, std::string_view name, const CallArg& arg = {});
// A message: calls the method on every component of obj whose class has it, in component order, and gives
// how many were called. No receiver is no error.
int callByName(Object& obj, std::string_view name, const CallArg& arg = {});

// Lets Component::schedule(name, delay) and scheduleRepeating(name, delay, rate) bind the named () method
// of the component's class when scheduling. Idempotent; the content system installs it.
void installMethodResolver();

}  // namespace eng
