#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/runtime/runtime.hpp"

using namespace eng;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A camera at (3, 2, -5) turned 30 degrees to the right and 10 down, on the 1920 x 1080 headless screen.
struct CameraTest : ::testing::Test {
  Runtime runtime;
  Camera* cam = nullptr;
  CameraTest() {
    Object* o = runtime.createObject("Camera");
    o->transform().setPosition({3, 2, -5});
    o->transform().setRotation(math::euler(10, 30, 0));
    cam = o->addComponent<Camera>();
    cam->fieldOfView = 40;
  }
  Vec3 forward() const { return cam->transform().forward(); }
};

}  // namespace

TEST_F(CameraTest, ScreenCentreRayIsTheForwardAndCornerRaysSpanTheFieldOfView) {
  const Ray centre = cam->screenPointToRay({960, 540});
  expectNear(centre.direction, forward(), 1e-5f);
  expectNear(centre.origin, cam->transform().position() + forward() * cam->nearClip, 1e-5f);

  // The top-right corner: up by half the vertical field of view, right by the matching horizontal half.
  const Ray corner = cam->screenPointToRay({1920, 1080});
  const Vec3 local = glm::conjugate(cam->transform().rotation()) * corner.direction;
  const float halfV = std::atan(local.y / local.z) * math::kRad2Deg;
  const float tanH = local.x / local.z;
  EXPECT_NEAR(halfV, 20.0f, 1e-3f);
  EXPECT_NEAR(tanH, std::tan(20.0f * math::kDeg2Rad) * 1920.0f / 1080.0f, 1e-5f);
  // Bottom-left is the origin of the screen: that corner is down and to the left.
  const Vec3 bl = glm::conjugate(cam->transform().rotation()) * cam->screenPointToRay({0, 0}).direction;
  EXPECT_LT(bl.x, 0);
  EXPECT_LT(bl.y, 0);
}

TEST_F(CameraTest, WorldAndScreenConvertBothWaysWithYUp) {
  const Vec3 p = cam->transform().position() + forward() * 50.0f + cam->transform().up() * 4.0f;
  const Vec3 s = cam->worldToScreenPoint(p);
  EXPECT_NEAR(s.x, 960, 1e-2f);
  EXPECT_GT(s.y, 540);  // above the centre in the world, higher on the screen
  EXPECT_NEAR(s.z, 50, 1e-3f);
  expectNear(cam->screenToWorldPoint(s), p, 1e-3f);
  // A ray through a point's pixel passes through the point.
  const Ray r = cam->screenPointToRay({s.x, s.y});
  expectNear(r.point(glm::length(p - r.origin)), p, 1e-2f);

  // Half the screen: the same point lands on half the pixels.
  cam->viewport = Rect(0.5f, 0, 0.5f, 1);
  EXPECT_EQ(cam->pixelRect(), Rect(960, 0, 960, 1080));
  EXPECT_NEAR(cam->worldToScreenPoint(cam->transform().position() + forward()).x, 1440, 1e-2f);
  // Drawing into a target uses the target's size.
  cam->viewport = Rect(0, 0, 1, 1);
  cam->target = std::make_shared<RenderTarget>(400, 200);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  RenderSystem::of(runtime).setResolution(1280, 1024, true);
  EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 400, 200));
  cam->target = nullptr;
  EXPECT_EQ(cam->pixelRect(), Rect(0, 0, 1280, 1024));
}

TEST_F(CameraTest, FrustumPlanesKeepWhatIsSeenAndRejectWhatIsBehindOrBeyond) {
  const FrustumPlanes planes = cam->frustumPlanes();
  const Vec3 eye = cam->transform().position();
  const Vec3 right = cam->transform().right();
  struct Case {
    const char* what;
    Vec3 point;
    bool inside;
  };
  const Case cases[] = {
      {"ahead", eye + forward() * 10.0f, true},
      {"behind", eye - forward() * 10.0f, false},
      {"nearer than the near plane", eye + forward() * 0.1f, false},
      {"beyond the far plane", eye + forward() * 1001.0f, false},
      {"far off to the side", eye + forward() * 10.0f + right * 30.0f, false},
      {"just inside the right edge", eye + forward() * 10.0f + right * 6.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pointInFrustum(planes, c.point), c.inside);
  }
  // Left, right, bottom, top, near, far; all facing inward.
  EXPECT_GT(glm::dot(planes[0].normal, right), 0);
  EXPECT_LT(glm::dot(planes[1].normal, right), 0);
  EXPECT_NEAR(planes[4].signedDistance(eye + forward() * cam->nearClip), 0, 1e-3f);
  // A box behind the camera is culled; one straddling the side plane is kept.
  EXPECT_FALSE(boxInFrustum(planes, eye - forward() * 10.0f, {1, 1, 1}));
  EXPECT_TRUE(boxInFrustum(planes, eye + forward() * 10.0f + right * 7.5f, {2, 2, 2}));
}

TEST(CameraPrimary, IsTheFirstEnabledMainCamera) {
  Runtime runtime;
  EXPECT_EQ(Camera::primary(), nullptr);
  auto make = [&](const char* name, bool main) {
    Camera* c = runtime.createObject(name)->addComponent<Camera>();
    c->isMain = main;
    return c;
  };
  make("Overlay", false);
  Camera* first = make("Main", true);
  Camera* second = make("Spare", true);
  EXPECT_EQ(Camera::primary(), first);
  first->setEnabled(false);
  EXPECT_EQ(Camera::primary(), second);
  second->object().setActive(false);
  EXPECT_EQ(Camera::primary(), nullptr);
  first->setEnabled(true);
  EXPECT_EQ(Camera::primary(), first);
  EXPECT_EQ(Camera::allEnabled().size(), 2u);
}

// A component's creation step runs before its child objects' components are created; the main camera of its
// own hierarchy is found all the same, while the scene's main camera elsewhere is not taken.
TEST(CameraPrimary, TheMainCameraOfAHierarchyIsFoundBeforeItsCreation) {
  struct Probe : Component {
    Camera* found = nullptr;
    bool wasCreated = true;
    void onCreate() override {
      found = Camera::mainIn(object());
      wasCreated = found && found->isCreated();
    }
  };
  Runtime runtime;
  runtime.createObject("Scene Main")->addComponent<Camera>()->isMain = true;
  Probe* probe = nullptr;
  Camera* own = nullptr;
  {
    CreationBatch batch(runtime);
    Object* body = batch.createObject("Body");
    probe = body->addComponent<Probe>();
    Object* head = batch.createObject("Head", body);
    head->addComponent<Camera>();  // not main
    Object* eyes = batch.createObject("Eyes", head);
    own = eyes->addComponent<Camera>();
    own->isMain = true;
  }
  EXPECT_EQ(probe->found, own);
  EXPECT_FALSE(probe->wasCreated);
  own->setEnabled(false);
  EXPECT_EQ(Camera::mainIn(probe->object()), nullptr);
}
