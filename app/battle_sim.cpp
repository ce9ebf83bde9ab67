// Headless battle runner.
#include <cstdio>

int main() {
  std::printf("battle_sim %s\n", WW_VERSION);
  std::printf("no scene is available yet\n");
  return 0;
}
