#pragma once
// PathCoverGenerator: an authoring tool that fills a battle scene with cover points along the paths units
// walk. For one path it collects the real obstacles near it (walls, fences, rocks, houses on the obstacle
// layers), builds candidate points on their far side as seen by the attackers coming along the path, and
// creates the best of them for the defending side up to a quota that grows with the path's length and the
// defenders' number, keeping every cover point a minimum distance from the others.
//
// Nothing in the game calls it. Its commands are reached by name through the class description (an
// editor's context menu in the original tooling): "GenerateCoversForActiveAllyPath",
// "GenerateCoversForActiveEnemyPath", "ClearAllCovers" and "GenerateProceduralBattlefieldCovers". They work
// on a played scene and on one a tool loaded and never stepped. Outside play nothing has started: points have
// not joined their ways and cover points have not registered with the hub, so the generator then finds cover
// points and units by scene-wide searches, and the way commands find no points.
//
// During a run path markers and cover-point objects have their colliders switched off, so that they neither
// block the tests nor count as obstacles; a scope guard switches them back on at the end of the run, also
// when a step fails.
#include <array>
#include <optional>
#include <vector>

#include "core/enums/global_enums.hpp"
#include "engine/geom/bounds.hpp"
#include "engine/math/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/runtime/layers.hpp"
#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class Collider;
}  // namespace eng

namespace game {

class CoverPosition;
class SoldierWW1;
class Way;

// How much of a soldier an obstacle hides, which picks the template a cover point is made from. It is not
// the pose numbering of the cover points themselves (GlobalEnums::CoverPose), which the templates'
// CoverPosition carry, and never converts to or from it.
enum class CoverLevel : int32_t { None = 0, Prone = 1, Crouch = 2, Standing = 3 };

class PathCoverGenerator : public eng::Component {
 public:
  // One possible cover point behind an obstacle, ranked by score.
  struct CoverCandidate {
    eng::Vec3 position{0, 0, 0};           // snapped to ground and navigation mesh
    eng::Quat rotation{1, 0, 0, 0};        // its facing
    CoverLevel level = CoverLevel::None;
    GlobalEnums::Faction faction = GlobalEnums::Faction::Ally;  // the side the point is for
    float score = 0;                       // higher is better
    eng::Ref<eng::Collider> obstacle;      // what it hides behind
    eng::Vec3 threatPoint{0, 0, 0};        // the path sample the threat is assumed to come from
    eng::Vec3 nearestPathPoint{0, 0, 0};   // the path sample nearest to the obstacle
    int pathSampleIndex = -1;              // that sample's index
  };

  // --- Path sampling, spacing and quota -----------------------------------------------------------------
  float _PathSampleInterval = 3;        // along the path in 3-D; 0 or less gives no samples (and no covers)
  float _MinDistanceBetweenCovers = 6;  // horizontal, to every existing and new cover point
  float _CoversPer10Metres = 1;         // quota per 10 units of path length
  float _CoversPerSoldier = 0.5f;       // quota per defending unit
  float _MaxDistanceFromPath = 35;      // obstacle search margin, candidate reach, outer band of the fallback
  float _MinDistanceFromPath = 15;      // inner band of the random fallback
  int _MaxCandidateAttempts = 1500;     // random tries of the fallback
  float _RaycastStartHeight = 3.48f;    // height of the viewer's eye for visibility lines
  float _VisibilityCheckDistance = 45;  // reach of visibility tests

  // --- Templates, layers and snapping -------------------------------------------------------------------
  // One template per side and level, each carrying a CoverPosition set up for that side and pose.
  eng::Ref<eng::Object> _AllyCoverStandingTemplate;
  eng::Ref<eng::Object> _AllyCoverCrouchingTemplate;
  eng::Ref<eng::Object> _AllyCoverProneTemplate;
  eng::Ref<eng::Object> _EnemyCoverStandingTemplate;
  eng::Ref<eng::Object> _EnemyCoverCrouchingTemplate;
  eng::Ref<eng::Object> _EnemyCoverProneTemplate;
  eng::LayerMask _ObstacleLayerMask = 0;  // obstacles: the scan and every cover, visibility and space test
  eng::LayerMask _TerrainLayerMask = 0;   // the ground for height snapping
  float _NavMeshSnapDistance = 4;         // from the ground hit to the navigation mesh

