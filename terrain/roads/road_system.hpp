#pragma once
// RoadSystem: the road network of a sandbox map. Road points are placed items whose checkpoint text holds
// "road_index_style"; the system gathers them into roads, keeps the editing cursor (which road, index and
// style the next placed point gets) and turns every road of two or more points into a spline mesh on an
// object of its own. The registry holds nothing the scene cannot rebuild: almost every operation first
// gathers the roads from the scene again.
//
// Roads and styles are shared-owned, so that data gathered for one rebuild (the connection cache among them)
// stays readable while the registry drops a road.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/codec.hpp"
#include "engine/geom/bounds.hpp"
#include "engine/math/math.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"
#include "engine/terrain/grid.hpp"

namespace eng {
template <class T>
class Binder;
class Material;
class Mesh;
class MeshRenderer;
class Terrain;
}  // namespace eng

namespace game {

class RoadWaypoint;

class RoadSystem : public eng::Component {
 public:
  // ---- Records ------------------------------------------------------------------------------------------

  struct RoadStyle {
    std::string styleName = "Road";
    std::shared_ptr<eng::Material> material;
    std::shared_ptr<eng::Material> PlacingMaterial;  // while road points are placed or dragged
    float roadWidth = 5;                             // carriageway at width factor 1 (m)
    float shoulderWidth = 1.3f;
    float sideDrop = 0.35f;                          // outer shoulder edge below the carriageway
    float centerCrownHeight = 0.06f;
    float roadHeightOffset = 0.06f;                  // lift of the mesh above its curve
    float terrainBlendWidth = 4;
    float splatExtraWidth = 0.5f;
    bool useLowPolyRoadProfile = true;
    float editPreviewSideDropMultiplier = 0.3f;      // clamped to 0..1
    float editPreviewShoulderWidthMultiplier = 0.15f;
    float uvWorldWidth = 1;                          // texture width across the road (m), at least 0.01
    float uvWorldLength = 1;                         // repeat length along the road, at least 0.01
    bool autoUvLengthFromTextureAspect = true;
    bool scaleTextureWithWaypointWidth = true;
    bool useAdaptiveMeshSampling = true;
    float adaptiveAngleThreshold = 1;                // degrees of turn that keep a sample
    float adaptiveMinDistance = 0.5f;
    float adaptiveMaxDistance = 1.5f;
    bool useAdaptiveMeshShapeForTerrain = true;
    int terrainCurveReduction = 3;
    float terrainCurveMaxSegmentLength = 5;
    float terrainVerticalKeepHeightDelta = 0.35f;
    float terrainVerticalKeepSlopeDelta = 0.25f;
    bool useSlopeBasedTerrainStride = true;
    float terrainSlopeStrideThreshold = 0.25f;
    int terrainHighSlopeStride = 1;

    static void describe(eng::Binder<RoadStyle>& b);
  };

  struct Road {
    int _RoadId = 0;
    int _RoadStyleId = 0;
    std::vector<eng::Ref<RoadWaypoint>> _RoadWaypoints;  // by Index ascending
    eng::Ref<eng::Object> _RoadObject;
    eng::Ref<eng::MeshRenderer> _RoadObjectRenderer;
    bool _MeshDirty = true;
    bool _TerrainDirty = true;

    bool HasEnoughWaypoints() const { return _RoadWaypoints.size() >= 2; }
    // Drops points that are gone, then orders by Index (stable).
    void SortWaypoints();
    void RefreshStyleFromWaypoints();
    void ClearDirty() { _MeshDirty = _TerrainDirty = false; }
  };

  // A rectangle of terrain samples (or splat texels), bounds inclusive; x = column, z = row.
  struct TerrainAreaRect {
    bool valid = false;
    int minX = 0, maxX = -1, minZ = 0, maxZ = -1;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxZ - minZ + 1; }
  };

  struct RoadSample {
    eng::Vec3 position{0, 0, 0};
    float widthMultiplier = 1;
    bool hasCustomProfile = false;
    std::vector<eng::Vec3> customProfileVertices;  // one full row, world positions, left to right
    bool forceTerrainStrideOne = false;

    RoadSample() = default;
    RoadSample(const eng::Vec3& p, float width) : position(p), widthMultiplier(width) {}
    RoadSample(const eng::Vec3& p, float width, std::vector<eng::Vec3> vertices)
        : position(p), widthMultiplier(width), hasCustomProfile(!vertices.empty()),
          customProfileVertices(std::move(vertices)) {}
  };

