// Upper case of UTF-8 text by character, whatever the process locale.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/text_case.hpp"

namespace eng {
namespace {

TEST(TextCase, UpperCasesEveryScriptByCharacterAndKeepsWhatIsNotUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Private First Class", "PRIVATE FIRST CLASS"},
      {"četař", "ČETAŘ"},
      {"Štábní kapitán", "ŠTÁBNÍ KAPITÁN"},
      {"жук ефрейтор", "ЖУК ЕФРЕЙТОР"},
      {"Fähnrich", "FÄHNRICH"},
      {"軍曹 12", "軍曹 12"},
      {"", ""},
      {"a\xff" "b\xc4", "A\xff" "B\xc4"},  // a stray byte and a cut sequence pass unchanged
      {"\xc0\xafx", "\xc0\xafX"},          // an overlong form is not a character
  };
  for (const auto& c : cases) EXPECT_EQ(toUpperUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace eng
