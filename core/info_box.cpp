/*
 * Derives a record's name from its content file unless code has set one, and binds its texts for
 * content.
 */
#include "core/info_box.hpp"

#include "engine/content/binder.hpp"
#include "engine/content/content.hpp"
#include "frontend/localization_text.hpp"

namespace game {

std::string InfoBox::recordName() const {
  if (!name.empty()) return name;
  const eng::Content* content = eng::Content::current();
  // Without current content there is no path to read, so the name is empty.
  if (!content) return {};
  std::string file = content->pathOf(this);
  if (const size_t slash = file.find_last_of('/'); slash != std::string::npos) file.erase(0, slash + 1);
  static constexpr std::string_view kSuffix = ".rec.json";
  // The size test must come first, or the subtraction would wrap for short names.
  if (file.size() >= kSuffix.size() && file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
    file.resize(file.size() - kSuffix.size());
  return file;
}

void InfoBox::describe(eng::Binder<InfoBox>& b) {
  b.field("_Head", &InfoBox::_Head)
      .field("_Content", &InfoBox::_Content)
      .field("_LocalizedHeaderText", &InfoBox::_LocalizedHeaderText)
      .field("_LocalizedContentText", &InfoBox::_LocalizedContentText);
}

}  // namespace game