  struct RoadTerrainBuildData {
    std::shared_ptr<Road> road;
    std::shared_ptr<RoadStyle> style;
    std::vector<RoadSample> curve;
  };

  // A cross-section: lateral offsets (negative to the left, ascending) and heights relative to the curve.
  struct RoadProfileData {
    std::vector<float> offsets;
    std::vector<float> heights;
    int Count() const { return static_cast<int>(offsets.size()); }
  };

  struct RoadMeshProfileRow {
    int startIndex = 0;
    int count = 0;
    std::vector<float> profileCoords;  // 0 at the left edge, 1 at the right edge
  };

  struct RoadFrame {
    eng::Vec3 position{0, 0, 0};
    eng::Vec3 forward{0, 0, 1};
    eng::Vec3 right{1, 0, 0};
  };

  struct RoadArcPosition {
    int segmentIndex = 0;
    float t = 0;
    float distance = 0;
  };

  struct RoadProjection {
    bool valid = false;
    float distance = 0;
    float height = 0;
    float widthMultiplier = 1;
  };

  // A ground point against a strip of explicit rows: inside it, or the nearest point of its edges.
  struct RoadProfileTerrainProjection {
    bool valid = false;
    bool insideProfile = false;
    float distance = std::numeric_limits<float>::max();
    float height = 0;
  };

  // ---- Road-end connection search records ---------------------------------------------------------------
  // Curves are held as shared lists, so copies of a candidate or a result are cheap and a road the registry
  // dropped while a cache survives stays readable.
  using SharedCurve = std::shared_ptr<const std::vector<RoadSample>>;

  // A road that a road end can join: its target curve and the box around it, grown for the search.
  struct RoadTargetConnectionCandidate {
    std::shared_ptr<Road> road;
    std::shared_ptr<RoadStyle> style;
    SharedCurve curve;
    eng::Bounds bounds;
  };

  // One segment (samples i and i + 1) of one candidate, as entered in one grid cell.
  struct RoadTargetConnectionSegmentRef {
    int candidateIndex = 0;
    int segmentIndex = 0;
    eng::Bounds bounds;
  };

  using ConnectionSegmentGrid = std::unordered_map<std::int64_t, std::vector<RoadTargetConnectionSegmentRef>>;

  // What the road-end joins search; shared across one rebuild.
  struct RoadConnectionCache {
    std::vector<RoadTargetConnectionCandidate> targetCandidates;  // in road-list order
    std::shared_ptr<ConnectionSegmentGrid> segmentGrid;          // none while the grid is off
    float segmentGridCellSize = 8;                               // at least 0.5
  };

  // The best join of one road end; nothing found is all zero with the largest finite distance.
  struct RoadEndConnection {
    bool valid = false;
    int targetRoadId = 0;
    std::shared_ptr<RoadStyle> targetStyle;
    SharedCurve targetCurve;
    int segmentIndex = 0;
    float segmentT = 0;
    float sideSign = 0;      // side snap: -1 or +1 along the target's right vector
    float edgeOffset = 0;    // side snap: signed offset of the joined edge from the target's centre line
    float edgeProfileY = 0;  // side snap: profile height of that edge
    bool targetIsRoadEnd = false;
    bool targetEndIsStart = false;
    float distance = std::numeric_limits<float>::max();
  };

  // ---- Settings -----------------------------------------------------------------------------------------

  static inline eng::Ref<RoadSystem> _I;

  std::vector<std::shared_ptr<RoadStyle>> roadStyles;  // a style id indexes this list
  // Fallbacks wherever a road has no style.
  float roadWidth = 5;
  std::shared_ptr<eng::Material> roadMaterial;
  float shoulderWidth = 1.3f;
  float sideDrop = 0.35f;
  float centerCrownHeight = 0.06f;
  eng::Ref<eng::Terrain> terrain;  // the game terrain, found on first need
  float terrainBlendWidth = 4;
  float roadHeightOffset = 0.06f;
  float roadMeshSampleStep = 3;
  float terrainSampleStep = 8;
  int terrainEditStride = 3;
  bool useFastBlockyTerrainEdit = true;
  bool smoothTerrainAfterStamp = true;
  int terrainSmoothIterations = 1;
  float terrainSmoothStrength = 0.4f;
  bool smoothOnlyTerrainBlendZone = true;
  float terrainSmoothBlendZoneMaxMask = 0.98f;
  bool roadPreviewRebuildInactiveProfilesOnModeChange = true;
  bool roadPreviewSyncPlacingWaypointStyle = true;
  bool roadPlacementPreferActualStyleId = true;
  bool roadPreviewActiveRoadUsesActualStyle = true;
  eng::Ref<eng::Object> _RebuildSound;

