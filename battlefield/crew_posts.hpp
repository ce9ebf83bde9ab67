#pragma once
// Where a field gun's crew stands: the five posts of a gun's crewPositions, the same on the AI gun and on
// the player's gun. Each of the two crew members has its own aim and push post, chosen by its crew index
// (0 or 1); the reload post is shared by whoever fetches the shell.
namespace game::crew_posts {

inline constexpr int kCount = 5;
inline constexpr int kAimOfCrewIndex0 = 0;
inline constexpr int kAimOfCrewIndex1 = 1;
inline constexpr int kReload = 2;
inline constexpr int kPushOfCrewIndex1 = 3;
inline constexpr int kPushOfCrewIndex0 = 4;

// The push posts run the other way round from the aim posts, so each member pushes on its own side.
constexpr int aimPostOf(int crewIndex) { return crewIndex; }
constexpr int pushPostOf(int crewIndex) { return kPushOfCrewIndex0 - crewIndex; }

static_assert(aimPostOf(0) == kAimOfCrewIndex0 && aimPostOf(1) == kAimOfCrewIndex1);
static_assert(pushPostOf(0) == kPushOfCrewIndex0 && pushPostOf(1) == kPushOfCrewIndex1);

}  // namespace game::crew_posts
