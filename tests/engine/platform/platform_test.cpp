/*
 * Exercises the engine's platform services through the same entry points a game uses, with the
 * outside world swapped for controlled inputs: a map instead of the environment, a script instead
 * of a browser, temporary folders instead of an install. An App has to be started before the
 * service slots are asked for. Advert events are queued by a call and reach listeners at a later
 * delivery, which is app.step() for an App and deliverEvents() for the fake, so those tests act,
 * deliver and then compare. The local time offset is static state shared between tests and has to
 * be put back.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/clock.hpp"
#include "engine/io/data_folder.hpp"
#include "engine/io/files.hpp"
#include "engine/platform/adverts.hpp"
#include "engine/platform/desktop.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/local_time.hpp"
#include "engine/platform/locale.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/base/log.hpp"

using namespace eng;

namespace {

using Env = std::map<std::string, std::string>;

// The closure holds its own copy of the map, so it stays valid after the argument is gone. A name
// that is not in the map gives nullopt, while a name set to "" gives an empty string; the locale
// test needs that difference for its empty LC_ALL.
io::EnvLookup lookupIn(Env env) {
  return [env](const char* name) -> std::optional<std::string> {
    const auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

// The encoding after the dot and the modifier after the at sign are both dropped, so
// "ca_ES.UTF-8@valencia" ends as "ca-ES". Names that stand for no language give nullopt rather
// than an empty tag.
TEST(PlatformLocale, PosixNamesBecomeTags) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"de_DE.UTF-8", "de-DE"},   {"pt_BR.UTF-8", "pt-BR"},  {"sr_RS@latin", "sr-RS"},
      {"ca_ES.UTF-8@valencia", "ca-ES"}, {"en", "en"},        {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},  {"POSIX", std::nullopt},   {"", std::nullopt},
  };
  for (const auto& [name, tag] : cases) EXPECT_EQ(DesktopLocaleProvider::tagFromPosixName(name), tag) << name;
}

TEST(PlatformLocale, DesktopReadsLanguageListThenTheFirstSetLocaleVariable) {
  // LANGUAGE is a colon-separated list in order of preference; its "C" entry drops out and leaves
  // two tags. The single default comes from the other variables instead, where LC_MESSAGES wins
  // over LANG.
  DesktopLocaleProvider full(lookupIn({{"LANGUAGE", "fr_CA:C:de"}, {"LC_ALL", ""}, {"LC_MESSAGES", "cs_CZ.UTF-8"},
                                       {"LANG", "en_US.UTF-8"}}));
  EXPECT_EQ(full.preferredLocaleTags(), "fr-CA,de");
  EXPECT_EQ(full.defaultLocaleTag(), "cs-CZ");  // an empty LC_ALL does not count
  EXPECT_EQ(full.defaultLocaleName(), "cs_CZ");
  EXPECT_EQ(full.uiCultureName(), "cs-CZ");
  EXPECT_EQ(full.systemLanguage(), SystemLanguage::Czech);

  // LC_ALL is set here, so the search ends with it and the German LANG is not used as a fallback.
  DesktopLocaleProvider c(lookupIn({{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}));
  EXPECT_EQ(c.preferredLocaleTags(), std::nullopt);
  EXPECT_EQ(c.defaultLocaleTag(), std::nullopt);  // "C" set first names no language
  EXPECT_EQ(c.uiCultureName(), std::nullopt);
  EXPECT_EQ(c.systemLanguage(), SystemLanguage::Unknown);

  DesktopLocaleProvider none(lookupIn({}));
  EXPECT_EQ(none.defaultLocaleTag(), std::nullopt);
  EXPECT_EQ(none.systemLanguage(), SystemLanguage::Unknown);
  // Case does not matter for the subtag, and a language without a value in the enum gives Unknown.
  EXPECT_EQ(systemLanguageFromSubtag("PT"), SystemLanguage::Portuguese);
  EXPECT_EQ(systemLanguageFromSubtag("tl"), SystemLanguage::Unknown);
}

TEST(PlatformServices, AnAppFillsTheSlotsWithDeterministicDefaults) {
  App app;
  ASSERT_TRUE(app.start());
  LocaleProvider* locale = localeProvider();
  ASSERT_NE(locale, nullptr);
  EXPECT_EQ(locale->preferredLocaleTags(), std::nullopt);  // the machine's own settings are not read
  // No answer at all is nullopt here, unlike the desktop provider, which answers Unknown when its
  // variables name no language.
  EXPECT_EQ(locale->systemLanguage(), std::nullopt);
  EXPECT_NE(dynamic_cast<DesktopAdvertService*>(advertService()), nullptr);
  EXPECT_NE(dynamic_cast<RecordingNotificationService*>(notificationService()), nullptr);
  EXPECT_NE(dynamic_cast<RecordingUrlOpener*>(urlOpener()), nullptr);

  // This replaces what start() put in the slots, so the slots are asked again below instead of
  // using the earlier locale pointer.
  provideDesktopServices(app.services());
  EXPECT_NE(dynamic_cast<DesktopLocaleProvider*>(localeProvider()), nullptr);
  EXPECT_NE(dynamic_cast<DesktopUrlOpener*>(urlOpener()), nullptr);
}

TEST(PlatformUrlOpener, OnlyWebAddressesAreHandedOn) {
  RecordingUrlOpener rec;
  LogCapture log;
  for (const char* bad : {"", "http://", "-https://x", "file:///etc/passwd", "javascript:alert(1)", " https://x"})
    EXPECT_FALSE(rec.open(bad)) << bad;
  EXPECT_TRUE(rec.open("https://example.org/app?id=1"));
  EXPECT_TRUE(rec.open("http://127.0.0.1:8080/"));
  // Refused addresses leave no trace in the record; accepted ones are kept unchanged and in call
  // order.
  EXPECT_EQ(rec.opened(), (std::vector<std::string>{"https://example.org/app?id=1", "http://127.0.0.1:8080/"}));
  EXPECT_TRUE(
      log.contains(LogLevel::Error, "Not opening \"javascript:alert(1)\": only http and https addresses are opened"));
}

TEST(PlatformUrlOpener, TheDesktopOpenerGivesTheAddressAsOneArgumentWithoutAShell) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ww_opener_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path script = dir / "opener.sh";
  const std::filesystem::path out = dir / "args.txt";
  const std::filesystem::path pwned = dir / "pwned";
  {
    std::ofstream f(script);
    // Written aside and moved in place, so the test never reads half a file.
    f << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out.string() << ".tmp\"\n"
      << "mv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
  }
  // Without the execute permission the script could not be started as a program.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  // The space, the semicolon and the $(...) all mean something to a shell. If one ever parsed this
  // address, the argument would be split or a touch would create the marker file checked below.
  const std::string url = "https://example.org/a b?x=1;touch " + pwned.string() + "&y=$(touch " + pwned.string() + ")";
  DesktopUrlOpener opener(script.string());
  ASSERT_TRUE(opener.open(url));
  // The script runs as a separate process, so its output is polled for: 500 tries of 10 ms, about
  // 5 seconds at most.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) ::usleep(10000);
  std::ifstream in(out);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, url);
  EXPECT_FALSE(std::filesystem::exists(pwned));

  // The capture starts only now, so the single line counted below belongs to the failed start.
  LogCapture log;
  DesktopUrlOpener missing((dir / "no-such-opener").string());
  EXPECT_FALSE(missing.open("https://example.org/"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  const std::string start = "Cannot start " + (dir / "no-such-opener").string() + " to open an address: ";
  // rfind with position 0 tests for a prefix; the system's reason that follows is left unchecked.
  EXPECT_EQ(log.lines()[0].text.rfind(start, 0), 0u);
  std::filesystem::remove_all(dir);
}

// Turns callbacks into short texts in the order they arrive, so a whole sequence can be compared
// at once. Error details are dropped, and the configuration pointer is borrowed and stays null
// until an initialization result comes.
struct Heard : AdvertListener {
  std::vector<std::string> events;
  const AdConfiguration* configuration = nullptr;
  void onServiceInitialized(const std::optional<AdError>& e, int) override {
    events.push_back(e ? "init failed" : "init");
  }
  void onInitializationResult(const AdConfiguration* c, const AdError&) override {
    configuration = c;
    events.push_back("result");
  }
  void onAdLoaded(AdKind k) override { events.push_back(std::string("loaded ") + adKindName(k)); }
  void onAdLoadFailed(AdKind k, const AdError&) override { events.push_back(std::string("load failed ") + adKindName(k)); }
  void onAdOpening(AdKind k) override { events.push_back(std::string("opening ") + adKindName(k)); }
  void onAdOpened(AdKind k) override { events.push_back(std::string("opened ") + adKindName(k)); }
  void onAdOpenFailed(AdKind k, const AdError&) override { events.push_back(std::string("open failed ") + adKindName(k)); }
  void onAdClosed(AdKind k) override { events.push_back(std::string("closed ") + adKindName(k)); }
};

TEST(PlatformAdverts, DesktopShowsInterstitialsAtOnceAndHasNoRewardedAdverts) {
  App app;
  ASSERT_TRUE(app.start());
  AdvertService& ads = *advertService();
  Heard heard;
  ads.addListener(&heard);

  EXPECT_EQ(ads.configuration(), nullptr);
  ads.initialize();
  ads.load(AdKind::Interstitial);
  ads.load(AdKind::Rewarded);
  EXPECT_TRUE(heard.events.empty());  // heard on the main thread at the next frame, not inside the call
  app.step();
  // The answers follow the order of the calls, with initialization giving two events before the
  // loads.
  EXPECT_EQ(heard.events, (std::vector<std::string>{"init", "result", "loaded Interstitial", "load failed Rewarded"}));
  ASSERT_NE(heard.configuration, nullptr);
  EXPECT_EQ(heard.configuration->geography, ConsentGeography::Other);

  EXPECT_TRUE(ads.isLoaded(AdKind::Interstitial));
  EXPECT_FALSE(ads.isLoaded(AdKind::Rewarded));
  heard.events.clear();
  ads.show(AdKind::Interstitial, "");
  // No rewarded advert was loaded, so showing one ends in a single failure event without an
  // opening event before it.
  ads.show(AdKind::Rewarded, "");
  app.step();
  EXPECT_EQ(heard.events, (std::vector<std::string>{"opening Interstitial", "opened Interstitial",
                                                     "closed Interstitial", "open failed Rewarded"}));
  EXPECT_TRUE(ads.isLoaded(AdKind::Interstitial));  // the next one is there at once

  // The service holds a plain pointer to heard, which is destroyed before app because it was
  // declared later; it has to be taken out before the test ends.
  ads.removeListener(&heard);
  heard.events.clear();
  ads.load(AdKind::Interstitial);
  app.step();
  EXPECT_TRUE(heard.events.empty());
}

TEST(PlatformAdverts, FakeAnswersOnlyWhenTold) {
  FakeAdvertService fake;
  Heard heard;
  fake.addListener(&heard);
  // The fake merely counts the request. Nothing is queued until the test plays the advert
  // network's part with completeLoad.
  fake.load(AdKind::Rewarded);
  fake.deliverEvents();
  EXPECT_EQ(fake.loads(AdKind::Rewarded), 1);
  EXPECT_TRUE(heard.events.empty());
  EXPECT_FALSE(fake.isLoaded(AdKind::Rewarded));

  fake.completeLoad(AdKind::Rewarded);
  fake.show(AdKind::Rewarded, "Shop");
  fake.open(AdKind::Rewarded);
  // One event each from completeLoad, show and open, all still waiting for delivery.
  EXPECT_EQ(fake.pendingEvents(), 3u);
  fake.deliverEvents();
  EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded Rewarded", "opening Rewarded", "opened Rewarded"}));
  // Showing uses up the loaded advert, whereas the desktop service has its next interstitial ready
  // at once.
  EXPECT_FALSE(fake.isLoaded(AdKind::Rewarded));
  EXPECT_EQ(fake.placements(), std::vector<std::string>{"Shop"});

  fake.completeInitialization(ConsentGeography::Gdpr);
  fake.deliverEvents();
  ASSERT_NE(fake.configuration(), nullptr);
  EXPECT_EQ(fake.configuration()->geography, ConsentGeography::Gdpr);
  // A failure also clears the configuration of an earlier success, and does so without waiting for
  // deliverEvents.
  fake.failInitialization(AdError{3, "offline"});
  EXPECT_EQ(fake.configuration(), nullptr);
}

TEST(PlatformNotifications, RecordingKeepsWhatIsScheduledUntilCancelled) {
  RecordingNotificationService n;
  n.registerChannel({"a", "A", "first", 3});
  // Registering a known id again replaces that channel in its place: three calls leave two
  // channels, and the first is now named "A2".
  n.registerChannel({"a", "A2", "again", 4});
  n.registerChannel({"b", "B", "", 3});
  ASSERT_EQ(n.channels().size(), 2u);
  EXPECT_EQ(n.channels()[0].name, "A2");
  EXPECT_EQ(n.channelRegistrations(), 3);

  const int first = n.schedule({"t", "x", 5}, "a");
  const int second = n.schedule({"u", "y", 6}, "b");
  EXPECT_NE(first, second);
  ASSERT_EQ(n.scheduled().size(), 2u);
  EXPECT_EQ(n.scheduled()[1].channelId, "b");
  n.cancelAll();
  EXPECT_TRUE(n.scheduled().empty());
  EXPECT_EQ(n.cancelAllCalls(), 1);
}

TEST(PlatformDevice, TheIdIsMadeOncePerInstallAndKeptInTheDataFolder) {
  // Unique per run: other builds may run this test at the same time.
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("ww_platform_device_test_" + std::to_string(::getpid()));
  // A process id can be reused, so a folder left by an earlier run is cleared first; an old id
  // file would spoil the test.
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base / "one");
  std::filesystem::create_directories(base / "two");
  std::string first;
  {
    io::DataFolderScope scope(base / "one");
    first = deviceUniqueIdentifier();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(deviceUniqueIdentifier(), first);
    EXPECT_EQ(io::readText(base / "one" / kDeviceIdFile), first);
  }
  {
    io::DataFolderScope scope(base / "two");
    // Both folders are used in one process, so an id remembered without regard to the current data
    // folder would fail here.
    EXPECT_NE(deviceUniqueIdentifier(), first);  // another install
  }
  {
    io::DataFolderScope scope(base / "one");
    EXPECT_EQ(deviceUniqueIdentifier(), first);  // a later run of the first
  }
  std::filesystem::remove_all(base);
}

TEST(PlatformTime, LocalTimeIsTheVirtualUtcClockPlusTheZone) {
  AppConfig cfg;
  // Starting at 22:30 UTC, an offset of 120 minutes crosses midnight: local time becomes 00:30 on
  // the 11th, so the date has to move along with the hour.
  cfg.clockStartMs = Clock::msFromUtc(2024, 3, 10, 22, 30);
  App app(cfg);
  ASSERT_TRUE(app.start());
  app.step();
  EXPECT_EQ(LocalClock::nowMs(), Clock::wallClockMs());
  LocalClock::setOffsetMinutes(120);
  const UtcDateTime local = LocalClock::now();
  EXPECT_EQ(local.day, 11);
  EXPECT_EQ(local.hour, 0);
  EXPECT_EQ(local.minute, 30);
  // The offset is static and outlives this App, so it is reset for the tests that follow.
  LocalClock::setOffsetMinutes(0);
}

}  // namespace
