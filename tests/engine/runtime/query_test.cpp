// Look-ups on objects and the runtime, interfaces included; layers and tags.
#include <gmock/gmock.h>

#include "engine/base/log.hpp"
#include "tests/engine/runtime/support.hpp"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

// Tests how components and objects are found by type, interface, name and tag, and how layers
// behave. The fixture builds root, mid and leaf as a chain with mid inactive, plus a separate
// active object, so each search can be compared with and without inactive objects. Hittable does
// not derive from Component, which makes the interface look-ups cross from one base to the other.
struct Hittable {
  virtual ~Hittable() = default;
  virtual int hit() = 0;
};
struct Crate : Component, Hittable {
  int hit() override { return 1; }
};
struct Soldier : Component, Hittable {
  int hit() override { return 2; }
};

class RuntimeQueryTest : public RuntimeTest {
 protected:
  RuntimeQueryTest() {
    // Leaf keeps its own active flag but is inactive in the hierarchy through mid, and most
    // expectations below depend on that. The object pointers are member initialisers, so they are
    // already set when this body runs.
    mid->setActive(false);
    root->addComponent<Crate>();
    leaf->addComponent<Soldier>();
    leaf->setTag("Player");
    other->setTag("Player");
  }
  Object* root = rt.createObject("root");
  Object* mid = rt.createObject("mid", root);
  Object* leaf = rt.createObject("leaf", mid);
  Object* other = rt.createObject("other");
};

TEST_F(RuntimeQueryTest, HierarchyLookUpsHonourInactive) {
  EXPECT_EQ(root->getComponent<Hittable>()->hit(), 1);
  EXPECT_EQ(root->getComponent<Soldier>(), nullptr);
  EXPECT_EQ(root->getComponentInChildren<Soldier>(), nullptr);
  ASSERT_NE(root->getComponentInChildren<Soldier>(true), nullptr);
  EXPECT_EQ(root->getComponentsInChildren<Hittable>(true).size(), 2u);
  EXPECT_EQ(root->getComponentsInChildren<Hittable>().size(), 1u);
  EXPECT_EQ(leaf->getComponentInParent<Soldier>(), nullptr);  // leaf is not active in the hierarchy
  EXPECT_NE(leaf->getComponentInParent<Crate>(), nullptr);    // its active root is still searched
  EXPECT_EQ(leaf->getComponentInParent<Hittable>(true)->hit(), 2);  // self first
}

TEST_F(RuntimeQueryTest, RuntimeSearchesHonourInactive) {
  EXPECT_EQ(rt.findObjectOfType<Soldier>(), nullptr);
  EXPECT_NE(findObjectOfType<Soldier>(true), nullptr);
  EXPECT_EQ(findObjectsOfType<Hittable>().size(), 1u);
  EXPECT_EQ(findObjectsOfType<Hittable>(true).size(), 2u);
  EXPECT_EQ(findByName("leaf"), nullptr);
  EXPECT_EQ(findWithTag("Player"), other);
  // Activating mid brings leaf back into the default searches, and as the older object it now
  // comes before other.
  mid->setActive(true);
  EXPECT_EQ(findWithTag("Player"), leaf);  // creation order
  EXPECT_THAT(findAllWithTag("Player"), ElementsAre(leaf, other));
}

TEST_F(RuntimeQueryTest, RefsToInterfacesAndConversions) {
  Ref<Hittable> h = leaf->getComponent<Hittable>();
  Ref<Component> c = leaf->getComponent<Soldier>();
  Ref<Soldier> s = leaf->getComponent<Soldier>();
  Ref<Component> up = s;
  EXPECT_EQ(up, c);
  EXPECT_EQ(h->hit(), 2);
  // The object goes at the end of the frame, so the refs are checked only after a step.
  destroy(leaf);
  rt.step(kDt);
  EXPECT_FALSE(h);
  EXPECT_TRUE(up == nullptr);
}

TEST_F(RuntimeQueryTest, LayersMasksAndCollisionMatrix) {
  LayerRegistry& layers = rt.layers();
  layers.setName(8, "Terrain");
  layers.setName(22, "AimAssist");
  EXPECT_EQ(Layers::layer("Ignore Raycast"), 2);
  EXPECT_EQ(Layers::layer("Nope"), -1);
  // An unknown name adds no bit to the mask, although looking it up alone gives -1.
  EXPECT_EQ(layerMask({"Terrain", "AimAssist", "Nope"}), (1u << 8) | (1u << 22));
  EXPECT_EQ(Layers::defaultMask(), ~(1u << 2));
  EXPECT_TRUE(layers.collides(8, 22));
  const uint32_t v = layers.matrixVersion();
  // Set as (22, 8) and read both ways, because the matrix is symmetric; the version must change
  // with it.
  layers.setCollides(22, 8, false);
  EXPECT_FALSE(layers.collides(8, 22));
  EXPECT_FALSE(layers.collides(22, 8));
  EXPECT_NE(layers.matrixVersion(), v);

  struct Watch : System {
    int seen = -1;
    // Packs both layers into one number: from layer 0 to layer 8 gives 0 * 100 + 8 = 8.
    void onObjectLayerChanged(Object& o, int previous) override { seen = previous * 100 + o.layer(); }
  };
  Watch& w = rt.addSystem<Watch>();
  root->setLayer(8);
  EXPECT_EQ(w.seen, 8);
  LogCapture capture;
  // An index outside the range leaves the old layer in place and logs an error.
  root->setLayer(32);
  EXPECT_EQ(root->layer(), 8);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "Layer 32 is out of range 0-31 (object \"root\")"));
  EXPECT_TRUE(root->compareTag("Untagged"));
}

}  // namespace
}  // namespace eng::test
