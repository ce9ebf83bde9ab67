/*
 * Checks how a quality level reaches the engine, the screen resolution, the terrain, the saved
 * preferences and the bloom effect. The preferences backend and the terrain component write to one
 * journal, which gives the order of their calls, while the resolution is read back from the screen
 * size. Two levels are followed throughout: the engine's own, and the stored one in SavedValues,
 * which may differ. SavedValues is static, so the fixture restores it before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/level_setup.hpp"
#include "frontend/resolution_manager.hpp"
#include "core/saved_values.hpp"
#include "core/settings.hpp"
#include "terrain/terrain_optimizations.hpp"
#include "core/update_post_processing.hpp"
#include "engine/io/preferences.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

namespace game {
namespace {

using SV = SavedValues;

// One journal for every seam, so the order of their calls shows.
struct Journal {
  std::vector<std::string> lines;
};

// Notes each flush and then passes it on, so the preferences still behave as an in-memory store.
class JournalPrefs : public eng::MemoryPreferencesBackend {
 public:
  explicit JournalPrefs(Journal& j) : journal_(j) {}
  bool flush(const eng::PrefMap& all) override {
    // The at call throws if the key is absent, and std::get throws if it does not hold an int32_t,
    // so a flush without a stored quality level cannot go unnoticed.
    journal_.lines.push_back("save quality " + std::to_string(std::get<int32_t>(all.at("QualityLevelKey"))));
    return MemoryPreferencesBackend::flush(all);
  }

 private:
  Journal& journal_;
};

// The journal pointer must be set before SetTerrain runs. The line holds the stored level at the
// moment of the call, which shows that it was already in place by then.
class RecordingTerrain : public TerrainOptimizations {
 public:
  Journal* journal = nullptr;
  void SetTerrain() override { journal->lines.push_back("terrain " + std::to_string(SV::_QualityLevel)); }
};

class QualityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SV::restoreStartValues();
    prefs_ = std::make_unique<eng::Preferences>(std::make_shared<JournalPrefs>(journal_));
    prefsScope_ = std::make_unique<eng::PreferencesScope>(*prefs_);
    // The display the lobby records; each level's screen width tells which level was applied last.
    SV::_ScreenResX = 1000;
    SV::_ScreenResY = 500;
  }
  void TearDown() override { SV::restoreStartValues(); }
  // The stored level whose resolution the screen shows (-1: none of them).
  int resolutionLevel() {
    const eng::ScreenState& s = eng::RenderSystem::of(runtime_).screen();
    const int widths[] = {650, 700, 750, 800, 1000};
    for (int level = 0; level < 5; ++level)
      if (s.width == widths[level] && s.height == widths[level] / 2 && s.fullScreen) return level;
    return -1;
  }
  // A 1 x 1 window matches no level, so resolutionLevel() gives -1 until something sets the
  // resolution again.
  void resetScreen() { eng::RenderSystem::of(runtime_).setResolution(1, 1, false); }
  int engineLevel() { return eng::RenderSystem::of(runtime_).quality().level; }
  const eng::ScreenEffect& effect() { return eng::RenderSystem::of(runtime_).screenEffect(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime_.step(1.0f / 60.0f);
  }

  // Members are destroyed in reverse order: the runtime goes first, then the scope and the
  // preferences, and last the journal, to which the backend holds a reference.
  Journal journal_;
  std::unique_ptr<eng::Preferences> prefs_;
  std::unique_ptr<eng::PreferencesScope> prefsScope_;
  eng::Runtime runtime_;
};

TEST_F(QualityTest, StartAppliesTheStoredLevelOutsideTheMenuAndEngineLevelFiveInIt) {
  struct Case {
    bool menu;
    int stored;
    int engineLevel;
  };
  for (const Case c : {Case{false, 3, 3}, Case{false, 0, 0}, Case{true, 2, 5}, Case{true, 0, 5}}) {
    SCOPED_TRACE(std::string(c.menu ? "menu" : "battle") + " with stored level " + std::to_string(c.stored));
    journal_.lines.clear();
    resetScreen();
    // Level 1 is in none of the cases, so a start that sets nothing cannot pass.
    eng::RenderSystem::of(runtime_).setQualityLevel(1);
    SV::_QualityLevel = c.stored;

    eng::Object* obj = runtime_.createObject("Settings");
    auto* terrain = obj->addComponent<RecordingTerrain>();
    terrain->journal = &journal_;
    auto* settings = obj->addComponent<Settings>();
    settings->_IsMenu = c.menu;
    settings->_TerrainOptimizations = terrain;
    // Adding the components has no effect yet; the work is done in the first frame.
    EXPECT_TRUE(journal_.lines.empty()) << "nothing before the start";
    step();

    EXPECT_EQ(engineLevel(), c.engineLevel);
    EXPECT_EQ(SV::_QualityLevel, c.stored);
    const std::string q = std::to_string(c.stored);
    EXPECT_EQ(resolutionLevel(), c.stored);
    // The terrain is updated before the save, and each happens once.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"terrain " + q, "save quality " + q}));
    runtime_.destroy(obj);
    step();
  }
}

TEST_F(QualityTest, QualityOperationsKeepEngineAndStoredLevelsApart) {
  eng::Object* obj = runtime_.createObject("Settings");
  auto* settings = obj->addComponent<Settings>();  // no terrain: that step is skipped
  settings->_IsMenu = true;
  step();
  journal_.lines.clear();
  resetScreen();

  // The full operation moves all together: engine level, stored level, resolution and save.
  settings->SetQuality(4);
  EXPECT_EQ(engineLevel(), 4);
  EXPECT_EQ(SV::_QualityLevel, 4);
  EXPECT_EQ(resolutionLevel(), 4);
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"save quality 4"}));

  journal_.lines.clear();
  resetScreen();
  settings->SetQualityLevelExplicitOnly(2);
  EXPECT_EQ(engineLevel(), 2);
  EXPECT_EQ(SV::_QualityLevel, 4);
  EXPECT_EQ(resolutionLevel(), -1);
  EXPECT_TRUE(journal_.lines.empty());

  // The argument 0 shows up nowhere: the engine stays at 2, while the resolution and the save
  // follow the stored 4.
  settings->SetQualityWithoutChangingQualityLevel(0);
  EXPECT_EQ(engineLevel(), 2);
  EXPECT_EQ(SV::_QualityLevel, 4);
  EXPECT_EQ(resolutionLevel(), 4);
  EXPECT_EQ(journal_.lines, (std::vector<std::string>{"save quality 4"}));
}

TEST_F(QualityTest, PostProcessingFollowsTheLevelAtCreationAfterADelayAndOnEveryEnable) {
  eng::ScreenEffect& fx = eng::RenderSystem::of(runtime_).screenEffect();
  // Odd starting values make any overwritten field visible. The reference is to the same effect
  // that effect() reads.
  fx = eng::ScreenEffect{true, eng::Color(0.1f, 0.2f, 0.3f, 0.4f), 2.0f};
  eng::Object* levelObj = runtime_.createObject("Level");
  auto* level = levelObj->addComponent<LevelSetup>();

  SV::_QualityLevel = 0;
  eng::Object* cam = runtime_.createObject("Camera");
  auto* post = cam->addComponent<UpdatePostProcessing>();
  EXPECT_FALSE(effect().on) << "level 0 switches it off at once";
  EXPECT_EQ(effect().bloomColor, eng::Color(0.1f, 0.2f, 0.3f, 0.4f)) << "and touches nothing else";

  // Nobody calls the component after this change; the delayed update has to pick it up. Seven
  // frames make 0.117 s.
  SV::_QualityLevel = 2;
  step(5);  // 0.083 s
  EXPECT_FALSE(effect().on);
  step(2);  // past 0.1 s
  EXPECT_TRUE(effect().on);
  EXPECT_EQ(effect().bloomColor, eng::Color(0, 0.1806064f, 1, 1));
  EXPECT_FLOAT_EQ(effect().bloomAmount, 0.59f);

  level->_LevelBloomColor = eng::Color(0.5f, 0.25f, 0.75f, 0.5f);
  level->_BloomAmount = 1.5f;
  // Switching it off and on applies the level's new values at once, with no frame in between.
  post->setEnabled(false);
  post->setEnabled(true);
  EXPECT_EQ(effect().bloomColor, eng::Color(0.5f, 0.25f, 0.75f, 0.5f));
  EXPECT_FLOAT_EQ(effect().bloomAmount, 1.5f);

  SV::_QualityLevel = -1;
  post->UpdatePostProcesses();
  EXPECT_FALSE(effect().on);

  // Without a level set-up the effect keeps its own bloom values.
  runtime_.destroy(levelObj);
  step();
  // Only the colour is replaced here, so the amount expected below is still the 1.5 of the earlier
  // update.
  fx.bloomColor = eng::Color(0.9f, 0.8f, 0.7f, 0.6f);
  SV::_QualityLevel = 1;
  post->UpdatePostProcesses();
  EXPECT_TRUE(effect().on);
  EXPECT_EQ(effect().bloomColor, eng::Color(0.9f, 0.8f, 0.7f, 0.6f));
  EXPECT_FLOAT_EQ(effect().bloomAmount, 1.5f);
}

}  // namespace
}  // namespace game
