/*
 * Owns the navigation mesh and moves the agents on it. Builders and obstacles only register and
 * mark changes; flush() turns the marks into a full build or tile rebuilds before a point or path
 * query reads the mesh. Each change of mesh raises a version number, by which syncAgent() knows to
 * re-attach an agent or re-plan where its polygon references went stale. The navigation phase has
 * a fixed order: moved obstacles, flush, sync, path searches under the budget, then steering. Path
 * requests form one queue, and only its front entry can have a search in flight.
 */
#include "engine/nav/nav_system.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/base/prefetch.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_builder.hpp"
#include "engine/nav/nav_internal.hpp"
#include "engine/nav/nav_obstacle.hpp"
#include "engine/nav/nav_source.hpp"
#include "engine/nav/nav_tiles.hpp"
#include "engine/runtime/runtime.hpp"

namespace eng {

namespace {

constexpr int kMaxNodes = 4096;
constexpr int kMaxQueryPath = 2048;
// Tied to the core's array size, because findCorners writes straight into those arrays.
constexpr int kMaxCorners = detail::NavAgentCore::kSteerCorners;
// Steering corners are looked for again every few frames (agents take turns), at once when the corridor
// changed, and always near the next corner; in between the agent steers by the corners it has.
constexpr int kCornerRefresh = 8;
constexpr float kCornerNear = 1.0f;  // metres (ground plane) from the next corner
constexpr float kArrived = 0.01f;          // metres from the end that count as there
constexpr float kPlacedTolerance = 1e-3f;  // an object farther than this from where we put it was moved
constexpr float kCarveTolerance = 0.01f;   // obstacle corners may drift this far before the tiles are redone
constexpr float kOptimizeRange = 30.0f;    // agent radii looked ahead when straightening a path

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

// Creation order of a component: its object's, then its place on the object.
std::pair<std::uint64_t, std::size_t> creationKey(const Component& c) {
  const Object& o = c.object();
  std::size_t index = 0;
  while (index < o.componentCount() && o.componentAt(index) != &c) ++index;
  // Pairs compare by serial first: component 2 of object 7 comes after (7, 1) and before (8, 0).
  return {o.serial(), index};
}

struct AgentEntry {
  NavAgent* agent;
  detail::NavAgentCore* core;
  bool operator==(const AgentEntry& o) const { return agent == o.agent; }
};

}  // namespace

const char* navPathStatusName(NavPathStatus status) {
  switch (status) {
    case NavPathStatus::Complete:
      return "complete";
    case NavPathStatus::Partial:
      return "partial";
    case NavPathStatus::Invalid:
      break;
  }
  return "invalid";
}

// Rules kept between calls: a core's queued flag is true just while its entry is in requests,
// searchRunning speaks of requests.front(), and obstacles and agents stay sorted by creationKey,
// which the lower_bound inserts rely on.
struct NavSystem::Impl {
  struct Obstacle {
    NavObstacle* component = nullptr;
    Vec3 corners[8];
    detail::NavCarve carve;
    bool pending = true;  // enabled since the last flush: its box is not read yet
  };

  detail::NavTiles tiles;
  dtNavMeshQuery* query = nullptr;   // immediate queries
  dtNavMeshQuery* sliced = nullptr;  // the budgeted search of the front request
  dtQueryFilter filter;
  // Starts at 1 so that the 0 in a newly enabled agent's core differs from it and forces a first
  // sync.
  std::uint64_t version = 1;
  bool buildPending = false;
  std::vector<NavBuilder*> builders;  // enabled, in the order they were enabled
  std::vector<Obstacle> obstacles;    // creation order
  bool obstaclesPending = false;
  std::vector<int> dirtyTiles;
  std::vector<AgentEntry> agents;   // creation order
  std::deque<AgentEntry> requests;  // request order
  bool searchRunning = false;       // the front request's search has begun
  int budget = kDefaultPathBudget;
  NavStats stats;
  NavQueryCounts queryCounts;
  // Scratch space shared by findPath and servePaths; its contents hold only until the next search
  // result is written.
  std::vector<dtPolyRef> polyBuffer = std::vector<dtPolyRef>(kMaxQueryPath);
  std::vector<float> cornerBuffer = std::vector<float>(static_cast<std::size_t>(kMaxQueryPath) * 3);

  Impl() {
    query = dtAllocNavMeshQuery();
    sliced = dtAllocNavMeshQuery();
  }
  ~Impl() {
    dtFreeNavMeshQuery(sliced);
    dtFreeNavMeshQuery(query);
  }

  bool built() const { return tiles.built(); }
  dtNavMesh* mesh() const { return tiles.mesh(); }

