/*
 * Walks one agent across Perlin-noise hills and prints how far its height strays from the
 * terrain's own. It asserts nothing, so the printed lines are its whole result. Environment
 * variables may override four builder settings, which lets runs with different values be compared
 * without a rebuild.
 */
#include "tests/engine/nav/support.hpp"
#include <cstdio>
#include <cstdlib>
namespace eng::test {
TEST_F(NavTest, DiagHills) {
  // 129 samples over 128 m put one sample on each metre.
  ground.setHeightmapResolution(129); ground.setSize({128, 30, 128});
  HeightGrid h(129,129); for (int z=0;z<129;++z) for(int x=0;x<129;++x) h.at(z,x)=0.25f*math::perlin(x*0.06f,z*0.06f);
  ground.setHeights(0,0,h);
  terrainSource(); auto* b = builder();
  if (const char* e = getenv("CH")) b->settings.cellHeight = atof(e);
  if (const char* e = getenv("SD")) b->settings.detailSampleDistance = atof(e);
  if (const char* e = getenv("SE")) b->settings.detailSampleMaxError = atof(e);
  if (const char* e = getenv("CS")) b->settings.cellSize = atof(e);
  auto y = [&](float x, float z){ return ground.interpolatedHeight(x/128, z/128); };
  NavAgent* a = agent({10, y(10,10), 10});
  printf("onMesh %d\n", a->onMesh());
  a->setDestination({110, y(110,110), 110});
  float worst = 0, sum = 0; int n = 0;
  for (int i = 0; i < 3000 && (a->planning() || a->hasPath()); ++i) {
    rt.step(kDt);
    auto p = a->transform().position();
    // The sum keeps the sign, so the mean shows bias, while worst takes the absolute value.
    float e = p.y - y(p.x, p.z); worst = std::max(worst, std::abs(e)); sum += e; ++n;
  }
  auto p = a->transform().position();
  printf("end (%.2f %.2f %.2f) frames %d worst %.3f mean %.3f status %s\n", p.x,p.y,p.z, n, worst, sum/n, navPathStatusName(a->pathStatus()));
  auto s = nav().stats(); printf("tiles %d polys %d\n", s.tiles, s.polygons);
}
}
