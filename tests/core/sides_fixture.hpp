#pragma once
// A battle scene around the hub with both sides: "Ally" and "Enemy" objects, each with its side controller
// and order component (the opposing sides linked), a tutorial and a voiceover stand-in, the plane-button
// panel ("Slide", hidden, with its "Viewport") and a button template ("PlaneButton" with a "Text" child), and
// the units a test asks for. Units made in the scene start, and so register, in the first frame.
#include <string>
#include <vector>

#include "core/battle_commands_ally.hpp"
#include "core/battle_commands_enemy.hpp"
#include "core/faction_controller.hpp"
#include "control/switch_to_plane_control_button.hpp"
#include "core/tutorial_controller.hpp"
#include "core/voiceover_manager.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/localization_text.hpp"
#include "hub_fixture.hpp"
#include "units/soldier_ww1.hpp"

namespace game {
void registerCoreTypes();
void registerUnitsTypes();
void registerControlTypes();
}  // namespace game

namespace game::testing_sides {

using testing_hub::HubOptions;
using testing_hub::HubWorld;

struct UnitSpec {
  std::string name;
  std::function<SoldierWW1*(eng::Object&)> add;  // adds the unit component
  GlobalEnums::Faction faction = GlobalEnums::Faction::Ally;
};

template <class T>
UnitSpec unit(std::string name, GlobalEnums::Faction faction = GlobalEnums::Faction::Ally) {
  return UnitSpec{std::move(name), [](eng::Object& o) -> SoldierWW1* { return o.addComponent<T>(); }, faction};
}

struct SidesOptions {
  bool withTutorial = true;
  bool withVoiceover = true;
  std::vector<UnitSpec> units;
  // Runs inside the batch after the sides and units exist.
  std::function<void(eng::CreationBatch&, std::map<std::string, eng::Ref<eng::Object>>&)> extra;
};

class SidesWorld : public HubWorld {
 public:
  explicit SidesWorld(SidesOptions options = {}) {
    registerCoreTypes();
    registerUnitsTypes();
    registerControlTypes();  // the first-person bodies' controllers
    HubOptions hub;
    hub.extra = [options](eng::CreationBatch& batch, std::map<std::string, eng::Ref<eng::Object>>& objects) {
      auto make = [&](const std::string& name, eng::Object* parent = nullptr) {
        eng::Object* o = batch.createObject(name, parent);
        objects[name] = o;
        return o;
      };
      GameController* hub = objects["GameController"]->getComponent<GameController>();
      FactionController* ally = make("Ally")->addComponent<FactionController>();
      FactionController* enemy = make("Enemy")->addComponent<FactionController>();
      ally->_Faction = GlobalEnums::Faction::Ally;
      enemy->_Faction = GlobalEnums::Faction::Enemy;
      ally->_Enemy = enemy;
      enemy->_Enemy = ally;
      auto* allyCommands = ally->object().addComponent<BattleCommands_Ally>();
      ally->_BattleCommands = allyCommands;
      enemy->_BattleCommands = enemy->object().addComponent<BattleCommands_Enemy>();
      hub->_Ally = ally;
      hub->_Enemy = enemy;
      if (options.withTutorial)
        hub->_TutorialController = make("TutorialController")->addComponent<TutorialController>();
      if (options.withVoiceover) hub->_VoiceoverManager = make("VoiceoverManager")->addComponent<VoiceoverManager>();

      eng::Object* slide = make("Slide");
      slide->setActive(false);
      allyCommands->_Slide = slide;
      allyCommands->_Viewport = make("Viewport", slide);
      auto* button = make("PlaneButton")->addComponent<SwitchToPlaneControlButton>();
      button->_Text = make("Text", &button->object())->addComponent<eng::UiText>();
      allyCommands->_SwitchToPlaneControlButtonTemplate = button;
      auto* word = make("PlaneWord")->addComponent<LocalizationText>();
      word->_EnglishText = "Plane";
      allyCommands->_PlaneLocalizationWord = word;

      for (const UnitSpec& spec : options.units) {
        SoldierWW1* soldier = spec.add(*make(spec.name));
        soldier->_Faction = spec.faction;
      }
      if (options.extra) options.extra(batch, objects);
    };
    addHubScene("Scene_Battle", hub);
  }

  FactionController* ally() const { return component<FactionController>("Ally"); }
  FactionController* enemy() const { return component<FactionController>("Enemy"); }
  BattleCommands_Ally* allyCommands() const { return component<BattleCommands_Ally>("Ally"); }
  BattleCommands_Enemy* enemyCommands() const { return component<BattleCommands_Enemy>("Enemy"); }
  TutorialController* tutorial() const { return component<TutorialController>("TutorialController"); }
  VoiceoverManager* voice() const { return component<VoiceoverManager>("VoiceoverManager"); }
  template <class T = SoldierWW1>
  T* unit(const std::string& name) const {
    return component<T>(name);
  }

  // Starts the scene and runs its first frame, in which everything starts.
  void begin() {
    start("Scene_Battle");
    step();
  }

  // Names of a side's listed units, in list order.
  static std::vector<std::string> listed(const FactionController& side) {
    std::vector<std::string> names;
    for (const eng::Ref<SoldierWW1>& s : side._FactionSoldiersWW1) names.push_back(s ? s->name() : "<gone>");
    return names;
  }
};

}  // namespace game::testing_sides
