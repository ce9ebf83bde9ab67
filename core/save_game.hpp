#pragma once
// SaveGame: the persisted part of SavedValues in the platform's key-value preferences (eng::preferences()).
// There is no partial save: Save writes all 218 keys, in one fixed order, then flushes once, so a changed
// value reaches storage at the next Save. Load reads the same keys in the same order; only the lobby
// calls it. Index families are the key text followed by the decimal index ("UsSlotUnitsKey3").
namespace game {

class SaveGame {
 public:
  SaveGame() = delete;

  static void Save();
  // A missing key gives its default: a fixed value for the progress and statistics counters, the value in
  // memory for everything else. Then the counters are capped, the levels below a side's counter get at
  // least one star, and the rated-map list is rebuilt from its stored text.
  static void Load();
};

}  // namespace game
