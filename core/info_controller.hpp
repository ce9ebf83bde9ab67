#pragma once
// InfoController: the unit detail panel and the info panel. Showing either stops game time; closing the
// panel starts it again.
#include <string>

#include "engine/runtime/object.hpp"
#include "engine/runtime/ref.hpp"

namespace eng {
template <class T>
class Binder;
class UiImage;
class UiText;
}  // namespace eng

namespace game {

struct InfoBox;
class Ranks;

class InfoController : public eng::Component {
 public:
  // The unit detail panel.
  eng::Ref<eng::Object> _Lightbox;
  eng::Ref<eng::UiText> _RanksName;
  eng::Ref<eng::UiText> _GoldNumber;
  eng::Ref<eng::Object> _HeadOfBenefits;
  eng::Ref<eng::UiText> _BenefitsText;
  eng::Ref<eng::UiText> _CellTextHealth;
  eng::Ref<eng::UiText> _CellTextDamage;
  eng::Ref<eng::UiImage> _LightboxView;
  // The info panel.
  eng::Ref<eng::Object> _InfoBox;
  eng::Ref<eng::UiText> _Head;
  eng::Ref<eng::UiText> _Content;
  eng::Ref<eng::Object> _Tab1;
  eng::Ref<eng::Object> _Tab2;
  eng::Ref<eng::Object> _Tab3;

  // The unit detail panel of a unit type, with the player's upgrade bonuses included; stops game time.
  void LightBoxView(const Ranks& ranks);
  void LightBoxView(InfoBox& infobox);
  // The button form: the info box record at that content path.
  void LightBoxView(const std::string& infoBoxRecordPath);
  void CloseLightBoxView();
  // Hides both panels and the three tabs; the time scale is left as it is.
  void CloseBox();

  static void describe(eng::Binder<InfoController>& b);
};

}  // namespace game