  // Road-end joins.
  bool useRoadEndProfileConnections = true;
  float roadEndProfileConnectionDistance = 3;
  float roadEndProfileConnectionSearchStep = 0.75f;
  float roadEndProfileConnectionMaxApproachAngle = 60;
  float roadEndProfileConnectionMaxSegmentLength = 0.5f;
  int roadEndProfileConnectionMaxSubdivisions = 8;
  bool roadEndProfileConnectionUseOuterShoulderEdge = false;
  bool roadEndProfileConnectionTerrainStrideOne = true;
  float roadEndProfileConnectionTerrainClearance = 0.08f;
  bool roadEndProfileConnectionForceDetailedProfile = true;
  bool roadEndProfileConnectionPreserveSourceProfileHeight = true;
  bool roadEndProfileConnectionPreserveOnlyLowerSideVertices = true;
  float roadEndProfileConnectionTerrainBlendMultiplier = 0.35f;
  float roadEndProfileConnectionTerrainMaxBlendWidth = 1.25f;
  bool roadEndProfileConnectionAutoFixProfileFlip = true;
  bool roadEndProfileConnectionBlendIntoSpline = true;
  float roadEndProfileConnectionSplineBlendDistance = 4;
  float roadEndProfileConnectionSplineTangentStrength = 0.35f;
  int roadEndProfileConnectionMinBlendSubdivisions = 4;
  bool roadEndProfileConnectionPreviewRebuildOnlyActiveRoad = true;
  bool roadEndProfileConnectionUseSharedTargetCache = true;
  bool roadEndProfileConnectionUseBoundsCulling = true;
  bool roadEndProfileConnectionUseSegmentGrid = true;
  float roadEndProfileConnectionSegmentGridCellSize = 8;
  bool roadEndProfileConnectionRequireFullTargetProfileFit = true;
  bool roadEndProfileConnectionPreventProfileNarrowing = true;
  bool roadEndProfileConnectionAllowEndToEndSnap = true;
  bool roadEndProfileConnectionPreventReciprocalEndBridges = true;
  bool roadEndProfileConnectionNewerRoadOwnsEndBridge = true;
  bool roadEndProfileConnectionUseExactTargetVisualEndProfile = true;
  bool roadEndProfileConnectionKeepExactEndSnapSeamProfile = true;
  bool roadEndProfileConnectionUseExactTargetVisualSideProfile = true;
  bool roadEndProfileConnectionBlockSideSnapNearBridgeEnds = true;
  float roadEndProfileConnectionBridgeEndBlockDistance = 0;

  // ---- Run-time state -----------------------------------------------------------------------------------

  std::vector<std::shared_ptr<Road>> _Roads;  // in the order the roads were first created
  std::map<int, std::shared_ptr<Road>> roadLookup;

  int _ActualRoadId = 1;
  int _ActualRoadWaypointIndex = 0;
  int _ActualRoadStyleId = 0;

  bool _HasPendingRoadWaypointInsert = false;
  int _PendingRoadId = 0;
  int _PendingInsertIndex = 0;
  int _PendingRoadStyleId = 0;

  bool _Inited = false;
  bool _RoadEdited = false;
  bool _ActivatePathColliders = false;
  bool _IncludePlacingWaypointInNextHardRebuild = false;
  bool _UseEditPreviewRoadProfile = false;
  bool _PreviewProfileMeshesApplied = false;

  RoadConnectionCache _SharedRoadConnectionCache;
  bool _SharedRoadConnectionCacheValid = false;

  // The road-free terrain that road stamps start from.
  eng::HeightGrid cachedBaseHeights;
  eng::SplatGrid cachedBaseAlphamaps;
  int cachedHeightResolution = 0;
  int cachedAlphaWidth = 0;
  int cachedAlphaHeight = 0;
  int cachedAlphaLayers = 0;
  bool terrainBaseCached = false;

  TerrainAreaRect lastAppliedHeightRect;
  TerrainAreaRect lastAppliedAlphaRect;
  bool hasLastAppliedHeightRect = false;
  bool hasLastAppliedAlphaRect = false;

