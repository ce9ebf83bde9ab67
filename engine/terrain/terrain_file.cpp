/*
 * Turns a terrain JSON document into a TerrainData and back. Loading goes from loadTerrainFile
 * through parseTerrainJson and terrainFromJson to decode, which has a Decoder check the values and
 * keep the first error with its place in the document. decode reads sizes and lists first, checks
 * the total of grid cells, puts the sizes into the TerrainData, and then reads the grids against
 * those sizes. Saving goes from saveTerrainFile through terrainJsonText, which lays out the lines,
 * to terrainToJson, which builds the document. Both directions must agree on the key names, so a
 * format change has to be made in each.
 */
#include "engine/terrain/terrain_file.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/io/files.hpp"

namespace eng {
namespace {

using Json = nlohmann::ordered_json;

// Everything a file may make us allocate, in grid cells, so a hostile or broken size cannot exhaust memory.
constexpr std::int64_t kMaxCells = std::int64_t{1} << 27;
// Caps terrainLayers and detailPrototypes alike. Both counts multiply a whole grid in decode's
// cell total, so the limit also keeps that product small.
constexpr int kMaxLayers = 32;

// The top-level keys decode accepts. A key that terrainToJson writes must be listed here too, or a
// saved file is refused as having an unknown key when it is read back.
const char* const kKeys[] = {"heightmapResolution", "size", "heights", "holes", "alphamapResolution",
                             "baseMapResolution", "terrainLayers", "alphamaps", "detailResolution",
                             "detailResolutionPerPatch", "detailPrototypes", "detailLayers", "wavingGrass",
                             "treePrototypes", "trees"};

// Used for writing and for reading: decode compares the file's text with these names, so they are
// part of the file format and case matters. The return after the switch covers a value that is
// none of the enumerators.
const char* renderModeName(DetailRenderMode m) {
  switch (m) {
    case DetailRenderMode::GrassBillboard: return "GrassBillboard";
    case DetailRenderMode::VertexLit: return "VertexLit";
    case DetailRenderMode::Grass: return "Grass";
  }
  return "Grass";
}

// With dot, builds the place named in an error: dot(at("trees", 3), "color") gives
// "trees[3].color".
std::string at(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }
std::string dot(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }

// Collects the first failure; every check returns false once something is wrong.
struct Decoder {
  std::string error;

  // Keeps the first message, so a later failure cannot hide the cause. It returns false so that a
  // check can report and leave in one statement.
  bool fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }

