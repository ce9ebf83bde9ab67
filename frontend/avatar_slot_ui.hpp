#pragma once
// The avatars of the profile screen. AvatarSlotUI is one selectable avatar that unlocks at a level: a
// locked one asks the popup to say which rank unlocks it, an unlocked one is equipped and saved.
// AvatarPopupManager (static Instance, the last one created) is that popup and holds the profile
// screen's large avatar; the slots work without it.
#include <memory>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
struct Sprite;
class UiButton;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

class RanksAvatarsList;

enum class AvatarUnlockType { PlayerLevel = 0 };

class AvatarSlotUI : public eng::Component {
 public:
  int _AvatarIndex = 0;
  AvatarUnlockType _UnlockType = AvatarUnlockType::PlayerLevel;
  int _UnlockValue = 1;  // the level that unlocks it
  eng::Ref<eng::UiImage> _MainImage;
  eng::Ref<eng::Object> _ActiveFrame;
  eng::Ref<eng::Object> _ActiveCheckmark;
  eng::Ref<eng::Object> _LockedOverlay;
  eng::Ref<eng::Object> _LockIcon;
  eng::Ref<eng::UiText> _UnlockLevelText;
  eng::Ref<RanksAvatarsList> _RanksAvatarsList;
  eng::Ref<eng::UiImage> _RankInsignia;
  eng::Ref<eng::UiButton> _Button;

  // An unlock type this build does not know counts as locked, with a warning.
  bool IsUnlocked() const;
  void RefreshState();
  void OnClickEquip();  // bound to the slot's button

  void onEnable() override { RefreshState(); }

  static void describe(eng::Binder<AvatarSlotUI>& b);
};

class AvatarPopupManager : public eng::Component {
 public:
  static inline eng::Ref<AvatarPopupManager> Instance;

  eng::Ref<eng::Object> _PopupPanel;
  eng::Ref<eng::UiImage> _MainAvatarImage;  // the profile screen's large avatar
  eng::Ref<eng::UiImage> _AvatarImage;
  eng::Ref<eng::UiText> _UnlockLevelText;
  eng::Ref<RanksAvatarsList> _RanksAvatarsList;
  eng::Ref<eng::UiImage> _RankInsignia;

  void ShowPopup(const std::shared_ptr<eng::Sprite>& avatar, int unlockLevel);
  void ClosePopup();  // bound to the popup's button

  void onCreate() override { Instance = this; }
  void onStart() override;

  static void describe(eng::Binder<AvatarPopupManager>& b);
};

}  // namespace game