  // ---- Registry -----------------------------------------------------------------------------------------

  void RefreshRoadLookup();
  std::shared_ptr<Road> GetRoad(int roadId);
  std::shared_ptr<Road> GetOrCreateRoad(int roadId);
  void CacheRoadsFromScene() { CacheRoadsFromScene(false); }
  void CacheRoadsFromScene(bool includePlacingObject);
  int GetFirstFreeRoadId();
  std::shared_ptr<RoadStyle> GetRoadStyle(int styleId) const;
  int GetRoadStyleIdForBuild(const Road* road) const;
  void InvalidateRoadConnectionCache();

  // ---- Cursor and editing -------------------------------------------------------------------------------

  void SetActiveRoadEditPoint(RoadWaypoint* point);
  void PrepareRoadWaypointInsertAfter(RoadWaypoint* source);
  void RegisterNewRoadWaypoint(RoadWaypoint* point);
  void ReindexRoadCheckpointTexts(int roadId);
  int GetNextWaypointIndex(int roadId);
  void StartNewRoad();
  void ContinueActualRoadFromEnd();
  void ContinueWithRoadStyleId(int styleId);
  void StartEditingRoad(int roadId, int styleId);
  void SyncActivePlacingRoadWaypointData();

  // ---- Curves and meshes --------------------------------------------------------------------------------

  void BuildRoadMesh(Road* road) { BuildRoadMesh(road, true); }
  void BuildRoadMesh(Road* road, bool hardRebuild);
  void CreateRoadObject(Road* road, int styleId, const RoadStyle* style);
  std::vector<RoadSample> GenerateRoadCurveForMesh(const Road* road, const RoadStyle* style) const;
  static std::vector<RoadSample> GenerateCatmullRomSamples(const std::vector<eng::Vec3>& points,
                                                           const std::vector<float>& widths, float step);
  static eng::Vec3 CatmullRom(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& p2, const eng::Vec3& p3,
                              float t);
  static float CatmullRomFloat(float p0, float p1, float p2, float p3, float t);
  static std::vector<RoadSample> SimplifyRoadSamplesAdaptive(const std::vector<RoadSample>& input,
                                                             float angleThreshold, float minDistance,
                                                             float maxDistance);
  std::shared_ptr<eng::Mesh> GenerateRoadMesh(const std::vector<RoadSample>& curve, const RoadStyle* style,
                                              bool previewMode) const;
  std::shared_ptr<eng::Material> GetMaterial(const RoadStyle* style) const;
  RoadProfileData BuildRoadProfileData(const RoadStyle* style, bool previewMode, float widthMultiplier,
                                       bool useLowPolyProfile) const;
  std::vector<eng::Vec3> BuildProfileVerticesForSampleWithProfileData(const RoadSample& sample,
                                                                      const RoadSample& neighbour,
                                                                      const RoadStyle* style, bool startEnd,
                                                                      const RoadProfileData& profile) const;
  static std::vector<float> BuildProfileCoords(const std::vector<float>& offsets);
  static void AddProfileStripTriangles(std::vector<int>& triangles, const RoadMeshProfileRow& a,
                                       const RoadMeshProfileRow& b);
  static void AddRoadEndCapTrianglesForRow(std::vector<int>& triangles, const RoadMeshProfileRow& row,
                                           bool startCap);
  static void AddRoadEndCapTriangles(std::vector<int>& triangles, int firstRowStart, int lastRowStart,
                                     int profileCount);
  static RoadFrame EvaluateRoadFrame(const std::vector<RoadSample>& curve, int segmentIndex, float t);
  static RoadArcPosition GetRoadArcPosition(const std::vector<RoadSample>& curve, int segmentIndex, float t);
  static float GetRoadCurveLength(const std::vector<RoadSample>& curve);
  static RoadProjection ProjectPointToRoad(const eng::Vec2& pointXZ, const std::vector<RoadSample>& curve);

  bool GetUseLowPolyRoadProfile(const RoadStyle* style) const;
  float GetSideDrop(const RoadStyle* style) const;
  float GetCenterCrownHeight(const RoadStyle* style) const;
  float GetMeshShoulderWidth(const RoadStyle* style, bool previewMode) const;
  float GetMeshSideDrop(const RoadStyle* style, bool previewMode) const;
  float GetUvWorldWidth(const RoadStyle* style) const;
  float GetUvWorldLength(const RoadStyle* style) const;
  bool GetScaleTextureWithWaypointWidth(const RoadStyle* style) const;
  static bool CurveHasCustomProfiles(const std::vector<RoadSample>& curve);

