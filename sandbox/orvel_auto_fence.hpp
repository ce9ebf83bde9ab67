#pragma once
// OrvelAutoFence: the fence line tool. A finger dragged over the ground lays a fence piece every piece
// length, each turned toward the finger; every piece is one creation step of the undo history. The tool
// follows touches only and removes itself when the finger lifts.
#include "engine/math/math.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class OrvelAutoFence : public eng::Component {
 public:
  eng::Ref<eng::Object> _FencePrefab;  // one piece; its Item names its catalogue entry
  eng::LayerMask _HitLayermask = 0;
  float _FenceLength = 3;
  float _Yoffset = 0;

  eng::Vec3 _ActualPosition{0, 0, 0};
  bool _IsBuilding = false;
  eng::Ref<eng::Object> _ActualFence;
  int _activeFingerId = -1;
  eng::Vec2 MousePosition{0, 0};

  // A creation step for the piece, with a fresh id; nothing for a piece without an Item.
  void RegisterSandboxHistoryRecord(eng::Object* piece);
  void Stop();

  void onCreate() override;
  void onFrame() override;

  static void describe(eng::Binder<OrvelAutoFence>& b);

 private:
  bool stopped_ = false;
};

// The fence menu: makes the chosen fence tool.
class FenceManager : public eng::Component {
 public:
  std::vector<eng::Ref<eng::Object>> _FenceCreators;

  void CreateFence(int pFenceIndex);

  static void describe(eng::Binder<FenceManager>& b);
};

}  // namespace game
