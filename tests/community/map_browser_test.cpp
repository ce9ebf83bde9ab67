// The map browser against the loopback peer: paging, sorting and searching, the slots' texts, stars and
// thumbnails (with their memory and their retries), the details panel, rating and the failures of a page.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "community/community_level_button.hpp"
#include "community/community_maps_manager.hpp"
#include "community/map_api_client.hpp"
#include "community/map_timestamp.hpp"
#include "community/maps_filter_dropdown.hpp"
#include "community/selected_community_map_menu.hpp"
#include "core/game_controller.hpp"
#include "core/saved_values.hpp"
#include "engine/app/app.hpp"
#include "engine/base/log.hpp"
#include "engine/io/preferences.hpp"
#include "engine/net/http.hpp"
#include "engine/platform/adverts.hpp"
#include "engine/render/jpeg.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"
#include "engine/runtime/time.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_group.hpp"
#include "engine/ui/ui_input_field.hpp"
#include "frontend/ad_manager.hpp"
#include "frontend/localization_text.hpp"
#include "sandbox/sandbox_controller.hpp"
#include "core/game_types.hpp"
#include "engine/ui/ui_button.hpp"
#include "tests/support/peer_server.hpp"
#include "tests/support/shared_data_folder.hpp"

namespace game {
namespace {

using SV = SavedValues;
using wwtest::Json;

// The id the tests run under: SetUp puts it in SV::pId, a map seeded with it is what "My maps"
// lists, and the publish button shows only when the opened level's owner id equals it.
const std::string kPlayer = "5e6f7a8b-1c2d-4e3f-9a0b-1c2d3e4f5a6b";

// The i-th map key of a test: a UUID, as the peer wants.
std::string keyOf(int i) {
  // The fixed part is 24 characters and the padded number 12, so 36 and the terminator fit in 40.
  // keyOf(7) gives 00000000-0000-4000-8000-000000000007.
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", i);
  return text;
}

// Whether a log line of the level begins with the text.
bool logged(const eng::LogCapture& log, eng::LogLevel level, const std::string& start) {
  // rfind from position 0 can match only at the start of the line, so this is a prefix test. It
  // serves messages whose tail varies, such as the reason for a network failure.
  for (const auto& line : log.lines())
    if (line.level == level && line.text.rfind(start, 0) == 0) return true;
  return false;
}

// A JPEG whose width tells which map it belongs to.
std::string thumbnailOf(int i) {
  // Map i gets a picture 10 + i pixels wide, so map 19's is 29 wide and a test can read from a
  // texture's width whose picture a slot holds. If encoding fails the map is seeded with an empty
  // thumbnail.
  eng::Texture t(10 + i, 6, eng::Color(0.3f, 0.5f, 0.7f, 1));
  const auto bytes = eng::jpeg::encode(t, 80);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A map with only a key and a name; the other fields keep MapSummary's defaults.
MapSummary summary(std::string key, std::string name) {
  MapSummary m;
  m.map_key = std::move(key);
  m.name = std::move(name);
  return m;
}

// The parts of one built browser that the tests reach for. The raw pointers own nothing: the
// objects belong to the app's runtime and are gone once it destroys them. Only defaultPicture is
// shared, and tests compare slots and panel against it by identity.
struct Browser {
  CommunityMapsManager* manager = nullptr;
  std::vector<CommunityLevelButton*> slots;
  SelectedCommunityMapMenu* details = nullptr;
  MapsFilterDropdown* dropdown = nullptr;
  eng::UiInputField* search = nullptr;
  eng::Object* publish = nullptr;
  eng::Object* picker = nullptr;
  eng::Object* ratedPopup = nullptr;
  std::shared_ptr<eng::Sprite> defaultPicture;
};

// Runs a browser wired by hand, without game content, against the loopback peer. The usual order
// in a test is seed() or peer.script(), then build(), then open(), then handler calls each
// followed by settle(), since a handler only starts a request and the reply needs frames to
// arrive.
class MapBrowserTest : public wwtest::PeerTest {
 protected:
  // The order matters: the peer must be up before configure() reads its address, and the client
  // must exist before it can be configured. The saved values are reset first and the player id set
  // after, or the reset would undo it.
  void SetUp() override {
    PeerTest::SetUp();
    SV::restoreStartValues();
    SV::pId = kPlayer;
    // These statics outlive a single test's app, so they are emptied before the new one starts;
    // otherwise they could still point into the previous test's runtime.
    MapApiClient::Instance = nullptr;
    GameController::_I = nullptr;
    ASSERT_TRUE(app.start());
    client = app.runtime().createObject("MapApiClient")->addComponent<MapApiClient>();
    configure({});
  }
  void TearDown() override {
    MapApiClient::Instance = nullptr;
    GameController::_I = nullptr;
    SV::restoreStartValues();
  }

  // Points the client at the peer. It may be called again in the middle of a test: the stall test
  // passes 400 so that a hung request ends quickly, while nullopt leaves the time-out setting
  // unset.
  void configure(std::optional<int> stallTimeoutMs) {
    eng::io::ServiceSettings s;
    s.baseUrl = peer.apiUrl();
    s.apiKey = peer.options().apiKey;
    s.stallTimeoutMs = stallTimeoutMs;
    client->configure(s);
  }

  LocalizationText* word(const std::string& english, eng::Object* parent) {
    auto* w = app.runtime().createObject("Word", parent)->addComponent<LocalizationText>();
    w->_EnglishText = english;
    return w;
  }
  eng::UiText* text(eng::Object* parent) {
    return app.runtime().createObject("Text", parent)->addComponent<eng::UiText>();
  }
  eng::UiImage* image(eng::Object* parent) {
    return app.runtime().createObject("Image", parent)->addComponent<eng::UiImage>();
  }

  // The browser as content builds it, still hidden; open() shows it.
  Browser build(int slotCount = 6) {
    Browser b;
    eng::Runtime& r = app.runtime();
    eng::Object* root = r.createObject("Map Browser");
    // Hidden before the components are added, so nothing of the browser runs until every field
    // below is wired. Showing it earlier would run the manager with empty references.
    root->setActive(false);
    root->addComponent<eng::UiGroup>();
    b.manager = root->addComponent<CommunityMapsManager>();
    b.manager->pageLabel = text(root);
    // The order is part of the contract, as the manager picks these words by position: the loading
    // text, the word before the page numbers, and the failure text. Swapping them changes what
    // pageLabel shows.
    for (const char* w : {"Loading...", "Page", "Could not load the maps"}) b.manager->_LocalizedWords.push_back(word(w, root));
    eng::Object* field = r.createObject("Search", root);
    b.search = field->addComponent<eng::UiInputField>();
    b.manager->_SearchInputField = b.search;
    b.publish = r.createObject("Publish", root);
    b.manager->_PublishButton = b.publish;
    b.manager->_LoadingAdOverlay = r.createObject("Overlay", root);

    // A sprite without a texture. It therefore never counts in Texture::liveCount(), and the
    // memory tests see only downloaded pictures.
    b.defaultPicture = eng::Sprite::create(nullptr);
    LocalizationText* download = word("Download", root);
    LocalizationText* play = word("Play", root);
    for (int i = 0; i < slotCount; ++i) {
      eng::Object* o = r.createObject("Slot", root);
      auto* slot = o->addComponent<CommunityLevelButton>();
      slot->nameText = text(o);
      slot->authorText = text(o);
      slot->downloadsText = text(o);
      slot->_StarsImage = image(o);
      slot->thumbnailImage = image(o);
      slot->defaultThumbnailSprite = b.defaultPicture;
      slot->_DownloadOrPlayButtonText = text(o);
      slot->_DownloadLocalizedText = download;
      slot->_PlayLocalizedText = play;
      // The order of this list is the order in which a page fills the slots: its first map goes to
      // the first slot.
      b.manager->levelButtons.push_back(slot);
      b.slots.push_back(slot);
    }

    // The panel, the star picker and the popup are created without a parent, outside the browser's
    // root. Hiding or destroying the root therefore does not hide or destroy them, and a test can
    // look at the panel while the list is gone.
    eng::Object* panel = r.createObject("Details");
    panel->setActive(false);
    b.details = panel->addComponent<SelectedCommunityMapMenu>();
    b.details->_MapNameText = text(panel);
    b.details->_AuthorNameText = text(panel);
    b.details->_DownloadsCountText = text(panel);
    b.details->_CreatedDatetimeText = text(panel);
    b.details->_RatingCountText = text(panel);
    b.details->_AverageRatingText = text(panel);
    b.details->_ThumbnailImage = image(panel);
    b.details->_StarsImage = image(panel);
    b.details->_UploadedLocalizationText = word("Uploaded", panel);
    b.details->_NoRatingsLocalizationText = word("No ratings", panel);
    b.details->_TotalRatingsLocalizationText = word("ratings", panel);
    b.picker = r.createObject("Star Picker");
    b.picker->setActive(false);
    b.ratedPopup = r.createObject("Already Rated");
    b.ratedPopup->setActive(false);
    b.details->_RateMapPopup = b.picker;
    b.details->_YouHaveAlreadyRatedPopup = b.ratedPopup;
    b.manager->_SelectedMapMenu = b.details;

    eng::Object* drop = r.createObject("Sort", root);
    b.dropdown = drop->addComponent<MapsFilterDropdown>();
    b.dropdown->_DropdownParent = r.createObject("Options", drop);
  // Starts closed, so the first ToggleOnOffFilterParent() opens it.
  b.dropdown->_DropdownParent->setActive(false);
    b.dropdown->_CurrentlySelectedText = text(drop);
    b.dropdown->_CommunityMapsManager = b.manager;
    b.dropdown->_LocalizedWordNewest = word("Newest", drop);
    b.dropdown->_LocalizedWordMostDownloaded = word("Most downloaded", drop);
    b.dropdown->_LocalizedWordRecommended = word("Recommended", drop);
    b.dropdown->_LocalizedWordMyMaps = word("My maps", drop);
    return b;
  }

  // Shows the browser and waits for its first page.
  void open(Browser& b) {
    // Showing the browser for the first time does not yet ask for a page; that happens in the
    // frame run next, so the step must come before isLoading is checked.
    b.manager->object().setActive(true);
    app.step();
    ASSERT_TRUE(b.manager->isLoading) << "the first page is asked for on the browser's first frame";
    ASSERT_TRUE(settle(b));
  }

  // Frames until `done`, waiting on the service's sockets between them, at most 20 s of real time.
  bool runUntil(const std::function<bool()>& done) {
    // Real time guards against a hang, while the app's own clock advances only with step(). The
    // condition is tested before the first frame, so one that already holds costs no frame, and a
    // time-out returns false for the caller to assert on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(20));
      app.step();
    }
    return true;
  }
  // Loading ends on failure as well as on success, so true here does not mean that a page arrived;
  // the label or the log tells which.
  bool settle(const Browser& b) { return runUntil([&] { return !b.manager->isLoading; }); }
  // Until every shown slot holds its downloaded picture.
  bool thumbnailsIn(const Browser& b) {
    // Hidden slots are skipped because they have no map to fetch for. With no slot shown at all
    // this is true at once.
    return runUntil([&] {
      for (const CommunityLevelButton* s : b.slots)
        if (s->object().activeSelf() && !s->_runtimeTex) return false;
      return true;
    });
  }

  // Fills the peer with maps 0 to count - 1, each created a second after the one before, so
  // "newest" lists them from the highest number down. The shape callback runs after the defaults
  // and may override any field. Counts up to 60 keep the seconds real, as map 7 gets 00:00:07.
  void seed(int count, const std::function<void(int, wwtest::SeedMap&)>& shape = {}) {
    for (int i = 0; i < count; ++i) {
      wwtest::SeedMap m;
      m.mapKey = keyOf(i);
      m.name = "Map " + std::to_string(i);
      m.createdAt = "2024-01-01 00:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i);
      m.thumbnail = thumbnailOf(i);
      if (shape) shape(i, m);
      peer.seed(m);
    }
  }

  // The requests to one endpoint, oldest first.
  std::vector<Json> sent(const std::string& endpoint) const {
    // The journal keeps path and query apart, so comparing the whole path picks one endpoint
    // whatever its parameters. Blocked or refused actions are proven by this list not growing.
    std::vector<Json> out;
    for (const Json& e : peer.journal())
      if (e.value("path", "") == "/gamedata/tavel/api/" + endpoint) out.push_back(e);
    return out;
  }
  // The names on screen in slot order. Hidden slots are left out, so the length also tells how
  // many slots a page filled.
  static std::vector<std::string> names(const Browser& b) {
    std::vector<std::string> out;
    for (const CommunityLevelButton* s : b.slots)
      if (s->object().activeSelf()) out.push_back(s->nameText->text);
    return out;
  }

  eng::App app;
  // Built together with the fixture, before SetUp runs, so it also captures what is logged while
  // the app starts.
  eng::LogCapture log;
  MapApiClient* client = nullptr;
};

TEST_F(MapBrowserTest, PagesStopAtTheEndsAndHandlersWaitForTheLoadingPage) {
  seed(25);  // the peer's pages hold 10: two full pages and one of 5, for six slots
  Browser b = build();
  open(b);
  EXPECT_EQ(b.manager->pageLabel->text, "Page 1/3");
  EXPECT_EQ(names(b), (std::vector<std::string>{"Map 24", "Map 23", "Map 22", "Map 21", "Map 20", "Map 19"}))
      << "a page with more maps than slots fills every slot and ignores the rest";
  EXPECT_EQ(b.slots[0]->mapKey, keyOf(24));

  // Page ends are checked before anything is sent: isLoading stays false straight after the call,
  // without a frame in between.
  b.manager->OnPrevPage();
  EXPECT_FALSE(b.manager->isLoading) << "no page before the first";
  b.manager->OnNextPage();
  ASSERT_TRUE(b.manager->isLoading);
  EXPECT_EQ(b.manager->pageLabel->text, "Loading...");
  // While a page loads every handler does nothing.
  b.manager->OnNextPage();
  b.manager->OnPrevPage();
  b.manager->OnClickSortMostDownloaded();
  // The text serves as a probe: a sort that ran would empty the field. Finding "Map 1" still there
  // after the page settles shows that the sort pressed during loading did nothing.
  b.search->setText("Map 1");
  b.manager->OnClickSearchMap();
  ASSERT_TRUE(settle(b));
  EXPECT_EQ(b.manager->currentSortMode, CommunityMapsManager::CommunitySortMode::Newest);
  EXPECT_EQ(b.search->text(), "Map 1");
  b.search->setText("");
  EXPECT_EQ(b.manager->pageLabel->text, "Page 2/3");
  // The peer's second page starts at the eleventh newest of maps 24 to 0, which is map 14. Paging
  // follows the peer's page size and not the number of slots.
  EXPECT_EQ(names(b).front(), "Map 14");

  b.manager->OnNextPage();
  ASSERT_TRUE(settle(b));
  EXPECT_EQ(b.manager->pageLabel->text, "Page 3/3");
  EXPECT_EQ(names(b), (std::vector<std::string>{"Map 4", "Map 3", "Map 2", "Map 1", "Map 0"}));
  EXPECT_FALSE(b.slots[5]->object().activeSelf()) << "a slot without a map is hidden";
  EXPECT_EQ(b.slots[5]->mapKey, "");
  b.manager->OnNextPage();
  EXPECT_FALSE(b.manager->isLoading) << "no page after the last";

  std::vector<std::string> pages;
  // The first six characters hold "page=" and one digit, enough for these three pages. Exactly
  // three entries also prove that the handlers pressed while loading, and those pressed at either
  // end, sent nothing.
  for (const Json& e : sent("list_maps.php")) pages.push_back(e.value("query", "").substr(0, 6));
  EXPECT_EQ(pages, (std::vector<std::string>{"page=1", "page=2", "page=3"}));

  // A total of 0 pages reads as 1.
  peer.script(Json{{"list_maps.php",
                    {{"*", {{"body", R"({"ok":true,"page":1,"total_pages":0,"maps":[{"map_key":"k","name":"Only"}],"error":""})"}}}}}});
  b.manager->OnPrevPage();
  ASSERT_TRUE(settle(b));
  // The label shows the page that was asked for, 3 - 1 = 2, and not the reply's "page":1. The
  // total of 0 is raised to 1, so the browser stands past the last page and OnNextPage has nowhere
  // to go.
  EXPECT_EQ(b.manager->pageLabel->text, "Page 2/1");
  EXPECT_EQ(names(b), std::vector<std::string>{"Only"});
  b.manager->OnNextPage();
  EXPECT_FALSE(b.manager->isLoading);
}

TEST_F(MapBrowserTest, EachSortAndTheSearchAskForTheirListAndTheDropDownFollowsTheMode) {
  seed(3, [](int i, wwtest::SeedMap& m) {
    // Downloads grow with the index, so the most downloaded order is 2, 1, 0, just as the newest
    // is. It is the list of queries compared at the end that tells the sorts apart.
    m.downloads = i;
    if (i == 1) m.playerId = kPlayer;
  });
  Browser b = build();
  open(b);
  EXPECT_EQ(b.dropdown->_CurrentlySelectedText->text, "Newest");

  b.dropdown->ToggleOnOffFilterParent();
  EXPECT_TRUE(b.dropdown->_DropdownParent->activeSelf());
  b.search->setText("Map");
  b.dropdown->PressMostDowloaded();
  EXPECT_FALSE(b.dropdown->_DropdownParent->activeSelf());
  EXPECT_EQ(b.dropdown->_CurrentlySelectedText->text, "Most downloaded");
  EXPECT_EQ(b.search->text(), "") << "a sort empties the search";
  ASSERT_TRUE(settle(b));
  EXPECT_EQ(names(b), (std::vector<std::string>{"Map 2", "Map 1", "Map 0"}));

  // A choice while loading changes the label, not the list.
  b.manager->OnClickSortRecommended();
  // The drop-down sets its own label even though the manager ignores the choice while Recommended
  // loads. The two disagree until the drop-down is next enabled, when it reads the mode from the
  // manager again.
  b.dropdown->PressMyMaps();
  EXPECT_EQ(b.dropdown->_CurrentlySelectedText->text, "My maps");
  ASSERT_TRUE(settle(b));
  EXPECT_EQ(b.manager->currentSortMode, CommunityMapsManager::CommunitySortMode::Recommended);
  b.dropdown->object().setActive(false);
  b.dropdown->object().setActive(true);
  EXPECT_EQ(b.dropdown->_CurrentlySelectedText->text, "Recommended") << "shown again, it names the browser's mode";

  b.dropdown->PressMyMaps();
  ASSERT_TRUE(settle(b));
  EXPECT_EQ(names(b), std::vector<std::string>{"Map 1"});
  b.manager->OnClickSortNewest();
  ASSERT_TRUE(settle(b));
  b.search->setText("map 2");
  b.manager->OnClickSortMostDownloaded();  // cleared again
  ASSERT_TRUE(settle(b));
  b.search->setText("map 2");
  // A search goes back to the newest order: the mode was most downloaded just before this call.
  // The text is set anew because the sort above emptied it.
  b.manager->OnClickSearchMap();
  ASSERT_TRUE(settle(b));
  EXPECT_EQ(b.manager->currentSortMode, CommunityMapsManager::CommunitySortMode::Newest);
  EXPECT_EQ(b.search->text(), "map 2") << "a search keeps its text";
  EXPECT_EQ(names(b), std::vector<std::string>{"Map 2"});

  std::vector<std::string> queries;
  for (const Json& e : sent("list_maps.php")) {
    std::string q = e.value("query", "");
    // Erasing from here to the end also takes off what follows the version, the search text
    // included. The last query therefore compares as a plain newest listing, and its search part
    // is checked on its own below, with the space sent as a plus.
    const auto version = q.find("&client_version=");
    if (version != std::string::npos) q.erase(version);  // the version follows every listing but the player's own
    queries.push_back(q);
  }
  // Seven requests for seven accepted actions. The "My maps" press made while Recommended was
  // loading leaves no entry.
  EXPECT_EQ(queries, (std::vector<std::string>{"page=1&sort=newest", "page=1&sort=most_downloaded",
                                               "page=1&sort=recommended", "page=1&sort=newest&player_id=" + kPlayer,
                                               "page=1&sort=newest", "page=1&sort=most_downloaded",
                                               "page=1&sort=newest"}));
  EXPECT_NE(sent("list_maps.php").back().value("query", "").find("&search=map+2"), std::string::npos);
}

TEST_F(MapBrowserTest, ASlotShowsItsMapsTextsWithFallbacksAndItsStars) {
  Browser b = build(1);
  // No frame is run in this test, so the first page is never asked for and nothing but SetData and
  // Clear touches the slot.
  b.manager->object().setActive(true);
  CommunityLevelButton* slot = b.slots[0];
  // The figures in each map are downloads, rating sum and rating count. The fill is the average
  // over 5 held to 0..1, and green and blue are the average over 4 held the same way: 39 / 10 =
  // 3.9 gives 0.78 and 0.975. Without ratings the average counts as 0, whatever the sum.
  const struct {
    const char* what;
    MapSummary map;
    const char* name;
    const char* author;
    const char* created;
    float fill;
    eng::Color tint;
  } cases[] = {
      {"no name, author or time, no ratings", {"k1", "", "", 0, 0, 0, ""}, "unnamed", "Unknown", "Unknown", 0,
       {1, 0, 0, 1}},
      {"an average of 2", {"k2", "Ridge", "Ann", 7, 6, 3, "2024-05-06 07:08:09"}, "Ridge", "Ann", "2024-05-06 07:08:09",
       0.4f, {1, 0.5f, 0.5f, 1}},
      {"an average just under 4", {"k3", "Vale", "Bo", 12, 39, 10, ""}, "Vale", "Bo", "Unknown", 0.78f,
       {1, 0.975f, 0.975f, 1}},
      {"an average of 4", {"k4", "Hill", "Cy", 1200, 8, 2, ""}, "Hill", "Cy", "Unknown", 0.8f, {1, 1, 1, 1}},
      {"a sum above five a rating", {"k5", "Odd", "Di", 0, 90, 3, ""}, "Odd", "Di", "Unknown", 1, {1, 1, 1, 1}},
      {"negative figures", {"k6", "Neg", "Ed", -4, -10, 2, ""}, "Neg", "Ed", "Unknown", 0, {1, 0, 0, 1}},
      {"no ratings but a sum", {"k7", "Zero", "Fy", 3, 12, 0, ""}, "Zero", "Fy", "Unknown", 0, {1, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same slot takes each row in turn, so a text, fill or tint left over from the previous
    // map would show up as a failure.
    slot->SetData(c.map, b.manager);
    EXPECT_TRUE(slot->object().activeSelf());
    EXPECT_EQ(slot->mapKey, c.map.map_key);
    EXPECT_EQ(slot->nameText->text, c.name);
    EXPECT_EQ(slot->authorText->text, c.author);
    // Downloads are written as they come, without grouping or clamping: 1200 reads "1200" and -4
    // reads "-4", unlike the stars, which are held in range.
    EXPECT_EQ(slot->downloadsText->text, std::to_string(c.map.downloads));
    EXPECT_EQ(slot->_CreatedAtText, c.created);
    EXPECT_EQ(slot->_DownloadOrPlayButtonText->text, "Download");
    EXPECT_NEAR(slot->_StarsImage->fillAmount, c.fill, 1e-6f);
    const eng::Color tint = slot->_StarsImage->color;
    EXPECT_NEAR(tint.g, c.tint.g, 1e-6f);
    EXPECT_NEAR(tint.b, c.tint.b, 1e-6f);
    EXPECT_EQ(tint.r, 1.0f);
    EXPECT_EQ(slot->thumbnailImage->sprite, b.defaultPicture);
  }
  slot->Clear();
  EXPECT_FALSE(slot->object().activeSelf());
  EXPECT_EQ(slot->mapKey, "");
  EXPECT_EQ(slot->nameText->text, "");
  EXPECT_EQ(slot->downloadsText->text, "");
  EXPECT_EQ(slot->_StarsImage->fillAmount, 0);
}

TEST_F(MapBrowserTest, TheCaptionTurnsToPlayWithinASecondOfALocalSaveOfTheName) {
  eng::Runtime& r = app.runtime();
  auto* hub = r.createObject("Hub")->addComponent<GameController>();
  auto* sandbox = r.createObject("Sandbox")->addComponent<SandboxController>();
  sandbox->_IsMenu = true;
  hub->_SandboxController = sandbox;
  Browser b = build(1);
  // The page is loaded before SetData because one arriving later would refill or clear the slot
  // under test.
  open(b);  // an empty first page
  CommunityLevelButton* slot = b.slots[0];
  // The local save is matched by the map's name, not its key: "k" appears nowhere in the save
  // added below.
  slot->SetData(summary("k", "Ridge"), b.manager);
  EXPECT_EQ(slot->_DownloadOrPlayButtonText->text, "Download");
  SceneData saved;
  saved._NameOfSave = "Ridge";
  sandbox->_SceneDataList.push_back(saved);
  // No frame has run since the save was added, so the timed refresh cannot have noticed it; the
  // new caption can only come from the press.
  slot->OnDownloadClicked();
  EXPECT_EQ(slot->_DownloadOrPlayButtonText->text, "Play") << "a press refreshes the caption at once";
  sandbox->_SceneDataList.clear();
  // With the save gone and nothing pressed, only the slot's own periodic check can turn the
  // caption back. The limit of 1.1 s is its one second plus some room for frames.
  const float from = eng::Time::unscaledTime();
  ASSERT_TRUE(runUntil([&] { return slot->_DownloadOrPlayButtonText->text == "Download"; }));
  EXPECT_LT(eng::Time::unscaledTime() - from, 1.1f);
}

TEST_F(MapBrowserTest, TheDetailsPanelShowsTheSlotsPictureTextsTimeAndRating) {
  seed(1, [](int, wwtest::SeedMap& m) {
    m.author = "Ann";
    m.downloads = 42;
    m.ratingSum = 9;
    m.ratingCount = 4;
    m.createdAt = "2024-02-29 23:05:59";
  });
  Browser b = build(2);
  open(b);
  CommunityLevelButton* slot = b.slots[0];
  // The panel is compared with the slot's downloaded sprite, so the picture has to be in before
  // the slot is selected.
  ASSERT_TRUE(thumbnailsIn(b));
  slot->SelectButton();
  EXPECT_EQ(b.manager->_CanvasGroup->alpha, 0) << "the list hides behind the panel";
  ASSERT_TRUE(b.details->object().activeSelf());
  EXPECT_EQ(b.details->_OpenedCommunityLevelButton.get(), slot);
  EXPECT_EQ(b.details->_ThumbnailImage->sprite, slot->_runtimeSprite);
  EXPECT_EQ(b.details->_MapNameText->text, "Map 0");
  EXPECT_EQ(b.details->_AuthorNameText->text, "Ann");
  EXPECT_EQ(b.details->_DownloadsCountText->text, "42");
  EXPECT_EQ(b.details->_CreatedDatetimeText->text, "Uploaded 29.02.2024 23:05");
  EXPECT_EQ(b.details->_RatingCountText->text, "4 ratings");
  EXPECT_EQ(b.details->_AverageRatingText->text, "2.3") << "9 / 4 = 2.25, half away from zero";
  // The stars use the unrounded average: 2.25 / 5 = 0.45 and 2.25 / 4 = 0.5625. The rounded 2.3 of
  // the text would give 0.46 and 0.575.
  EXPECT_NEAR(b.details->_StarsImage->fillAmount, 0.45f, 1e-6f);
  EXPECT_NEAR(b.details->_StarsImage->color.g, 0.5625f, 1e-6f);

  // Another map on an open panel: the default picture until its thumbnail comes, the raw time text.
  const struct {
    MapSummary map;
    const char* created;
    const char* average;
  } cases[] = {
      {{"k1", "A", "B", 1, 0, 0, ""}, "Unknown", "No ratings"},
      {{"k2", "A", "B", 1, 7, 2, "2023-02-29 10:00:00"}, "2023-02-29 10:00:00", "3.5"},
      {{"k3", "A", "B", 1, 14, 3, "2024-1-05 10:00:00"}, "2024-1-05 10:00:00", "4.7"},
      {{"k4", "A", "B", 1, 1, 3, "2024-01-05T10:00:00"}, "2024-01-05T10:00:00", "0.3"},
      {{"k5", "A", "B", 1, 7, 20, "2024-01-05 24:00:00"}, "2024-01-05 24:00:00", "0.4"},
  };
  // A time that does not parse is shown as it came and without the word "Uploaded": 29 February in
  // a common year, a one-digit month, a T between date and time, hour 24. Averages are rounded to
  // one decimal, so 14 / 3 reads 4.7 and 7 / 20 reads 0.4. The count line reads "0 ratings" even
  // where the average says there are none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map.map_key);
    // Only one map was seeded, so the second slot was hidden until this call. No frame runs in the
    // loop, so no thumbnail can replace the default picture before it is checked.
    b.slots[1]->SetData(c.map, b.manager);
    b.slots[1]->SelectButton();
    EXPECT_EQ(b.details->_ThumbnailImage->sprite, b.defaultPicture);
    EXPECT_EQ(b.details->_CreatedDatetimeText->text, c.created);
    EXPECT_EQ(b.details->_AverageRatingText->text, c.average);
    EXPECT_EQ(b.details->_RatingCountText->text, std::to_string(c.map.rating_count) + " ratings");
  }
}

TEST(MapTimestamp, OnlyTheExactFormAndRealDatesAreRead) {
  // Each refused row breaks one rule: 1900 is divisible by 100 but not by 400 and so is no leap
  // year, while 2000 is; April has 30 days; second 60, month 13 and year 0 are out of range. A
  // trailing space, missing seconds, a sign, slashes and a full-width digit break the form.
  const struct {
    const char* text;
    bool read;
  } cases[] = {
      {"2024-02-29 23:59:59", true},  {"2000-02-29 00:00:00", true},  {"1900-02-29 00:00:00", false},
      {"2023-02-29 00:00:00", false}, {"2024-04-31 00:00:00", false}, {"2024-12-31 00:00:60", false},
      {"2024-13-01 00:00:00", false}, {"0000-01-01 00:00:00", false}, {"2024-01-01 00:00:00 ", false},
      {"2024-01-01 00:00", false},    {"+024-01-01 00:00:00", false}, {"2024/01/01 00:00:00", false},
      {"２024-01-01 00:00:00", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto t = parseMapTimestamp(c.text);
    ASSERT_EQ(t.has_value(), c.read);
    if (t) {
      // Whatever is read must format back to the identical text, which also holds the zero padding
      // in place.
      EXPECT_EQ(formatMapTimestamp(*t), c.text);
    }
  }
  // The short form puts the day first and drops the seconds, and the year keeps four digits even
  // below 1000.
  EXPECT_EQ(formatMapTimestampShort(*parseMapTimestamp("0999-03-04 05:06:07")), "04.03.0999 05:06");
}

TEST_F(MapBrowserTest, EverySlotShowsItsThumbnailAndLetsGoOfItWhenRefilledClearedOrHidden) {
  // Taken before any picture is downloaded. The textures seed() encodes from are temporaries that
  // are gone when it returns, so every later difference from this count is a picture held by a
  // slot.
  const std::size_t before = eng::Texture::liveCount();
  seed(20);
  Browser b = build();
  open(b);
  ASSERT_TRUE(thumbnailsIn(b));
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const CommunityLevelButton* slot = b.slots[size_t(i)];
    ASSERT_TRUE(slot->_runtimeTex);
    // Twenty maps are listed newest first, so slot i shows map 19 - i, whose picture is 10 + 19 -
    // i wide: 29 in the first slot and 24 in the sixth.
    EXPECT_EQ(slot->_runtimeTex->width(), 10 + 19 - i) << "the picture of the slot's own map";
    EXPECT_EQ(slot->thumbnailImage->sprite, slot->_runtimeSprite);
    EXPECT_EQ(slot->_runtimeSprite->texture, slot->_runtimeTex);
    EXPECT_EQ(slot->_runtimeSprite->rect.width, float(slot->_runtimeTex->width()));
    EXPECT_EQ(slot->_runtimeSprite->pivot, eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(slot->_thumbTrash.size(), 1u);
  }
  EXPECT_EQ(eng::Texture::liveCount(), before + 6);

  // The details panel shows a slot's picture: letting go of it takes it off the panel too.
  b.slots[0]->SelectButton();
  EXPECT_EQ(b.details->_ThumbnailImage->sprite, b.slots[0]->_runtimeSprite);
  b.manager->OnNextPage();  // refills every slot
  ASSERT_TRUE(settle(b));
  // The panel falls back to the default picture when its slot lets go; it does not move on to the
  // picture of the slot's next map.
  EXPECT_EQ(b.details->_ThumbnailImage->sprite, b.defaultPicture);
  ASSERT_TRUE(thumbnailsIn(b));
  EXPECT_EQ(eng::Texture::liveCount(), before + 6);
  // Clear() and hiding free the texture at once: the counts are read without a frame in between.
  b.slots[1]->Clear();
  EXPECT_EQ(eng::Texture::liveCount(), before + 5);
  b.manager->object().setActive(false);  // hides every slot
  EXPECT_EQ(eng::Texture::liveCount(), before);
  for (const CommunityLevelButton* slot : b.slots) EXPECT_EQ(slot->thumbnailImage->sprite, b.defaultPicture);
  b.manager->object().setActive(true);
  ASSERT_TRUE(thumbnailsIn(b));
  // Five and not six: the second slot was cleared above, which made it inactive itself, so showing
  // the browser does not bring it back.
  EXPECT_EQ(eng::Texture::liveCount(), before + 5) << "shown again, the slots ask again";
  app.runtime().destroy(&b.manager->object());
  app.step();
  EXPECT_EQ(eng::Texture::liveCount(), before);
}

TEST_F(MapBrowserTest, AThumbnailArrivingAfterThePageChangedIsDroppedAndFreed) {
  const std::size_t before = eng::Texture::liveCount();
  seed(2);
  // The number names the request to that endpoint, so only the first thumbnail is slow; map 0's,
  // asked for second, comes at the normal pace.
  peer.script(Json{{"get_thumbnail.php", {{"1", {{"delay", 1.0}}}}}});
  Browser b = build(1);
  open(b);
  CommunityLevelButton* slot = b.slots[0];
  ASSERT_EQ(slot->mapKey, keyOf(1));
  // The list may change only once the request has reached the peer, or the test would not have a
  // picture on its way.
  ASSERT_TRUE(runUntil([&] { return sent("get_thumbnail.php").size() == 1; }));
  // Map 1's picture is on its way, slowly, when the list changes to map 0.
  b.search->setText("Map 0");
  b.manager->OnClickSearchMap();
  ASSERT_TRUE(settle(b));
  ASSERT_EQ(slot->mapKey, keyOf(0));
  ASSERT_TRUE(runUntil([&] {
    // Tested between all frames of the wait, so even a brief showing of the wrong picture would be
    // caught. Map 0's picture is 10 wide and map 1's 11.
    EXPECT_TRUE(!slot->_runtimeTex || slot->_runtimeTex->width() == 10) << "map 1's picture never shows";
    return bool(slot->_runtimeTex);
  }));
  const auto asked = sent("get_thumbnail.php");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].value("query", ""), "map_key=" + keyOf(1));
  EXPECT_EQ(asked[1].value("query", ""), "map_key=" + keyOf(0));
  EXPECT_EQ(slot->_thumbTrash.size(), 1u);
  EXPECT_EQ(eng::Texture::liveCount(), before + 1) << "the late picture was freed";
}

TEST_F(MapBrowserTest, FailingThumbnailsBackOffAndStartOverForAnotherMap) {
  seed(2);
  peer.script(Json{{"get_thumbnail.php", {{"*", {{"status", 500}, {"body", R"({"ok":false,"error":"down"})"}}}}}});
  Browser b = build(1);
  open(b);
  CommunityLevelButton* slot = b.slots[0];
  // A simulated minute of 1/60 s frames: tries after waits of 0.5, 1, 2, 4, 8, 16 and 30 s.
  const float from = eng::Time::unscaledTime();
  std::vector<float> tries;
  size_t seen = 0;
  while (eng::Time::unscaledTime() - from < 60.0f) {
    // Real waits only while a request is out, so that a frame of virtual time stays short beside it.
    if (eng::net::httpService()->inFlight() > 0) eng::net::httpService()->waitForActivity(std::chrono::milliseconds(5));
    app.step();
    const size_t now = sent("get_thumbnail.php").size();
    for (; seen < now; ++seen) tries.push_back(eng::Time::unscaledTime() - from);
  }
  // The waits put the tries at about 0, 0.5, 1.5, 3.5, 7.5, 15.5 and 31.5 s, and the next one only
  // after 61.5 s. Seven is thus the most a minute can hold, and six allows for time lost while
  // replies are awaited.
  ASSERT_GE(tries.size(), 6u);
  EXPECT_LE(tries.size(), 7u);
  for (size_t i = 1; i < tries.size(); ++i) {
    // The wait before try i doubles from 0.5 s: i = 1 gives 0.5 and i = 6 gives 16, and 32 would
    // be held to 30. It is only a lower bound, as the reply and the frames add to the gap.
    const float wait = std::min(30.0f, 0.5f * float(1 << (i - 1)));
    EXPECT_GE(tries[i] - tries[i - 1], wait) << "try " << i;
  }
  EXPECT_EQ(slot->thumbnailImage->sprite, b.defaultPicture);

  // Another map: asked for at once (the last wait was 30 s), and its retries start from 0.5 s again.
  const size_t asked = sent("get_thumbnail.php").size();
  const float searched = eng::Time::unscaledTime();
  b.search->setText("Map 0");
  b.manager->OnClickSearchMap();
  ASSERT_TRUE(settle(b));
  ASSERT_EQ(slot->mapKey, keyOf(0));
  ASSERT_TRUE(runUntil([&] { return sent("get_thumbnail.php").size() > asked; }));
  // Under the old schedule the next try was about 1.5 s away or more, so a request within one
  // second shows that the wait was dropped with the map.
  EXPECT_LT(eng::Time::unscaledTime() - searched, 1.0f);
  // Both conditions are needed: nothing in flight means that the failure has come back, and a next
  // try in the future means that the slot has already scheduled its retry from it.
  ASSERT_TRUE(runUntil([&] {
    return eng::net::httpService()->inFlight() == 0 && slot->nextThumbnailTry() > eng::Time::unscaledTime();
  }));
  EXPECT_NEAR(slot->nextThumbnailTry() - eng::Time::unscaledTime(), 0.5f, 0.1f);
}

TEST_F(MapBrowserTest, AMapIsRatedOnceTheKeyKeptAtOnceAndAFailedRatingMayBeRepeated) {
  seed(2);
  Browser b = build(2);
  open(b);
  // Selecting a slot sets the map that PressRate rates. The panel need not stay open for it: the
  // next call closes it and shows either the star picker or, for a map rated before, the popup.
  b.slots[0]->SelectButton();
  b.details->LetsGoRatePress();
  EXPECT_FALSE(b.details->object().activeSelf());
  EXPECT_TRUE(b.picker->activeSelf());
  EXPECT_FALSE(b.ratedPopup->activeSelf());
  b.picker->setActive(false);

  b.manager->PressRate(4);
  // Dropped rather than queued: one request is sent in all, and its body carries the 4.
  b.manager->PressRate(5);  // the first is on its way
  ASSERT_TRUE(runUntil([&] { return log.contains("Rating saved."); }));
  EXPECT_EQ(SV::_RatedMapsKeys, std::vector<std::string>{keyOf(1)});
  EXPECT_EQ(eng::preferences().getString("RatedMapsKeys"), keyOf(1)) << "saved at once";
  ASSERT_EQ(sent("rate_map.php").size(), 1u);
  EXPECT_EQ(wwtest::PeerServer::body(sent("rate_map.php")[0]), R"({"map_key":")" + keyOf(1) + R"(","rating":4})");
  EXPECT_EQ(peer.stored(keyOf(1))["rating_count"], 1);
  EXPECT_EQ(b.slots[0]->_RatingCount, 0) << "the shown counts stay";

  b.manager->PressRate(2);
  EXPECT_TRUE(log.contains(eng::LogLevel::Info, "You already rated this map."));
  b.slots[0]->SelectButton();
  b.details->LetsGoRatePress();
  EXPECT_TRUE(b.ratedPopup->activeSelf());
  EXPECT_FALSE(b.picker->activeSelf());
  // A refused rating gives nothing to wait for, so a few frames pass to let a wrongly started
  // request reach the journal before it is counted.
  for (int i = 0; i < 5; ++i) app.step();
  EXPECT_EQ(sent("rate_map.php").size(), 1u);

  // The peer's count runs on from the rating already sent, so "2" is the next one. It fails with a
  // normal HTTP status and ok:false, and the third, the repeat, succeeds again.
  peer.script(Json{{"rate_map.php", {{"2", {{"body", R"({"ok":false,"error":"busy"})"}}}}}});
  b.slots[1]->SelectButton();
  b.manager->PressRate(3);
  // The end of the manager's routine is the sign that holds for a failure too; pressing again
  // before it would be ignored as a rating still on its way.
  ASSERT_TRUE(runUntil([&] { return b.manager->routineCount() == 0; }));
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "Rating failed: Server error: busy"));
  EXPECT_EQ(SV::_RatedMapsKeys.size(), 1u);
  b.manager->PressRate(3);
  ASSERT_TRUE(runUntil([&] { return SV::_RatedMapsKeys.size() == 2; }));
  EXPECT_EQ(sent("rate_map.php").size(), 3u);
  // Keys are stored in the order they were rated, joined by commas, which is why a key with a
  // comma in it has to be refused below.
  EXPECT_EQ(eng::preferences().getString("RatedMapsKeys"), keyOf(1) + "," + keyOf(0));