  // ---- Road-end joins ------------------------------------------------------------------------------------
  // A row: one world position per profile point, left to right along increasing sample index.
  using ProfileRow = std::vector<eng::Vec3>;

  // The curve with extra samples carrying explicit rows at each end that meets another road (end first,
  // then the start of the result). Every refusal leaves that end as it came in.
  std::vector<RoadSample> ApplyRoadEndProfileConnectionsToCurve(const Road* road, const RoadStyle* style,
                                                                std::vector<RoadSample> curve, bool previewMode);
  std::vector<RoadSample> AppendEndProfileConnection(const std::vector<RoadSample>& input, const RoadStyle* style,
                                                     bool previewMode, const RoadEndConnection& connection,
                                                     bool prepend);
  std::vector<RoadSample> AppendEndProfileConnectionBlended(const std::vector<RoadSample>& input,
                                                            const RoadStyle* style, bool previewMode,
                                                            const ProfileRow& targetRow, bool prepend,
                                                            bool lowPoly) const;
  ProfileRow BuildNormalProfileVerticesForSample(const RoadSample& sample, const RoadSample& neighbour,
                                                 const RoadStyle* style, bool previewMode, bool startEnd,
                                                 bool lowPoly) const;
  // The row laid onto the joined road: along its edge for a side join, its own end row for an end join.
  ProfileRow BuildTargetConnectionProfileVertices(const RoadEndConnection& connection, const RoadStyle* sourceStyle,
                                                  bool previewMode, float sourceWidthMultiplier,
                                                  bool sourceLowPoly, const RoadProfileData& sourceProfile);
  ProfileRow BuildTargetRoadEndConnectionProfileVertices(const RoadEndConnection& connection,
                                                         const RoadStyle* sourceStyle, bool previewMode,
                                                         bool sourceLowPoly, const RoadProfileData& sourceProfile);
  // The side join moved onto the target road's mesh curve, which the search's coarser curve only follows.
  bool TryResolveExactVisualSideConnection(const RoadEndConnection& connection, SharedCurve& targetCurve,
                                           std::shared_ptr<RoadStyle>& targetStyle, int& segmentIndex,
                                           float& segmentT, float& edgeOffset, float& edgeHeight);
  bool TryFindClosestVisualSideSegment(const std::vector<RoadSample>& curve, const RoadStyle* style,
                                       const eng::Vec3& anchor, float sideSign, int& segmentIndex, float& segmentT,
                                       float& edgeOffset, float& edgeHeight) const;
  eng::Vec3 EvaluateTargetEdgeAtArcDistance(const std::vector<RoadSample>& curve, float arcDistance,
                                            float edgeOffset, float edgeHeight, const RoadStyle* style) const;
  static ProfileRow PreventTargetProfileNarrowing(const ProfileRow& row, const RoadProfileData& sourceProfile);
  static bool ShouldReverseProfileRow(const ProfileRow& sourceRow, const ProfileRow& targetRow);
  static eng::Vec3 GetAveragePosition(const ProfileRow& row);
  static ProfileRow InterpolateProfileRows(const ProfileRow& source, const ProfileRow& target, float t);
  static ProfileRow InterpolateProfileRowsHermite(const ProfileRow& from, const ProfileRow& to,
                                                  const eng::Vec3& fromTangent, const eng::Vec3& toTangent,
                                                  float t);
  static int FindBlendIndexFromStart(const std::vector<RoadSample>& curve, float blendDistance);
  static int FindBlendIndexFromEnd(const std::vector<RoadSample>& curve, float blendDistance);
  static eng::Vec3 GetCurveDirectionAtIndex(const std::vector<RoadSample>& curve, int index, bool forwardFromStart);

  // ---- Road-end connection search -----------------------------------------------------------------------