  // --- Obstacle-driven generation -------------------------------------------------------------------------
  bool _UseObstacleDrivenGeneration = true;  // off: the random fallback runs instead
  float _ObstacleSearchRadiusFromPath = 35;  // obstacle centre to nearest sample, horizontal (suggested 25 to 45)
  float _MinObstacleHeight = 0.8f;           // of the obstacle's bounds (suggested 1.0 to 2.0)
  int _ObstacleSideSamples = 5;              // positions across an obstacle's width, 1..13; more for long walls
  float _ObstacleSideSampleSpacing = 4;      // half-width below 0.75 of this: at most 3 (suggested 3 to 6)
  int _ThreatLookBehindSamples = 4;          // samples back from the nearest one to the threat (at least 1)
  bool _RejectEndpointCaps = true;           // no covers behind an army or away from contact
  bool _UseFactionAwareEndpointTrim = true;  // trim the start for the other side's covers, the end for own
  float _EndpointTrimDistance = 12;          // the trimmed stretch (suggested 20 to 35)
  float _RotationRandomYaw = 0;              // degrees either way, used above 0.001
  bool _GenerateCounterCovers = false;       // answer each path's covers with the attackers' own

  // --- Distance behind the obstacle and surface placement ---------------------------------------------------
  float _CoverBackOffset = 2.2f;                       // when not dynamic (suggested 1.8 to 3.0)
  bool _UseDynamicCoverBackOffset = true;              // from the obstacle's size and the pose
  float _ProneCoverBackOffset = 0;                     // suggested 0 to 0.4
  float _CrouchCoverBackOffset = 0.25f;                // suggested 0 to 0.8
  float _StandingCoverBackOffset = 1.4f;               // suggested 1.0 to 2.2
  float _LargeObjectBackOffsetScale = 0.18f;           // extra per unit of depth of large objects; 0 = none
  float _MaxDynamicCoverBackOffset = 6;                // suggested 4 to 8
  bool _UseDirectionalDepthForDynamicBackOffset = true;  // depth along the threat, so a long fence is no house
  float _LowCoverMaxBackOffset = 0.75f;                // cap for prone and crouch unless the obstacle is large
  float _LargeObjectMinDirectionalDepth = 3;           // suggested 2.5 to 5
  bool _UseClosestPointSurfacePlacement = true;        // from the collider's surface, not its bounds

  // --- Soldier body -------------------------------------------------------------------------------------
  float _SoldierRadius = 1.1f;
  float _SoldierHeightStanding = 4.5f;
  float _StandingEyeHeight = 4.1f;
  float _CrouchEyeHeight = 2.6f;
  float _ProneEyeHeight = 1.1f;
  float _ThreatEyeHeight = 4.1f;  // the attacker's at the threat point (suggested 3.8 to 4.3)

  // --- Pose choice ----------------------------------------------------------------------------------------
  bool _PreferLowerPoseWhenValid = true;
  bool _ChoosePoseByObstacleHeight = true;
  bool _AllowAdjacentPoseFallback = true;
  float _MinProneCoverObstacleHeight = 0.6f;     // suggested 0.6 to 1.2
  float _MinCrouchCoverObstacleHeight = 1.6f;    // suggested 1.5 to 2.3
  float _MinStandingCoverObstacleHeight = 3.2f;  // suggested 3.0 to 4.0
  bool _AllowLowCoverHeightFallback = true;
  bool _ChoosePoseByForwardClearance = true;
  bool _RequireBodyCoverForForwardPoseSelection = true;
  bool _RandomizePoseOnTallObstacles = true;
  float _TallObstacleRandomizeHeight = 3.2f;
  int _TallObstacleStandingWeight = 2;
  int _TallObstacleCrouchWeight = 3;
  int _TallObstacleProneWeight = 1;