  // Reads as double and checks the range before narrowing, so a value too large for a float is
  // refused here instead of being cast. out is written only on success, which leaves a default in
  // place after a failure.
  bool number(const Json& j, const std::string& where, float& out, float lo, float hi) {
    if (!j.is_number()) return fail(where, "expected a number");
    const double d = j.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) {
      return fail(where, j.dump() + " is outside " + Json(lo).dump() + " .. " + Json(hi).dump());
    }
    out = static_cast<float>(d);
    return true;
  }
  bool number(const Json& j, const std::string& where, float& out) {
    return number(j, where, out, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  }

  // Accepts a whole number in either JSON form: 128 and 128.0 both give 128, while 128.5 is
  // refused. The range is compared as double before the cast, so a value such as 1e12 gets an
  // error and never reaches a conversion that int cannot hold.
  bool integer(const Json& j, const std::string& where, int& out, int lo, int hi) {
    const bool whole = j.is_number_integer() || (j.is_number_float() && std::isfinite(j.get<double>()) &&
                                                 std::floor(j.get<double>()) == j.get<double>());
    if (!whole) return fail(where, "expected a whole number");
    const double d = j.get<double>();
    if (d < lo || d > hi) return fail(where, j.dump() + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
    out = static_cast<int>(d);
    return true;
  }

  bool boolean(const Json& j, const std::string& where, bool& out) {
    if (!j.is_boolean()) return fail(where, "expected true or false");
    out = j.get<bool>();
    return true;
  }

  bool text(const Json& j, const std::string& where, std::string& out) {
    if (!j.is_string()) return fail(where, "expected a string");
    out = j.get<std::string>();
    return true;
  }

  // Demands an exact length, so callers can index up to count - 1 afterwards without further
  // checks.
  bool array(const Json& j, const std::string& where, std::size_t count) {
    if (!j.is_array()) return fail(where, "expected an array");
    if (j.size() != count) {
      return fail(where, "expected " + std::to_string(count) + " entries, found " + std::to_string(j.size()));
    }
    return true;
  }

  // Checks for keys that do not belong but not for missing ones. Callers test contains for each
  // key and otherwise leave the field at the default its struct was built with.
  bool object(const Json& j, const std::string& where, std::initializer_list<const char*> keys) {
    if (!j.is_object()) return fail(where, "expected an object");
    for (const auto& item : j.items()) {
      bool known = false;
      for (const char* k : keys) known = known || item.key() == k;
      if (!known) return fail(dot(where, item.key().c_str()), "unknown key");
    }
    return true;
  }

  // out.x may already be written when the second entry fails. Callers pass fields of local structs
  // that are dropped on failure, so the half-written value goes nowhere.
  bool vec2(const Json& j, const std::string& where, Vec2& out) {
    if (!array(j, where, 2)) return false;
    return number(j[0], at(where, 0), out.x) && number(j[1], at(where, 1), out.y);
  }

  bool color(const Json& j, const std::string& where, Color& out) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return fail(where, "expected [r, g, b] or [r, g, b, a]");
    // Alpha starts at 1, so [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6, 1). The components are not
    // limited to 0..1, only to what a float can hold.
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!number(j[i], at(where, i), c[i])) return false;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }

  // A rows x columns grid of leaves, each read by leaf(json, where, cell).
  template <class T, class Leaf>
  bool grid(const Json& j, const std::string& where, int rows, int columns, Grid2<T>& out, Leaf leaf) {
    // The row count is checked before the grid is allocated, and each row's length before its
    // cells are read, so a ragged array stops at the first bad row. Errors name the cell, as in
    // "heights[2][5]".
    if (!array(j, where, static_cast<std::size_t>(rows))) return false;
    out = Grid2<T>(rows, columns);
    for (int r = 0; r < rows; ++r) {
      const Json& row = j[static_cast<std::size_t>(r)];
      const std::string rw = at(where, static_cast<std::size_t>(r));
      if (!array(row, rw, static_cast<std::size_t>(columns))) return false;
      for (int c = 0; c < columns; ++c) {
        T v{};
        if (!leaf(row[static_cast<std::size_t>(c)], at(rw, static_cast<std::size_t>(c)), v)) return false;
        out.at(r, c) = v;
      }
    }
    return true;
  }
};

// The double whose shortest text is the float's shortest text, so dumps read "0.1" rather than
// "0.10000000149011612" and still parse back to the same float.
double shortest(float f) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, f);
  // Starts from the plain widening of f, which stays as the result if from_chars cannot read a
  // value.
  double d = f;
  std::from_chars(buf, r.ptr, d);
  return d;
}

Json jsonOf(const Vec2& v) { return Json::array({shortest(v.x), shortest(v.y)}); }
Json jsonOf(const Vec3& v) { return Json::array({shortest(v.x), shortest(v.y), shortest(v.z)}); }
// Writes all four components even when alpha is 1, though color also accepts three on reading.
Json jsonOf(const Color& c) { return Json::array({shortest(c.r), shortest(c.g), shortest(c.b), shortest(c.a)}); }