  // Every road's target curve with its box, and the segment grid; the shared cache while it is valid.
  RoadConnectionCache BuildRoadConnectionCache(const Road* sourceRoad);
  // The best join of the curve's first (startEnd) or last sample: a side snap onto another road's edge, or
  // an end-to-end snap onto a road end (the road's own other end included).
  RoadEndConnection FindRoadEndProfileConnection(const Road* road, const RoadStyle* sourceStyle,
                                                 const std::vector<RoadSample>& sourceCurve, bool startEnd,
                                                 const RoadConnectionCache& cache);
  void AddTargetCurveSegmentsToGrid(RoadConnectionCache& cache, int candidateIndex,
                                    const RoadTargetConnectionCandidate& candidate) const;
  // floor(v / max(cellSize, 0.5)); a quotient that is not finite or lies outside the int range gives the
  // smallest int.
  static int WorldToConnectionGridCell(float v, float cellSize);
  // cellX in the upper 32 bits, cellZ as an unsigned pattern in the lower.
  static std::int64_t MakeConnectionGridKey(int cellX, int cellZ);
  // The entries of the point's cell; false when the grid is off or the cell holds none.
  static bool TryGetConnectionGridSegmentRefs(const RoadConnectionCache& cache, const eng::Vec3& point,
                                              const std::vector<RoadTargetConnectionSegmentRef>*& refs);
  static bool IsPointInsideBoundsXZ(const eng::Vec3& point, const eng::Bounds& bounds);
  void TryEvaluateRoadEndConnectionSegment(const Road* sourceRoad, const RoadStyle* sourceStyle,
                                           float sourceWidthMultiplier, const eng::Vec3& sourceEnd,
                                           const eng::Vec3& outward, const RoadTargetConnectionCandidate& candidate,
                                           int segmentIndex, RoadEndConnection& best) const;
  void TryEvaluateRoadEndConnectionEndCandidates(const Road* sourceRoad, const RoadStyle* sourceStyle,
                                                 float sourceWidthMultiplier, const eng::Vec3& sourceEnd,
                                                 const eng::Vec3& outward, bool sourceIsStart,
                                                 const RoadConnectionCache& cache, RoadEndConnection& best) const;
  void TryEvaluateRoadEndConnectionEndpoint(const Road* sourceRoad, const RoadStyle* sourceStyle,
                                            float sourceWidthMultiplier, const eng::Vec3& sourceEnd,
                                            const eng::Vec3& outward, bool sourceIsStart,
                                            const RoadTargetConnectionCandidate& candidate, bool targetIsStart,
                                            RoadEndConnection& best) const;
  bool ShouldOwnRoadEndToEndBridge(const Road* sourceRoad, bool sourceIsStart, const Road* targetRoad,
                                   bool targetIsStart) const;
  bool ShouldBlockSideSnapNearBridgeEnd(const std::vector<RoadSample>& targetCurve, int segmentIndex,
                                        float segmentT) const;
  bool TargetCurveHasRoomForConnectionProfile(const std::vector<RoadSample>& targetCurve, int segmentIndex,
                                              float segmentT, const RoadStyle* sourceStyle,
                                              float sourceWidthMultiplier) const;
  float GetConnectionEdgeOffset(const RoadStyle* style, float widthMultiplier, float side) const;
  float GetConnectionEdgeProfileY(const RoadStyle* style) const;
  float GetConnectionProfileArcRadius(const RoadStyle* sourceStyle, float sourceWidthMultiplier) const;

  // ---- Terrain pass ---------------------------------------------------------------------------------------
  // Each pass restores the road-free base inside the rectangles the roads cover now and covered at the last
  // pass, presses every road into those heights, paints the road layer and writes both windows back.

  static TerrainAreaRect CreateInvalidTerrainRect() { return {}; }
  static TerrainAreaRect CreateTerrainRect(int minX, int maxX, int minZ, int maxZ);
  static TerrainAreaRect UnionTerrainRects(const TerrainAreaRect& a, const TerrainAreaRect& b);
  static TerrainAreaRect IntersectRectWithLocalBuffer(const TerrainAreaRect& rect, int globalOffsetX,
                                                      int globalOffsetZ, int localWidth, int localHeight);

  float GetRoadWidth(const RoadStyle* style) const { return style ? style->roadWidth : roadWidth; }
  float GetShoulderWidth(const RoadStyle* style) const { return style ? style->shoulderWidth : shoulderWidth; }
  float GetTerrainBlendWidth(const RoadStyle* style) const {
    return style ? style->terrainBlendWidth : terrainBlendWidth;
  }
  float GetRoadHeightOffset(const RoadStyle* style) const {
    return style ? style->roadHeightOffset : roadHeightOffset;
  }
  static float GetSplatExtraWidth(const RoadStyle* style) { return style ? style->splatExtraWidth : 0.5f; }
  // The sandbox's road paint layer; -1 outside sandbox scenes.
  static int GetRoadTextureLayer();

