#pragma once
// ChapterConditionable: a scene object that belongs to one chapter and/or one army's campaign; elsewhere it
// is destroyed as the scene is created. The component has no further use and removes itself either way.
#include "engine/runtime/object.hpp"

namespace eng {
template <class T>
class Binder;
}

namespace game {

class ChapterConditionable : public eng::Component {
 public:
  // Campaigns by SavedValues._Faction numbering, or either.
  enum class Campaign { BritishCampaign = 0, GermanCampaign = 1, AnyCampaign = 2 };

  int _KeepInChapter = 0;  // 0: any chapter
  Campaign _KeepInCampaign = Campaign::AnyCampaign;

  void onCreate() override;

  static void registerNames();
  static void describe(eng::Binder<ChapterConditionable>& b);
};

}  // namespace game