  // --- Forward clearance ------------------------------------------------------------------------------------
  bool _UseForwardClearanceRotation = true;  // a cover point must not stare into a wall
  float _ForwardClearanceDistance = 15;      // suggested 12 to 20
  float _ForwardClearanceRadius = 0.15f;     // 0 = a plain ray (suggested 0.15 to 0.35)
  float _ForwardClearanceStepAngle = 8;      // degrees per try
  int _ForwardClearanceMaxSteps = 10;        // tries per turning direction
  bool _RejectCoverIfForwardStillBlocked = true;

  // --- Troop clusters -------------------------------------------------------------------------------------
  float _TroopClusterRadius = 25;
  bool _GenerateAllRelevantClusterPaths = true;
  int _MaxOpposingClustersPerCluster = 3;
  float _MaxClusterPathDistance = 350;

  // --- Debug drawing ----------------------------------------------------------------------------------------
  bool _DrawDebugPaths = true;             // a line object per generated path
  bool _DrawDebugPathSamples = true;       // a small sphere per path sample
  bool _DrawDebugObstacleLinks = true;     // lines from each created point to its threat point and obstacle
  bool _DrawDebugForwardClearance = true;  // clearance rays: green free, red blocked

  // The cover points made since the last single-path or procedural command started, so that later steps of
  // the run see them before they register with the hub.
  std::vector<eng::Ref<CoverPosition>> _NewlySpawnedCovers;

  static constexpr const char* kDebugRootName = "Debug_CoverPaths";
  static constexpr float kDebugLineSeconds = 20;
  static constexpr const char* kMissingSideWarning =
      "PathCoverGenerator: Pro procedurální generování chybí na mapě Spojenci nebo Nepřátelé.";
  static constexpr const char* kBadIntervalWarning =
      "PathCoverGenerator: _PathSampleInterval must be above 0; the path gets no samples and no covers.";

  // --- Commands -------------------------------------------------------------------------------------------
  void GenerateCoversForActiveAllyPath();
  void GenerateCoversForActiveEnemyPath();
  // Removes every cover point of the scene, hand-placed ones included.
  void ClearAllCovers();
  // Without an authored path: groups each side's units into clusters and runs the polyline pipeline along
  // navigation-mesh paths between each cluster and its nearest opposing clusters, in both directions.
  void GenerateProceduralBattlefieldCovers();

  // Covers along one way, for the side that does not walk it.
  void GenerateCoversForPath(Way* pWay);
  // The pipeline for one polyline walked by pathFaction.
  void GenerateCoversFromVertices(const std::vector<eng::Vec3>& pathVertices, GlobalEnums::Faction pathFaction,
                                  int defendingSoldierCount, bool isProcedural);

