#pragma once
// A polyline drawn as a ribbon: path links, cover-generator previews, sandbox line tools.
#include <vector>

#include "engine/render/drawable.hpp"

namespace eng {

class LineRenderer : public Drawable {
 public:
  // World positions when useWorldSpace, else in the object's space.
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};
  int capVertices = 0;  // extra vertices rounding each end; 0 leaves them square

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Growing adds points at the origin; shrinking drops the last ones.
  void setPositionCount(int count);
  const std::vector<Vec3>& positions() const { return positions_; }
  void setPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
  // Out-of-range indices are ignored (set) or read as the origin (get).
  void setPosition(int index, const Vec3& p);
  Vec3 position(int index) const;
  // Width along the line, t in 0..1.
  float widthAt(float t) const;
  Color colorAt(float t) const;

  Bounds worldBounds() const override;

  static void describe(Binder<LineRenderer>& b);

 private:
  std::vector<Vec3> positions_;
};

}  // namespace eng
