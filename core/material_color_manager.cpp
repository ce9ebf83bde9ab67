/*
 * Picks one colour per entry and writes it into the entry's material. SetTimeOfDay stores the time
 * and calls ApplyColors, which chooses through colorOf; onStart applies the time that is already
 * set. OverrideColor uses the same writeColor but leaves currentTimeOfDay alone, so a later
 * ApplyColors puts the time's own colours back.
 */
#include "core/material_color_manager.hpp"

#include "engine/base/log.hpp"
#include "engine/content/binder.hpp"
#include "engine/render/render_assets.hpp"

namespace game {

namespace {
// False, with the warning content authors look for, when the material's shader has no such property.
bool writeColor(eng::Material& material, const std::string& property, const eng::Color& color) {
  // Checked before the write, so a misspelt colorProperty leaves the material as it was.
  if (!material.hasProperty(property)) {
    eng::log::warn("Material '" + material.name() + "' nem? shaderovou property '" + property + "'.");
    return false;
  }
  material.setColor(property, color);
  return true;
}
}  // namespace

const eng::Color& MaterialColorManager::MaterialColorEntry::colorOf(TimeOfDay time) const {
  switch (time) {
    case TimeOfDay::Night:
      return nightColor;
    case TimeOfDay::Evening:
      return eveningColor;
    case TimeOfDay::Morning:
      return morningColor;
    // Day lands here together with a value outside the named ones, so a valid reference comes back
    // in either case.
    default:
      return dayColor;
  }
}

void MaterialColorManager::onStart() { ApplyColors(); }

void MaterialColorManager::SetTimeOfDay(TimeOfDay timeOfDay) {
  currentTimeOfDay = timeOfDay;
  ApplyColors();
}

void MaterialColorManager::ApplyColors() {
  // An entry without a material is skipped silently, and a wrong property does not stop the
  // entries after it.
  for (const MaterialColorEntry& entry : materialColorEntries)
    if (entry.material) writeColor(*entry.material, entry.colorProperty, entry.colorOf(currentTimeOfDay));
}

void MaterialColorManager::OverrideColor(const eng::Color& overrideColor) {
  for (const MaterialColorEntry& entry : materialColorEntries)
    if (entry.material) writeColor(*entry.material, entry.colorProperty, overrideColor);
}

void MaterialColorManager::registerNames() {
  // A new time of day needs a row here as well as a colour field and a case in colorOf.
  eng::registerEnum<TimeOfDay>("MaterialColorManager.TimeOfDay", {{"Morning", TimeOfDay::Morning},
                                                                   {"Day", TimeOfDay::Day},
                                                                   {"Evening", TimeOfDay::Evening},
                                                                   {"Night", TimeOfDay::Night}});
}

void MaterialColorManager::MaterialColorEntry::describe(eng::Binder<MaterialColorEntry>& b) {
  using E = MaterialColorEntry;
  b.field("material", &E::material)
      .field("colorProperty", &E::colorProperty)
      .field("morningColor", &E::morningColor)
      .field("dayColor", &E::dayColor)
      .field("eveningColor", &E::eveningColor)
      .field("nightColor", &E::nightColor);
}

void MaterialColorManager::describe(eng::Binder<MaterialColorManager>& b) {
  b.base<eng::Component>()
      .field("materialColorEntries", &MaterialColorManager::materialColorEntries)
      .field("currentTimeOfDay", &MaterialColorManager::currentTimeOfDay)
      .method("ApplyColors", &MaterialColorManager::ApplyColors);
}

}  // namespace game
