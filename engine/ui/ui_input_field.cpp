/*
 * Edits one UTF-8 string from a click, through selection, to the end of the edit. A click asks the
 * event system to select the field, and the select and deselect callbacks switch focused_, which
 * gates typing. Each frame's characters are applied to a copy and committed once through setText,
 * so a burst of keys gives at most one change event.
 */
#include "engine/ui/ui_input_field.hpp"

#include "engine/content/binder.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/ui_events.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"

namespace eng {

namespace {
size_t countCodepoints(const std::string& s) {
  size_t n = 0;
  for (size_t pos = 0; pos < s.size(); ++n) nextCodepoint(s, pos);
  return n;
}
// Strips UTF-8 continuation bytes (10xxxxxx) until the lead byte has gone too: for the bytes C3 A9
// one call removes both. An empty string is left alone.
void popCodepoint(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) return;  // the lead byte went: one whole character gone
  }
}
}  // namespace

bool UiInputField::isInteractable() const { return interactable && UiGroup::interactableAt(object()); }

// Cuts on a codepoint boundary, so no character is split: a limit of 2 keeps three bytes if the
// second character takes two.
std::string UiInputField::limited(std::string text) const {
  if (characterLimit <= 0) return text;
  size_t pos = 0;
  for (int n = 0; n < characterLimit && pos < text.size(); ++n) nextCodepoint(text, pos);
  text.resize(pos);
  return text;
}

void UiInputField::setTextWithoutNotify(std::string text) {
  text_ = limited(std::move(text));
  if (UiText* t = textComponent.get()) t->text = text_;
}

void UiInputField::setText(std::string text) {
  std::string next = limited(std::move(text));
  // Compared after the cut, so text that differs only beyond the limit raises no event.
  if (next == text_) return;
  setTextWithoutNotify(std::move(next));
  onValueChanged.invoke(text_, *this);
}

void UiInputField::activate() {
  if (!isInteractable()) return;
  if (UiEvents* e = UiEvents::current()) e->setSelected(&object());
}

void UiInputField::deactivate() {
  if (!focused_) return;
  UiEvents* e = UiEvents::current();
  if (e && e->selected() == &object()) e->setSelected(nullptr);  // usually comes back through onDeselect
  // onDeselect returns at once if the selection change already delivered it, so onEndEdit runs
  // once; without an event system this call alone ends the edit.
  onDeselect();
}

void UiInputField::onPointerClick(const PointerEvent&) { activate(); }

void UiInputField::onSelect() { focused_ = true; }

void UiInputField::onDeselect() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.invoke(text_, *this);
}

void UiInputField::onUpdateSelected() {
  if (!focused_) return;
  const std::string& typed = Input::get().inputString();
  if (typed.empty()) return;
  std::string next = text_;
  bool end = false;
  for (size_t pos = 0; pos < typed.size() && !end;) {
    const size_t at = pos;
    const char32_t c = nextCodepoint(typed, pos);
    if (c == U'\b')
      popCodepoint(next);
    else if (c == U'\n' || c == U'\r')
      end = true;
    else if (c >= 0x20 && (characterLimit <= 0 || countCodepoints(next) < size_t(characterLimit)))
      next.append(typed, at, pos - at);
  }
  // Handlers run by setText may destroy this field, so the reference is checked before
  // deactivate() touches it.
  Ref<UiInputField> self = this;
  setText(std::move(next));
  if (self && end) deactivate();
}

// "text" is stored raw here; onCreate later applies the limit and fills the label.
void UiInputField::describe(Binder<UiInputField>& b) {
  b.base<Component>()
      .property<std::string>("text", [](const UiInputField& f) { return f.text_; },
                             [](UiInputField& f, std::string v) { f.text_ = std::move(v); })
      .field("characterLimit", &UiInputField::characterLimit)
      .field("interactable", &UiInputField::interactable)
      .field("textComponent", &UiInputField::textComponent)
      .field("onValueChanged", &UiInputField::onValueChanged)
      .field("onEndEdit", &UiInputField::onEndEdit);
}

}  // namespace eng