  // A key with a comma would read back as two maps: neither sent nor kept.
  b.slots[1]->SetData(summary("a,b", "Odd"), b.manager);
  b.slots[1]->SelectButton();
  b.manager->PressRate(5);
  for (int i = 0; i < 5; ++i) app.step();
  EXPECT_EQ(sent("rate_map.php").size(), 3u);
  EXPECT_EQ(SV::_RatedMapsKeys.size(), 2u);
  EXPECT_TRUE(logged(log, eng::LogLevel::Error, "Rating refused"));
}

TEST_F(MapBrowserTest, AFailedPageKeepsTheSlotsAndAHungPeerEndsByTheStallTimeOut) {
  seed(3);
  Browser b = build(2);
  open(b);
  const auto shown = names(b);
  peer.script(Json{{"list_maps.php", {{"*", {{"status", 500}, {"body", "<html>down</html>"}}}}}});
  b.manager->OnClickSortMostDownloaded();
  ASSERT_TRUE(settle(b));
  // An HTTP error status counts as a network error and its body is not quoted. The same page sent
  // with a good status, tried next, counts as a server error and is quoted.
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "ListMaps error: Network error: HTTP 500"));
  EXPECT_EQ(b.manager->pageLabel->text, "Could not load the maps");
  EXPECT_EQ(names(b), shown);
  peer.script(Json{{"list_maps.php", {{"*", {{"body", "<html>down</html>"}}}}}});
  b.manager->OnClickSortNewest();
  ASSERT_TRUE(settle(b));
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "ListMaps error: Server error: <html>down</html>"));
  EXPECT_EQ(names(b), shown);

  // The stall limit has to be far below the 20 s that runUntil allows, or settle() would give up
  // before the request does.
  configure(400);
  peer.script(Json{{"list_maps.php", {{"*", {{"hang", 20}}}}}});
  // Without this the HTTP 500 line logged earlier, which begins with the same words, would satisfy
  // the check below.
  log.clear();
  b.manager->OnClickSortNewest();
  ASSERT_TRUE(b.manager->isLoading);
  ASSERT_TRUE(settle(b));
  EXPECT_TRUE(logged(log, eng::LogLevel::Error, "ListMaps error: Network error: "));
  EXPECT_EQ(names(b), shown);
  // An empty script lets the peer answer normally again. The short time-out stays in force for the
  // last request.
  peer.script(Json::object());
  b.manager->OnClickSortRecommended();
  EXPECT_TRUE(b.manager->isLoading) << "the handlers work again";
  ASSERT_TRUE(settle(b));
  EXPECT_EQ(b.manager->pageLabel->text, "Page 1/1");
}

