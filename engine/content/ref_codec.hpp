#pragma once
// Codecs of references: Ref<Object>, Ref<T> to components and Asset<T> to shared records.
#include "engine/content/codec.hpp"

namespace eng {
namespace detail {
// Adds a component the way content loading does (no creation callbacks yet).
template <class T>
T& addComponentForContent(Object& obj);
}  // namespace detail
}  // namespace eng