  // Carves must match the mesh they cut, so a built mesh's own settings win over a builder whose
  // fields may have been edited since. The later choices only serve until a build reads every
  // obstacle again with its own settings.
  const NavBuildSettings& carveSettings() const {
    if (built()) return tiles.settings();
    if (!builders.empty()) return builders.back()->settings;
    return NavBuildSettings::project();
  }
  detail::NavCarve carveOf(const Vec3 (&corners)[8], const NavBuildSettings& s) const {
    return detail::NavCarve::fromCorners(corners, s.agentRadius, s.agentHeight, s.cellHeight);
  }
  std::vector<const detail::NavCarve*> carves() const {
    std::vector<const detail::NavCarve*> out;
    out.reserve(obstacles.size());
    for (const Obstacle& o : obstacles) out.push_back(&o.carve);
    return out;
  }
  // Without a mesh there is nothing to note, as a full build carves all obstacles anyway.
  // Overlapping boxes can name a tile twice; flush() removes the repeats.
  void markDirty(const detail::NavCarve& carve) {
    if (built()) tiles.tilesOverlapping(carve.min, carve.max, dirtyTiles);
  }

  // The nearest mesh point within `dist` of p, in 3-D.
  bool snap(const Vec3& p, float dist, dtPolyRef& ref, Vec3& out) const {
    // Written as a negated comparison so that a NaN distance is refused along with negative ones.
    if (!built() || !(dist >= 0)) return false;
    // Keeps the search box from having no volume when dist is 0; the distance check further down
    // still uses the real dist.
    const float e = std::max(dist, 1e-3f);
    const float ext[3] = {e, e, e};
    dtPolyRef r = 0;
    float pt[3] = {p.x, p.y, p.z};
    if (dtStatusFailed(query->findNearestPoly(&p.x, ext, &filter, &r, pt)) || !r) return false;
    const Vec3 q = toVec(pt);
    // The search covers a box, whose corners lie farther out than dist. With dist 2, a point
    // offset by (1.9, 1.9, 0) is inside the box but about 2.69 away, and is refused.
    if (math::distance(p, q) > dist) return false;
    ref = r;
    out = q;
    return true;
  }

