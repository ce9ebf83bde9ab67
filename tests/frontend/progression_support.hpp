#pragma once
// The front-end fixture with a list of ranks and avatars built in code: 30 insignia and 8 avatar pictures
// named after their place, and rank names with characters outside ASCII ("četař 1" … "četař 30"), so
// upper case by character shows.
#include <memory>
#include <string>

#include "core/game_types.hpp"
#include "core/ranks_avatars_list.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_slider.hpp"
#include "frontend/localization_text.hpp"
#include "tests/frontend/support.hpp"

namespace game::testing {

class ProgressionTest : public FrontendTest {
 protected:
  void SetUp() override {
    registerGameTypes();  // messages and calls by name go through the class descriptions
    FrontendTest::SetUp();
    eng::Object* o = runtime().createObject("RanksAvatarsList");
    ranks_ = o->addComponent<RanksAvatarsList>();
    for (int i = 0; i < 30; ++i) {
      ranks_->_RankList.push_back(sprite("rank " + std::to_string(i)));
      LocalizationText* name = runtime().createObject("Rank " + std::to_string(i), o)->addComponent<LocalizationText>();
      name->_EnglishText = "četař " + std::to_string(i + 1);
      ranks_->_RankNames.push_back(name);
    }
    for (int i = 0; i < 8; ++i) ranks_->_AvatarsList.push_back(sprite("avatar " + std::to_string(i)));
  }

  static std::shared_ptr<eng::Sprite> sprite(const std::string& name) {
    auto s = std::make_shared<eng::Sprite>();
    s->name = name;
    return s;
  }
  static std::string pictureOf(const eng::UiImage* image) {
    return image && image->sprite ? image->sprite->name : std::string("none");
  }

  template <class T>
  T* widget(eng::Object* parent, const std::string& name) {
    return runtime().createObject(name, parent)->addComponent<T>();
  }
  eng::UiSlider* slider(eng::Object* parent, const std::string& name) { return widget<eng::UiSlider>(parent, name); }

  RanksAvatarsList* ranks_ = nullptr;
};

}  // namespace game::testing