// Fills t step by step and returns false at the first problem, leaving t partly set. The caller
// must therefore pass a scratch object and discard it on failure.
bool decode(const Json& doc, Decoder& d, TerrainData& t) {
  if (!doc.is_object()) return d.fail("terrain", "expected a JSON object");
  for (const auto& item : doc.items()) {
    bool known = false;
    for (const char* k : kKeys) known = known || item.key() == k;
    if (!known) return d.fail(item.key(), "unknown key");
  }
  // The two required keys are tested before doc is indexed. operator[] on a const JSON object must
  // not be given an absent key, which is also why the optional keys below are read behind
  // contains.
  if (!doc.contains("heightmapResolution")) return d.fail("heightmapResolution", "missing");
  if (!doc.contains("size")) return d.fail("size", "missing");

  int res = 0;
  if (!d.integer(doc["heightmapResolution"], "heightmapResolution", res, TerrainData::kMinHeightmapResolution,
                 TerrainData::kMaxHeightmapResolution)) {
    return false;
  }
  Vec3 size;
  const Json& js = doc["size"];
  if (!d.array(js, "size", 3)) return false;
  if (!d.number(js[0], "size[0]", size.x, 1e-3f, 1e7f) || !d.number(js[1], "size[1]", size.y, 0.0f, 1e7f) ||
      !d.number(js[2], "size[2]", size.z, 1e-3f, 1e7f)) {
    return false;
  }

  // Puts the fallback in out first, so an absent key counts as success and leaves the default. A
  // key that is present but wrong makes the whole decode fail; it does not fall back.
  auto readInt = [&](const char* key, int fallback, int lo, int hi, int& out) {
    out = fallback;
    return !doc.contains(key) || d.integer(doc[key], key, out, lo, hi);
  };
  int alphaRes = 0, baseRes = 0, detailRes = 0, perPatch = 0;
  if (!readInt("alphamapResolution", TerrainData::kDefaultAlphamapResolution, 1,
               TerrainData::kMaxAlphamapResolution, alphaRes) ||
      !readInt("baseMapResolution", 512, 1, 4096, baseRes) ||
      !readInt("detailResolution", 128, 0, TerrainData::kMaxDetailResolution, detailRes) ||
      !readInt("detailResolutionPerPatch", 8, 1, 128, perPatch)) {
    return false;
  }

  // Layers and prototypes are gathered in local lists because their counts are needed for the cell
  // total, which has to be checked before t is given any sizes.
  std::vector<TerrainLayer> layers;
  if (doc.contains("terrainLayers")) {
    const Json& jl = doc["terrainLayers"];
    if (!jl.is_array()) return d.fail("terrainLayers", "expected an array");
    // Checked before the loop, so an overlong list is refused without decoding its entries.
    if (jl.size() > kMaxLayers) return d.fail("terrainLayers", "more than " + std::to_string(kMaxLayers) + " layers");
    for (std::size_t i = 0; i < jl.size(); ++i) {
      const std::string w = at("terrainLayers", i);
      TerrainLayer l;
      if (!d.object(jl[i], w, {"texture", "tileSize", "tileOffset"})) return false;
      if (jl[i].contains("texture") && !d.text(jl[i]["texture"], dot(w, "texture"), l.texture)) return false;
      if (jl[i].contains("tileSize") && !d.vec2(jl[i]["tileSize"], dot(w, "tileSize"), l.tileSize)) return false;
      if (jl[i].contains("tileOffset") && !d.vec2(jl[i]["tileOffset"], dot(w, "tileOffset"), l.tileOffset)) {
        return false;
      }
      layers.push_back(std::move(l));
    }
  }

  std::vector<DetailPrototype> details;
  if (doc.contains("detailPrototypes")) {
    const Json& jd = doc["detailPrototypes"];
    if (!jd.is_array()) return d.fail("detailPrototypes", "expected an array");
    if (jd.size() > kMaxLayers) {
      return d.fail("detailPrototypes", "more than " + std::to_string(kMaxLayers) + " prototypes");
    }
    for (std::size_t i = 0; i < jd.size(); ++i) {
      const std::string w = at("detailPrototypes", i);
      const Json& p = jd[i];
      DetailPrototype dp;
      if (!d.object(p, w, {"texture", "prototype", "usePrototypeMesh", "minWidth", "maxWidth", "minHeight",
                           "maxHeight", "noiseSpread", "healthyColor", "dryColor", "renderMode"})) {
        return false;
      }
      if (p.contains("texture") && !d.text(p["texture"], dot(w, "texture"), dp.texture)) return false;
      if (p.contains("prototype") && !d.text(p["prototype"], dot(w, "prototype"), dp.prototype)) return false;
      if (p.contains("usePrototypeMesh") &&
          !d.boolean(p["usePrototypeMesh"], dot(w, "usePrototypeMesh"), dp.usePrototypeMesh)) {
        return false;
      }
      // Pairs each key with the address of its field in dp, so one line reads all five floats.
      // They have no range beyond that of a float, and minimum and maximum are not compared with
      // each other.
      for (auto [key, field] : {std::pair{"minWidth", &dp.minWidth}, {"maxWidth", &dp.maxWidth},
                                {"minHeight", &dp.minHeight}, {"maxHeight", &dp.maxHeight},
                                {"noiseSpread", &dp.noiseSpread}}) {
        if (p.contains(key) && !d.number(p[key], dot(w, key), *field)) return false;
      }
      if (p.contains("healthyColor") && !d.color(p["healthyColor"], dot(w, "healthyColor"), dp.healthyColor)) {
        return false;
      }
      if (p.contains("dryColor") && !d.color(p["dryColor"], dot(w, "dryColor"), dp.dryColor)) return false;
      if (p.contains("renderMode")) {
        std::string mode;
        if (!d.text(p["renderMode"], dot(w, "renderMode"), mode)) return false;
        bool found = false;
        // This list has to name every mode a file may use. A new mode needs an entry here and a
        // case in renderModeName; without the entry here, a saved file using it would be refused
        // on reading.
        for (DetailRenderMode m : {DetailRenderMode::GrassBillboard, DetailRenderMode::VertexLit,
                                   DetailRenderMode::Grass}) {
          if (mode == renderModeName(m)) {
            dp.renderMode = m;
            found = true;
          }
        }
        if (!found) return d.fail(dot(w, "renderMode"), "unknown mode \"" + mode + "\"");
      }
      details.push_back(std::move(dp));
    }
  }

  // Widens before multiplying, so the square is computed in 64 bits.
  const auto sq = [](int n) { return std::int64_t{n} * n; };
  // Adds up heights, holes, splat weights and detail counts. With resolution 513, alphamap 512, 4
  // layers, detail 128 and 2 prototypes that is 263169 + 262144 + 1048576 + 32768 = 1606657 cells,
  // well under the cap of 134217728. The splat part counts at least one layer even when the list
  // is empty.
  const std::int64_t cells = sq(res) + sq(res - 1) + sq(alphaRes) * std::max<std::int64_t>(1, layers.size()) +
                             sq(detailRes) * static_cast<std::int64_t>(details.size());
  if (cells > kMaxCells) {
    return d.fail("terrain", "the grids would hold " + std::to_string(cells) + " cells, more than " +
                                 std::to_string(kMaxCells));
  }

  // Sizes and lists go in before any grid, since the code below asks t for alphamapLayers and
  // detailLayerCount and passes grids of these resolutions to the setters. Moving a grid setter
  // above its resolution would break that match.
  t.setHeightmapResolution(res);
  t.setSize(size);
  t.setBaseMapResolution(baseRes);
  t.setAlphamapResolution(alphaRes);
  t.setTerrainLayers(std::move(layers));
  t.setDetailResolution(detailRes, perPatch);
  t.setDetailPrototypes(std::move(details));

  if (doc.contains("heights")) {
    HeightGrid g;
    // Heights are fractions in 0..1, not world units; a value outside that range is an error and
    // is not clamped.
    if (!d.grid(doc["heights"], "heights", res, res, g, [&](const Json& j, const std::string& w, float& v) {
          return d.number(j, w, v, 0.0f, 1.0f);
        })) {
      return false;
    }
    t.setHeights(0, 0, g);
  }
  if (doc.contains("holes")) {
    HoleGrid g;
    // One row and one column fewer than heights, because res samples along a side have res - 1
    // gaps between them: 513 samples go with 512 x 512 booleans.
    if (!d.grid(doc["holes"], "holes", res - 1, res - 1, g,
                [&](const Json& j, const std::string& w, bool& v) { return d.boolean(j, w, v); })) {
      return false;
    }
    t.setHoles(0, 0, g);
  }
  if (doc.contains("alphamaps")) {
    const int n = t.alphamapLayers();
    // Without layers a cell would have no weights to hold, so the key itself is refused.
    // terrainToJson leaves it out in that case, which keeps saved files readable.
    if (n == 0) return d.fail("alphamaps", "given, but there are no terrainLayers");
    Grid2<std::vector<float>> g;
    if (!d.grid(doc["alphamaps"], "alphamaps", alphaRes, alphaRes, g,
                [&](const Json& j, const std::string& w, std::vector<float>& v) {
                  // Each cell must list exactly one weight per layer: with 3 layers, [1, 0, 0]
                  // passes and [1, 0] fails. The weights are checked one by one for 0..1, and
                  // their sum is not checked here.
                  if (!d.array(j, w, static_cast<std::size_t>(n))) return false;
                  v.resize(static_cast<std::size_t>(n));
                  for (int l = 0; l < n; ++l) {
                    if (!d.number(j[static_cast<std::size_t>(l)], at(w, static_cast<std::size_t>(l)),
                                  v[static_cast<std::size_t>(l)], 0.0f, 1.0f)) {
                      return false;
                    }
                  }
                  return true;
                })) {
      return false;
    }
    // Copies the per-cell lists into the row, column, layer grid that setAlphamaps takes. It runs
    // after the whole array has passed, so the index l is within each list.
    SplatGrid s(alphaRes, alphaRes, n);
    for (int r = 0; r < alphaRes; ++r) {
      for (int c = 0; c < alphaRes; ++c) {
        for (int l = 0; l < n; ++l) s.at(r, c, l) = g.at(r, c)[static_cast<std::size_t>(l)];
      }
    }
    t.setAlphamaps(0, 0, s);
  }
  if (doc.contains("detailLayers")) {
    const Json& jd = doc["detailLayers"];
    // Needs one grid per prototype, in the same order as detailPrototypes. With no prototypes an
    // empty array is accepted and the loop does nothing.
    if (!d.array(jd, "detailLayers", static_cast<std::size_t>(t.detailLayerCount()))) return false;
    for (int l = 0; l < t.detailLayerCount(); ++l) {
      DetailGrid g;
      if (!d.grid(jd[static_cast<std::size_t>(l)], at("detailLayers", static_cast<std::size_t>(l)), detailRes,
                  detailRes, g, [&](const Json& j, const std::string& w, int& v) {
                    return d.integer(j, w, v, 0, std::numeric_limits<int>::max());
                  })) {
        return false;
      }
      t.setDetailLayer(0, 0, l, g);
    }
  }
  if (doc.contains("wavingGrass")) {
    const Json& jw = doc["wavingGrass"];
    // Starts from a default WavingGrass, so a key missing inside the object takes the struct's
    // default.
    WavingGrass wg;
    if (!d.object(jw, "wavingGrass", {"strength", "amount", "speed", "tint"})) return false;
    for (auto [key, field] : {std::pair{"strength", &wg.strength}, {"amount", &wg.amount}, {"speed", &wg.speed}}) {
      if (jw.contains(key) && !d.number(jw[key], dot("wavingGrass", key), *field)) return false;
    }
    if (jw.contains("tint") && !d.color(jw["tint"], "wavingGrass.tint", wg.tint)) return false;
    t.setWavingGrass(wg);
  }

  std::vector<TreePrototype> treeProtos;
  // Read before trees because the length of this list is the limit for each tree's prototype
  // index.
  if (doc.contains("treePrototypes")) {
    const Json& jp = doc["treePrototypes"];
    if (!jp.is_array()) return d.fail("treePrototypes", "expected an array");
    for (std::size_t i = 0; i < jp.size(); ++i) {
      const std::string w = at("treePrototypes", i);
      TreePrototype tp;
      if (!d.object(jp[i], w, {"template", "bendFactor"})) return false;
      if (jp[i].contains("template") && !d.text(jp[i]["template"], dot(w, "template"), tp.templateName)) {
        return false;
      }
      if (jp[i].contains("bendFactor") && !d.number(jp[i]["bendFactor"], dot(w, "bendFactor"), tp.bendFactor)) {
        return false;
      }
      treeProtos.push_back(std::move(tp));
    }
  }
  std::vector<TreeInstance> trees;
  if (doc.contains("trees")) {
    const Json& jt = doc["trees"];
    if (!jt.is_array()) return d.fail("trees", "expected an array");
    for (std::size_t i = 0; i < jt.size(); ++i) {
      const std::string w = at("trees", i);
      const Json& p = jt[i];
      TreeInstance ti;
      if (!d.object(p, w, {"position", "widthScale", "heightScale", "rotation", "color", "lightmapColor",
                           "prototype"})) {
        return false;
      }
      if (p.contains("position")) {
        const Json& jp = p["position"];
        if (!d.array(jp, dot(w, "position"), 3)) return false;
        // Position entries may be any finite number a float can hold; they are not limited to 0..1
        // here.
        for (int k = 0; k < 3; ++k) {
          if (!d.number(jp[static_cast<std::size_t>(k)], at(dot(w, "position"), static_cast<std::size_t>(k)),
                        ti.position[k])) {
            return false;
          }
        }
      }
      for (auto [key, field] :
           {std::pair{"widthScale", &ti.widthScale}, {"heightScale", &ti.heightScale}, {"rotation", &ti.rotation}}) {
        if (p.contains(key) && !d.number(p[key], dot(w, key), *field)) return false;
      }
      if (p.contains("color") && !d.color(p["color"], dot(w, "color"), ti.color)) return false;
      if (p.contains("lightmapColor") && !d.color(p["lightmapColor"], dot(w, "lightmapColor"), ti.lightmapColor)) {
        return false;
      }
      // The highest index is the list size minus one. With two prototypes, 0 and 1 pass and 2
      // fails; with none the upper limit is -1, so every index is refused.
      if (p.contains("prototype") && !d.integer(p["prototype"], dot(w, "prototype"), ti.prototypeIndex, 0,
                                               static_cast<int>(treeProtos.size()) - 1)) {
        return false;
      }
      // A tree that names no prototype keeps the default index of TreeInstance, which can refer to
      // something only if there is at least one prototype.
      if (!p.contains("prototype") && treeProtos.empty()) return d.fail(w, "there are no treePrototypes");
      trees.push_back(ti);
    }
  }
  // Prototypes are handed over before the instances that refer to them by index.
  t.setTreePrototypes(std::move(treeProtos));
  t.setTreeInstances(std::move(trees));
  return true;
}