  // To be called after each change of the tiles: the new version makes every agent's stored
  // meshVersion stale, so the next syncAgent() checks its references.
  void changed() {
    ++version;
    // A search in flight holds polygon references of the old mesh: start it again.
    searchRunning = false;
  }
};

// --- Lifetime and look-up --------------------------------------------------------------------------------------

NavSystem::NavSystem() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
NavSystem::~NavSystem() = default;

NavSystem* NavSystem::find(const Runtime& runtime) { return runtime.findSystem<NavSystem>(); }

NavSystem& NavSystem::of(Runtime& runtime) {
  if (NavSystem* s = find(runtime)) return *s;
  return runtime.addSystem<NavSystem>();
}

// Creates the system if the runtime has none, unlike find(), so null means only that no runtime is
// current.
NavSystem* NavSystem::current() {
  Runtime* r = Runtime::current();
  return r ? &of(*r) : nullptr;
}

// --- Mesh ------------------------------------------------------------------------------------------------------

void NavSystem::flush() {
  // A pending build comes first and reads every obstacle, which makes earlier tile marks and
  // pending flags pointless, so it clears them. Otherwise newly enabled obstacles are read and
  // their tiles marked, and the marked tiles are rebuilt in one go. With nothing marked the call
  // is cheap, so queries can make it each time.
  Impl& m = *impl_;
  if (m.buildPending) {
    m.buildPending = false;
    m.dirtyTiles.clear();
    if (m.builders.empty()) return;
    // The builder enabled last decides the settings for the whole mesh.
    const NavBuildSettings& settings = m.builders.back()->settings;
    NavGeometry geometry;
    int sources = 0, empty = 0;
    for (NavSource* s : runtime().findObjectsOfType<NavSource>()) {
      if (!s->isActiveAndEnabled()) continue;
      ++sources;
      if (!s->collect(geometry)) ++empty;
    }
    // The boxes are read afresh here, since carves made earlier may have used other settings than
    // this build does.
    for (Impl::Obstacle& o : m.obstacles) {
      o.component->worldCorners(o.corners);
      o.carve = m.carveOf(o.corners, settings);
      o.pending = false;
    }
    m.obstaclesPending = false;
    const bool ok = m.tiles.build(geometry, settings, m.carves());
    if (ok) {
      // The queries hold a pointer to the mesh, so both must be bound again after each successful
      // build.
      m.query->init(m.mesh(), kMaxNodes);
      m.sliced->init(m.mesh(), kMaxNodes);
    }
    ++m.stats.builds;
    m.changed();
    std::string line = "Navigation mesh: " + std::to_string(sources) + " sources";
    if (empty) line += " (" + std::to_string(empty) + " without geometry)";
    if (ok) {
      log::info(line + ", " + std::to_string(m.tiles.tileCount()) + " tiles, " +
                std::to_string(m.tiles.polygonCount()) + " polygons");
    } else {
      log::warn(line + ", nothing to build: the scene has no navigation mesh");
    }
  }
  if (m.obstaclesPending) {
    m.obstaclesPending = false;
    for (Impl::Obstacle& o : m.obstacles) {
      if (!o.pending) continue;
      o.pending = false;
      o.component->worldCorners(o.corners);
      o.carve = m.carveOf(o.corners, m.carveSettings());
      m.markDirty(o.carve);
    }
  }
  if (!m.dirtyTiles.empty()) {
    if (m.built()) {
      // Sorting puts repeats side by side for unique(): marks 5, 3, 5 become 3, 5 and count as two
      // rebuilds.
      std::sort(m.dirtyTiles.begin(), m.dirtyTiles.end());
      m.dirtyTiles.erase(std::unique(m.dirtyTiles.begin(), m.dirtyTiles.end()), m.dirtyTiles.end());
      m.stats.tileRebuilds += static_cast<int>(m.dirtyTiles.size());
      m.tiles.rebuild(std::move(m.dirtyTiles), m.carves());
      m.changed();
    }
    // Runs after the move as well, which leaves the vector in a known empty state.
    m.dirtyTiles.clear();
  }
}

bool NavSystem::hasMesh() {
  flush();
  return impl_->built();
}

std::uint64_t NavSystem::meshVersion() const { return impl_->version; }

std::optional<NavHit> NavSystem::nearestOnMesh(const Vec3& p, float maxDistance) {
  ++impl_->queryCounts.nearestPoints;
  flush();
  dtPolyRef ref = 0;
  Vec3 q;
  if (!impl_->snap(p, maxDistance, ref, q)) return std::nullopt;
  return NavHit{q, math::distance(p, q)};
}

// Snaps both ends, searches for a polygon path and pulls it straight into corners. It runs to the
// end within the call, outside the shared budget. Each early return hands back the default path,
// whose status is Invalid and whose corners are empty.
NavPath NavSystem::findPath(const Vec3& from, const Vec3& to) {
  ++impl_->queryCounts.paths;
  flush();
  Impl& m = *impl_;
  NavPath out;
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, end;
  if (!m.snap(from, attachDistance, startRef, start) || !m.snap(to, destinationDistance, endRef, end)) return out;
  std::vector<dtPolyRef>& polys = m.polyBuffer;
  int n = 0;
  const dtStatus st = m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter, polys.data(), &n, kMaxQueryPath);
  if (dtStatusFailed(st) || n == 0) return out;
  // The last polygon is checked too, so a path cut off by the buffer's length also counts as
  // partial.
  const bool partial = (st & DT_PARTIAL_RESULT) || polys[static_cast<std::size_t>(n - 1)] != endRef;
  if (partial) {
    float cp[3];
    // A partial path stops short of the target, so its end moves to the point of the last polygon
    // nearest to the target.
    if (dtStatusSucceed(m.query->closestPointOnPoly(polys[static_cast<std::size_t>(n - 1)], &end.x, cp, nullptr)))
      end = toVec(cp);
  }
  std::vector<float>& verts = m.cornerBuffer;
  int count = 0;
  if (dtStatusFailed(m.query->findStraightPath(&start.x, &end.x, polys.data(), n, verts.data(), nullptr, nullptr,
                                               &count, kMaxQueryPath)))
    return out;
  out.corners.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.corners.push_back(toVec(&verts[static_cast<std::size_t>(i) * 3]));
  out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return out;
}

NavQueryCounts NavSystem::queryCounts() const { return impl_->queryCounts; }

void NavSystem::resetQueryCounts() { impl_->queryCounts = {}; }

// At least one iteration per frame, so that a waiting search goes forward even when 0 or less is
// asked for.
void NavSystem::setPathBudget(int iterations) { impl_->budget = std::max(iterations, 1); }

int NavSystem::pathBudget() const { return impl_->budget; }

NavStats NavSystem::stats() const {
  NavStats s = impl_->stats;
  s.pendingPaths = static_cast<int>(impl_->requests.size());
  s.tiles = impl_->built() ? impl_->tiles.tileCount() : 0;
  s.polygons = impl_->built() ? impl_->tiles.polygonCount() : 0;
  return s;
}

// --- Builders and obstacles ------------------------------------------------------------------------------------

void NavSystem::builderEnabled(NavBuilder& builder) {
  Impl& m = *impl_;
  // Removing before adding keeps one entry per builder and moves it to the back, so a rebuild()
  // also makes this builder's settings the ones used. The old mesh stays in use until the next
  // flush.
  m.builders.erase(std::remove(m.builders.begin(), m.builders.end(), &builder), m.builders.end());
  m.builders.push_back(&builder);
  m.buildPending = true;
}

void NavSystem::builderDisabled(NavBuilder& builder) {
  Impl& m = *impl_;
  m.builders.erase(std::remove(m.builders.begin(), m.builders.end(), &builder), m.builders.end());
  if (m.built()) {
    m.tiles.clear();
    m.changed();
  }
  m.dirtyTiles.clear();
  // If another builder is still enabled, the next flush builds again with the settings of the one
  // now last.
  m.buildPending = !m.builders.empty();
}

