/*
 * Runs the content system on small fixture folders, from loading to saving. A test registers its
 * types, loads the project settings, registers the scenes and then loads one by name, and problems
 * collect in the content's diagnostics. Templates live in a runtime apart from the scene's, and
 * instantiating copies them into the running one, with references inside the tree redirected to
 * the copy. Records and templates are shared by path, so several tests compare pointers and not
 * only values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.hpp"
#include "engine/content/check.hpp"
#include "engine/content/content.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/memory.hpp"
#include "engine/content/methods.hpp"
#include "test_types.hpp"

using namespace eng;
using namespace testing_content;

namespace {

// rt is declared before content because content is built on it, and members are destroyed in
// reverse, so the runtime also outlives it.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override { registerTestTypes(); }

  Runtime rt;
  Content content{rt, fixture("basic")};

  // A failed ASSERT in here ends this helper, not the test that called it.
  void loadScene() {
    ASSERT_TRUE(content.loadProject());
    ASSERT_EQ(content.registerScenes(), 1);
    ASSERT_TRUE(rt.scenes().loadNow("Scene_Test"));
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    ASSERT_EQ(content.diagnostics().count(), 0) << content.diagnostics().lines().front();
  }
  // Gives the first object of that name, or null. The object list can hold null entries, hence the
  // check.
  Object* find(std::string_view name) {
    for (Object* o : rt.objects())
      if (o && o->name() == name) return o;
    return nullptr;
  }
};

}  // namespace

TEST_F(ContentTest, ProjectSettingsReachTheRuntime) {
  ASSERT_TRUE(content.loadProject());
  EXPECT_EQ(rt.layers().layer("Terrain"), 10);
  EXPECT_EQ(rt.layers().layer("Water"), 4);
  // Asked in both orders, because a pair of layers switched off has to be off from either side.
  EXPECT_FALSE(rt.layers().collides(4, 10));
  EXPECT_FALSE(rt.layers().collides(10, 4));
  EXPECT_FALSE(rt.layers().collides(2, 0));
  EXPECT_TRUE(rt.layers().collides(0, 10));
  EXPECT_TRUE(rt.tags().contains("Tank"));
  EXPECT_FLOAT_EQ(rt.timeState().fixedDeltaTime, 0.025f);
  EXPECT_FLOAT_EQ(rt.timeState().maxDeltaTime, 0.25f);
  EXPECT_FLOAT_EQ(content.project().gravity.y, -9.81f);
}

TEST_F(ContentTest, SceneLoadsEveryFieldReferenceAndInstance) {
  loadScene();
  Object* hub = find("Hub");
  Object* unit = find("Unit");
  Object* unitB = find("Unit B");
  ASSERT_TRUE(hub && unit && unitB);
  EXPECT_EQ(hub->tag(), "Player");
  auto* s = hub->getComponent<Soldier>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->_Label, "hub");
  EXPECT_EQ(s->_Health, 50);  // left out: the C++ default
  EXPECT_EQ(s->_Speed, 0.1f);
  EXPECT_EQ(s->_Faction, Side::Enemy);
  // One bit per layer number; 4 is Water and 10 is Terrain in this project.
  EXPECT_EQ(s->_Mask, (1u << 4) | (1u << 10));
  EXPECT_EQ(s->_Offset, Vec3(1, 2.5f, -3));
  EXPECT_EQ(s->_Tint, Color(0.5f, 0.25f, 1, 1));
  // Compared by the angle between the rotations, since the conversion from Euler angles leaves
  // rounding errors.
  EXPECT_LT(math::angle(s->_Aim, math::euler(10, 20, 30)), 1e-3f);
  EXPECT_EQ(s->_Buddy.get(), unit->getComponent<Soldier>());
  EXPECT_EQ(s->_Head.get(), unit->child(0));
  ASSERT_EQ(s->_Points.size(), 3u);
  EXPECT_EQ(s->_Points[0].get(), hub->child(0));
  EXPECT_EQ(s->_Points[1].get(), hub->child(1));
  // An empty reference keeps its place, so the list still has three entries.
  EXPECT_FALSE(s->_Points[2]);
  EXPECT_EQ(s->created, 1);
  // Creation ran after every object of the file existed with its fields: the instance further down too.
  EXPECT_EQ(s->buddyHealthAtCreate, 95);
  ASSERT_TRUE(s->_Caption);
  EXPECT_EQ(s->_Caption->_Size, 2);
  EXPECT_EQ(&s->_Caption->object(), hub->child(1));

  auto* loc = hub->getComponent<Localized>();
  EXPECT_EQ(loc->_English, "Start");
  EXPECT_EQ(loc->_French, "D\xc3\xa9marrer");
  EXPECT_EQ(loc->_Size, 20);

  Object* menu = hub->child(0);
  EXPECT_EQ(menu->layer(), 4);
  EXPECT_EQ(menu->transform().localPosition(), Vec3(0, 0.1f, 0));
  ASSERT_EQ(menu->componentCount(), 2u);
  auto* officer = menu->getComponent<Officer>();
  EXPECT_EQ(officer->_Stars, 3);
  EXPECT_FALSE(officer->enabled());
  EXPECT_FALSE(hub->child(1)->activeSelf());
  EXPECT_EQ(hub->child(1)->transform().localScale(), Vec3(2));

  // Instances: the template's values, the overrides on top, inner references into the copy.
  auto* u = unit->getComponent<Soldier>();
  // 95 is this instance's own value; the template says 80.
  EXPECT_EQ(u->_Health, 95);
  EXPECT_EQ(u->_Faction, Side::Ally);
  EXPECT_EQ(unit->tag(), "Tank");
  EXPECT_EQ(unit->layer(), 10);
  EXPECT_EQ(unit->transform().localPosition(), Vec3(12, 0, 80));
  // The template's reference to its own head was redirected to this instance's head.
  EXPECT_EQ(u->_Head.get(), unit->child(0));
  EXPECT_EQ(u->_Buddy.get(), u);
  EXPECT_EQ(unit->child(0)->getComponent<Localized>()->_Size, 30);
  // Unit B does not override the size, so it shows the template's 14 where Unit has 30.
  EXPECT_EQ(unitB->child(0)->getComponent<Localized>()->_Size, 14);
  ASSERT_EQ(unitB->childCount(), 3u);
  EXPECT_EQ(unitB->child(1)->name(), "Grenade");  // a template inside the template
  EXPECT_EQ(unitB->child(1)->getComponent<Localized>()->_German, "Granate");
  EXPECT_EQ(unitB->child(2)->name(), "Flag");
  // An override may point at a component of another instance in the scene.
  EXPECT_EQ(unitB->getComponent<Soldier>()->_Buddy.get(), u);

  // One shared record, loaded once; the template reference stays on the template.
  ASSERT_TRUE(u->_Rank);
  EXPECT_EQ(u->_Rank.get(), s->_Rank.get());
  EXPECT_EQ(u->_Rank->_Health, 120);
  EXPECT_EQ(u->_Rank->loads, 1);
  EXPECT_EQ(u->_Grenade.get(), content.templateRoot("templates/grenade.tpl.json"));
  // The template's object belongs to a different runtime, so it is not part of the scene.
  EXPECT_NE(&u->_Grenade->runtime(), &rt);

  // The inspector's dump names references by path.
  const std::string dump = debugDump(*hub);
  // An object is written as its path from the root; a component adds a colon and its type.
  EXPECT_NE(dump.find("\"_Head\": \"Unit/Head\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"_Caption\": \"Hub/Hidden:Localized\""), std::string::npos) << dump;

  // The render block and the file's roots are kept with the scene.
  const SceneContent* info = rt.scenes().settings().find<SceneContent>();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->render["fog"]["density"], 0.0006);
  EXPECT_EQ(info->roots.size(), 3u);
}

TEST_F(ContentTest, TemplatesNeverRunAndStayOutOfSceneSearches) {
  ASSERT_TRUE(content.loadProject());
  // The counter is static and keeps counting across tests, so it is compared with its value
  // before, not with 0.
  const int before = Soldier::createdCount;
  Object* tpl = content.templateRoot("templates/unit.tpl.json");
  ASSERT_TRUE(tpl);
  EXPECT_EQ(Soldier::createdCount, before);
  EXPECT_EQ(tpl->getComponent<Soldier>()->created, 0);
  EXPECT_EQ(rt.findObjectOfType<Soldier>(true), nullptr);
  // A second request for the same path gives the same object, not a new build.
  EXPECT_EQ(content.templateRoot("templates/unit.tpl.json"), tpl);
  rt.step(0.1f);
  // Stepping the scene's runtime does not start the template's component, so the value is still
  // -1.
  EXPECT_EQ(tpl->getComponent<Soldier>()->healthAtStart, -1);
}

TEST_F(ContentTest, InstantiatedTemplatesPointIntoThemselvesAndShareTheAsset) {
  ASSERT_TRUE(content.loadProject());
  Object* tpl = content.templateRoot("templates/unit.tpl.json");
  ASSERT_TRUE(tpl);
  Object* a = instantiate(*tpl, Vec3(1, 0, 0), math::euler(0, 90, 0));
  Object* b = instantiate(*tpl);
  ASSERT_TRUE(a && b);
  // The copy lands in the scene's runtime although the template lives in another.
  EXPECT_EQ(&a->runtime(), &rt);
  auto* sa = a->getComponent<Soldier>();
  auto* sb = b->getComponent<Soldier>();
  auto* st = tpl->getComponent<Soldier>();
  // Creation ran inside the call, with the template's values already in place.
  EXPECT_EQ(sa->created, 1);
  EXPECT_EQ(sa->healthAtCreate, 80);
  // Start waits for the next step, so this change comes in time: creation saw 80, start will see
  // 33, and the other copy keeps 80.
  sa->_Health = 33;  // right after instantiating: this is what start sees
  for (auto [copy, s] : {std::pair{a, sa}, std::pair{b, sb}}) {
    EXPECT_EQ(s->_Head.get(), copy->child(0));
    EXPECT_EQ(s->_Buddy.get(), s);
    ASSERT_EQ(s->_Points.size(), 2u);
    EXPECT_EQ(s->_Points[0].get(), copy->child(0)->child(0));
    EXPECT_EQ(s->_Points[1].get(), copy);
    ASSERT_EQ(s->_OnDeath.size(), 1u);
    // The targets of bound calls are redirected like ordinary references.
    EXPECT_EQ(s->_OnDeath.calls[0].target.get(), copy->child(0));
    // The record and the grenade template lie outside the copied tree, so the copies share them
    // with the template.
    EXPECT_EQ(s->_Rank.get(), st->_Rank.get());
    EXPECT_EQ(s->_Grenade.get(), st->_Grenade.get());
    EXPECT_EQ(copy->tag(), "Tank");
    EXPECT_EQ(copy->layer(), 10);
    EXPECT_EQ(copy->child(0)->transform().localPosition(), Vec3(0, 1.7f, 0));
  }
  EXPECT_EQ(a->transform().position(), Vec3(1, 0, 0));
  EXPECT_NE(sa->_Head.get(), sb->_Head.get());
  // A changed shared record is seen by every holder.
  sa->_Rank->_Health = 200;
  EXPECT_EQ(sb->_Rank->_Health, 200);

  rt.step(1.0f / 60);
  EXPECT_EQ(sa->healthAtStart, 33);
  EXPECT_EQ(sb->healthAtStart, 80);

  // Copying a live object: the same remapping; references outside the copied tree are kept.
  Object* outside = rt.createObject("Outside");
  // This reference leaves the tree of a, so the copy made below has to keep it as it is.
  sa->_Points.emplace_back(outside);
  Object* parent = rt.createObject("Parent");
  parent->transform().setPosition(Vec3(0, 5, 0));
  Object* c = instantiate(*a, parent);
  ASSERT_TRUE(c);
  auto* sc = c->getComponent<Soldier>();
  EXPECT_EQ(c->parent(), parent);
  // The local position is carried over and the world position is not: under a parent at (0, 5, 0)
  // the copy moves up by 5.
  EXPECT_EQ(c->transform().localPosition(), Vec3(1, 0, 0));
  EXPECT_EQ(sc->_Head.get(), c->child(0));
  EXPECT_EQ(sc->_Buddy.get(), sc);
  EXPECT_EQ(sc->_Points.back().get(), outside);
  // A live object is copied with its present values, not with those of its template.
  EXPECT_EQ(sc->_Health, 33);
  EXPECT_EQ(sc->created, 1);
  rt.step(1.0f / 60);
  // The copy has a start of its own, which runs in the step after it was made.
  EXPECT_EQ(sc->healthAtStart, 33);

  // The component form hands back the copy's counterpart.
  Soldier* head = instantiate(*tpl->child(0)->getComponent<Soldier>());
  ASSERT_TRUE(head);
  EXPECT_EQ(head->_Health, 1);
  EXPECT_EQ(head->object().name(), "Head");
}

TEST_F(ContentTest, ButtonStyleCallsReachTheOverloadByArgumentKind) {
  loadScene();
  Object* hub = find("Hub");
  Object* menu = hub->child(0);
  auto* soldier = menu->getComponent<Soldier>();
  auto* officer = menu->getComponent<Officer>();
  hub->getComponent<Soldier>()->Die();
  // The two bound calls with a component, then a message to every component of the target.
  EXPECT_EQ(soldier->calls,
            (std::vector<std::string>{"MenuActive(int 2)", "MenuActive(string Shop)", "SetSpeed(1.500000)"}));
  // The officer sits on the same object but was not a target of the bound calls, so it sees the
  // message alone.
  EXPECT_EQ(officer->calls, (std::vector<std::string>{"SetSpeed(1.500000)"}));

  // The result counts the components that took the call; Menu has two, a Soldier and an Officer.
  // The kind of argument selects between the int and the string overload.
  EXPECT_EQ(callByName(*menu, "MenuActive", "Main"), 2);
  EXPECT_EQ(callByName(*menu, "MenuActive", 7), 2);
  EXPECT_EQ(callByName(*menu, "NoSuchMethod"), 0);
  EXPECT_EQ(soldier->calls.back(), "MenuActive(int 7)");
  EXPECT_EQ(soldier->calls[soldier->calls.size() - 2], "MenuActive(string Main)");
  EXPECT_TRUE(callMethod(*officer, "Die"));  // inherited
  // Die takes no argument, so the call is refused rather than made with the 3 dropped.
  EXPECT_FALSE(callMethod(*officer, "Die", 3));
}

TEST_F(ContentTest, CallsScheduledByNameResolveThroughTheMethodTable) {
  loadScene();
  auto* s = find("Hub")->child(0)->getComponent<Soldier>();
  s->schedule("Die", 0.05f);
  // Due at 0.1 s and 0.2 s within the 0.267 s stepped below; with the single call at 0.05 s that
  // makes three, and 0.3 s is not reached.
  s->scheduleRepeating("Die", 0.1f, 0.1f);
  EXPECT_TRUE(s->isScheduled("Die"));
  {
    LogCapture cap;
    // The warning comes while scheduling, not when the call would be due: no step runs inside this
    // capture.
    s->schedule("Missing", 0.1f);
    EXPECT_EQ(cap.count("No method \"Missing\" to schedule on \"Menu\""), 1);
  }
  for (int i = 0; i < 16; ++i) rt.step(1.0f / 60);  // 0.267 s
  EXPECT_EQ(std::count(s->calls.begin(), s->calls.end(), "Die"), 3);
}

TEST_F(ContentTest, SavedSceneReloadsToTheSameObjectsAndTheSameText) {
  loadScene();
  // Live changes the save must carry.
  Object* unit = find("Unit");
  unit->getComponent<Soldier>()->_Label = "moved";
  // An angle with three decimals shows whether the saved text keeps the number as set or one
  // rounded on the way through a quaternion.
  unit->transform().setLocalRotation(math::euler(0, 47.123f, 0));
  Object* extra = instantiate(*content.templateRoot("templates/unit.tpl.json"), Vec3(3, 0, 3), math::euler(0, 0, 0));
  extra->setName("Spawned");
  const std::string first = content.saveSceneText();

  // Instances are written as their template plus what differs.
  auto saved = json::parse(first);
  ASSERT_TRUE(saved);
  const Json& objs = (*saved)["objects"];
  ASSERT_EQ(objs.size(), 4u);
  EXPECT_EQ(objs[1]["template"], "templates/unit.tpl.json");
  // Fields equal to the template's are left out. A component on a child is keyed by the child's
  // name, a colon and the type.
  EXPECT_EQ(json::dump(objs[1]["override"]),
            R"({"Soldier":{"_Health":95,"_Label":"moved","_Faction":"Ally"},"Head:Localized":{"_Size":30}})");
  EXPECT_EQ(json::dump(objs[1]["euler"]), "[0.0,47.123,0.0]");
  EXPECT_EQ(json::dump(objs[2]["euler"]), "[0.0,0.0,0.0]");
  EXPECT_EQ(objs[3]["name"], "Spawned");
  // The spawned copy differs in name and pose, which have their own keys, so it needs no override.
  EXPECT_FALSE(objs[3].contains("override"));
  // The texts come from a strings file and are saved as a link to their entry; only the object's
  // own size is written out.
  EXPECT_EQ(json::dump(objs[0]["components"]["Localized"]),
            R"({"_from":"strings/ui.strings.json#start","_Size":20})");
  EXPECT_EQ(json::dump((*saved)["render"]), R"({"fog":{"on":true,"color":[0,0.78,1,1],"density":0.0006}})");

  // Into a copy of the content folder, reloaded and saved again.
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time in separate folders.
  const fs::path dir = fs::temp_directory_path() / ("ww_content_roundtrip_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(fixture("basic"), dir, fs::copy_options::recursive);
  // Replaces the copied scene; the stream closes at the end of the statement, before the second
  // content opens the file.
  std::ofstream(dir / "scenes/Scene_Test.scene.json") << first;
  std::string second;
  std::vector<std::string> originalDump, reloadedDump;
  // Gives one line per object in the runtime's order, so comparing two lists also compares the
  // order of the objects.
  auto dumpAll = [](Runtime& r, std::vector<std::string>& out) {
    // Object for object: place, settings, pose, and every component's fields with references as names.
    for (Object* o : r.objects()) {
      if (!o) continue;
      std::string line = o->name() + "|" + o->tag() + "|" + std::to_string(o->layer()) + "|" +
                         std::to_string(o->activeSelf()) + "|" + (o->parent() ? o->parent()->name() : "-");
      const Transform& t = o->transform();
      const Vec3 euler = memory::poseEuler(*o);
      line += "|" + json::dump(codec::writeVec(&t.localPosition().x, 3)) + json::dump(codec::writeVec(&euler.x, 3)) +
              json::dump(codec::writeVec(&t.localScale().x, 3));
      for (std::size_t i = 0; i < o->componentCount(); ++i) {
        const Component* c = o->componentAt(i);
        const TypeInfo* type = typeOfComponent(*c);
        // fromComponent takes a pointer to non-const, but the fields are only read here.
        line += "|" + type->name() + dumpFields(*type, type->fromComponent(const_cast<Component*>(c)));
      }
      out.push_back(line);
    }
  };
  dumpAll(rt, originalDump);
  {
    Runtime rt2;
    Content content2(rt2, dir);
    ASSERT_TRUE(content2.loadProject());
    content2.registerScenes();
    ASSERT_TRUE(rt2.scenes().loadNow("Scene_Test"));
    EXPECT_EQ(content2.diagnostics().count(), 0);
    second = content2.saveSceneText();
    dumpAll(rt2, reloadedDump);
    // References point at the counterparts.
    Object* hub = rt2.findByName("Hub");
    EXPECT_EQ(hub->getComponent<Soldier>()->_Head.get(), rt2.findByName("Unit")->child(0));
    EXPECT_EQ(rt2.findByName("Unit")->getComponent<Soldier>()->_Label, "moved");
  }
  fs::remove_all(dir);
  // Equal text shows that a second save changes nothing, but it would miss a value dropped by both
  // saves; the object dumps would show that one.
  EXPECT_EQ(first, second);
  EXPECT_EQ(originalDump, reloadedDump);
}

TEST_F(ContentTest, OutsideStrictModeAProblemIsAWarningAndOnlyThatValueIsSkipped) {
  Runtime r;
  Content c(r, fixture("check_misspelt_field"));
  c.loadProject();
  // Opened after the project has loaded, so the single line expected below comes from the scene.
  LogCapture cap;
  c.registerScenes();
  ASSERT_TRUE(r.scenes().loadNow("Scene_A"));
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].level, LogLevel::Warning);
  Object* guard = r.findByName("Guard");
  ASSERT_TRUE(guard);
  // The file's value sits under a misspelt name and is skipped, which leaves the C++ default.
  EXPECT_EQ(guard->getComponent<Soldier>()->_Health, 50);
}

TEST(ContentCheck, FailuresNameFileObjectComponentAndField) {
  registerTestTypes();
  struct Case {
    const char* dir;
    const char* message;
  };
  // The messages lead from the file through the numbered objects to the component and field.
  // Objects count from 1, and the nested Arm is object 2.
  for (const Case& k : {
           Case{"check_misspelt_field",
                "scenes/Scene_A.scene.json: object 1 \"Guard\", component Soldier: unknown field \"_Helth\" of Soldier"},
           Case{"check_unknown_type",
                "templates/guard.tpl.json: object 1 \"Guard\", object 2 \"Arm\", component Soldierr: unknown type "
                "\"Soldierr\""},
           Case{"check_dangling_ref",
                "scenes/Scene_A.scene.json: object 1 \"Guard\", component Soldier, field _Buddy: unresolved reference "
                "to object id 99"},
       }) {
    // A new runtime and content for each folder, so no diagnostics carry over into the next count.
    Runtime r;
    Content c(r, fixture(k.dir), ContentOptions{true, true});
    EXPECT_EQ(c.checkAll(), 1) << k.dir;
    ASSERT_EQ(c.diagnostics().lines().size(), 1u) << k.dir;
    EXPECT_EQ(c.diagnostics().lines()[0], k.message);
  }
  Runtime r;
  Content good(r, fixture("basic"), ContentOptions{true, true});
  // lines() may be empty here, so the message tests for that before taking the first line.
  EXPECT_EQ(good.checkAll(), 0) << (good.diagnostics().lines().empty() ? "" : good.diagnostics().lines()[0]);
}

namespace {
struct Clip {
  float length = 0;
};
}  // namespace

TEST_F(ContentTest, MediaLoadersPlugIntoTheAssetStoreBySuffix) {
  // Loaders are registered for the whole process, so a repeated run of this test must not add a
  // second one. The load counter lives on as well and is compared with its earlier value.
  static int loads = 0;
  static bool added = false;
  if (!added) {
    added = true;
    // The type given beside the suffix lets the store refuse a request for another type, as the
    // Rank request below shows.
    addAssetLoader({".clip.json", &describeType<Clip>(),
                    [](Content& c, const std::string& path, Diagnostics&) -> std::shared_ptr<void> {
                      ++loads;
                      std::ifstream in(c.root() / path);
                      std::stringstream ss;
                      ss << in.rdbuf();
                      auto j = json::parse(ss.str());
                      // The shared_ptr remembers how to delete a Clip even after it is returned as
                      // a pointer to void.
                      auto clip = std::make_shared<Clip>();
                      clip->length = (*j)["length"].get<float>();
                      return clip;
                    }});
  }
  const int before = loads;
  Asset<Clip> a = content.record<Clip>("audio/beep.clip.json");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->length, 1.5f);
  // The second request is answered with the same clip, so the loader runs once.
  EXPECT_EQ(content.record<Clip>("audio/beep.clip.json").get(), a.get());
  EXPECT_EQ(loads, before + 1);
  EXPECT_EQ(content.pathOf(a.get()), "audio/beep.clip.json");
  LogCapture cap;
  EXPECT_FALSE(content.record<Rank>("audio/beep.clip.json"));
  EXPECT_TRUE(cap.contains(LogLevel::Warning, "\"audio/beep.clip.json\" is a Clip, not a Rank"));
}

TEST(ContentFiles, ATruncatedOrHostileFileIsRefusedWithItsNameAndNothingLoadedBeforeIsLost) {
  registerTestTypes();
  namespace fs = std::filesystem;
  auto readAll = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  const fs::path dir = fs::temp_directory_path() / ("ww_content_hostile_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(fixture("basic"), dir, fs::copy_options::recursive);
  Runtime r;
  Content c(r, dir, ContentOptions{false, true});
  ASSERT_TRUE(c.loadProject());
  // This template and the record below are loaded before the bad files, so the end of the test can
  // check that their addresses and values survived.
  Object* unit = c.templateRoot("templates/unit.tpl.json");
  ASSERT_TRUE(unit);
  Rank* rank = c.record<Rank>("records/rank.rec.json").get();
  ASSERT_TRUE(rank);

  const std::string good = readAll(dir / "templates/unit.tpl.json");
  const std::string rankText = readAll(dir / "records/rank.rec.json");
  // A line of diagnostics must begin with path and contain reason. In the UTF-8 case, C3 announces
  // a second byte that 28 cannot be.
  const struct {
    const char* what;
    std::string path;
    std::string text;
    const char* reason;
  } cases[] = {
      {"cut short", "templates/cut.tpl.json", good.substr(0, good.size() / 2), "not JSON"},
      {"cut short", "records/cut.rec.json", rankText.substr(0, rankText.size() - 2), "not JSON"},
      {"cut short", "scenes/Cut.scene.json", good.substr(0, 40), "not JSON"},
      {"nested without end", "templates/deep.tpl.json", "{\"children\": [" + std::string(100000, '['),
       "nested deeper than 256 levels"},
      {"children nested too deep", "scenes/Deep.scene.json",
       [] {
         // Each object opens a brace and a bracket, so 200 of them nest about 400 levels deep. The
         // limit counts brackets, not objects, or 200 would pass below 256.
         std::string t = "{\"objects\": [";
         for (int i = 0; i < 200; ++i) t += "{\"children\": [";
         for (int i = 0; i < 200; ++i) t += "]}";
         return t + "]}";
       }(),
       "nested deeper than 256 levels"},
      {"not UTF-8", "records/utf.rec.json", "{\"type\": \"Rank\", \"fields\": {\"_Name\": \"\xc3\x28\"}}", "not JSON"},
      {"a record of no class", "records/nope.rec.json", R"({"type": "Nope", "fields": {}})", "unknown type \"Nope\""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    std::ofstream(dir / k.path, std::ios::binary) << k.text;
    // Diagnostics pile up over the cases, so the count so far is also the index of the first new
    // line.
    const int before = c.diagnostics().count();
    bool loaded = false;
    if (k.path.starts_with("templates/")) loaded = c.templateRoot(k.path) != nullptr;
    if (k.path.starts_with("records/")) loaded = c.record<Rank>(k.path).get() != nullptr;
    // A scene counts as loaded only when it was built and added no diagnostics.
    if (k.path.starts_with("scenes/")) loaded = c.buildScene(k.path) && c.diagnostics().count() == before;
    EXPECT_FALSE(loaded);
    ASSERT_GT(c.diagnostics().count(), before);
    const std::string& line = c.diagnostics().lines()[static_cast<std::size_t>(before)];
    EXPECT_EQ(line.rfind(k.path, 0), 0u) << line;
    EXPECT_NE(line.find(k.reason), std::string::npos) << line;
    // A refused file stays on disk as it was.
    EXPECT_EQ(readAll(dir / k.path), k.text);
  }
  // What was loaded before is still there, unchanged, and still what its paths give.
  EXPECT_EQ(c.templateRoot("templates/unit.tpl.json"), unit);
  EXPECT_EQ(unit->getComponent<Soldier>()->_Health, 80);
  EXPECT_EQ(c.record<Rank>("records/rank.rec.json").get(), rank);
  EXPECT_EQ(rank->_Health, 120);
  EXPECT_EQ(readAll(dir / "templates/unit.tpl.json"), good);
  fs::remove_all(dir);
}
