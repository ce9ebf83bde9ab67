#pragma once
// JSON of plain records by field name, in declaration order: what saved scenes and the web service use.
//   std::string text = eng::toJson(item);                  // {"_IndexOfSandboxItem":3,"_PositionX":1.5,...}
//   std::optional<ItemData> back = eng::fromJson<ItemData>(text);
//   std::string list = eng::toJsonList(items);             // {"Items":[{...}, {...}]}
//   std::optional<std::vector<ItemData>> items = eng::fromJsonList<ItemData>(list);
// The writer is compact and writes every key; floats get the shortest text that reads back to the same
// single-precision value; invalid UTF-8 in strings is replaced. The reader never throws: text that is not a
// record (or a list of them) gives nothing and logs one error line; a key of the wrong JSON kind keeps the
// field's default and logs a warning (any JSON number reads into int and float fields); unknown keys are
// ignored; missing keys keep their defaults. Load hooks (Binder::onLoad) run on every record read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/binder.hpp"
#include "engine/content/codec.hpp"

namespace eng {

// Untyped forms, for code that holds a description rather than a C++ type.
Json recordToJsonValue(const TypeInfo& type, const void* record);
std::string recordToJson(const TypeInfo& type, const void* record);
// Reads text into record (already default-constructed); false (and the record untouched) when the text is
// not a JSON object.
bool recordFromJson(const TypeInfo& type, void* record, std::string_view text);
// Joins already written records the way the list wrapper does: {"Items":[a, b]}, and {"Items":[]} when empty.
std::string joinJsonList(const std::vector<std::string>& records);
// The elements of a {"Items":[...]} text, or nothing (with one error line) when it is not one.
std::optional<std::vector<Json>> splitJsonList(std::string_view text, std::string_view typeName);

template <class T>
  requires Described<T>
std::string toJson(const T& record) {
  return recordToJson(describeType<T>(), &record);
}

template <class T>
  requires Described<T> && std::is_default_constructible_v<T>
std::optional<T> fromJson(std::string_view text) {
  T record{};
  if (!recordFromJson(describeType<T>(), &record, text)) return std::nullopt;
  return record;
}

template <class T>
  requires Described<T>
std::string toJsonList(const std::vector<T>& records) {
  std::vector<std::string> parts;
  parts.reserve(records.size());
  for (const T& r : records) parts.push_back(toJson(r));
  return joinJsonList(parts);
}

// Reads a {"Items":[...]} list. A missing "Items" gives an empty list; an element that is not an object is
// skipped with a warning.
template <class T>
  requires Described<T> && std::is_default_constructible_v<T>
std::optional<std::vector<T>> fromJsonList(std::string_view text) {
  const TypeInfo& type = describeType<T>();
  auto elements = splitJsonList(text, type.displayName());
  if (!elements) return std::nullopt;
  std::vector<T> out;
  out.reserve(elements->size());
  Diagnostics diag(false);
  ReadContext ctx(diag);
  ctx.reportUnknownKeys = false;
  ctx.location().push(type.displayName());
  for (std::size_t i = 0; i < elements->size(); ++i) {
    ReadContext::Scope at(ctx, "Items[" + std::to_string(i) + "]");
    const Json& e = (*elements)[i];
    if (!e.is_object()) {
      codec::wrongKind(ctx, "a record", e);
      continue;
    }
    T record{};
    readFields(type, &record, e, ctx);
    type.runLoadHooks(&record);
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace eng
