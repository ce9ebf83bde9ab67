#pragma once
// Language: the 24 interface languages in their fixed order. The current one is SavedValues::_Language, a
// plain int (language buttons carry the value too), so any int may arrive: only 0..23 name a language.
namespace game {

enum class Language {
  English = 0,
  French = 1,
  German = 2,
  Polski = 3,
  Spanish = 4,
  Italiano = 5,
  Japanese = 6,
  Czech = 7,
  Korean = 8,
  Chinese = 9,
  Hindi = 10,
  Arabian = 11,
  Turkish = 12,
  Russian = 13,
  Ukrainian = 14,
  Portuguese = 15,
  Slovak = 16,
  Filipino = 17,
  Vietnamese = 18,
  Hungarian = 19,
  BrazilianPortuguese = 20,
  Indonesian = 21,
  Thai = 22,
  Romanian = 23,
};

inline constexpr int kLanguageCount = 24;
// The layout companions (UiOffset, LocalizationScaleChanger) know only English..Russian.
inline constexpr int kLayoutLanguageCount = 14;

inline bool isLanguage(int value) { return value >= 0 && value < kLanguageCount; }

// Makes the enumeration known to content by its names. Idempotent.
void registerLanguageEnum();

}  // namespace game