  // --- Steps of a run ---------------------------------------------------------------------------------------
  int GetSoldierCount(GlobalEnums::Faction faction) const;
  // Height-snapped points every _PathSampleInterval along the path, and its end.
  std::vector<eng::Vec3> GetPathSamples(const std::vector<eng::Vec3>& pathVertices) const;
  // Nearest sample by horizontal distance (the first of equals); -1 and an infinite distance without samples.
  static int GetNearestPathSampleIndex(const eng::Vec3& pos, const std::vector<eng::Vec3>& samples,
                                       float& minDistance);
  static float GetPathLength(const std::vector<eng::Vec3>& pathVertices);
  // Cover points, each entry present (one registered during the run may be listed twice).
  std::vector<CoverPosition*> GetSceneCovers() const;
  // Their distinct positions.
  std::vector<eng::Vec3> GetAllCoverPositions() const;
  static eng::Bounds MakePathBounds(const std::vector<eng::Vec3>& samples, float margin);
  // Best first.
  std::vector<CoverCandidate> GenerateObstacleDrivenCandidates(const std::vector<eng::Vec3>& pathVertices,
                                                               const std::vector<eng::Vec3>& pathSamples,
                                                               GlobalEnums::Faction pathFaction,
                                                               GlobalEnums::Faction coverFaction,
                                                               const std::vector<eng::Vec3>& knownCovers);
  bool IsUsableObstacle(const eng::Collider* collider) const;
  bool IsInsideEndpointCaps(int sampleIndex, const std::vector<eng::Vec3>& samples, GlobalEnums::Faction pathFaction,
                            GlobalEnums::Faction coverFaction) const;
  CoverLevel GetPreferredLevelForObstacle(const eng::Collider* obstacle) const;
  bool SnapToGroundAndNavMesh(const eng::Vec3& raw, eng::Vec3& result) const;
  bool IsFarEnoughFromKnownCovers(const eng::Vec3& pos, const std::vector<eng::Vec3>& known) const;
  // Gives how many candidates were taken (an unset template creates nothing but counts).
  int SpawnBestCandidates(const std::vector<CoverCandidate>& candidates, int targetCovers,
                          std::vector<eng::Vec3>& allKnownCovers,
                          std::vector<eng::Ref<eng::Collider>>& disabledColliders);
  // The new point, or null when its side and level have no template. lookAtTarget and pathDirection are not
  // read by this form: explicitRotation is the facing.
  eng::Object* InstantiateCover(const eng::Vec3& position, CoverLevel level, GlobalEnums::Faction faction,
                                const eng::Vec3& lookAtTarget, const eng::Vec3& pathDirection,
                                std::vector<eng::Ref<eng::Collider>>& disabledColliders,
                                const eng::Quat& explicitRotation);
  std::vector<eng::Ref<eng::Collider>> DisableInterferingColliders() const;
  static void RestoreColliders(const std::vector<eng::Ref<eng::Collider>>& colliders);
  void DrawDebugPath(const std::vector<eng::Vec3>& pathVertices, GlobalEnums::Faction faction) const;

  static eng::Vec3 Abs(const eng::Vec3& v);
  static eng::Vec3 Flatten(const eng::Vec3& v);

  // --- Later passes -----------------------------------------------------------------------------------------
  // The candidate cover points behind one obstacle, appended to output: positions across its width on its far
  // side, each snapped, spaced, given room, a facing and a pose, and scored. Virtual so that tests can put a
  // scripted builder in its place.
  virtual void GenerateCandidatesForObstacle(const eng::Collider& obstacle, const std::vector<eng::Vec3>& pathSamples,
                                             int nearestIndex, const eng::Vec3& threatPoint,
                                             const eng::Vec3& nearestPathPoint, GlobalEnums::Faction coverFaction,
                                             const std::vector<eng::Vec3>& knownCovers,
                                             std::vector<CoverCandidate>& output);
  // The attackers' answer to the defenders' cover points: one point in front of each defender point near the
  // path, toward the path, facing it.
  virtual void GenerateCounterCovers(const std::vector<eng::Vec3>& pathVertices, GlobalEnums::Faction pathFaction,
                                     std::vector<eng::Ref<eng::Collider>>& disabledColliders,
                                     std::vector<eng::Vec3>& allKnownCovers);
  // Random points in a band beside the path wherever the path's view of the spot is blocked, when
  // obstacle-driven generation is off. defendingSoldierCount is not read.
  virtual void GenerateLegacyRandomCovers(const std::vector<eng::Vec3>& pathVertices,
                                          const std::vector<eng::Vec3>& pathSamples, GlobalEnums::Faction pathFaction,
                                          int defendingSoldierCount, bool isProcedural,
                                          std::vector<eng::Ref<eng::Collider>>& disabledColliders,
                                          std::vector<eng::Vec3>& allKnownCovers, int targetCovers);