  float GetRoadInfluenceWidthAtMultiplier(const RoadStyle* style, float widthMultiplier) const;
  float GetRoadPaintInfluenceWidthAtMultiplier(const RoadStyle* style, float widthMultiplier) const;
  float GetProfileConnectionTerrainBlendWidth(const RoadStyle* style) const;
  float GetMaxRoadInfluenceWidth(const std::vector<RoadSample>& curve, const RoadStyle* style) const;

  static eng::Bounds GetRoadBounds(const std::vector<RoadSample>& curve);
  static eng::Bounds GetCustomProfileSegmentBounds(const RoadSample& a, const RoadSample& b);
  TerrainAreaRect WorldBoundsToHeightRect(const eng::Bounds& box);
  TerrainAreaRect WorldBoundsToAlphaRect(const eng::Bounds& box);
  TerrainAreaRect CalculateHeightRectForCurve(const std::vector<RoadSample>& curve, const RoadStyle* style);
  TerrainAreaRect CalculateAlphaRectForCurve(const std::vector<RoadSample>& curve, const RoadStyle* style);
  TerrainAreaRect CalculateHeightRectForSegment(const eng::Vec3& a, const eng::Vec3& b, float expand);
  TerrainAreaRect CalculateAlphaRectForSegment(const eng::Vec3& a, const eng::Vec3& b, float expand);
  TerrainAreaRect CalculateHeightRectForCustomProfileSegment(const RoadSample& a, const RoadSample& b, float expand);
  TerrainAreaRect CalculateAlphaRectForCustomProfileSegment(const RoadSample& a, const RoadSample& b, float expand);

  static bool HasCompatibleCustomProfiles(const RoadSample& a, const RoadSample& b);
  static RoadProjection ProjectPointToRoadSegment(const eng::Vec2& pointXZ, const RoadSample& a,
                                                  const RoadSample& b);
  static RoadProfileTerrainProjection ProjectPointToCustomRoadProfileTerrain(const eng::Vec2& pointXZ,
                                                                            const RoadSample& a,
                                                                            const RoadSample& b);
  static bool TryGetTriangleHeightAtPoint(const eng::Vec2& p, const eng::Vec3& a, const eng::Vec3& b,
                                          const eng::Vec3& c, float& height);
  static void AddClosestProfileEdge(const eng::Vec2& pointXZ, const eng::Vec3& a, const eng::Vec3& b,
                                    RoadProfileTerrainProjection& result);

  int GetTerrainStrideForSegment(const RoadSample& a, const RoadSample& b, const TerrainAreaRect& segmentRect,
                                 const RoadStyle* style, int baseStride);
  static bool IsRoadSegmentSlopeHigh(const RoadSample& a, const RoadSample& b, float threshold);
  bool IsBaseTerrainSlopeHighInRect(const TerrainAreaRect& rect, float threshold);
  void AddCachedHeightSample(int x, int z, float& minHeight, float& maxHeight) const;

  void EnsureTerrainBaseCache();
  void CacheCurrentTerrainAsBase();
  void ClearTerrainBaseCache();
  eng::HeightGrid CopyHeightRectFromCache(const TerrainAreaRect& rect) const;
  eng::SplatGrid CopyAlphaRectFromCache(const TerrainAreaRect& rect) const;
  static eng::HeightGrid CreateMaskBuffer(int height, int width) { return eng::HeightGrid(height, width, 0.0f); }
  static eng::HeightGrid CreateDistanceBuffer(int height, int width) {
    return eng::HeightGrid(height, width, std::numeric_limits<float>::max());
  }

  std::vector<RoadSample> GenerateRoadCurveForTerrain(const Road* road, const RoadStyle* style);
  std::vector<RoadSample> GenerateRoadCurveForTerrain(const std::vector<eng::Vec3>& points,
                                                      const std::vector<float>& widths, const RoadStyle* style) const;
  static std::vector<RoadSample> ReduceRoadSamplesForTerrain(const std::vector<RoadSample>& input,
                                                             const RoadStyle* style);

