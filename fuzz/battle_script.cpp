// Battle scripts of the headless runner (--script FILE).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/battle_script.hpp"
#include "fuzz/support.hpp"

using game::BattleScript;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietLog();
  std::string error;
  const auto script = game::parseBattleScript(fuzzing::text(data, size), &error);
  // A refusal must carry a reason, and ends the input here because there is no script to check.
  if (!script) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  // What a run may rely on without checking again.
  FUZZ_CHECK(!script->scene.empty());
  FUZZ_CHECK(script->timeLimit > 0);
  FUZZ_CHECK(script->savedValues.is_object());
  // Steps must already be in time order, and equal times are allowed: 1, 2, 2 passes while 2, 1
  // fails.
  FUZZ_CHECK(std::is_sorted(script->steps.begin(), script->steps.end(),
                            [](const BattleScript::Step& a, const BattleScript::Step& b) { return a.at < b.at; }));
  const auto& orders = game::battleScriptOrders();
  for (const BattleScript::Step& s : script->steps) {
    FUZZ_CHECK(s.at >= 0);
    switch (s.kind) {
      case BattleScript::Kind::Select: FUZZ_CHECK(s.button >= 0 && s.button <= 5); break;
      case BattleScript::Kind::Tap: FUZZ_CHECK(!s.target.empty() && s.times >= 1 && s.times <= 1000); break;
      case BattleScript::Kind::Order:
        // The name must be in the list that battleScriptOrders returns, so a name the parser
        // accepts but the list lacks stops the run.
        FUZZ_CHECK(std::find(orders.begin(), orders.end(), s.target) != orders.end());
        break;
      case BattleScript::Kind::Drop:
        FUZZ_CHECK(!s.target.empty() && s.frames >= 1 && s.frames <= 600);
        // A NaN fails these comparisons as well as an infinity, so both coordinates are finite
        // once they pass.
        FUZZ_CHECK(std::fabs(s.x) <= 1e6f && std::fabs(s.z) <= 1e6f);
        break;
      case BattleScript::Kind::Press:
        FUZZ_CHECK(s.id >= 0 && s.frames >= 1 && s.frames <= 600);
        FUZZ_CHECK(std::fabs(s.dx) <= 10000 && std::fabs(s.dy) <= 10000);
        break;
      case BattleScript::Kind::Button: FUZZ_CHECK(!s.target.empty()); break;
      case BattleScript::Kind::SaveAs: FUZZ_CHECK(!s.target.empty()); break;
      // These kinds have no field checked here. The switch has no default, so a kind added to the
      // enum goes unchecked until it gets a case.
      case BattleScript::Kind::SignText:
      case BattleScript::Kind::Delete:
      case BattleScript::Kind::Start: break;
    }
  }
  return 0;
}