  // --- Troop clusters, paths between them and the levels of the later passes ------------------------------
  // Destroys the debug root and every path object under it.
  void ClearOldDebugPaths();
  // One position per cluster, in the order the clusters formed: the member nearest to the cluster's centroid.
  // A unit joins the first cluster whose centroid lies within maxDistance; missing units are skipped.
  static std::vector<eng::Vec3> GetTroopClusters(const std::vector<eng::Ref<SoldierWW1>>& soldiers,
                                                 float maxDistance);
  // The opposing clusters a cluster is linked with, nearest first; never empty for a non-empty list.
  std::vector<int> GetRelevantTargetClusterIndices(const eng::Vec3& origin, const std::vector<eng::Vec3>& targets) const;
  // The walk from start to end over the navigation mesh, both ends first moved onto it; the straight line when
  // there is no path.
  static std::vector<eng::Vec3> CalculateNavPathCorners(const eng::Vec3& start, const eng::Vec3& end);
  // Nearest in 3-D, the first of equals; -1 (GetNearestPoint: origin) for an empty list.
  static int GetNearestPointIndex(const eng::Vec3& origin, const std::vector<eng::Vec3>& targets);
  static eng::Vec3 GetNearestPoint(const eng::Vec3& origin, const std::vector<eng::Vec3>& targets);
  // In the ground plane; to the start when the segment has no horizontal length.
  static float DistancePointToSegment(const eng::Vec3& pPoint, const eng::Vec3& pSegmentStart,
                                      const eng::Vec3& pSegmentEnd);
  // How much of a soldier the path's samples within reach fail to see; None beyond _MaxDistanceFromPath.
  // pathDirection is the way along the path at the nearest sample.
  CoverLevel GetCoverLevelAgainstPath(const eng::Vec3& coverPosition, const std::vector<eng::Vec3>& pathSamples,
                                      eng::Vec3& nearestSample, eng::Vec3& pathDirection) const;
  // How much of a soldier one viewer fails to see, by the three eye heights.
  CoverLevel GetCoverLevelFromPoint(const eng::Vec3& coverPosition, const eng::Vec3& viewerPosition) const;
  // The look-at form: faces lookAtTarget horizontally (no turn when it lies straight above or below).
  eng::Object* InstantiateCover(const eng::Vec3& position, CoverLevel level, GlobalEnums::Faction faction,
                                const eng::Vec3& lookAtTarget, const eng::Vec3& pathDirection,
                                std::vector<eng::Ref<eng::Collider>>& disabledColliders);

  // --- Candidates behind one obstacle ---------------------------------------------------------------------
  // How far behind the obstacle's far face a soldier of this level sits.
  float GetCoverBackOffsetForObstacle(const eng::Collider* obstacle, CoverLevel level,
                                      const eng::Vec3& awayFromThreat) const;
  // Unsnapped: placed from the collider's real surface where it can be, else from its bounds.
  eng::Vec3 GetSurfaceBasedCoverRawPosition(const eng::Collider* obstacle, const eng::Vec3& obstacleCenter,
                                            const eng::Vec3& lateralOffset, const eng::Vec3& awayFromThreat,
                                            float backOffset) const;
  // A standing soldier's capsule there touches no obstacle.
  bool HasSpaceForSoldier(const eng::Vec3& pos) const;
  // Half the size of a box with these half extents along direction; 0 for a zero direction.
  static float ProjectedExtent(const eng::Vec3& extents, const eng::Vec3& direction);
  // Near and tall obstacles first; a pose that suits the obstacle's height adds a little.
  float ScoreCandidate(const eng::Collider& obstacle, const eng::Vec3& nearestPathPoint, CoverLevel level) const;

