/*
 * Draws the avatar slots from the saved player level and avatar index, and handles a tap on one. A
 * tap on a locked slot opens the popup with the unlocking rank and changes nothing saved; a tap on
 * an unlocked slot writes the index, saves, and then updates the large picture, the slots and the
 * profile display. The saved index is the shared state: a slot keeps no equipped flag of its own,
 * so RefreshState can be repeated freely and has to follow a change to the index.
 */
#include "frontend/avatar_slot_ui.hpp"

#include <algorithm>
#include <string>

#include "core/game_controller.hpp"
#include "core/ranks_avatars_list.hpp"
#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/methods.hpp"
#include "engine/platform/text_case.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/audio_manager.hpp"
#include "frontend/player_profile_updater.hpp"

namespace game {

namespace {

void setShown(const eng::Ref<eng::Object>& o, bool shown) {
  if (eng::Object* obj = o.get()) obj->setActive(shown);
}

// One of the audio manager's sounds at the origin; nothing without a hub or a manager.
void playAtOrigin(eng::Ref<eng::Object> AudioManager::*sound) {
  const GameController* hub = GameController::_I.get();
  if (const AudioManager* audio = hub ? hub->_AudioManager.get() : nullptr) AudioManager::CreateSoundAtOrigin(audio->*sound);
}

// The rank that unlocks at `level`, capped at the last insignia; below 0 for a level below 1.
int unlockRank(const RanksAvatarsList& ranks, int level) {
  // Levels count from 1 and ranks from 0. With 10 insignia, level 4 gives 3, level 25 is capped to
  // 9 and level 0 gives -1; an empty list gives at most -1.
  return std::min(level - 1, static_cast<int>(ranks._RankList.size()) - 1);
}

}  // namespace

bool AvatarSlotUI::IsUnlocked() const {
  switch (_UnlockType) {
    case AvatarUnlockType::PlayerLevel:
      // The bound is inclusive: with _UnlockValue 5, level 4 is locked and level 5 is unlocked.
      return SavedValues::_PlayerLevel >= _UnlockValue;
  }
  eng::log::warn("Neznámý typ odemčení '" + std::to_string(static_cast<int>(_UnlockType)) + "' pro AvatarSlotUI '" +
                 object().name() + "'. Považuji za zamčené.");
  return false;
}

void AvatarSlotUI::RefreshState() {
  const bool locked = !IsUnlocked();
  setShown(_LockedOverlay, locked);
  setShown(_LockIcon, locked);
  if (const RanksAvatarsList* ranks = _RanksAvatarsList.get()) {
    const int r = unlockRank(*ranks, _UnlockValue);
    if (r >= 0) {
      // The index is capped by the insignia list, not by the names, so a shorter name list needs
      // its own check; the insignia is still requested then.
      if (r < static_cast<int>(ranks->_RankNames.size()) && _UnlockLevelText.get())
        _UnlockLevelText->text = ranks->rankName(r);
      ranks->showRank(_RankInsignia.get(), r);
    }
  } else if (eng::UiText* t = _UnlockLevelText.get()) {
    // Without a ranks list the plain level number stands in for the rank name.
    t->text = std::to_string(_UnlockValue);
  }
  const bool equipped = _AvatarIndex == SavedValues::_PlayerAvatarIndex;
  setShown(_ActiveFrame, equipped);
  setShown(_ActiveCheckmark, equipped);
  if (const RanksAvatarsList* ranks = _RanksAvatarsList.get()) ranks->showAvatar(_MainImage.get(), _AvatarIndex);
}

void AvatarSlotUI::OnClickEquip() {
  const RanksAvatarsList* ranks = _RanksAvatarsList.get();
  // May be null, as it is without a ranks list; the locked path then hands the popup an empty
  // sprite, while the equip path leaves the large picture as it was.
  const std::shared_ptr<eng::Sprite>* picture = ranks ? ranks->avatar(_AvatarIndex) : nullptr;
  if (!IsUnlocked()) {
    playAtOrigin(&AudioManager::_Pop);
    if (AvatarPopupManager* popup = AvatarPopupManager::Instance.get())
      popup->ShowPopup(picture ? *picture : nullptr, _UnlockValue);
    return;
  }
  // The index is set before the save and the refreshes below, since the save call takes no
  // argument and each slot compares itself with this value.
  SavedValues::_PlayerAvatarIndex = _AvatarIndex;
  SaveGame::Save();
  if (AvatarPopupManager* popup = AvatarPopupManager::Instance.get())
    if (eng::UiImage* main = popup->_MainAvatarImage.get(); main && picture) main->sprite = *picture;
  playAtOrigin(&AudioManager::_Click);
  // The other slots are refreshed along with this one, so that the slot equipped before drops its
  // frame and checkmark.
  for (AvatarSlotUI* slot : eng::findObjectsOfType<AvatarSlotUI>(true)) slot->RefreshState();
  if (PlayerProfileUpdater* profile = eng::findObjectOfType<PlayerProfileUpdater>())
    eng::callByName(profile->object(), "UpdateProfile");
}

// Hides the panel at the start, whatever state content left it in.
void AvatarPopupManager::onStart() { setShown(_PopupPanel, false); }

void AvatarPopupManager::ShowPopup(const std::shared_ptr<eng::Sprite>& avatar, int unlockLevel) {
  setShown(_PopupPanel, true);
  if (eng::UiImage* image = _AvatarImage.get()) image->sprite = avatar;
  if (const RanksAvatarsList* ranks = _RanksAvatarsList.get()) {
    const int r = unlockRank(*ranks, unlockLevel);
    if (eng::UiText* t = _UnlockLevelText.get()) t->text = eng::toUpperUtf8(ranks->rankName(r));
    ranks->showRank(_RankInsignia.get(), r);
  } else if (eng::UiText* t = _UnlockLevelText.get()) {
    t->text = std::to_string(unlockLevel);
  }
}

void AvatarPopupManager::ClosePopup() {
  playAtOrigin(&AudioManager::_Click);
  setShown(_PopupPanel, false);
}

void AvatarSlotUI::describe(eng::Binder<AvatarSlotUI>& b) {
  using A = AvatarSlotUI;
  b.base<eng::Component>()
      .field("_AvatarIndex", &A::_AvatarIndex)
      .field("_UnlockType", &A::_UnlockType)
      .field("_UnlockValue", &A::_UnlockValue)
      .field("_MainImage", &A::_MainImage)
      .field("_ActiveFrame", &A::_ActiveFrame)
      .field("_ActiveCheckmark", &A::_ActiveCheckmark)
      .field("_LockedOverlay", &A::_LockedOverlay)
      .field("_LockIcon", &A::_LockIcon)
      .field("_UnlockLevelText", &A::_UnlockLevelText)
      .field("_RanksAvatarsList", &A::_RanksAvatarsList)
      .field("_RankInsignia", &A::_RankInsignia)
      .field("_Button", &A::_Button)
      .method("OnClickEquip", &A::OnClickEquip)
      .method("RefreshState", &A::RefreshState);
}

void AvatarPopupManager::describe(eng::Binder<AvatarPopupManager>& b) {
  using P = AvatarPopupManager;
  b.base<eng::Component>()
      .field("_PopupPanel", &P::_PopupPanel)
      .field("_MainAvatarImage", &P::_MainAvatarImage)
      .field("_AvatarImage", &P::_AvatarImage)
      .field("_UnlockLevelText", &P::_UnlockLevelText)
      .field("_RanksAvatarsList", &P::_RanksAvatarsList)
      .field("_RankInsignia", &P::_RankInsignia)
      .method("ClosePopup", &P::ClosePopup);
}

}  // namespace game
