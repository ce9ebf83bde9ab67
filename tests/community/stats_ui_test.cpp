// The statistics screen: its counters and percentages over the persisted values, and the downloads of the
// player's shared maps asked of the community service (the loopback peer) on its first frame.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>

#include "community/map_api_client.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/net/http.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "frontend/stats_ui.hpp"
#include "tests/support/peer_server.hpp"

namespace game {
namespace {

using SV = SavedValues;
using wwtest::Json;

const std::string kPlayer = "5e6f7a8b-1c2d-4e3f-9a0b-1c2d3e4f5a6b";

// Needs no app: the percentages are computed from the static saved values and the level count
// alone, so a bare StatsUI is enough.
TEST(StatsUI, PercentagesOverCountersAndStarArrays) {
  SV::restoreStartValues();
  StatsUI stats;
  constexpr int kTwice = 2 * static_cast<int>(std::tuple_size_v<decltype(SV::_USLevelStars)>);
  // Copies the real array only to get its type and size, clears it and sets the first count
  // entries. The size check lets a case ask for more levels than the array has.
  const auto stars = [](int value, int count) {
    auto a = SV::_USLevelStars;
    a.fill(0);
    for (int i = 0; i < count && i < static_cast<int>(a.size()); ++i) a[static_cast<size_t>(i)] = value;
    return a;
  };
  // Completion counts the levels before the unlocked one: 11 unlocked of 40 is 10/40 = 25%. Stars
  // are measured against three per level: one star on each of 40 levels is 40/120, shown as 33.
  // Values out of range are clamped, and a half goes to the even number: 1/8 = 12.5 gives 12,
  // while 9/24 = 37.5 gives 38.
  const struct {
    const char* what;
    int levels, unlocked;
    decltype(SV::_USLevelStars) stars;
    int completion, threeStars;
  } cases[] = {
      {"a quarter", 40, 11, stars(3, 10), 25, 25},
      {"first level only, one star everywhere", 40, 1, stars(1, 40), 0, 33},
      {"unlocked past the campaign, stars above 3", 40, 55, stars(7, 40), 100, 100},
      {"counter below 1, negative stars", 40, -3, stars(-2, 40), 0, 0},
      {"no levels", 0, 11, stars(3, 40), 0, 0},
      {"negative level count", -4, 11, stars(3, 40), 0, 0},
      {"halves to even: 12.5 and 37.5", 8, 2, stars(3, 3), 12, 38},
      {"halves to even: 62.5", 8, 6, stars(1, 8), 62, 33},
      // Only the array's levels hold stars: all of them at 3 is half of twice as many levels.
      {"more levels than the array", kTwice, kTwice / 2 + 1, stars(3, kTwice), 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stats._LevelCountPerCampaign = c.levels;
    SV::_LevelUnlockedAllies = c.unlocked;
    SV::_USLevelStars = c.stars;
    // The German side is set to nothing achieved, so reading the wrong side would show 0 in the
    // cases that expect more.
    SV::_LevelUnlockedGerman = 1;
    SV::_GERLevelStars = stars(0, 0);
    EXPECT_EQ(stats.GetCompletionPercent(true), c.completion);
    EXPECT_EQ(stats.GetThreeStarsPercent(true), c.threeStars);
    // The other side reads its own values.
    SV::_LevelUnlockedGerman = c.unlocked;
    SV::_GERLevelStars = c.stars;
    SV::_LevelUnlockedAllies = 1;
    SV::_USLevelStars = stars(0, 0);
    EXPECT_EQ(stats.GetCompletionPercent(false), c.completion);
    EXPECT_EQ(stats.GetThreeStarsPercent(false), c.threeStars);
    // With the values swapped, the Allied side now has only its first level unlocked and must show
    // 0 whatever the German side holds.
    EXPECT_EQ(stats.GetCompletionPercent(true), 0);
  }
  SV::restoreStartValues();
}

// Starts the app without an API client, so that the screen can also be tested with none; tests
// that need the service call withClient().
class StatsScreenTest : public wwtest::PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    SV::restoreStartValues();
    SV::pId = kPlayer;
    MapApiClient::Instance = nullptr;
    ASSERT_TRUE(app.start());
  }
  void TearDown() override {
    MapApiClient::Instance = nullptr;
    SV::restoreStartValues();
  }
  void withClient() {
    MapApiClient* client = app.runtime().createObject("MapApiClient")->addComponent<MapApiClient>();
    eng::io::ServiceSettings s;
    s.baseUrl = peer.apiUrl();
    s.apiKey = peer.options().apiKey;
    client->configure(s);
  }
  // The screen with every text, the downloads text holding its content value.
  StatsUI* screen() {
    // Inactive until all texts are wired, so the filling that runs on activation finds them. The
    // counters are then readable as soon as screen() returns, before any frame.
    eng::Object* o = app.runtime().createObject("Stats");
    o->setActive(false);
    StatsUI* s = o->addComponent<StatsUI>();
    s->_LevelCountPerCampaign = 40;
    const auto text = [&](eng::Ref<eng::UiText>& slot, const char* content) {
      slot = app.runtime().createObject("Text", o)->addComponent<eng::UiText>();
      slot->text = content;
    };
    text(s->_FpsKillsText, "");
    text(s->_SandboxMapsDownloadedText, "");
    text(s->_USCompletionPercentText, "");
    text(s->_GERThreeStarsPercentText, "");
    text(s->_SandboxMapsDownloadedByOthersText, "-");
    o->setActive(true);
    return s;
  }
  std::string downloads(const StatsUI* s) const { return s->_SandboxMapsDownloadedByOthersText->text; }
  bool runUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(20));
      app.step();
    }
    return true;
  }
  // The player's own maps add up to 5 + 9 = 14. The third belongs to someone else, and counting it
  // would give 54.
  void seedMaps() {
    const struct {
      const char* key;
      bool mine;
      int downloads;
    } maps[] = {{"m1", true, 5}, {"m2", true, 9}, {"m3", false, 40}};
    for (const auto& m : maps) {
      wwtest::SeedMap seed;
      seed.mapKey = m.key;
      seed.name = m.key;
      if (m.mine) seed.playerId = kPlayer;
      seed.downloads = m.downloads;
      peer.seed(seed);
    }
  }

  eng::App app;
};

