#pragma once
// The click of a user-interface handler: a new copy of the hub audio manager's click template at the
// handler's object. Nothing happens in a scene without a hub, an audio manager or a click template.
namespace eng {
class Component;
class Object;
}  // namespace eng

namespace game {

eng::Object* PlayClickSound(const eng::Component& at);

}  // namespace game