TEST_F(MapBrowserTest, OpeningAsksForAnAdvertAndShowsPublishOnlyForTheOwnSave) {
  // The fake has to be in place before the AdManager is created. The frame after that lets the
  // manager start, and the one after the initialization lets it attach its handlers.
  eng::FakeAdvertService* fake =
      &app.services().provide<eng::AdvertService>(std::make_unique<eng::FakeAdvertService>());
  auto* ads = app.runtime().createObject("Ads")->addComponent<AdManager>();
  app.step();
  fake->completeInitialization(eng::ConsentGeography::Other, 21);
  app.step();
  ASSERT_TRUE(ads->hasAdHandlers(eng::AdKind::Interstitial));

  SV::ActualOpenedLevelOwnerId = "someone else";
  Browser b = build(1);
  // Switched on by hand, so that finding it off afterwards shows that opening the browser hid it.
  b.manager->_LoadingAdOverlay->setActive(true);
  // Compared as a difference, because loads may already have been counted before the browser
  // opens.
  const int loads = fake->loads(eng::AdKind::Interstitial);
  open(b);
  EXPECT_EQ(fake->loads(eng::AdKind::Interstitial), loads + 1);
  EXPECT_EQ(b.manager->_AdManager.get(), ads);
  EXPECT_FALSE(b.publish->activeSelf());
  EXPECT_FALSE(b.manager->_LoadingAdOverlay->activeSelf());

  SV::ActualOpenedLevelOwnerId = kPlayer;
  // The owner is compared when the browser is shown, so changing the saved value alone does not
  // move the button; it takes hiding and showing.
  b.manager->object().setActive(false);
  b.manager->object().setActive(true);
  EXPECT_TRUE(b.publish->activeSelf());
  for (int i = 0; i < 5; ++i) app.step();
  EXPECT_EQ(sent("list_maps.php").size(), 1u) << "shown again, the list is not asked for again";
}