// Breaks the outer levels of nested arrays over lines and dumps everything deeper compactly. The
// caller has already written the indent of the first line, so this writes "[" directly. For
// [[1,2],[3,4]] with indent 2 and levels 1, each inner array gets its own line at 4 spaces and the
// closing bracket stands at 2. Objects and empty arrays stay on one line whatever levels says.
void writeLines(std::string& out, const Json& j, int indent, int levels) {
  if (levels == 0 || !j.is_array() || j.empty()) {
    out += j.dump();
    return;
  }
  out += "[\n";
  for (std::size_t i = 0; i < j.size(); ++i) {
    out.append(static_cast<std::size_t>(indent + 2), ' ');
    writeLines(out, j[i], indent + 2, levels - 1);
    out += i + 1 < j.size() ? ",\n" : "\n";
  }
  out.append(static_cast<std::size_t>(indent), ' ');
  out += "]";
}

}  // namespace

std::filesystem::path terrainFilePath(const std::filesystem::path& contentRoot, std::string_view name) {
  return contentRoot / "terrain" / (std::string(name) + ".terrain.json");
}

// decode may fail after it has set sizes and some grids, so it works on a separate object, and out
// is assigned only once everything has passed. This is what keeps the caller's terrain whole after
// an error.
std::string terrainFromJson(const nlohmann::ordered_json& doc, TerrainData& out) {
  Decoder d;
  TerrainData decoded;
  try {
    if (!decode(doc, d, decoded)) return d.error;
  } catch (const std::exception& e) {  // a guard only: the decoder checks every type before reading it
    return std::string("terrain: ") + e.what();
  }
  out = decoded;
  return {};
}

