/*
 * Registers a check that runs over template files and follows their references one step. For each
 * file, checkNode walks the node tree, looks in every component for the fields in kPerShotFields,
 * loads the template each one names and asks endsByItself about its root. A template that fails is
 * reported to the diagnostics under the file that refers to it.
 */
#include "control/shot_effect_lifetime_check.hpp"

#include <array>
#include <string>
#include <string_view>

#include "engine/content/check.hpp"
#include "engine/content/content.hpp"
#include "engine/content/context.hpp"
#include "engine/content/json.hpp"
#include "engine/io/files.hpp"

namespace game {

namespace {

// Component fields whose template is made per shot or per animation event.
constexpr std::array<std::string_view, 5> kPerShotFields = {"_FpsShotParticle", "_FpsShotTrailTemplate", "_ShellTemplate",
                                                            "_NoAmmoClip", "_ReloadingSoundTemplate"};

// An unreadable file and malformed JSON both give nullopt. The last parse argument turns
// exceptions off, so bad text comes back as a discarded value.
std::optional<eng::Json> readJson(const eng::Content& content, const std::string& path) {
  auto text = eng::io::readText(content.root() / path);
  if (!text) return std::nullopt;
  eng::Json j = eng::Json::parse(*text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// The template's root ends by itself.
bool endsByItself(const eng::Json& root) {
  if (!root.is_object() || !root.contains("components") || !root["components"].is_object()) return false;
  const eng::Json& components = root["components"];
  // The presence of either component is enough; its fields are not looked at.
  if (components.contains("DestroyObject") || components.contains("FpsShotTrail")) return true;
  if (components.contains("AudioSource")) {
    const eng::Json& source = components["AudioSource"];
    // A source without the destroyWhenDone key counts as one that stays.
    return source.is_object() && source.value("destroyWhenDone", false);
  }
  return false;
}

// Recurses through the children with the same file name, so a message names the file and not the
// depth of the node.
void checkNode(const eng::Content& content, const std::string& file, const eng::Json& node, eng::Diagnostics& diag) {
  if (!node.is_object()) return;
  if (node.contains("components") && node["components"].is_object())
    for (const auto& [type, fields] : node["components"].items()) {
      if (!fields.is_object()) continue;
      for (std::string_view field : kPerShotFields) {
        const auto at = fields.find(std::string(field));
        // Only a reference written as an object with a string "asset" is followed; an absent or
        // unset field makes nothing and is passed over.
        if (at == fields.end() || !at->is_object() || !at->contains("asset") || !(*at)["asset"].is_string()) continue;
        const std::string asset = (*at)["asset"];
        const auto made = readJson(content, asset);
        if (!made) continue;  // the loader reports a missing or unreadable template
        if (!endsByItself(*made))
          diag.report(file + ": " + type + "." + std::string(field) + " makes " + asset +
                      " per shot, which never goes: give it a DestroyObject or a one-shot sound");
      }
    }
  if (node.contains("children") && node["children"].is_array())
    for (const eng::Json& child : node["children"]) checkNode(content, file, child, diag);
}

}  // namespace

void addShotEffectLifetimeCheck() {
  static bool added = false;
  if (added) return;
  added = true;
  eng::addFileCheck(".tpl.json", [](eng::Content& content, const std::string& path, eng::Diagnostics& diag) {
    // A file that cannot be read or parsed is skipped here without a message.
    if (const auto root = readJson(content, path)) checkNode(content, path, *root, diag);
  });
}

}  // namespace game