void NavSystem::obstacleEnabled(NavObstacle& obstacle) {
  // Its box is read at the next flush, so that fields set right after creating it count.
  Impl& m = *impl_;
  Impl::Obstacle o;
  o.component = &obstacle;
  o.pending = true;
  m.obstaclesPending = true;
  // Sorted insertion gives the build the same carve order whatever the order of enabling.
  const auto key = creationKey(obstacle);
  auto it = std::lower_bound(m.obstacles.begin(), m.obstacles.end(), key,
                             [](const Impl::Obstacle& a, const std::pair<std::uint64_t, std::size_t>& k) {
                               return creationKey(*a.component) < k;
                             });
  m.obstacles.insert(it, std::move(o));
}

void NavSystem::obstacleDisabled(NavObstacle& obstacle) {
  Impl& m = *impl_;
  for (auto it = m.obstacles.begin(); it != m.obstacles.end(); ++it) {
    if (it->component != &obstacle) continue;
    // Only a box that has already been read can have cut the mesh. With a full build waiting,
    // marks would be thrown away anyway.
    if (!m.buildPending && !it->pending) m.markDirty(it->carve);
    m.obstacles.erase(it);
    return;
  }
}

// --- Agents ----------------------------------------------------------------------------------------------------

namespace {

Vec3 standingPoint(const NavAgent& a) { return a.transform().position() - Vec3(0, a.baseOffset, 0); }

// Writes the agent's mesh point to the object and remembers the result. The position is read back
// from the transform so that the next outside-move check compares like with like.
void place(NavAgent& a, detail::NavAgentCore& c) {
  Transform& t = a.transform();
  t.setPosition(c.position + Vec3(0, a.baseOffset, 0));
  c.placed = t.position();
  c.placedValid = true;
}

// Drops the path and the kept corners but leaves the destination, the corridor and a queued
// request alone; callers deal with those.
void clearPath(detail::NavAgentCore& c) {
  c.hasPath = false;
  c.cornerCount = -1;
  c.pathStatus = NavPathStatus::Invalid;
  c.distanceLeft = 0;
}

}  // namespace

void NavSystem::agentEnabled(NavAgent& agent) {
  Impl& m = *impl_;
  detail::NavAgentCore& c = *agent.core_;
  c.attached = false;
  c.velocity = Vec3(0);
  c.hasDestination = false;
  c.stopped = false;
  clearPath(c);
  c.placedValid = false;
  c.meshVersion = 0;  // attaches at the first sync
  const auto key = creationKey(agent);
  c.cornerAge = static_cast<int>(key.first % kCornerRefresh);  // agents take turns refreshing their corners
  auto it = std::lower_bound(
      m.agents.begin(), m.agents.end(), key,
      [](const AgentEntry& e, const std::pair<std::uint64_t, std::size_t>& k) { return creationKey(*e.agent) < k; });
  m.agents.insert(it, AgentEntry{&agent, &c});
  // A build still waiting may be waiting for sources of the same batch: attach once it has run.
  if (m.built() && !m.buildPending) syncAgent(agent);
}

void NavSystem::agentDisabled(NavAgent& agent) {
  Impl& m = *impl_;
  detail::NavAgentCore& c = *agent.core_;
  const AgentEntry self{&agent, &c};
  m.agents.erase(std::remove(m.agents.begin(), m.agents.end(), self), m.agents.end());
  if (c.queued) {
    // Only the front request can own the running search. If this agent holds it, the flag must
    // fall before the entry goes, or the next agent would be given this one's result.
    if (m.requests.front() == self) m.searchRunning = false;
    m.requests.erase(std::remove(m.requests.begin(), m.requests.end(), self), m.requests.end());
    c.queued = false;
  }
  c.attached = false;
  c.velocity = Vec3(0);
  c.hasDestination = false;
  c.placedValid = false;
  clearPath(c);
  c.corridor.reset(0, &c.position.x);
}

namespace {

// Puts the agent on the mesh at p (or takes it off when no mesh is near), dropping any path.
bool attachAt(NavSystem::Impl& m, float attachDistance, NavAgent& a, detail::NavAgentCore& c, const Vec3& p) {
  dtPolyRef ref = 0;
  Vec3 q;
  clearPath(c);
  // After a failed snap the agent stays off the mesh until the version changes or it is warped. A
  // destination it has is kept, and syncAgent() plans for it once it attaches again.
  if (!m.snap(p, attachDistance, ref, q)) {
    c.attached = false;
    c.velocity = Vec3(0);
    c.corridor.reset(0, &p.x);
    return false;
  }
  c.corridor.reset(ref, &q.x);
  c.position = q;
  c.attached = true;
  place(a, c);
  return true;
}

// Queues a path request. A request already waiting keeps its place (its ends are read when its search begins). A
// search already running goes on when only the destination moved (a destination set every frame must not starve
// it): its result is checked against the destination when it ends. `restart` begins the search again, for when
// the agent itself was put somewhere else.
void requestPath(NavSystem::Impl& m, NavAgent& a, detail::NavAgentCore& c, bool restart) {
  if (!c.queued) {
    m.requests.push_back(AgentEntry{&a, &c});
    c.queued = true;
  } else if (restart && m.requests.front().agent == &a) {
    m.searchRunning = false;
  }
}

// On failure the old target and reference stay as they were; the caller decides whether to give
// the destination up.
bool resnapTarget(NavSystem::Impl& m, float destinationDistance, detail::NavAgentCore& c) {
  dtPolyRef ref = 0;
  Vec3 q;
  if (!m.snap(c.target, destinationDistance, ref, q)) return false;
  c.targetRef = ref;
  c.target = q;
  return true;
}

}  // namespace

