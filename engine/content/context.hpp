#pragma once
// What the field codecs read, write and copy against: where in the content they are (for messages), how
// references resolve, and how a copied tree maps onto its copy.
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/json.hpp"

namespace eng {

class Object;
class Component;
class TypeInfo;
class LayerRegistry;

// The problems of one load or check. In strict mode every problem is an error and the caller fails; outside
// it a problem is a warning and the value is skipped.
class Diagnostics {
 public:
  explicit Diagnostics(bool strict = false) : strict_(strict) {}
  bool strict() const { return strict_; }
  void report(std::string line);
  int count() const { return static_cast<int>(lines_.size()); }
  const std::vector<std::string>& lines() const { return lines_; }
  // When quiet, problems are only collected (the content check prints them itself).
  void setQuiet(bool quiet) { quiet_ = quiet; }

 private:
  bool strict_;
  bool quiet_ = false;
  std::vector<std::string> lines_;
};

// Resolves the reference forms of content files. Implemented by the loader; plain records have none.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // {"ref": id} inside the current file.
  virtual Object* objectById(long long id) = 0;
  // {"asset": path} naming a template: its root object (loaded on first use).
  virtual Object* templateRoot(std::string_view path) = 0;
  // {"asset": path} naming a record of class `type` (or derived from it).
  virtual void* record(std::string_view path, const TypeInfo& type) = 0;
};

// Where a value sits: file, object, component, field path. Kept as a stack while reading.
class Location {
 public:
  void setFile(std::string file) { file_ = std::move(file); }
  const std::string& file() const { return file_; }
  void push(std::string part) { parts_.push_back(std::move(part)); }
  // "field x" at component level, ".x" inside another field.
  void pushField(const std::string& name);
  void pop() {
    if (!parts_.empty()) parts_.pop_back();
  }
  std::string text() const;

 private:
  std::string file_;
  std::vector<std::string> parts_;
};

class ReadContext {
 public:
  ReadContext(Diagnostics& diag, RefResolver* refs = nullptr) : diag_(diag), refs_(refs) {}
  Diagnostics& diagnostics() { return diag_; }
  RefResolver* refs() { return refs_; }
  Location& location() { return where_; }
  // Reports a problem at the current location.
  void problem(std::string_view what);
  // Content files report unknown keys; plain records ignore them.
  bool reportUnknownKeys = true;
  // Layer names for layer fields and masks; without it only numbers are taken.
  const LayerRegistry* layers = nullptr;

  // Pushes one location part for the life of the scope.
  class Scope {
   public:
    Scope(ReadContext& ctx, std::string part) : ctx_(ctx) { ctx_.where_.push(std::move(part)); }
    struct Field {};
    Scope(ReadContext& ctx, Field, const std::string& name) : ctx_(ctx) { ctx_.where_.pushField(name); }
    ~Scope() { ctx_.where_.pop(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& ctx_;
  };

 private:
  Diagnostics& diag_;
  RefResolver* refs_;
  Location where_;
};

// Writes references as content does. Without one (plain records) a reference writes null.
class RefWriter {
 public:
  virtual ~RefWriter() = default;
  // {"ref": id}, {"asset": path} or null for an object; with comp set, the component form.
  virtual Json object(const Object* obj, const Component* comp) = 0;
  virtual Json record(const void* record) = 0;
};

class WriteContext {
 public:
  explicit WriteContext(RefWriter* refs = nullptr) : refs_(refs) {}
  RefWriter* refs() { return refs_; }
  // Layer names for masks; without it masks are written as numbers.
  const LayerRegistry* layers = nullptr;

 private:
  RefWriter* refs_;
};

// Maps objects and components of a copied tree onto their copies. Anything outside the tree maps to itself.
class CopyContext {
 public:
  virtual ~CopyContext() = default;
  virtual Object* map(Object* obj) const { return obj; }
  virtual Component* map(Component* c) const { return c; }
};

}  // namespace eng
