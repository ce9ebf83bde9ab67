#pragma once
// What the content system remembers about live objects beyond their fields, so that saving back writes
// what was authored: the Euler triple of each pose, which template an object was copied from, and which
// strings-file entry filled a run of strings. Entries are keyed by handle and dropped once their object
// or component is gone.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace eng {

class Object;
class Component;

namespace memory {

// The Euler triple a pose was authored with, valid while the local rotation is unchanged.
void rememberPose(const Object& obj, const Vec3& authoredEuler);
// The Euler triple to save for obj's local rotation: the authored one while unchanged, else the read-back
// angles rounded to 1e-4 degrees.
Vec3 poseEuler(const Object& obj);
void copyPose(const Object& dst, const Object& src);

// Template roots in the asset store, and their content paths.
void markTemplateRoot(const Object& root, const std::string& path);
const std::string* templatePath(const Object& root);
// The template root a live object was copied from (directly or through copies of copies), or null.
void setOrigin(const Object& copy, const Object& templateRoot);
Object* origin(const Object& obj);

// The strings-file entry ("file#id") that filled a component's run of string fields, and the values.
struct StringSource {
  std::string from;
  std::vector<std::string> values;
};
void rememberStringSource(const Component& c, StringSource source);
const StringSource* stringSource(const Component& c);
void copyStringSource(const Component& dst, const Component& src);

}  // namespace memory
}  // namespace eng