// Brings one agent up to date with the current mesh, at most once per version. An agent that is
// off the mesh or whose polygon is gone attaches anew; otherwise only the target and the path are
// checked. Must run after flush(), and before the corridor is used, because a changed tile makes
// the old references to its polygons invalid.
void NavSystem::syncAgent(NavAgent& agent) {
  Impl& m = *impl_;
  detail::NavAgentCore& c = *agent.core_;
  if (c.meshVersion == m.version) return;
  // Stored before the early returns, so an agent that cannot attach does not try again each frame,
  // only after the next change of mesh.
  c.meshVersion = m.version;
  if (!m.built()) {
    c.attached = false;
    c.velocity = Vec3(0);
    clearPath(c);
    return;
  }
  const dtNavMesh& mesh = *m.mesh();
  if (!c.attached || !mesh.isValidPolyRef(c.corridor.getFirstPoly())) {
    // An agent already on the mesh goes by its own mesh point; one off the mesh goes by where its
    // object stands.
    const Vec3 at = c.attached ? c.position : standingPoint(agent);
    if (!attachAt(m, attachDistance, agent, c, at)) return;
    if (c.hasDestination) {
      if (resnapTarget(m, destinationDistance, c))
        requestPath(m, agent, c, true);
      else
        c.hasDestination = false;
    }
    return;
  }
  if (!c.hasDestination) return;
  bool replan = false;
  if (!mesh.isValidPolyRef(c.targetRef)) {
    if (!resnapTarget(m, destinationDistance, c)) {
      c.hasDestination = false;
      clearPath(c);
      return;
    }
    replan = true;
  }
  if (c.hasPath && !c.corridor.isValid(c.corridor.getPathCount(), m.query, &m.filter)) {
    // Walk on over what is left while the new path is planned.
    c.corridor.trimInvalidPath(c.corridor.getFirstPoly(), &c.position.x, m.query, &m.filter);
    replan = true;
  }
  // Coming to rest clears hasPath but keeps the destination, so an agent already at its path's end
  // plans again too. A target that was out of reach may be reachable on the new mesh.
  if (replan || !c.hasPath) requestPath(m, agent, c, true);
}

bool NavSystem::agentSetDestination(NavAgent& agent, const Vec3& target) {
  Impl& m = *impl_;
  detail::NavAgentCore& c = *agent.core_;
  auto refuse = [&](const char* why) {
    if (!c.warned) {
      c.warned = true;
      log::warn("NavAgent on \"" + agent.name() + "\": destination refused, " + why);
    }
    return false;
  };
  if (!agent.isActiveAndEnabled()) return refuse("the agent is disabled");
  // The order matters: flush() makes the mesh current, syncAgent() makes the agent's state fit it,
  // and only then is the target snapped, so that all references belong to one mesh.
  flush();
  syncAgent(agent);
  if (!c.attached) return refuse("the agent is not on the navigation mesh");
  dtPolyRef ref = 0;
  Vec3 q;
  if (!m.snap(target, destinationDistance, ref, q)) return refuse("no navigation mesh near the destination");
  c.hasDestination = true;
  c.target = q;
  c.targetRef = ref;
  // Only a complete path qualifies: a partial one ends short of its target. A queued request must
  // not be bypassed either, since it will replace this path.
  if (c.hasPath && !c.queued && c.pathStatus == NavPathStatus::Complete && ref == c.corridor.getLastPoly()) {
    // Still on the path's last polygon: move the path's end instead of searching again.
    c.corridor.moveTargetPosition(&q.x, m.query, &m.filter);
    return true;
  }
  requestPath(m, agent, c, false);
  return true;
}

bool NavSystem::agentWarp(NavAgent& agent, const Vec3& position) {
  Impl& m = *impl_;
  detail::NavAgentCore& c = *agent.core_;
  if (!agent.isActiveAndEnabled()) return false;
  flush();
  syncAgent(agent);
  dtPolyRef ref = 0;
  Vec3 q;
  if (!m.snap(position, attachDistance, ref, q)) return false;
  // The corridor shrinks to the one polygon under the new point. The destination survives, and the
  // request below starts its search afresh from here.
  c.corridor.reset(ref, &q.x);
  c.position = q;
  c.attached = true;
  c.velocity = Vec3(0);
  clearPath(c);
  place(agent, c);
  if (c.hasDestination) requestPath(m, agent, c, true);
  return true;
}