  // --- Pose choice and forward clearance ---------------------------------------------------------------------
  // The level a soldier behind expectedCover takes against the threat; None when none fits.
  CoverLevel ChooseCoverLevel(const eng::Vec3& coverPosition, const eng::Vec3& threatPoint,
                              const eng::Collider* expectedCover, const eng::Quat& desiredRotation,
                              bool hasDesiredRotation) const;
  CoverLevel ChooseCoverLevel(const eng::Vec3& coverPosition, const eng::Vec3& threatPoint,
                              const eng::Collider* expectedCover) const;
  // Body cover (or the obstacle in the way) and a free view straight ahead; the threat need not be seen.
  CoverLevel ChooseCoverLevelByForwardClearance(const eng::Vec3& coverPosition, const eng::Vec3& threatPoint,
                                                const eng::Collider* expectedCover,
                                                const eng::Quat& desiredRotation) const;
  std::vector<CoverLevel> GetPoseCheckOrder(const eng::Collider* obstacle) const;
  bool ObstacleHeightCanSupportLevel(const eng::Collider* obstacle, CoverLevel level) const;
  // One draw from the shared generator, by the levels' weights.
  CoverLevel PickWeightedUsableLevel(const std::vector<CoverLevel>& usableLevels) const;
  bool HasCoverAtHeight(const eng::Vec3& threatPoint, const eng::Vec3& soldierPos, const eng::Collider* expectedCover,
                        float bodyHeight) const;
  bool HasCoverBetweenThreatAndSoldier(const eng::Vec3& threatPoint, const eng::Vec3& soldierPos,
                                       const eng::Collider* expectedCover) const;
  bool CanLookAtThreatFromPose(const eng::Vec3& coverPosition, float eyeHeight, const eng::Vec3& threatPoint,
                               const eng::Collider* ownCover) const;
  bool IsObstacleBetweenThreatAndSoldier2D(const eng::Vec3& threatPoint, const eng::Vec3& soldierPos,
                                           const eng::Collider* obstacle) const;
  // A standing soldier facing a wall taller than his eyes right in front of him.
  bool IsRotationBlockedImmediately(const eng::Vec3& position, const eng::Vec3& lookDir, const eng::Collider* ownCover,
                                    CoverLevel level) const;
  bool IsForwardClearFromEye(const eng::Vec3& eye, const eng::Vec3& forward, std::optional<eng::RaycastHit>& hit) const;
  // +1 turns clockwise seen from above; the sign turns away from what blocked the view.
  static int GetRotationSignAwayFromInitialHit(const eng::Vec3& eye, const eng::Vec3& baseForward,
                                               const eng::RaycastHit& initialHit);
  bool TryFindClearRotatedForward(const eng::Vec3& eye, const eng::Vec3& baseForward, int sign,
                                  eng::Vec3& clearForward) const;
  // A level facing with a free view from the level's eye; false (and the desired facing) when none is found.
  bool TryResolveForwardClearanceRotation(const eng::Vec3& position, CoverLevel level,
                                          const eng::Quat& desiredRotation, eng::Quat& resolvedRotation) const;
  void DrawForwardClearanceDebug(const eng::Vec3& eye, const eng::Vec3& forward, bool clear) const;
  // Per level; every level other than prone and crouch counts as standing.
  float GetEyeHeightForLevel(CoverLevel level) const;
  float GetBodyCoverHeightForLevel(CoverLevel level) const;
  int GetPoseRandomWeight(CoverLevel level) const;

  // Removes a generated object: at once outside play (nothing else will end the frame), else at the end of
  // the frame like any other destroy.
  void DestroyGenerated(eng::Object* object) const;

  static void describe(eng::Binder<PathCoverGenerator>& b);

 private:
  eng::Object* templateFor(GlobalEnums::Faction faction, CoverLevel level) const;
  // A point's height from the ground below it, else its own.
  eng::Vec3 snapHeight(const eng::Vec3& p) const;
  // The hub's lists and side controllers only mean something once the scene plays.
  bool useHub() const;

  // Missing templates already reported in this run, by side (Ally, other) and level.
  std::array<bool, 6> missingTemplateReported_{};
};

}  // namespace game
