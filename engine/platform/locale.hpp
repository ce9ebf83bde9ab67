#pragma once
// LocaleProvider: what the device says about the user's language. Every query may fail (no platform
// bridge, a missing class, a failed call): failure is an empty optional, and an implementation that throws
// is treated the same by callers that guard it. The service slot's default knows nothing, so headless runs
// do not depend on the machine they run on; a desktop driver provides DesktopLocaleProvider.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/data_folder.hpp"

namespace eng {

// The platform's own language values. Chinese has a general value besides the simplified and traditional
// ones, which some platforms report instead.
enum class SystemLanguage {
  Unknown,
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hindi,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};

const char* systemLanguageName(SystemLanguage language);

class LocaleProvider {
 public:
  virtual ~LocaleProvider() = default;

  // The user's preferred locales, best first, as language tags joined by "," ("de-DE,en-US").
  virtual std::optional<std::string> preferredLocaleTags() = 0;
  // The default locale as a language tag ("de-DE") and in its underscore form ("de_DE").
  virtual std::optional<std::string> defaultLocaleTag() = 0;
  virtual std::optional<std::string> defaultLocaleName() = 0;
  // The name of the user-interface culture ("de-DE").
  virtual std::optional<std::string> uiCultureName() = 0;
  virtual std::optional<SystemLanguage> systemLanguage() = 0;

  // The slot's default: every query fails.
  static std::unique_ptr<LocaleProvider> makeNull();
};

// The current App's provider (its slot's default when none was provided), or null without an App.
LocaleProvider* localeProvider();

// A desktop's locale from POSIX environment variables. The preferred list is LANGUAGE (entries split at
// ":"); the default locale is the first set of LC_ALL, LC_MESSAGES and LANG. A POSIX name loses its
// ".codeset" and "@modifier" and becomes a tag ("pt_BR.UTF-8" -> "pt-BR"); "C", "C.<codeset>" and "POSIX"
// name no language and count as unset. The culture name is the default locale's tag, the system language
// that of its language subtag (Unknown for a language the enumeration lacks).
class DesktopLocaleProvider : public LocaleProvider {
 public:
  explicit DesktopLocaleProvider(io::EnvLookup env = io::processEnv);

  std::optional<std::string> preferredLocaleTags() override;
  std::optional<std::string> defaultLocaleTag() override;
  std::optional<std::string> defaultLocaleName() override;
  std::optional<std::string> uiCultureName() override;
  std::optional<SystemLanguage> systemLanguage() override;

  // "de_DE.UTF-8@euro" -> "de-DE"; nothing for an empty name, "C", "C.<codeset>" or "POSIX".
  static std::optional<std::string> tagFromPosixName(std::string_view name);

 private:
  std::optional<std::string> defaultPosixTag() const;
  io::EnvLookup env_;
};

// The system language of a language subtag ("de" -> German); Unknown when the enumeration lacks it.
SystemLanguage systemLanguageFromSubtag(std::string_view subtag);

}  // namespace eng
