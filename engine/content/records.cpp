/*
 * Converts described records to JSON text and back, and wraps or unwraps lists under an "Items"
 * key. Reading goes from text to a parsed value, then field by field into the caller's record,
 * with load hooks last. Text that fails to parse or has the wrong outer shape is logged and
 * refused.
 */
#include "engine/content/records.hpp"

#include "engine/base/log.hpp"

namespace eng {

Json recordToJsonValue(const TypeInfo& type, const void* record) {
  WriteContext ctx;
  return writeFields(type, record, ctx);
}

std::string recordToJson(const TypeInfo& type, const void* record) {
  return json::dump(recordToJsonValue(type, record));
}

bool recordFromJson(const TypeInfo& type, void* record, std::string_view text) {
  std::string error;
  auto parsed = json::parse(text, &error);
  if (!parsed) {
    log::error("content: " + type.displayName() + ": the text is not JSON: " + error);
    return false;
  }
  if (!parsed->is_object()) {
    log::error("content: " + type.displayName() + ": the text is not a record but " + json::kindName(*parsed));
    return false;
  }
  Diagnostics diag(false);
  ReadContext ctx(diag);
  ctx.reportUnknownKeys = false;
  ctx.location().push(type.displayName());
  // The outcome of single fields does not affect the return value. The hooks must follow this step
  // so that they see the values read.
  readFields(type, record, *parsed, ctx);
  type.runLoadHooks(record);
  return true;
}

std::string joinJsonList(const std::vector<std::string>& records) {
  std::string out = "{\"Items\":[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i) out += ", ";
    // Each record is pasted in as is, so it must already be valid JSON: {"a":1} and {"b":2} give
    // {"Items":[{"a":1}, {"b":2}]}.
    out += records[i];
  }
  out += "]}";
  return out;
}

std::optional<std::vector<Json>> splitJsonList(std::string_view text, std::string_view typeName) {
  const std::string what = "content: list of " + std::string(typeName);
  std::string error;
  auto parsed = json::parse(text, &error);
  if (!parsed) {
    log::error(what + ": the text is not JSON: " + error);
    return std::nullopt;
  }
  if (!parsed->is_object()) {
    log::error(what + ": the text is not a list record but " + std::string(json::kindName(*parsed)));
    return std::nullopt;
  }
  std::vector<Json> out;
  // From here on the result is a list, possibly empty: a missing or non-array "Items" does not
  // count as failure.
  auto it = parsed->find("Items");
  if (it == parsed->end()) return out;
  if (!it->is_array()) {
    log::warn(what + ", field Items: expected an array, got " + json::kindName(*it));
    return out;
  }
  for (auto& e : *it) out.push_back(std::move(e));
  return out;
}

}  // namespace eng
