#pragma once
// The one list of engine modules whose classes content can name. Drivers and tools call this once, before
// the game folders register theirs; every module's registration is idempotent.
namespace eng {
void registerEngineTypes();
}  // namespace eng
