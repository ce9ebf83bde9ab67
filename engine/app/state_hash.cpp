#include "engine/app/state_hash.hpp"

#include <cstdio>
#include <typeinfo>

#include "engine/content/content.hpp"
#include "engine/content/json.hpp"
#include "engine/content/type_info.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

namespace {

// What the window alone reads is no part of the state: it neither counts nor moves the others' places.
bool isState(const Component* c) {
  const TypeInfo* type = c ? typeOfComponent(*c) : nullptr;
  return c && !(type && type->isPresentationOnly());
}

// References become the creation serial of their target (stable from run to run, unlike addresses), with
// the component's place on its object.
class SerialRefs : public RefWriter {
 public:
  Json object(const Object* obj, const Component* comp) override {
    if (!obj) return nullptr;
    Json j = Json::array();
    j.push_back(obj->serial());
    if (comp)
      for (size_t i = 0, place = 0; i < obj->componentCount(); ++i) {
        if (obj->componentAt(i) == comp) {
          j.push_back(place);
          break;
        }
        place += obj->componentAt(i) == nullptr || isState(obj->componentAt(i));
      }
    return j;
  }
  // Records are shared content, not object state: which one is held counts, by its content path.
  Json record(const void* record) override {
    if (!record) return nullptr;
    const Content* content = Content::current();
    return content ? Json(content->pathOf(record)) : Json(true);
  }
};

void addPose(StateHasher& h, const Transform& t) {
  const Vec3& p = t.localPosition();
  const Quat& q = t.localRotation();
  const Vec3& s = t.localScale();
  for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z}) h.addFloat(v);
}

void addComponent(StateHasher& h, Component& c, WriteContext& ctx) {
  h.addBool(c.enabled());
  const TypeInfo* type = typeOfComponent(c);
  if (!type) {
    h.addString(typeid(c).name());
    return;
  }
  h.addString(type->name());
  const void* self = type->fromComponent(&c);
  type->forEachField(self, [&](const FieldAccess& field, const void* owner) {
    h.addString(field.name());
    h.addString(json::dump(field.write(owner, ctx)));
  });
}

}  // namespace

uint64_t stateHash(const Runtime& runtime) {
  StateHasher h;
  SerialRefs refs;
  WriteContext ctx(&refs);
  for (const Object* o : runtime.objects()) {
    if (!o) continue;
    h.addU64(o->serial());
    h.addString(o->name());
    h.addString(o->tag());
    h.addU32(static_cast<uint32_t>(o->layer()));
    h.addBool(o->activeSelf());
    h.addU64(o->parent() ? o->parent()->serial() : 0);
    addPose(h, o->transform());
    uint64_t count = 0;
    for (size_t i = 0; i < o->componentCount(); ++i) count += o->componentAt(i) == nullptr || isState(o->componentAt(i));
    h.addU64(count);
    for (size_t i = 0; i < o->componentCount(); ++i)
      if (Component* c = o->componentAt(i); c && isState(c)) addComponent(h, *c, ctx);
  }
  return h.value();
}

std::string hashText(uint64_t hash) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

}  // namespace eng