void NavSystem::agentResetPath(NavAgent& agent) {
  Impl& m = *impl_;
  detail::NavAgentCore& c = *agent.core_;
  if (c.queued) {
    const AgentEntry self{&agent, &c};
    if (m.requests.front() == self) m.searchRunning = false;
    m.requests.erase(std::remove(m.requests.begin(), m.requests.end(), self), m.requests.end());
    c.queued = false;
  }
  c.hasDestination = false;
  clearPath(c);
  // The corridor is cut to the agent's own polygon rather than emptied, because moveAgent() still
  // moves along it while the agent slows down.
  if (c.attached) c.corridor.reset(c.corridor.getFirstPoly(), &c.position.x);
}

// --- The navigation phase --------------------------------------------------------------------------------------

namespace {

// Serves requests from the front until the frame's iterations are used up. A search that does not
// finish stays at the front and goes on next frame. With a budget of 100, one that takes 30 leaves
// 70 for those behind it, so several short paths can be served in one frame.
void servePaths(NavSystem::Impl& m, float destinationDistance, NavStats& stats) {
  int left = m.budget, spent = 0, served = 0;
  std::vector<dtPolyRef>& path = m.polyBuffer;
  auto pop = [&] {
    m.requests.front().core->queued = false;
    m.requests.pop_front();
    m.searchRunning = false;
    ++served;
  };
  while (!m.requests.empty() && left > 0) {
    // A copy, because pop() removes the front entry while the agent is still needed below.
    const AgentEntry e = m.requests.front();
    detail::NavAgentCore& c = *e.core;
    if (!m.searchRunning) {
      // The agent may have lost its place or its destination while waiting; such a request is
      // dropped without spending budget.
      if (!m.built() || !c.attached || !c.hasDestination) {
        pop();
        continue;
      }
      if (!m.mesh()->isValidPolyRef(c.targetRef) && !resnapTarget(m, destinationDistance, c)) {
        clearPath(c);
        pop();
        continue;
      }
      const dtStatus st =
          m.sliced->initSlicedFindPath(c.corridor.getFirstPoly(), c.targetRef, &c.position.x, &c.target.x, &m.filter);
      if (dtStatusFailed(st)) {
        clearPath(c);
        pop();
        continue;
      }
      // The ends are recorded because the agent may walk on and the destination may move before
      // the search finishes, perhaps frames later.
      c.searchStart = c.position;
      c.searchTarget = c.target;
      c.searchTargetRef = c.targetRef;
      m.searchRunning = true;
    }
    int done = 0;
    dtStatus st = m.sliced->updateSlicedFindPath(left, &done);
    left -= done;
    spent += done;
    if (dtStatusInProgress(st)) break;  // out of budget: carries over
    int n = 0;
    // setCorridor needs a count below the corridor's capacity of 512, hence at most 511 polygons.
    if (dtStatusSucceed(st)) st = m.sliced->finalizeSlicedFindPath(path.data(), &n, detail::NavAgentCore::kMaxPath - 1);
    // Popped before the result is looked at, so that requestPath() further down can queue the same
    // agent again, this time at the back.
    pop();
    if (dtStatusFailed(st) || n == 0) {
      clearPath(c);
      continue;
    }
    const dtPolyRef last = path[static_cast<std::size_t>(n - 1)];
    // Marks a path cut off at 511 polygons. Its last polygon is not the target's, so it also
    // counts as partial; moveAgent() asks for the rest once fewer than 256 remain.
    c.truncated = (st & DT_BUFFER_TOO_SMALL) != 0;
    const bool partial = (st & DT_PARTIAL_RESULT) || last != c.searchTargetRef;
    Vec3 end = c.searchTarget;
    if (partial) {
      float cp[3];
      if (dtStatusSucceed(m.query->closestPointOnPoly(last, &c.searchTarget.x, cp, nullptr))) end = toVec(cp);
    }
    // The path starts where the search began; bring its start along to where the agent has walked since.
    c.corridor.reset(path[0], &c.searchStart.x);
    c.corridor.setCorridor(&end.x, path.data(), n);
    if (math::distance(c.position, c.searchStart) > 1e-4f) {
      c.corridor.movePosition(&c.position.x, m.query, &m.filter);
      c.position = toVec(c.corridor.getPos());
    }
    c.hasPath = true;
    c.pathStatus = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    // A straight-line first value; moveAgent() replaces it with the length along the corners.
    c.distanceLeft = math::distance(c.position, end);
    if (c.targetRef != c.searchTargetRef || math::distance(c.target, c.searchTarget) > 1e-3f) {
      // The destination moved while this search ran.
      if (!partial && c.targetRef == last)
        c.corridor.moveTargetPosition(&c.target.x, m.query, &m.filter);
      else
        requestPath(m, *e.agent, c, false);
    }
  }
  stats.iterationsLastFrame = spent;
  stats.pathsServedLastFrame = served;
}

// Moves one agent by one frame: takes in outside moves, finds the corners ahead, picks a wanted
// velocity, limits the change to it, slides the corridor along and writes the transform. An agent
// without a path runs through the same steps with a wanted velocity of zero, and so brakes to a
// halt.
void moveAgent(NavSystem::Impl& m, float attachDistance, NavAgent& a, detail::NavAgentCore& c, float dt) {
  if (!c.attached) return;
  Transform& t = a.transform();
  if (c.placedValid && math::distance(t.position(), c.placed) > kPlacedTolerance) {
    // Moved from outside: follow along the surface when near, else start over where it was put.
    c.cornerCount = -1;
    const Vec3 p = standingPoint(a);
    if (math::distance(p, c.position) <= attachDistance) {
      c.corridor.movePosition(&p.x, m.query, &m.filter);
      c.position = toVec(c.corridor.getPos());
      place(a, c);
    } else {
      const bool had = c.hasDestination;
      if (!attachAt(m, attachDistance, a, c, p)) return;
      if (had) requestPath(m, a, c, true);
    }
  }
  // Outside moves are handled above even when no time passes; below, dt is a divisor and must be
  // positive.
  if (dt <= 0) return;
  if (c.stopped) {
    c.velocity = Vec3(0);
    return;
  }

  Vec3 desired(0);
  float remaining = 0;
  bool endKnown = false;
  if (c.hasPath) {
    float* corners = c.corners;
    unsigned char* flags = c.cornerFlags;
    int n = c.cornerCount;
    const Vec3 target = toVec(c.corridor.getTarget());
    // The kept corners hold only for the same target, mesh version and polygon path. A cornerCount
    // of -1 fails the first test and forces a new search.
    const bool sameCorridor = n >= 0 && target == c.cornerTarget && c.meshVersion == c.cornerMesh &&
                              c.cornerPathIs(c.corridor.getPath(), c.corridor.getPathCount());
    const bool nearCorner = n > 0 && (corners[0] - c.position.x) * (corners[0] - c.position.x) +
                                             (corners[2] - c.position.z) * (corners[2] - c.position.z) <
                                         kCornerNear * kCornerNear;
    // The age goes up only when neither earlier test asks for a refresh. Set to 0 by a refresh, it
    // reaches 8 on the eighth frame after it.
    if (!sameCorridor || nearCorner || ++c.cornerAge >= kCornerRefresh) {
      c.cornerAge = 0;
      dtPolyRef refs[kMaxCorners];
      n = c.corridor.findCorners(corners, flags, refs, kMaxCorners, m.query, &m.filter);
      if (n > 0) {
        // The corners follow from the position, the target and the path: while a shortcut leaves the path
        // as it was (already straight), they stay as they were.
        dtPolyRef before[detail::NavAgentCore::kMaxPath];
        const int count = c.corridor.getPathCount();
        std::copy(c.corridor.getPath(), c.corridor.getPath() + count, before);
        // Aims the shortcut at the second corner when there is one, past the turn just ahead,
        // otherwise at the only one.
        const int next = std::min(1, n - 1);
        c.corridor.optimizePathVisibility(&corners[next * 3], kOptimizeRange * a.radius, m.query, &m.filter);
        if (c.corridor.getPathCount() != count || !std::equal(before, before + count, c.corridor.getPath()))
          n = c.corridor.findCorners(corners, flags, refs, kMaxCorners, m.query, &m.filter);
      }
      c.cornerCount = n;
      c.cornerTarget = target;
      c.cornerMesh = c.meshVersion;
      c.keepCornerPath(c.corridor.getPath(), c.corridor.getPathCount());
    }
    // At most four corners are kept, so on a long path the last one may not be the end. No corners
    // at all means the agent already stands at the end.
    endKnown = n == 0 || (flags[n - 1] & DT_STRAIGHTPATH_END);
    Vec3 from = c.position;
    for (int i = 0; i < n; ++i) {
      const Vec3 p = toVec(&corners[i * 3]);
      remaining += math::distance(from, p);
      from = p;
    }
    // A straight line from the last corner stands in for the part of the path not yet turned into
    // corners.
    if (!endKnown) remaining += math::distance(from, toVec(c.corridor.getTarget()));
    const float stopAt = std::max(a.stoppingDistance, kArrived);
    if (n > 0 && !(endKnown && remaining <= stopAt)) {
      Vec3 dir = toVec(&corners[0]) - c.position;
      // Steering is done in the ground plane; the height comes from the mesh when the corridor
      // moves.
      dir.y = 0;
      dir = math::normalize(dir);
      float top = std::max(a.speed, 0.0f);
      // The highest speed that can still brake to zero in the distance left is sqrt(2 * a * d).
      // With the default acceleration of 8 and 0.5 m to go, that is about 2.83 m/s; the default
      // speed of 3.5 starts to be held back at about 0.77 m.
      if (endKnown)
        top = std::min(
            top, std::sqrt(2.0f * std::max(a.acceleration, 0.0f) * std::max(remaining - a.stoppingDistance, 0.0f)));
      desired = dir * top;
    }
  }

  Vec3 v = c.velocity;
  v.y = 0;
  Vec3 dv = desired - v;
  // At 8 m/s² and a dt of 0.02 the velocity changes by at most 0.16 m/s in a frame, so reaching
  // 3.5 m/s from rest takes 22 frames. Since it limits the whole difference vector, turning uses
  // up the same allowance.
  const float maxDv = std::max(a.acceleration, 0.0f) * dt;
  const float dvLen = math::magnitude(dv);
  if (dvLen > maxDv) dv *= maxDv / dvLen;
  v += dv;
  Vec3 step = v * dt;
  float stepLen = math::magnitude(step);
  if (c.hasPath && endKnown && stepLen > remaining) {
    // Never past the end: the agent arrives and its velocity is what it took to get there.
    step *= remaining / stepLen;
    stepLen = remaining;
    v = step / dt;
  }
  if (stepLen > 0) {
    const Vec3 goal = c.position + step;
    // The corridor keeps the move on the mesh: a goal beyond an edge ends at the boundary, so the
    // position is read back instead of taken from the goal.
    c.corridor.movePosition(&goal.x, m.query, &m.filter);
    c.position = toVec(c.corridor.getPos());
  }
  c.velocity = v;
  if (c.hasPath && c.truncated && !c.queued && c.corridor.getPathCount() < detail::NavAgentCore::kMaxPath / 2)
    requestPath(m, a, c, false);
  if (c.hasPath) {
    c.distanceLeft = std::max(remaining - stepLen, 0.0f);
    // Both tests are needed: an agent that is near enough but still moving keeps its path until it
    // has braked.
    if (endKnown && c.distanceLeft <= std::max(a.stoppingDistance, kArrived) && math::magnitude(v) < 1e-3f)
      c.hasPath = false;  // at rest at the end; pathStatus keeps telling how it ended
  }

  const Vec3 flat(v.x, 0, v.z);
  bool turns = false;
  Quat facing;
  // Below about 1 mm/s the direction means little, so the object keeps its facing.
  if (math::sqrMagnitude(flat) > 1e-6f && a.angularSpeed > 0) {
    const Quat want = math::lookRotation(flat);
    // Facing the way it already faces is no change: the transform (and what mirrors it) stays as it is.
    const Quat now = t.rotation();
    // At 120 degrees per second and a dt of 0.02 the turn is at most 2.4 degrees.
    facing = math::rotateTowards(now, want, a.angularSpeed * dt);
    turns = facing != now;
  }
  if (turns && stepLen > 0) {
    // One change of the transform for both, so its subtree is told once.
    t.setPose(c.position + Vec3(0, a.baseOffset, 0), facing);
    c.placed = t.position();
    c.placedValid = true;
  } else if (turns) {
    // The position is not written, so the remembered one stays right.
    t.setRotation(facing);
  } else if (stepLen > 0) {
    place(a, c);
  }
}

}  // namespace

