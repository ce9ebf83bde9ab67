/*
 * Gives each Handled object a slot in gHandleTable, reusing the most recently freed one first.
 * Destruction clears the target and raises the generation before the slot is freed, so a
 * generation noted earlier no longer matches.
 */
#include "engine/runtime/ref.hpp"

namespace eng::detail {

namespace {
std::vector<uint32_t>& freeSlots() {
  static std::vector<uint32_t> slots;
  return slots;
}
}  // namespace

Handled::Handled() {
  auto& freeList = freeSlots();
  if (!freeList.empty()) {
    handleIndex_ = freeList.back();
    freeList.pop_back();
  } else {
    handleIndex_ = uint32_t(gHandleTable.size());
    gHandleTable.push_back({});
  }
  gHandleTable[handleIndex_].target = this;
}

Handled::~Handled() {
  HandleSlot& s = gHandleTable[handleIndex_];
  s.target = nullptr;
  ++s.generation;
  if (s.generation == 0) s.generation = 1;  // 0 is never a live generation
  freeSlots().push_back(handleIndex_);
}

}  // namespace eng::detail
