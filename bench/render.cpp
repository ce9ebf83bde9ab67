// One frame of the 2 x 250 infantry battle drawn by the window's renderer at 1920 x 1080: the render view
// gathered from the scene, the light's shadow map, the models posed and skinned, the effects, the terrain
// and the widgets, finished on the GPU (glFinish) so that the time is the frame's and not its queueing.
// The fight steps once between frames (not measured), so poses and effects move as they do in play.
// Without a GPU it runs on Mesa's software GL: xvfb-run -a -s "-screen 0 1920x1080x24" env
// LIBGL_ALWAYS_SOFTWARE=1 build/ci/bin/bench_render. The counters are the last frame's draws.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "core/game_types.hpp"
#include "engine/app/engine_types.hpp"
#include "engine/present/gl_renderer.hpp"
#include "engine/present/window.hpp"
#include "engine/present/window_run.hpp"
#include "engine/render/render_system.hpp"
#include "infantry_battle.hpp"

namespace {

void BM_RenderBattleFrame(benchmark::State& state) {
  eng::registerEngineTypes();
  game::registerGameTypes();
  eng::WindowSettings ws;
  ws.title = "bench_render";
  ws.width = 1920;
  ws.height = 1080;
  ws.vsync = false;
  std::string error;
  auto window = eng::Window::open(ws, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  const int n = static_cast<int>(state.range(0));
  auto battle = std::make_unique<bench::InfantryBattle>(n, true);
  if (!battle->ready()) {
    state.SkipWithError("the sample battle scene could not be set up");
    return;
  }
  for (int i = 0; i < 60; ++i) battle->step();  // a second of the fight
  eng::App& app = battle->app();
  auto renderer = std::make_unique<eng::GlRenderer>(app.runtime());
  if (!renderer->ready()) {
    state.SkipWithError(("no drawing: " + renderer->error()).c_str());
    return;
  }
  const auto [w, h] = window->drawableSize();
  eng::applyScreenSize(app, w, h);
  eng::RenderSystem& rs = eng::RenderSystem::of(app.runtime());
  eng::RenderView view;
  for (auto _ : state) {
    state.PauseTiming();
    battle->step();
    state.ResumeTiming();
    rs.buildView(view);
    renderer->draw(view);
    glFinish();
    state.PauseTiming();
    window->swap();
    state.ResumeTiming();
  }
  const eng::GlRenderer::Counts& c = renderer->lastCounts();
  state.counters["meshes"] = c.meshes;
  state.counters["models"] = c.models;
  state.counters["shadow_casters"] = c.shadowCasters;
  state.counters["particles"] = c.particles;
  state.counters["lines"] = c.lines;
  state.counters["sprites"] = c.sprites;
  state.counters["widgets"] = c.widgets;
  renderer.reset();
  battle.reset();
}

}  // namespace

BENCHMARK(BM_RenderBattleFrame)->Arg(250)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
