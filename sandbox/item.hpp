#pragma once
// Item: the editor identity of every placed sandbox object that is not a unit (props, cover points, signs,
// text triggers, path points, road points, fence, trench and pole pieces): its catalogue entry, its object
// id, the free text the object carries (a sign's words, a path or road point's numbers), and the settings
// of the edit tools and the trench stamp. Item stores and copies the text; it never reads it.
#include <memory>
#include <optional>
#include <string>

#include "engine/content/asset.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Terrain;
class Texture;
}  // namespace eng

namespace game::Quarrow {
class DigData;
}

namespace game {

class RoadWaypoint;
class SandboxHistoryRecord;
class SandboxItem;

class Item : public eng::Component {
 public:
  float _RotSpeed = 280;               // rotate tool factor
  float _ScaSpeed = 2;                 // scale tool factor
  eng::Vec3 _StartScale{0, 0, 0};      // the scale the object was first made with
  float _MaxScaleFactor = 1.5f;        // bounds of each local scale component under the scale tool
  float _MinScaleFactor = 0.5f;
  bool _DownLimit = false;             // the scale tool may not shrink the object
  bool _UpLimit = false;               // nor grow it
  bool _NonScaleObject = false;
  eng::Asset<SandboxItem> _ThisItem;   // the catalogue entry the object was placed from
  bool _Duplication = false;           // _StartScale was handed over (copy, pick-up) and stays
  int _IndexOfSandboxItem = 0;         // the entry's place in the catalogue, refreshed by each save
  eng::Asset<Quarrow::DigData> digData;  // trench stamp settings
  eng::Ref<eng::Object> _DigOrigin;    // where the trench is stamped; none: the object does not dig
  std::shared_ptr<eng::Texture> _PatternOverride;         // height pattern in place of digData's
  std::shared_ptr<eng::Texture> _PatternOverrideFlipped;  // the same, for a mirrored object
  std::string _CheckpointText;         // the free text (path points: "way_order_mode")
  bool _IsRoadWaypoint = false;
  eng::Ref<RoadWaypoint> _RoadWaypoint;  // the road-point part of the same object, found at creation
  eng::Ref<eng::Object> _EditingObjectPrefab;  // editing aid shown while an edit tool holds the object
  bool _IsSelected = false;            // an edit tool holds the object
  bool _HavePoleController = false;
  bool _CanBeDeleted = false;          // the delete tool's tap window is open
  float _CanBeDeletedTimer = 0;        // age of that window, seconds
  int _Id = 0;                         // object id, shared by all undo steps of the object
  std::shared_ptr<SandboxHistoryRecord> _RotateSandboxHistoryRecord;  // the edit opened at the press
  bool _IsAutoCorrectHeightObject = true;
  bool _IsCoverPoint = false;          // rotating it sets the rotation remembered for the next unit

  // The pointer went down, or up, on the object (from the item picker).
  void Pressed();
  void OnReleased();
  // Stamps the object's trench at its dig origin, or with pInvert takes it away again.
  void Dig(bool pInvert);
  // The heading the trench is stamped with, in degrees: 0 unless the stamp keeps the object's angle.
  float Angle() const;
  // The pointer is over the interface; the free-view panel alone does not count.
  bool IsMouseOverUI() const;
  // Appends the object's save record to the sandbox controller's save list; an object whose catalogue entry
  // is gone is left out of the save.
  void SaveItem();
  void RegisterItem(int index, const eng::Vec3& position, const eng::Vec3& scale, const eng::Vec3& rotation,
                    int faction, const std::string& text);

  // What Dig hands the ground stamper: the shape, the game terrain and where and how to stamp.
  struct TrenchStamp {
    std::shared_ptr<eng::Texture> pattern;
    std::shared_ptr<eng::Texture> mask;
    eng::Color zeroColor;
    eng::Terrain* terrain = nullptr;
    eng::Vec3 origin{0, 0, 0};
    int boundSquare = 0;
    float heightScale = 0;
    bool invert = false;
    int layer = 0;
    float angle = 0;
    float ruptureRadius = 0;
  };
  // The stamp Dig would make now; nothing without a dig origin, stamp settings or game terrain.
  std::optional<TrenchStamp> TrenchStampFor(bool pInvert) const;
  // The side of the stamped square for a stamp of side `boundSquare`: the square grows by up to 70 % as
  // the object faces along x, less so the longer the terrain is along x than along z (its sides sx, sz), so
  // that the pattern, which the terrain's grid stretches, keeps its shape.
  static int DigBoundSquare(int boundSquare, const eng::Vec3& forward, float sx, float sz);

  // A road point finds its road-point part.
  void onCreate() override;
  // The object's own scale becomes the start scale, unless the placer handed one over; outside the editor
  // the object stays as plain scenery without its Item, and in the menu's preview without it too.
  void onStart() override;
  // The delete tool's tap window, the close of an edit at every release, and the held object's tool.
  void onFrame() override;

  static void describe(eng::Binder<Item>& b);

 private:
  // The step that says the object is gone: its pose, kind and text, so that undo can make it again.
  void recordRemoval() const;
  // The road-point part, looked up again where it was added after the item.
  RoadWaypoint* roadWaypoint();
  void applyTool(float dt);
  void showEditingAid(bool shown) const;
};

}  // namespace game
