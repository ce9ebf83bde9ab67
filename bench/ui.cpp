// UI event system cost per frame: picking and dispatch over a menu-sized widget tree (rows of buttons in
// horizontal layouts) with a finger dragging over it, and raycastUi alone.
#include <benchmark/benchmark.h>

#include "engine/input/input.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/register.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_events.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_horizontal_layout.hpp"
#include "engine/ui/ui_rect.hpp"

namespace {

// Both benchmarks run on this tree: a canvas, rows under it, and in each row buttons with an image
// and a stretched text label. ui is initialised from rt, so rt has to stay declared before it.
struct Menu {
  eng::Runtime rt;
  eng::UiServices ui = eng::addUiServices(rt);

  explicit Menu(int rows, int perRow) {
    eng::Object* canvas = rt.createObject("Canvas");
    canvas->addComponent<eng::UiRect>();
    canvas->addComponent<eng::UiCanvas>();
    for (int r = 0; r < rows; ++r) {
      eng::Object* row = rt.createObject("Row", canvas);
      auto* rr = row->addComponent<eng::UiRect>();
      // Each row's offset is 50 lower than the one before: row 0 at -40, row 4 at -240, row 19 at
      // -990.
      rr->place({0, 1}, {1, 1}, {0, -40.0f - 50.0f * float(r)}, {0, 40});
      row->addComponent<eng::UiHorizontalLayout>()->spacing = 4;
      for (int i = 0; i < perRow; ++i) {
        eng::Object* b = rt.createObject("Button", row);
        b->addComponent<eng::UiRect>()->setSizeDelta({80, 40});
        b->addComponent<eng::UiImage>();
        b->addComponent<eng::UiButton>();
        eng::Object* label = rt.createObject("Label", b);
        label->addComponent<eng::UiRect>()->place({0, 0}, {1, 1}, {0, 0}, {0, 0});
        label->addComponent<eng::UiText>()->text = "Item";
      }
    }
    // One step ahead of the timed loops, so that the first step's work on a new tree is not
    // measured.
    rt.step(1.0f / 60);
  }
};

void BM_UiFrameWithADraggingFinger(benchmark::State& state) {
  Menu menu(int(state.range(0)), 20);
  auto& script = menu.ui.input.scripted();
  // The finger goes down once and is never lifted, so each timed pass handles the move of a held
  // touch.
  script.touchBegin(0, {100, 1000});
  menu.rt.step(1.0f / 60);
  float x = 100;
  for (auto _ : state) {
    // x climbs by 7 from 100 to 1801, then starts again at 100, while y falls from 960 to about
    // 280, so the picks cross the rows on a slant.
    x = x > 1800 ? 100 : x + 7;
    script.touchMove(0, {x, 1000 - x * 0.4f});
    // Input and events are called directly instead of through rt.step, which keeps the rest of a
    // step out of the time.
    menu.ui.input.sample(1.0f / 60);
    menu.ui.events.process();
  }
  state.SetItemsProcessed(state.iterations());
}
// At 20 buttons a row, the arguments give 100 and 400 buttons.
BENCHMARK(BM_UiFrameWithADraggingFinger)->Arg(5)->Arg(20);

void BM_RaycastUi(benchmark::State& state) {
  Menu menu(int(state.range(0)), 20);
  float x = 100;
  for (auto _ : state) {
    x = x > 1800 ? 100 : x + 7;
    benchmark::DoNotOptimize(menu.ui.events.raycastUi({x, 1000 - x * 0.4f}));
  }
}
BENCHMARK(BM_RaycastUi)->Arg(5)->Arg(20);

}  // namespace

BENCHMARK_MAIN();