// Syntax errors arrive as exceptions from the JSON library and are turned into text here, so they
// never leave this function. Errors of content come from terrainFromJson.
std::string parseTerrainJson(std::string_view text, TerrainData& out) {
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    return std::string("not valid JSON: ") + e.what();
  }
  return terrainFromJson(doc, out);
}

std::string loadTerrainFile(const std::filesystem::path& path, TerrainData& out) {
  const std::optional<std::string> text = io::readText(path);
  if (!text) return path.string() + ": cannot be read";
  const std::string error = parseTerrainJson(*text, out);
  // Puts the path in front of an error but passes an empty text through unchanged, since callers
  // take any non-empty text as failure.
  return error.empty() ? error : path.string() + ": " + error;
}

// Builds the document in the order the keys should appear in the file, as ordered_json keeps
// insertion order. Floats go through shortest, so saving unchanged data gives the same text again.
nlohmann::ordered_json terrainToJson(const TerrainData& t) {
  Json doc;
  const int res = t.heightmapResolution();
  doc["heightmapResolution"] = res;
  doc["size"] = jsonOf(t.size());
  Json heights = Json::array();
  for (int r = 0; r < res; ++r) {
    Json row = Json::array();
    for (int c = 0; c < res; ++c) row.push_back(shortest(t.heights().at(r, c)));
    heights.push_back(std::move(row));
  }
  doc["heights"] = std::move(heights);
  const HoleGrid& holes = t.holes();
  // Holes are written only if at least one cell is false. When the key is absent the reader never
  // calls setHoles, so a terrain without holes needs no grid in the file.
  if (std::find(holes.values.begin(), holes.values.end(), false) != holes.values.end()) {
    Json jh = Json::array();
    for (int r = 0; r < holes.rows; ++r) {
      Json row = Json::array();
      // The cast gives JSON a true or false whatever type the grid's at returns; the reader
      // refuses numbers here.
      for (int c = 0; c < holes.columns; ++c) row.push_back(static_cast<bool>(holes.at(r, c)));
      jh.push_back(std::move(row));
    }
    doc["holes"] = std::move(jh);
  }
  doc["alphamapResolution"] = t.alphamapResolution();
  doc["baseMapResolution"] = t.baseMapResolution();
  Json layers = Json::array();
  for (const TerrainLayer& l : t.terrainLayers()) {
    // A braced list of pairs that begin with a string becomes a JSON object. The keys must match
    // the set decode passes to object for this list.
    layers.push_back({{"texture", l.texture}, {"tileSize", jsonOf(l.tileSize)}, {"tileOffset", jsonOf(l.tileOffset)}});
  }
  doc["terrainLayers"] = std::move(layers);
  // Left out when there are no layers, because decode treats alphamaps without terrainLayers as an
  // error.
  if (t.alphamapLayers() > 0) {
    const SplatGrid& a = t.alphamaps();
    Json ja = Json::array();
    for (int r = 0; r < a.rows; ++r) {
      Json row = Json::array();
      for (int c = 0; c < a.columns; ++c) {
        Json cell = Json::array();
        for (int l = 0; l < a.layers; ++l) cell.push_back(shortest(a.at(r, c, l)));
        row.push_back(std::move(cell));
      }
      ja.push_back(std::move(row));
    }
    doc["alphamaps"] = std::move(ja);
  }
  doc["detailResolution"] = t.detailResolution();
  doc["detailResolutionPerPatch"] = t.detailResolutionPerPatch();
  Json protos = Json::array();
  for (const DetailPrototype& p : t.detailPrototypes()) {
    protos.push_back({{"texture", p.texture},
                      {"prototype", p.prototype},
                      {"usePrototypeMesh", p.usePrototypeMesh},
                      {"minWidth", shortest(p.minWidth)},
                      {"maxWidth", shortest(p.maxWidth)},
                      {"minHeight", shortest(p.minHeight)},
                      {"maxHeight", shortest(p.maxHeight)},
                      {"noiseSpread", shortest(p.noiseSpread)},
                      {"healthyColor", jsonOf(p.healthyColor)},
                      {"dryColor", jsonOf(p.dryColor)},
                      {"renderMode", renderModeName(p.renderMode)}});
  }
  doc["detailPrototypes"] = std::move(protos);
  // One grid per prototype, in prototype order, as the reader pairs them by position.
  if (t.detailLayerCount() > 0) {
    Json jd = Json::array();
    for (const DetailGrid& g : t.detailLayers()) {
      Json grid = Json::array();
      for (int r = 0; r < g.rows; ++r) {
        Json row = Json::array();
        for (int c = 0; c < g.columns; ++c) row.push_back(g.at(r, c));
        grid.push_back(std::move(row));
      }
      jd.push_back(std::move(grid));
    }
    doc["detailLayers"] = std::move(jd);
  }
  const WavingGrass& w = t.wavingGrass();
  doc["wavingGrass"] = {{"strength", shortest(w.strength)},
                        {"amount", shortest(w.amount)},
                        {"speed", shortest(w.speed)},
                        {"tint", jsonOf(w.tint)}};
  Json tp = Json::array();
  for (const TreePrototype& p : t.treePrototypes()) {
    tp.push_back({{"template", p.templateName}, {"bendFactor", shortest(p.bendFactor)}});
  }
  doc["treePrototypes"] = std::move(tp);
  Json trees = Json::array();
  for (const TreeInstance& i : t.treeInstances()) {
    trees.push_back({{"position", jsonOf(i.position)},
                     {"widthScale", shortest(i.widthScale)},
                     {"heightScale", shortest(i.heightScale)},
                     {"rotation", shortest(i.rotation)},
                     {"color", jsonOf(i.color)},
                     {"lightmapColor", jsonOf(i.lightmapColor)},
                     {"prototype", i.prototypeIndex}});
  }
  doc["trees"] = std::move(trees);
  return doc;
}