  void ModifyHeightsForRoad(eng::HeightGrid& heights, eng::HeightGrid& editMask, int globalOffsetX,
                            int globalOffsetZ, const std::vector<RoadSample>& curve, const RoadStyle* style);
  void SmoothHeightBufferByMask(eng::HeightGrid& heights, const eng::HeightGrid& editMask) const;
  void PaintSplatmapForRoad(eng::SplatGrid& alphamaps, int globalOffsetX, int globalOffsetZ,
                            const std::vector<RoadSample>& curve, const RoadStyle* style);
  static void ApplySplatPaint(eng::SplatGrid& alphamaps, int x, int z, int roadLayer, float strength);

  void RebuildTerrainFromBaseCache() { RebuildTerrainFromBaseCache(false); }
  void RebuildTerrainFromBaseCache(bool includePlacingObject);

  // ---- Rebuilds and colliders -----------------------------------------------------------------------------
  // A preview rebuild only re-meshes (placing points included, the terrain untouched); a full rebuild
  // restores and stamps the terrain, re-meshes every road with a fresh collider copy and plays the sound.

  void RebuildAllRoads() { RebuildAllRoads(true); }
  void RebuildAllRoads(bool editTerrain);
  void OrderRoadsRebuild();
  void OrderRoadsRebuildAfterSecond();
  void IncludePlacingWaypointInNextHardRebuild() { _IncludePlacingWaypointInNextHardRebuild = true; }
  // One frame later, so that a point destroyed this frame is gone: renumbers the road, then orders a rebuild.
  void ReindexRoadAfterFrame(int roadId);
  void UpdateRoadsMaterial(bool IsPlacing);
  void MouseGlobalReleased();
  // The game terrain; the first time one is known the roads are meshed and given their collider copies.
  eng::Terrain* GetTerrain();
  void RebuildInactiveRoadMeshesForPreviewProfile();
  void RebuildAllRoadMeshesForCurrentPreviewState(bool hardRebuild);
  void RegenerateColliders();
  void RegenerateCollider(Road* road);
  void RegenerateCollider(int roadId);
  void ActivatePathColliders(bool pActivate);
  static void DestroyRuntimeObject(eng::Object* target);
  void RebuildSpecificRoad(int roadId) { RebuildSpecificRoad(roadId, true); }
  void RebuildSpecificRoad(int roadId, bool editTerrain);
  void RebuildRoad(int roadId) { RebuildSpecificRoad(roadId, true); }
  void RebuildRoad(int roadId, bool editTerrain) { RebuildSpecificRoad(roadId, editTerrain); }
  void BuildRoad(int roadId, const std::vector<RoadWaypoint*>& points) { BuildRoad(roadId, points, true); }
  void BuildRoad(int roadId, const std::vector<RoadWaypoint*>& points, bool editTerrain);
  static eng::HeightGrid CloneHeights(const eng::HeightGrid& heights) { return heights; }
  static eng::SplatGrid CloneAlphamaps(const eng::SplatGrid& alphamaps) { return alphamaps; }
  // RegenerateColliders calls so far (the battle start makes one).
  int colliderRegenerations() const { return colliderRegenerations_; }

  // The game terrain (the one marked LegitTerrain), looked up when not known yet or gone.
  eng::Terrain* GameTerrain();

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

  static void describe(eng::Binder<RoadSystem>& b);

 private:
  // Road points of the scene on active objects that exist and are active in the hierarchy, with this road
  // id, not placing points, the skipped one left out; ordered by Index (stable).
  std::vector<RoadWaypoint*> CollectRoadPoints(int roadId, const RoadWaypoint* skip) const;
  void RemoveRoadObject(Road& road);

  eng::Routine ReindexRoadAfterFrameRoutine(int roadId);
  // The roads as they stand: a loop over these survives a call that gathers the roads again.
  std::vector<std::shared_ptr<Road>> RoadsSnapshot() const { return _Roads; }

  int colliderRegenerations_ = 0;
};

}  // namespace game

// Styles are listed in content as nested records and held shared.
template <>
struct eng::Codec<std::shared_ptr<game::RoadSystem::RoadStyle>> {
  static bool read(const Json& j, std::shared_ptr<game::RoadSystem::RoadStyle>& out, ReadContext& ctx);
  static Json write(const std::shared_ptr<game::RoadSystem::RoadStyle>& v, WriteContext& ctx);
  static void copy(std::shared_ptr<game::RoadSystem::RoadStyle>& dst,
                   const std::shared_ptr<game::RoadSystem::RoadStyle>& src, const CopyContext& ctx);
};
