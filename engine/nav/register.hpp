#pragma once

namespace eng {

// Makes the navigation classes known to content: NavSource, NavBuilder (with its NavBuildSettings), NavObstacle
// and NavAgent. Idempotent.
void registerNavTypes();

}  // namespace eng