// Writes the outer object by hand so each key can have its own layout, and leaves the values to
// writeLines.
std::string terrainJsonText(const TerrainData& data) {
  const Json doc = terrainToJson(data);
  std::string out = "{\n";
  std::size_t i = 0;
  for (const auto& item : doc.items()) {
    const std::string& key = item.key();
    // detailLayers has one more level than the other grids, prototype then row, so it needs 2 to
    // get a row per line. The rest of the named arrays get one line per row or entry, which for
    // alphamaps means a row with all its cells. Numbers, size and wavingGrass stay on the line of
    // their key, as would a new key not named here.
    const int levels = key == "detailLayers" ? 2
                       : (key == "heights" || key == "holes" || key == "alphamaps" || key == "terrainLayers" ||
                          key == "detailPrototypes" || key == "treePrototypes" || key == "trees")
                           ? 1
                           : 0;
    out += "  " + Json(key).dump() + ": ";
    writeLines(out, item.value(), 2, levels);
    // JSON allows no comma after the last entry, so the count decides between a comma and a bare
    // line end.
    out += ++i < doc.size() ? ",\n" : "\n";
  }
  out += "}\n";
  return out;
}

std::string saveTerrainFile(const std::filesystem::path& path, const TerrainData& data) {
  // The folder is made first, since the file may be the first in it. A bare file name has no
  // parent path and skips this step.
  if (path.has_parent_path() && !io::createFolder(path.parent_path()))
    return path.parent_path().string() + ": the folder cannot be made";
  std::string error;
  if (!io::writeFileAtomic(path, terrainJsonText(data), &error))
    return error.empty() ? path.string() + ": cannot be written" : error;
  // An empty text means success, as in the loading functions.
  return {};
}

}  // namespace eng