void NavSystem::onNavigation(float dt) {
  Impl& m = *impl_;
  // Obstacles that moved or were resized since the last frame cut their new place.
  for (Impl::Obstacle& o : m.obstacles) {
    // A box not read yet has no old corners to compare; flush() reads it.
    if (o.pending) continue;
    Vec3 now[8];
    o.component->worldCorners(now);
    bool moved = false;
    for (int i = 0; i < 8 && !moved; ++i) moved = math::distance(now[i], o.corners[i]) > kCarveTolerance;
    if (!moved) continue;
    // The old place is marked before the carve is replaced and the new place after it, so the hole
    // left behind closes and the new one opens in the same flush.
    m.markDirty(o.carve);
    std::copy(std::begin(now), std::end(now), std::begin(o.corners));
    o.carve = m.carveOf(o.corners, m.carveSettings());
    m.markDirty(o.carve);
  }
  flush();
  // All agents are synced before any path is served, so a search starts from a polygon of the
  // present mesh.
  for (const AgentEntry& e : m.agents) syncAgent(*e.agent);
  servePaths(m, destinationDistance, m.stats);
  for (size_t i = 0; i < m.agents.size(); ++i) {
    if (i + 1 < m.agents.size()) {
      // Asks for the next agent's data early, so that it may be in the cache when its turn comes;
      // the result does not depend on it.
      prefetch(m.agents[i + 1].core, 2);
      prefetch(m.agents[i + 1].agent);
    }
    const AgentEntry& e = m.agents[i];
    moveAgent(m, attachDistance, *e.agent, *e.core, dt);
  }
}

}  // namespace eng
