/*
 * Each of the three buttons passes the gate in choose() and ends in goOn(), which hands control to
 * the scene flow; they differ only in what they do in between. The gate closes before any other
 * work, so a quick second press cannot save again or load the next scene twice. RateNow() and
 * RateNever() write the same mark, so the stored value does not tell which of them was pressed.
 */
#include "frontend/rate_game_controller.hpp"

#include <string>

#include "core/save_game.hpp"
#include "core/saved_values.hpp"
#include "core/scenes_controller.hpp"
#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/content/content.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace game {

namespace {
constexpr const char* kStorePageKey = "storePageUrl";

void showText(const eng::Ref<eng::UiText>& text, bool on) {
  if (eng::UiText* t = text.get()) t->object().setActive(on);
}
}  // namespace

std::string RateGameController::storePageUrl() {
  const eng::Content* content = eng::Content::current();
  if (!content) return {};
  const eng::Json& project = content->project().raw;
  const auto it = project.find(kStorePageKey);
  if (it == project.end()) return {};
  // Missing content or a missing key returns empty without a message, since the setting is
  // optional; a value of the wrong type is a mistake in the project file and is logged.
  if (!it->is_string()) {
    eng::log::error(std::string("project.json: ") + kStorePageKey + ": expected a text");
    return {};
  }
  return it->get<std::string>();
}

void RateGameController::onStart() {
  showText(_AndroidText, true);
  showText(_iOStext, false);
}

bool RateGameController::choose() {
  if (_Choosed) return false;
  _Choosed = true;
  return true;
}

void RateGameController::goOn() {
  if (ScenesController* flow = _ScenesController.get()) flow->LoadLevelFromRateGame();
}

void RateGameController::RateNow() {
  if (!choose()) return;
  SavedValues::_GameRated = 1;
  // Saved before the store page opens, so the mark is kept even if the player does not come back
  // to the game.
  SaveGame::Save();
  // A missing address or opener skips only the page; the game still goes on to the next scene.
  if (const std::string url = storePageUrl(); !url.empty())
    if (eng::UrlOpener* opener = eng::urlOpener()) opener->open(url);
  goOn();
}

void RateGameController::RateLater() {
  if (!choose()) return;
  goOn();
}

void RateGameController::RateNever() {
  if (!choose()) return;
  SavedValues::_GameRated = 1;
  SaveGame::Save();
  goOn();
}

void RateGameController::describe(eng::Binder<RateGameController>& b) {
  using R = RateGameController;
  b.base<eng::Component>()
      .field("_ScenesController", &R::_ScenesController)
      .field("_RatingText", &R::_RatingText)
      .field("_AndroidText", &R::_AndroidText)
      .field("_iOStext", &R::_iOStext)
      .field("_Choosed", &R::_Choosed)
      .method("RateNow", &R::RateNow)
      .method("RateLater", &R::RateLater)
      .method("RateNever", &R::RateNever);
}

}  // namespace game
