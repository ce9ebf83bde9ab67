// terrain_blob: checks a terrain file (a save's terrain, a downloaded or a hand-made one) with the game's own
// reader.
//   terrain_blob info [--raw] FILE       prints each terrain's position, sizes and grid shapes
//   terrain_blob repack [--raw] IN OUT   reads IN and writes it again as a terrain blob
// --raw reads the bare object stream instead of a gzip member. A file the game would refuse prints the
// reader's reason and exits with status 1.
#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/io/files.hpp"
#include "terrain/serialization.hpp"

namespace {

using game::Vellacraft::Serialization;
using game::Vellacraft::TerrainFileData;

int usage() {
  std::cerr << "usage: terrain_blob info [--raw] FILE\n"
               "       terrain_blob repack [--raw] IN OUT\n";
  return 2;
}

// The shortest text that reads back to the same float.
std::string text(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::optional<TerrainFileData> load(const std::string& path, bool raw) {
  std::string error;
  const auto bytes = eng::io::readBytes(path, &error);
  if (!bytes) {
    std::cerr << "terrain_blob: " << error << '\n';
    return std::nullopt;
  }
  auto value = raw ? Serialization::deserializeStream(*bytes, &error) : Serialization::DeserializeCompressed(*bytes, &error);
  if (!value) std::cerr << "terrain_blob: " << path << ": " << error << '\n';
  return value;
}

void info(const std::string& path, const TerrainFileData& value) {
  std::cout << path << ": " << value.terrains.size() << (value.terrains.size() == 1 ? " terrain\n" : " terrains\n");
  for (std::size_t i = 0; i < value.terrains.size(); ++i) {
    const auto& t = value.terrains[i];
    std::cout << "terrain " << i << ": position " << text(t.posX) << ", " << text(t.posZ) << "; size " << t.mapSizeX
              << " x " << t.mapSizeY << " x " << t.mapSizeZ << '\n';
    std::cout << "  heightMap ";
    if (t.heightMap) {
      std::cout << t.heightMap->rows << " x " << t.heightMap->columns << '\n';
    } else {
      std::cout << "absent\n";
    }
    std::cout << "  splatMap ";
    if (t.splatMap) {
      std::cout << t.splatMap->rows << " x " << t.splatMap->columns << " x " << t.splatMap->layers << '\n';
    } else {
      std::cout << "absent\n";
    }
    std::cout << "  detailMap ";
    if (t.detailMap) {
      std::cout << t.detailMap->rows << " x " << t.detailMap->columns << '\n';
    } else {
      std::cout << "absent\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool raw = false;
  std::erase_if(args, [&](const std::string& a) { return a == "--raw" ? (raw = true) : false; });
  if (args.empty()) return usage();
  // The reader's reasons are printed here once, with the file's name, rather than as log lines.
  eng::log::setSink([](eng::LogLevel, std::string_view) {});

  if (args[0] == "info" && args.size() == 2) {
    const auto value = load(args[1], raw);
    if (!value) return 1;
    info(args[1], *value);
    return 0;
  }
  if (args[0] == "repack" && args.size() == 3) {
    const auto value = load(args[1], raw);
    if (!value) return 1;
    std::string error;
    const auto blob = Serialization::SerializeCompressed(*value, &error);
    if (!blob || !eng::io::writeBytes(args[2], *blob, &error)) {
      std::cerr << "terrain_blob: " << args[2] << ": " << error << '\n';
      return 1;
    }
    std::cout << args[2] << ": " << blob->size() << " bytes, " << value->terrains.size()
              << (value->terrains.size() == 1 ? " terrain\n" : " terrains\n");
    return 0;
  }
  return usage();
}