TEST_F(MapBrowserTest, APageCutShortByHidingTheBrowserIsAskedForWhenItShowsAgain) {
  seed(2);
  peer.script(Json{{"list_maps.php", {{"1", {{"delay", 1}}}}}});
  Browser b = build(2);
  b.manager->object().setActive(true);
  app.step();
  ASSERT_TRUE(b.manager->isLoading);
  b.manager->object().setActive(false);
  // Hiding ends the load at once, without a frame. If isLoading stayed true, the handlers would
  // stay blocked when the browser is shown again.
  EXPECT_FALSE(b.manager->isLoading);
  b.manager->object().setActive(true);
  // Unlike the very first showing, this one asks for the page straight away, with no frame needed
  // in between.
  ASSERT_TRUE(b.manager->isLoading);
  ASSERT_TRUE(settle(b));
  EXPECT_EQ(names(b), (std::vector<std::string>{"Map 1", "Map 0"}));
}


// The shipped screen: the sandbox map's Maps button opens the browser, which lists the peer's maps in its
// six slots; a slot opens the details panel over the hidden list, the panel's Back shows the list again,
// and its Rate goes through the star picker to the service.
TEST(MapBrowserContent, TheSandboxMapsScreenListsOpensDetailsAndRates) {
  // This test has no fixture, so it starts its own peer and resets the same shared state by hand.
  // start() returns an error text, which is empty on success.
  wwtest::PeerServer peer;
  ASSERT_EQ(peer.start(), "");
  // Eight maps stay below the peer's page of ten, so there is one page, yet they are more than the
  // six slots. The dates run from 03-01 to 03-08, so the one-digit day stays valid.
  for (int i = 0; i < 8; ++i) {
    wwtest::SeedMap m;
    m.mapKey = keyOf(i);
    m.name = "Shared " + std::to_string(i);
    m.createdAt = "2024-03-0" + std::to_string(i + 1) + " 12:00:00";
    m.thumbnail = thumbnailOf(i);
    peer.seed(m);
  }
  registerGameTypes();
  SV::restoreStartValues();
  SV::pId = kPlayer;
  MapApiClient::Instance = nullptr;
  GameController::_I = nullptr;
  eng::LogCapture log;
  eng::AppConfig cfg;
  cfg.contentRoot = WW_SOURCE_DIR "/content";
  cfg.contentOptions.strict = true;
  cfg.firstScene = "Scene_Sandbox";
  cfg.dataFolder = testing::sharedDataFolder();
  cfg.playServices = true;
  eng::App app(cfg);
  ASSERT_TRUE(app.start());
  app.step();
  ASSERT_TRUE(MapApiClient::Instance);
  eng::io::ServiceSettings settings;
  settings.baseUrl = peer.apiUrl();
  settings.apiKey = peer.options().apiKey;
  // The client comes from the loaded scene with settings of its own, so it can be redirected only
  // after start. That is early enough, as the browser is still closed and has asked for nothing.
  MapApiClient::Instance->configure(settings);

  // The flag includes inactive objects; the browser is closed at this point and would not be found
  // without it.
  CommunityMapsManager* browser = eng::findObjectOfType<CommunityMapsManager>(true);
  ASSERT_TRUE(browser);
  EXPECT_FALSE(browser->object().activeInHierarchy()) << "closed until the player opens it";
  ASSERT_EQ(browser->levelButtons.size(), 6u);
  for (const auto& slot : browser->levelButtons) {
    ASSERT_TRUE(slot);
    // In the real scene these references come from content, so this guards the wiring that build()
    // does by hand in the other tests.
    EXPECT_TRUE(slot->nameText && slot->authorText && slot->downloadsText && slot->_StarsImage && slot->thumbnailImage &&
                slot->_DownloadOrPlayButtonText && slot->_DownloadLocalizedText && slot->_PlayLocalizedText);
    ASSERT_TRUE(slot->defaultThumbnailSprite);
    EXPECT_TRUE(slot->defaultThumbnailSprite->texture);
  }
  ASSERT_TRUE(browser->_SelectedMapMenu && browser->_SearchInputField && browser->_PublishButton &&
              browser->_LoadingAdOverlay && browser->pageLabel);
  ASSERT_EQ(browser->_LocalizedWords.size(), 3u);
  for (const auto& w : browser->_LocalizedWords) EXPECT_NE(w->GetLocalizedWord(), "");
  SelectedCommunityMapMenu* details = browser->_SelectedMapMenu.get();
  ASSERT_TRUE(details->_RateMapPopup && details->_YouHaveAlreadyRatedPopup && details->_NoRatingsLocalizationText);
  ASSERT_TRUE(eng::findObjectOfType<MapsFilterDropdown>(true));

  // Presses a button by its name in the whole scene, but only if it is active in the hierarchy,
  // since click() here stands for something the player could reach.
  const auto press = [&](const char* name) {
    eng::Object* o = eng::findByName(name);
    ASSERT_TRUE(o) << name;
    ASSERT_TRUE(o->activeInHierarchy()) << name;
    o->getComponent<eng::UiButton>()->click();
  };
  const auto runUntil = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      eng::net::httpService()->waitForActivity(std::chrono::milliseconds(20));
      app.step();
    }
    return true;
  };
  press("Maps Button");
  ASSERT_TRUE(browser->object().activeInHierarchy());
  app.step();
  ASSERT_TRUE(runUntil([&] { return !browser->isLoading; }));
  EXPECT_EQ(browser->pageLabel->text, "Page 1/1");
  EXPECT_EQ(browser->levelButtons[0]->nameText->text, "Shared 7");
  EXPECT_EQ(browser->levelButtons[5]->nameText->text, "Shared 2");
  ASSERT_TRUE(runUntil([&] { return bool(browser->levelButtons[0]->_runtimeTex); }));

  browser->levelButtons[0]->SelectButton();
  EXPECT_TRUE(details->object().activeInHierarchy());
  EXPECT_EQ(browser->_CanvasGroup->alpha, 0);
  EXPECT_EQ(details->_MapNameText->text, "Shared 7");
  EXPECT_EQ(details->_ThumbnailImage->sprite, browser->levelButtons[0]->_runtimeSprite);
  // Looks below one root only, because the panel and the browser both have a "Close Button". The
  // first match in depth-first order that carries a UiButton wins; walk is a std::function so that
  // it can call itself.
  const auto pressIn = [&](eng::Object* root, const char* name) {
    eng::Object* found = nullptr;
    std::function<void(eng::Object*)> walk = [&](eng::Object* o) {
      if (!found && o->name() == name && o->getComponent<eng::UiButton>()) found = o;
      for (size_t i = 0; i < o->childCount(); ++i) walk(o->child(i));
    };
    walk(root);
    ASSERT_TRUE(found && found->activeInHierarchy()) << name;
    found->getComponent<eng::UiButton>()->click();
  };
  pressIn(&details->object(), "Close Button");
  EXPECT_FALSE(details->object().activeInHierarchy());
  EXPECT_EQ(browser->_CanvasGroup->alpha, 1);

  browser->levelButtons[0]->SelectButton();
  pressIn(&details->object(), "Rate Button");
  eng::Object* picker = details->_RateMapPopup.get();
  ASSERT_TRUE(picker->activeInHierarchy());
  // One press closes the picker, brings the list back and sends the rating; the stored sum of 4
  // shows that the button passes its own number.
  pressIn(picker, "Star 4");
  EXPECT_FALSE(picker->activeInHierarchy());
  EXPECT_EQ(browser->_CanvasGroup->alpha, 1);
  ASSERT_TRUE(runUntil([&] { return log.contains("Rating saved."); }));
  EXPECT_EQ(peer.stored(keyOf(7))["rating_sum"], 4);

  press("Next Button");
  EXPECT_FALSE(browser->isLoading) << "one page only";
  pressIn(&browser->object(), "Close Button");
  EXPECT_FALSE(browser->object().activeInHierarchy());
  // The app and the peer are still alive here, so the statics are emptied before the objects they
  // point to go away. A failed ASSERT leaves the test before this point; the resets at the start
  // of a test cover that case.
  MapApiClient::Instance = nullptr;
  GameController::_I = nullptr;
  SV::restoreStartValues();
}

}  // namespace
}  // namespace game
