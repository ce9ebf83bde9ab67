/*
 * Pairs each of the 24 languages with the name that content uses for it, in the order of the
 * enumeration. The names repeat the enumerators letter for letter, so content has to write Polski,
 * Italiano and Arabian where Polish, Italian and Arabic might be expected.
 */
#include "frontend/language.hpp"

#include "engine/content/binder.hpp"

namespace game {

// An enumerator added to Language without a row here still compiles, but content then has no name
// for it. Renaming a string breaks content that already uses the old one, while the enumerator
// behind it may be renamed freely.
void registerLanguageEnum() {
  // The value comes from the enumerator and not from the row's position, so "Polski" stands for 3
  // wherever its row is placed.
  eng::registerEnum<Language>("Language", {
                                              {"English", Language::English},
                                              {"French", Language::French},
                                              {"German", Language::German},
                                              {"Polski", Language::Polski},
                                              {"Spanish", Language::Spanish},
                                              {"Italiano", Language::Italiano},
                                              {"Japanese", Language::Japanese},
                                              {"Czech", Language::Czech},
                                              {"Korean", Language::Korean},
                                              {"Chinese", Language::Chinese},
                                              {"Hindi", Language::Hindi},
                                              {"Arabian", Language::Arabian},
                                              {"Turkish", Language::Turkish},
                                              {"Russian", Language::Russian},
                                              {"Ukrainian", Language::Ukrainian},
                                              {"Portuguese", Language::Portuguese},
                                              {"Slovak", Language::Slovak},
                                              {"Filipino", Language::Filipino},
                                              {"Vietnamese", Language::Vietnamese},
                                              {"Hungarian", Language::Hungarian},
                                              {"BrazilianPortuguese", Language::BrazilianPortuguese},
                                              {"Indonesian", Language::Indonesian},
                                              {"Thai", Language::Thai},
                                              {"Romanian", Language::Romanian},
                                          });
}

}  // namespace game