TEST_F(StatsScreenTest, TheScreenShowsTheCountersAndAsksForTheDownloadsOnceOnItsFirstFrame) {
  seedMaps();
  withClient();
  SV::_FpsKills = 12;
  SV::_SandboxMapsDownloaded = 3;
  SV::_LevelUnlockedAllies = 11;
  // With nothing stored, the text shows "?" while the answer is pending, which the wait below uses
  // to notice its arrival.
  SV::_SandboxMapsDownloadedByOthers = 0;
  StatsUI* s = screen();
  EXPECT_EQ(s->_FpsKillsText->text, "12");
  EXPECT_EQ(s->_USCompletionPercentText->text, "25%");
  EXPECT_EQ(s->_GERThreeStarsPercentText->text, "0%");
  EXPECT_EQ(downloads(s), "-") << "not asked before the first frame";
  app.step();
  EXPECT_EQ(downloads(s), "?") << "nothing stored yet";
  ASSERT_TRUE(runUntil([&] { return downloads(s) != "?"; }));
  EXPECT_EQ(downloads(s), "14");
  EXPECT_EQ(SV::_SandboxMapsDownloadedByOthers, 14);

  // Re-enabled, the counters refresh but the service is not asked again.
  const size_t asked = peer.journal().size();
  SV::_FpsKills = 13;
  s->object().setActive(false);
  s->object().setActive(true);
  // Ten frames give a second request the chance to appear in the journal, if one were made.
  for (int i = 0; i < 10; ++i) app.step();
  EXPECT_EQ(s->_FpsKillsText->text, "13");
  EXPECT_EQ(peer.journal().size(), asked);
}

TEST_F(StatsScreenTest, AFailedAnswerShowsTheStoredValueOrAQuestionMark) {
  // Runs each stored value against both a JSON refusal and an unreadable body. A stored 0 counts
  // as no value and shows "?", while 21 is shown as it is.
  for (const int stored : {0, 21}) {
    SCOPED_TRACE(stored);
    for (const char* body : {R"({"ok":false,"error":"busy"})", "<html>oops</html>"}) {
      SCOPED_TRACE(body);
      peer.script(Json{{"get_my_map_stats.php", {{"*", {{"status", 500}, {"body", body}}}}}});
      withClient();
      SV::_SandboxMapsDownloadedByOthers = stored;
      StatsUI* s = screen();
      app.step();
      const std::string expected = stored ? std::to_string(stored) : "?";
      EXPECT_EQ(downloads(s), expected);
      // The text does not change when the request fails, so the end of the screen's routine is the
      // only sign that the answer was handled.
      ASSERT_TRUE(runUntil([&] { return s->routineCount() == 0; }));
      EXPECT_FALSE(peer.journal().empty());
      EXPECT_EQ(downloads(s), expected);
      EXPECT_EQ(SV::_SandboxMapsDownloadedByOthers, stored);
      // Screen and client are both removed, and the frame after lets the removal take effect, so
      // the next round starts with a new pair.
      app.runtime().destroy(&s->object());
      app.runtime().destroy(&MapApiClient::Instance->object());
      app.step();
    }
  }
}

// The text stays "-" although 8 is stored: without a client not even the stored value is shown,
// and no routine is started.
TEST_F(StatsScreenTest, WithoutAClientTheDownloadsTextKeepsItsContent) {
  SV::_SandboxMapsDownloadedByOthers = 8;
  StatsUI* s = screen();
  for (int i = 0; i < 5; ++i) app.step();
  EXPECT_EQ(downloads(s), "-");
  EXPECT_EQ(s->routineCount(), 0);
  EXPECT_TRUE(peer.journal().empty());
}

}  // namespace
}  // namespace game
