/*
 * Turns JSON files under one root folder into live objects, template trees, records and string
 * lists, caching what is shared and reporting problems by file and place. A scene or template is
 * read in two passes over one parsed document: the first creates objects and components, the
 * second fills fields, which may pull in further templates, records and strings through the same
 * caches. Templates live in a separate runtime; scenes go into the runtime given to the build. The
 * project file should be loaded first, because it supplies the layer names and tags that later
 * files are checked against.
 */
#include "engine/content/content.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/base/log.hpp"
#include "engine/content/check.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/memory.hpp"
#include "engine/content/methods.hpp"
#include "engine/content/ref_codec.hpp"

namespace eng {

namespace fs = std::filesystem;

// ---- registration --------------------------------------------------------------------------------------

void registerContentTypes() {
  // The resolver is installed on each call, but the property is bound only on the first, so
  // creating a second Content does not bind "enabled" to the shared Component description again.
  static bool done = false;
  installMethodResolver();
  if (done) return;
  done = true;
  Binder<Component> b(describeType<Component>());
  b.property<bool>("enabled", [](const Component& c) { return c.enabled(); },
                   [](Component& c, bool on) { c.setEnabled(on); });
}

namespace {

// Handed out by reference because the Content constructor and destructor assign through it as well
// as read it.
Content*& currentContent() {
  static Content* c = nullptr;
  return c;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  // The length test must come first: with a 6-character name and a 9-character suffix the
  // subtraction would wrap around and substr would throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Builds the text that problem locations show. An entry with id 7 named Door gives: object 7
// "Door". Without an integer id the number is left out, so a malformed id does no harm here. The
// entry must already be known to be a JSON object.
std::string objectLabel(const Json& e, const std::string& name) {
  std::string label = "object";
  if (auto it = e.find("id"); it != e.end() && it->is_number_integer())
    label += " " + std::to_string(it->get<long long>());
  return label + " \"" + name + "\"";
}

// Records outlive their Content: holders of Asset<T> may still read them while a runtime shuts down.
struct RecordGraveyard {
  // Raw pointers owned by this list. The destructor body destroys them before the media member is
  // released, so a record being destroyed can still reach a media asset it uses.
  std::vector<std::pair<const TypeInfo*, void*>> records;
  std::vector<std::shared_ptr<void>> media;
  ~RecordGraveyard() {
    for (auto& [type, p] : records) type->destroy(p);
  }
};
// Built on first use and destroyed at program exit, which is when the records handed over by a
// Content are finally freed.
RecordGraveyard& graveyard() {
  static RecordGraveyard g;
  return g;
}

}  // namespace

// ---- the store -----------------------------------------------------------------------------------------

struct Content::Impl {
  // Gives access to the root path, diagnostics, options and main runtime. While the Impl
  // constructor or destructor runs, the owner's impl_ is null, so nothing called from there may go
  // through Content methods that use it.
  Content& self;
  std::unique_ptr<Runtime> assets;  // never stepped: templates live here
  Ref<Object> holder;               // inactive parent of every template root, so nothing of theirs runs
  bool projectLoaded = false;
  // Only its lifetime matters, not the number. Scene builders registered with the runtime hold
  // weak pointers to it and can tell from them that this Impl is gone.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  // Root is null while the tree is being created, then set with loading still true while fields
  // are read, then set with loading false. A failed entry stays in the map, so its file is not
  // read a second time.
  struct TemplateEntry {
    Ref<Object> root;
    bool loading = false;
    bool failed = false;
  };
  std::map<std::string, TemplateEntry, std::less<>> templates;

  struct RecordEntry {
    const TypeInfo* type = nullptr;
    void* ptr = nullptr;
    bool failed = false;
    std::shared_ptr<void> media;  // set for assets made by a media loader (which own them)
  };
  // A std::map keeps its nodes in place, which record() relies on: it holds a reference to its
  // entry while nested loads insert others.
  std::map<std::string, RecordEntry, std::less<>> records;
  std::unordered_map<const void*, std::string> recordPaths;  // every base view of each record

  std::map<std::string, std::optional<Json>, std::less<>> stringFiles;
  // Pointers to these vectors are handed to callers. They stay valid until the Impl goes, because
  // nodes do not move and no entry is erased.
  std::map<std::string, std::vector<std::string>, std::less<>> stringCache;  // by "file#id"
  std::map<std::string, std::string, std::less<>> scenes;  // name -> path

  // Creating the asset runtime must not leave it as the current one. Whichever runtime was current
  // before is made current again, or the content's own runtime if there was none.
  explicit Impl(Content& c) : self(c) {
    Runtime* previous = Runtime::current();
    assets = std::make_unique<Runtime>();
    detail::setAssetRuntime(assets.get(), true);
    {
      CreationBatch batch(*assets);
      Object* h = batch.createObject("Assets");
      h->setActive(false);
      holder = h;
      batch.commit();
    }
    (previous ? previous : &self.runtime_)->makeCurrent();
  }
  ~Impl() {
    // Records are moved out before the asset runtime is destroyed, so components of templates can
    // still read them while being torn down. Media entries hand over their shared pointer, others
    // the raw pointer; failed entries have neither and are skipped.
    for (auto& [path, r] : records) {
      if (r.media)
        graveyard().media.push_back(std::move(r.media));
      else if (r.ptr)
        graveyard().records.emplace_back(r.type, r.ptr);
    }
    detail::setAssetRuntime(assets.get(), false);
    assets.reset();  // a runtime going away hands "current" back by itself
  }

  // Takes a path relative to the content root. Both failures, unreadable and not JSON, are
  // reported here, so callers only test for an empty result and need not report again.
  std::optional<Json> readJson(const std::string& path) {
    std::ifstream in(self.root_ / path, std::ios::binary);
    if (!in) {
      self.diag_.report(path + ": the file cannot be read");
      return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto j = json::parse(ss.str(), &error);
    if (!j) self.diag_.report(path + ": not JSON: " + error);
    return j;
  }

  Object* templateRoot(std::string_view path);
  void* record(std::string_view path, const TypeInfo* type, ReadContext* asker);
  const std::vector<std::string>* strings(std::string_view fileAndId, ReadContext& ctx);
  bool build(const std::string& path, Runtime& rt, Object* parent);
};

// ---- loading one file ----------------------------------------------------------------------------------

namespace {

// Builds the contents of one file. Call create() for each top-level entry, then applyFields()
// once, then commit the batch. References between objects may point forward in the file, which is
// why no component field is read during creation. The parsed document must outlive applyFields(),
// because queued work points into it.
class FileLoader final : public RefResolver {
 public:
  // The loader passes itself to its context as the resolver, so references met while reading
  // fields come back to the methods below. Layer names are looked up in the main runtime even when
  // the objects are created in the asset runtime; loadProject gives both the same names.
  FileLoader(Content::Impl& impl, Diagnostics& diag, const std::string& file, CreationBatch& batch)
      : impl_(impl), batch_(batch), ctx_(diag, this) {
    ctx_.location().setFile(file);
    ctx_.layers = &impl.self.runtime().layers();
  }

  ReadContext& ctx() { return ctx_; }

  // Ids are known per loader, so the same number may be used in different files, and a scene
  // cannot reach an object inside a template by that object's id.
  Object* objectById(long long id) override {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second.get();
  }
  Object* templateRoot(std::string_view path) override { return impl_.templateRoot(path); }
  // Passes this loader's context along, so a record of the wrong class is reported at the field
  // that asked for it.
  void* record(std::string_view path, const TypeInfo& type) override { return impl_.record(path, &type, &ctx_); }

  // Pass 1: the object, its components and children, with no field applied yet.
  Object* create(const Json& e, Object* parent) {
    // A bad entry yields null and loses only itself and its children; the callers carry on with
    // the next entry.
    if (!e.is_object()) {
      codec::wrongKind(ctx_, "an object entry", e);
      return nullptr;
    }
    const bool instance = e.contains("template");
    std::string name = "Object";
    if (auto it = e.find("name"); it != e.end()) {
      if (it->is_string())
        name = it->get<std::string>();
      else
        codec::wrongKind(ctx_, "a name", *it);
    }
    std::string label = objectLabel(e, name);
    ReadContext::Scope at(ctx_, label);
    for (const auto& [key, value] : e.items()) {
      // An instance takes "template" and "override" in place of "components". A key from the wrong
      // list is reported and then ignored, without stopping the object from being created.
      static const std::vector<std::string> plain = {"id", "name", "tag", "layer", "active", "pos",
                                                     "euler", "scale", "components", "children"};
      static const std::vector<std::string> inst = {"id", "name", "tag", "layer", "active", "pos",
                                                    "euler", "scale", "template", "override", "children"};
      const auto& allowed = instance ? inst : plain;
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        ctx_.problem("unknown key \"" + key + "\"");
    }

    Object* obj = nullptr;
    if (instance) {
      const Json& tp = e["template"];
      if (!tp.is_string()) {
        codec::wrongKind(ctx_, "a template path", tp);
        return nullptr;
      }
      // May load another file on the spot, in the middle of this pass. When it returns a finished
      // template, that template's fields have been filled, so the copy below starts with them.
      Object* tpl = impl_.templateRoot(tp.get<std::string>());
      if (!tpl) {
        ctx_.problem("unresolved template \"" + tp.get<std::string>() + "\"");
        return nullptr;
      }
      // Catches a template whose root is known but whose fields are still being read, for example
      // when a field of A refers to template B and B holds an instance of A. Copying A then would
      // copy unread fields. While A's root is still being created, the lookup above gives null and
      // the entry ends there instead.
      auto entry = impl_.templates.find(tp.get<std::string>());
      if (entry != impl_.templates.end() && entry->second.loading) {
        ctx_.problem("template \"" + tp.get<std::string>() + "\" contains an instance of itself");
        return nullptr;
      }
      TreeCopy map;
      obj = copyTree(batch_, *tpl, parent, map);
      // Without a "name" key the copy keeps the name that came from the template.
      if (e.contains("name")) obj->setName(name);
      if (auto it = e.find("override"); it != e.end()) overrides_.push_back({obj, &*it, label});
    } else {
      obj = batch_.createObject(name, parent);
    }

    // On a duplicate id the first object keeps the number. The second is still created, but cannot
    // be reached by id.
    if (auto it = e.find("id"); it != e.end()) {
      if (!it->is_number_integer()) {
        codec::wrongKind(ctx_, "an integer id", *it);
      } else if (ids_.count(it->get<long long>())) {
        ctx_.problem("duplicate id " + std::to_string(it->get<long long>()));
      } else {
        ids_[it->get<long long>()] = obj;
      }
    }
    // Runs after the template copy, so keys written on an instance replace what the template set.
    applyObjectKeys(e, *obj);

    if (!instance)
      if (auto it = e.find("components"); it != e.end()) addComponents(*it, *obj, label);
    if (auto it = e.find("children"); it != e.end()) {
      if (!it->is_array()) {
        codec::wrongKind(ctx_, "a list of children", *it);
      } else {
        // Children of an instance are added beside those copied from the template. They exist
        // before overrides run, so an override path can reach them too.
        for (std::size_t i = 0; i < it->size(); ++i) create((*it)[i], obj);
      }
    }
    return obj;
  }

  // Pass 2: every field, now that every object of the file exists.
  void applyFields() {
    for (const PendingComponent& p : components_) {
      ReadContext::Scope o(ctx_, p.label);
      ReadContext::Scope c(ctx_, "component " + p.type->name());
      void* self = p.type->fromComponent(p.component);
      // The shared strings go in first and the written fields after, so a field given explicitly
      // beside "_from" wins over the string from the list.
      if (auto it = p.fields->find("_from"); it != p.fields->end() && p.type->stringRun())
        fillFrom(*it, *p.type, *p.component, self);
      readFields(*p.type, self, *p.fields, ctx_);
    }
    // Overrides come last, when the plain components of the file have their values and the
    // instance copies are complete.
    for (const PendingOverride& o : overrides_) applyOverride(o);
  }

 private:
  struct PendingComponent {
    const TypeInfo* type;
    Component* component;
    // Borrowed from the parsed file, as is the override pointer below; neither is copied.
    const Json* fields;
    std::string label;
  };
  struct PendingOverride {
    Object* root;
    const Json* override;
    std::string label;
  };

  // A key of the wrong kind is reported and leaves the object's present value as it is: the
  // default for a plain object, the template's value for an instance.
  void applyObjectKeys(const Json& e, Object& obj) {
    if (auto it = e.find("tag"); it != e.end()) {
      if (!it->is_string()) {
        codec::wrongKind(ctx_, "a tag", *it);
      } else {
        const std::string tag = it->get<std::string>();
        // Before the project file is loaded the tag list may be incomplete, so the check is
        // skipped. An unknown tag is reported but still set.
        if (impl_.projectLoaded && !impl_.self.runtime().tags().contains(tag))
          ctx_.problem("unknown tag \"" + tag + "\"");
        obj.setTag(tag);
      }
    }
    if (auto it = e.find("layer"); it != e.end()) {
      // Stays -1 when the value is out of range, unknown or of the wrong kind, and then the
      // object's layer is not touched.
      int layer = -1;
      if (it->is_number_integer()) {
        // Unsigned values are compared as unsigned. 18446744073709551615 read as a signed number
        // would become -1; compared this way it is simply too large. Negative numbers take the
        // other branch and fail its lower bound.
        const bool inRange = it->is_number_unsigned() ? it->get<unsigned long long>() < LayerRegistry::kCount
                                                      : it->get<long long>() >= 0 &&
                                                            it->get<long long>() < LayerRegistry::kCount;
        if (inRange) {
          layer = static_cast<int>(it->get<long long>());
        } else {
          ctx_.problem("layer " + json::dump(*it) + " is out of range");
        }
      } else if (it->is_string()) {
        layer = impl_.self.runtime().layers().layer(it->get<std::string>());
        if (layer < 0) ctx_.problem("unknown layer \"" + it->get<std::string>() + "\"");
      } else {
        codec::wrongKind(ctx_, "a layer name or number", *it);
      }
      if (layer >= 0) obj.setLayer(layer);
    }
    if (auto it = e.find("active"); it != e.end()) {
      if (!it->is_boolean())
        codec::wrongKind(ctx_, "true or false", *it);
      else
        obj.setActive(it->get<bool>());
    }
    Transform& t = obj.transform();
    if (auto it = e.find("pos"); it != e.end()) {
      ReadContext::Scope s(ctx_, "pos");
      Vec3 p;
      if (Codec<Vec3>::read(*it, p, ctx_)) t.setLocalPosition(p);
    }
    if (auto it = e.find("euler"); it != e.end()) {
      ReadContext::Scope s(ctx_, "euler");
      Vec3 d;
      if (Codec<Vec3>::read(*it, d, ctx_)) {
        t.setLocalRotation(math::euler(d));
        // The quaternion cannot give the written angles back: [0, 370, 0] and [0, 10, 0] are the
        // same rotation. The triple as written is therefore remembered separately.
        memory::rememberPose(obj, d);
      }
    }
    if (auto it = e.find("scale"); it != e.end()) {
      ReadContext::Scope s(ctx_, "scale");
      Vec3 sc;
      if (Codec<Vec3>::read(*it, sc, ctx_)) t.setLocalScale(sc);
    }
  }

  // The class and the kind of the fields are checked before anything is added, so a bad entry
  // leaves the object without a half-made component. A good one is added now and its fields are
  // queued for the second pass.
  void addComponent(const std::string& typeName, const Json& fields, Object& obj, const std::string& label) {
    ReadContext::Scope at(ctx_, "component " + typeName);
    const TypeInfo* type = types().find(typeName);
    if (!type) {
      ctx_.problem("unknown type \"" + typeName + "\"");
      return;
    }
    if (!type->isComponent()) {
      ctx_.problem(typeName + " is not a component class");
      return;
    }
    if (!fields.is_object()) {
      codec::wrongKind(ctx_, "an object of fields", fields);
      return;
    }
    Component* c = type->addTo(obj);
    if (!c) {
      ctx_.problem(typeName + " cannot be created (abstract or without a default constructor)");
      return;
    }
    components_.push_back({type, c, &fields, label});
  }

  // Accepts two forms. The list form lets one class appear twice on an object, as in [{"Light":
  // {}}, {"Light": {}}], which the keys of a single JSON object cannot express.
  void addComponents(const Json& list, Object& obj, const std::string& label) {
    if (list.is_object()) {
      for (const auto& [type, fields] : list.items()) addComponent(type, fields, obj, label);
    } else if (list.is_array()) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& item = list[i];
        // Exactly one key is required because the code below takes the first key as the class
        // name; an empty object would have none.
        if (!item.is_object() || item.size() != 1) {
          ReadContext::Scope s(ctx_, "components[" + std::to_string(i) + "]");
          codec::wrongKind(ctx_, "{\"<Class>\": {fields}}", item);
          continue;
        }
        addComponent(item.begin().key(), item.begin().value(), obj, label);
      }
    } else {
      codec::wrongKind(ctx_, "components as {\"<Class>\": {fields}} or a list of them", list);
    }
  }

  // Fills a component's run of string fields from one shared list, either completely or not at
  // all.
  void fillFrom(const Json& from, const TypeInfo& type, Component& c, void* self) {
    ReadContext::Scope at(ctx_, ReadContext::Scope::Field{}, "_from");
    if (!from.is_string()) {
      codec::wrongKind(ctx_, "\"strings/<file>.strings.json#<id>\"", from);
      return;
    }
    const std::string text = from.get<std::string>();
    const auto run = type.stringRunStorage(self);
    if (run.empty()) {
      ctx_.problem(type.displayName() + " has no run of string fields to fill");
      return;
    }
    const std::vector<std::string>* values = impl_.strings(text, ctx_);
    if (!values) return;
    // Checked before the first assignment: 3 strings for 4 fields changes nothing, rather than
    // leaving the last field out of step with the rest.
    if (values->size() != run.size()) {
      ctx_.problem("\"" + text + "\" has " + std::to_string(values->size()) + " strings, " +
                   std::to_string(run.size()) + " are wanted");
      return;
    }
    for (std::size_t i = 0; i < run.size(); ++i) *run[i] = (*values)[i];
    memory::rememberStringSource(c, {text, *values});
  }

  // Each key names one component of the instance. "Arm/Hand:Light[1]" splits at the last colon
  // into path "Arm/Hand" and "Light[1]", which then gives class "Light" and index 1. Without a
  // path the root is meant, and without brackets index 0. A bad key is reported and the others are
  // still applied.
  void applyOverride(const PendingOverride& o) {
    ReadContext::Scope at(ctx_, o.label);
    ReadContext::Scope ov(ctx_, "override");
    if (!o.override->is_object()) {
      codec::wrongKind(ctx_, "an object of {\"[<child path>:]<Class>\": {fields}}", *o.override);
      return;
    }
    for (const auto& [key, fields] : o.override->items()) {
      ReadContext::Scope k(ctx_, "component " + key);
      std::string path, typeName = key;
      int index = 0;
      if (auto colon = key.rfind(':'); colon != std::string::npos) {
        path = key.substr(0, colon);
        typeName = key.substr(colon + 1);
      }
      if (auto br = typeName.find('['); br != std::string::npos && typeName.back() == ']') {
        const char* first = typeName.data() + br + 1;
        const char* last = typeName.data() + typeName.size() - 1;
        const auto [end, ec] = std::from_chars(first, last, index);
        // The whole text between the brackets must be a number: "[]" and an overflowing value fail
        // by error code, "[1x]" because parsing stops before the bracket, and "[-1]" by its sign.
        if (ec != std::errc() || end != last || index < 0) {
          ctx_.problem("\"" + key + "\" does not end in a component index [0], [1], ...");
          continue;
        }
        typeName = typeName.substr(0, br);
      }
      Object* target = o.root;
      if (!path.empty()) {
        Transform* t = o.root->transform().find(path);
        if (!t) {
          ctx_.problem("the template has no child at \"" + path + "\"");
          continue;
        }
        target = &t->object();
      }
      const TypeInfo* type = types().find(typeName);
      if (!type) {
        ctx_.problem("unknown type \"" + typeName + "\"");
        continue;
      }
      Component* c = codec::findComponent(*target, typeName, index, [](Component*) { return true; }, typeName, ctx_);
      if (!c) continue;
      // The component's own description is used, not the one looked up from the key, so the field
      // table and the address passed with it belong to the same class.
      const TypeInfo* actual = typeOfComponent(*c);
      readFields(*actual, actual->fromComponent(c), fields, ctx_);
    }
  }

  Content::Impl& impl_;
  CreationBatch& batch_;
  ReadContext ctx_;
  std::map<long long, Ref<Object>> ids_;
  std::vector<PendingComponent> components_;
  std::vector<PendingOverride> overrides_;
};

// Resolves what a record file may refer to: assets only.
class AssetOnlyResolver final : public RefResolver {
 public:
  explicit AssetOnlyResolver(Content::Impl& impl) : impl_(impl) {}
  // Set after construction, since the context takes the resolver in its own constructor and so
  // neither can be complete before the other.
  ReadContext* ctx = nullptr;
  // A record file creates no objects, so an object id has nothing to refer to here.
  Object* objectById(long long) override { return nullptr; }
  Object* templateRoot(std::string_view path) override { return impl_.templateRoot(path); }
  void* record(std::string_view path, const TypeInfo& type) override { return impl_.record(path, &type, ctx); }

 private:
  Content::Impl& impl_;
};

}  // namespace

// Returns the cached root, loading the file on first request. A caller inside a nested load may
// get null, while the root is still being created, or a root whose fields are not filled yet. A
// failure is reported by the call that met it; later requests get null without a new report here.
Object* Content::Impl::templateRoot(std::string_view pathView) {
  const std::string path(pathView);
  if (auto it = templates.find(path); it != templates.end()) {
    if (it->second.failed) return nullptr;
    return it->second.root.get();
  }
  // Entered before the file is read, so a request for the same path during the load finds this
  // entry instead of reading the file again without end.
  TemplateEntry& entry = templates[path];
  if (!endsWith(path, ".tpl.json")) {
    self.diag_.report(path + ": a template file name ends in .tpl.json");
    entry.failed = true;
    return nullptr;
  }
  auto j = readJson(path);
  if (!j) {
    entry.failed = true;
    return nullptr;
  }
  entry.loading = true;
  CreationBatch batch(*assets);
  FileLoader loader(*this, self.diag_, path, batch);
  // The root goes under the inactive holder from the start, so it is never active on its own.
  Object* root = loader.create(*j, holder.get());
  if (!root) {
    templates[path].failed = true;
    templates[path].loading = false;
    batch.commit();
    return nullptr;
  }
  // Known before its fields resolve, so templates may refer to each other.
  templates[path].root = root;
  // Lets pathOf() answer for this root already while its own fields are being read.
  memory::markTemplateRoot(*root, path);
  loader.applyFields();
  batch.commit();
  templates[path].loading = false;
  return root;
}

// A null wanted type accepts any class and returns the record's own address. A null asker makes a
// class mismatch silent. Otherwise the result points to the wanted class inside the record, or is
// null.
void* Content::Impl::record(std::string_view pathView, const TypeInfo* wanted, ReadContext* asker) {
  const std::string path(pathView);
  auto convert = [&](RecordEntry& r) -> void* {
    if (r.failed || !r.ptr) return nullptr;
    if (!wanted) return r.ptr;
    void* p = r.ptr;
    // Walks from the record's class up through its bases, converting the pointer at each step,
    // because a base part need not start at the same address as the whole. The pointer is returned
    // as soon as the wanted class is reached.
    for (const TypeInfo* t = r.type; t; t = t->base()) {
      if (t == wanted) return p;
      p = t->toBase(p);
    }
    if (asker)
      asker->problem("\"" + path + "\" is a " + r.type->displayName() + ", not a " + wanted->displayName());
    return nullptr;
  };
  if (auto it = records.find(path); it != records.end()) return convert(it->second);
  RecordEntry& entry = records[path];
  // Marked failed until proven otherwise, so each early return below leaves a failed entry. A
  // media loader that asks for its own path while loading gets null instead of recursing.
  entry.failed = true;
  // Loaders are tried before the record format, and the first whose suffix matches decides: if it
  // produces nothing, no other is tried.
  for (const AssetLoader& loader : assetLoaders()) {
    if (!endsWith(path, loader.suffix)) continue;
    std::shared_ptr<void> made = loader.load(self, path, self.diag_);
    if (!made) return nullptr;
    entry.type = loader.type;
    // The raw pointer must be taken before the shared one is moved into the entry, which then owns
    // the asset.
    entry.ptr = made.get();
    entry.media = std::move(made);
    entry.failed = false;
    void* p = entry.ptr;
    for (const TypeInfo* t = entry.type; t; t = t->base()) {
      recordPaths.emplace(p, path);
      p = t->toBase(p);
    }
    return convert(entry);
  }
  if (!endsWith(path, ".rec.json")) {
    self.diag_.report(path + ": a record file name ends in .rec.json");
    return nullptr;
  }
  auto j = readJson(path);
  if (!j) return nullptr;
  Diagnostics& diag = self.diag_;
  AssetOnlyResolver resolver(*this);
  ReadContext ctx(diag, &resolver);
  // Needed so that a record referring to another of the wrong class has the mismatch reported in
  // this file.
  resolver.ctx = &ctx;
  ctx.location().setFile(path);
  ctx.layers = &self.runtime().layers();
  // The tests run in this order because looking up a key makes sense only once the value is known
  // to be an object.
  if (!j->is_object() || !j->contains("type") || !(*j)["type"].is_string()) {
    codec::wrongKind(ctx, "a record {\"type\": \"<Class>\", \"fields\": {...}}", *j);
    return nullptr;
  }
  for (const auto& [key, value] : j->items())
    if (key != "type" && key != "fields") ctx.problem("unknown key \"" + key + "\"");
  const std::string typeName = (*j)["type"].get<std::string>();
  const TypeInfo* type = types().find(typeName);
  if (!type) {
    ctx.problem("unknown type \"" + typeName + "\"");
    return nullptr;
  }
  if (type->isComponent() || !type->canCreate()) {
    ctx.problem(typeName + " is not a record class");
    return nullptr;
  }
  entry.type = type;
  entry.ptr = type->create();
  // Usable before its fields are read, so two records that refer to each other both resolve. The
  // inner one may therefore see the address of a record whose fields and load hooks are still to
  // come.
  entry.failed = false;
  {
    void* p = entry.ptr;
    for (const TypeInfo* t = type; t; t = t->base()) {
      // Registers each base view, so pathOf() finds the path from a pointer to any class in the
      // chain. A base at the same address as the derived part adds nothing, since emplace keeps
      // the existing entry.
      recordPaths.emplace(p, path);
      p = t->toBase(p);
    }
  }
  if (auto it = j->find("fields"); it != j->end()) {
    ReadContext::Scope at(ctx, typeName);
    // The result is not tested: a field that cannot be read is reported and the record remains
    // usable with the rest. A record without "fields" simply keeps its defaults.
    readFields(*type, entry.ptr, *it, ctx);
  }
  // Hooks run after the fields, and also when some of those failed, so they must cope with default
  // values.
  type->runLoadHooks(entry.ptr);
  return convert(records[path]);
}

// Splits at the first '#': "strings/menu.strings.json#title" gives the file and the id "title".
// The returned list belongs to the cache and must not be kept beyond this Content.
const std::vector<std::string>* Content::Impl::strings(std::string_view fileAndId, ReadContext& ctx) {
  const auto hash = fileAndId.find('#');
  if (hash == std::string_view::npos) {
    ctx.problem("\"" + std::string(fileAndId) + "\" does not name an entry (\"<file>#<id>\")");
    return nullptr;
  }
  const std::string file(fileAndId.substr(0, hash));
  const std::string id(fileAndId.substr(hash + 1));
  auto it = stringFiles.find(file);
  if (it == stringFiles.end()) {
    std::optional<Json> j;
    if (!endsWith(file, ".strings.json"))
      self.diag_.report(file + ": a strings file name ends in .strings.json");
    else
      j = readJson(file);
    // A file that could not be read is stored as an empty optional. It is tried only once, while
    // each entry that asks for it still gets its own problem below.
    it = stringFiles.emplace(file, std::move(j)).first;
  }
  if (!it->second) {
    ctx.problem("strings file \"" + file + "\" cannot be used");
    return nullptr;
  }
  if (auto c = stringCache.find(std::string(fileAndId)); c != stringCache.end()) return &c->second;
  const Json& all = *it->second;
  // For a document that is not an object the end iterator stands in for "not found", so both cases
  // share one message.
  auto e = all.is_object() ? all.find(id) : all.end();
  if (e == all.end()) {
    ctx.problem("no strings \"" + id + "\" in \"" + file + "\"");
    return nullptr;
  }
  // An empty list passes, since all_of is true for no elements; the caller then gets a valid
  // pointer to an empty vector.
  if (!e->is_array() || !std::all_of(e->begin(), e->end(), [](const Json& s) { return s.is_string(); })) {
    ctx.problem("strings \"" + id + "\" in \"" + file + "\" are not a list of strings");
    return nullptr;
  }
  // The cache entry is created only after the checks, so a cached list is one that passed them.
  std::vector<std::string>& values = stringCache[std::string(fileAndId)];
  for (const Json& s : *e) values.push_back(s.get<std::string>());
  return &values;
}

// Builds a scene under parent, or at the top level when parent is null. It returns false if the
// file is unreadable or not an object, and in strict mode also if a problem was reported on the
// way, including those from templates and records loaded for it. The objects already created stay
// in either case.
bool Content::Impl::build(const std::string& path, Runtime& rt, Object* parent) {
  const int before = self.diag_.count();
  auto j = readJson(path);
  if (!j) return false;
  Diagnostics& diag = self.diag_;
  if (!j->is_object()) {
    diag.report(path + ": expected a scene {\"name\", \"render\", \"objects\"}, got " + json::kindName(*j));
    return false;
  }
  SceneContent info;
  std::string stem = fs::path(path).filename().string();
  // "yard.scene.json" has 15 characters and the suffix 11, leaving "yard". The minimum guards
  // against file names shorter than the suffix, which give an empty stem instead of a wrapped
  // length.
  stem = stem.substr(0, stem.size() - std::min(stem.size(), std::string(".scene.json").size()));
  info.name = stem;
  info.file = path;
  for (const auto& [key, value] : j->items()) {
    if (key == "name") {
      if (!value.is_string() || value.get<std::string>() != stem)
        diag.report(path + ": the scene name must be the file's, \"" + stem + "\"");
    } else if (key == "render") {
      if (value.is_object())
        info.render = value;
      else
        diag.report(path + ": \"render\" must be an object");
    } else if (key != "objects") {
      diag.report(path + ": unknown key \"" + key + "\"");
    }
  }
  CreationBatch batch(rt);
  FileLoader loader(*this, diag, path, batch);
  if (auto it = j->find("objects"); it != j->end()) {
    if (!it->is_array()) {
      codec::wrongKind(loader.ctx(), "a list of objects", *it);
    } else {
      for (const Json& e : *it)
        if (Object* o = loader.create(e, parent)) info.roots.emplace_back(o);
    }
  }
  // Runs once after the whole list has been created, so an object may refer to one listed after
  // it.
  loader.applyFields();
  // Only a top-level build describes the current scene; one placed under a parent leaves those
  // settings alone. They are stored before the commit, so they are in place for whatever it
  // starts.
  if (!parent) rt.scenes().settings().get<SceneContent>() = info;
  batch.commit();
  return !(self.options_.strict && diag.count() > before);
}

// ---- Content -------------------------------------------------------------------------------------------

Content::Content(Runtime& runtime, fs::path root, ContentOptions options)
    : runtime_(runtime), root_(std::move(root)), options_(options), diag_(options.strict) {
  registerContentTypes();
  diag_.setQuiet(options.quiet);
  // Made in the body rather than the initializer list because Impl uses the runtime, root and
  // diagnostics through this object. Only then does this Content become current, remembering the
  // one before it.
  impl_ = std::make_unique<Impl>(*this);
  previous_ = currentContent();
  currentContent() = this;
}

Content::~Content() {
  // If another Content has become current since, it stays so. The store is released explicitly
  // afterwards, while the other members it refers to still exist.
  if (currentContent() == this) currentContent() = previous_;
  impl_.reset();
}

Content* Content::current() { return currentContent(); }

bool Content::loadProject() {
  // Returns true only if nothing was reported. Bad sections do not stop the rest: good values are
  // applied and the project counts as loaded, unless the file is unreadable or not an object.
  const int before = diag_.count();
  const std::string path = "project.json";
  auto j = impl_->readJson(path);
  if (!j) return false;
  if (!j->is_object()) {
    diag_.report(path + ": expected an object, got " + json::kindName(*j));
    return false;
  }
  project_.raw = *j;
  Diagnostics& d = diag_;
  auto problem = [&](const std::string& where, const std::string& what) { d.report(path + ": " + where + ": " + what); };

  LayerRegistry& layers = runtime_.layers();
  if (auto it = j->find("layers"); it != j->end()) {
    if (!it->is_array() || it->size() > static_cast<std::size_t>(LayerRegistry::kCount)) {
      problem("layers", "expected a list of up to 32 layer names");
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& n = (*it)[i];
        if (!n.is_string()) {
          problem("layers[" + std::to_string(i) + "]", "expected a name or \"\"");
          continue;
        }
        // The position in the list is the layer number, so a bad entry is skipped without shifting
        // those after it. Both runtimes get the name, so a layer number means the same for a
        // template and its copies.
        layers.setName(static_cast<int>(i), n.get<std::string>());
        impl_->assets->layers().setName(static_cast<int>(i), n.get<std::string>());
      }
    }
  }
  if (auto it = j->find("tags"); it != j->end()) {
    if (!it->is_array()) {
      problem("tags", "expected a list of tag names");
    } else {
      for (const Json& t : *it) {
        if (!t.is_string()) {
          problem("tags", "expected a tag name, got " + std::string(json::kindName(t)));
          continue;
        }
        runtime_.tags().add(t.get<std::string>());
        impl_->assets->tags().add(t.get<std::string>());
      }
    }
  }
  if (auto it = j->find("collision"); it != j->end()) {
    // One null pointer covers a section that is not an object and one without "ignore", so both
    // lead to the same message.
    const Json* ignore = it->is_object() && it->contains("ignore") ? &(*it)["ignore"] : nullptr;
    if (!ignore || !ignore->is_array()) {
      problem("collision", "expected {\"ignore\": [[\"<layer>\", \"<layer>\" | \"*\"], ...]}");
    } else {
      for (const Json& pair : *ignore) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
          problem("collision.ignore", "expected a pair of layer names");
          continue;
        }
        const std::string a = pair[0].get<std::string>(), b = pair[1].get<std::string>();
        // -2 stands for "*", any layer, and is kept apart from -1, an unknown name. The names were
        // set by the "layers" section above, which therefore has to be read first.
        const int la = a == "*" ? -2 : layers.layer(a);
        const int lb = b == "*" ? -2 : layers.layer(b);
        if (la == -1 || lb == -1) {
          problem("collision.ignore", "unknown layer \"" + (la == -1 ? a : b) + "\"");
          continue;
        }
        // If the first name is layer 4 and the second is "*", la is 4 and lb is -2, so collision
        // is switched off for (4, 0), (4, 1) and so on through the last layer.
        for (int x = 0; x < LayerRegistry::kCount; ++x)
          for (int y = 0; y < LayerRegistry::kCount; ++y)
            if ((la == -2 || la == x) && (lb == -2 || lb == y)) layers.setCollides(x, y, false);
      }
    }
  }
  // A missing key keeps the value already in the project settings. So does a bad one, such as 0 or
  // a negative number, after being reported.
  auto readNumberAt = [&](const Json& section, const char* sectionName, const char* key, float& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    if (!it->is_number() || !(it->get<double>() > 0))
      problem(std::string(sectionName) + "." + key, "expected a number above 0");
    else
      out = static_cast<float>(it->get<double>());
  };
  if (auto it = j->find("physics"); it != j->end()) {
    if (!it->is_object()) {
      problem("physics", "expected an object");
    } else {
      readNumberAt(*it, "physics", "step", project_.physicsStep);
      if (auto g = it->find("gravity"); g != it->end()) {
        // The codec reports through a quiet local object, so its own message is kept out of the
        // project's diagnostics and only the one with the project file's path is counted.
        Diagnostics local(false);
        local.setQuiet(true);
        ReadContext ctx(local);
        if (!Codec<Vec3>::read(*g, project_.gravity, ctx)) problem("physics.gravity", "expected [x, y, z]");
      }
      if (auto q = it->find("queriesHitTriggers"); q != it->end()) {
        if (!q->is_boolean())
          problem("physics.queriesHitTriggers", "expected true or false");
        else
          project_.queriesHitTriggers = q->get<bool>();
      }
    }
  }
  if (auto it = j->find("time"); it != j->end()) {
    if (!it->is_object())
      problem("time", "expected an object");
    else
      readNumberAt(*it, "time", "maxDeltaTime", project_.maxDeltaTime);
  }
  // Applied even when the sections are missing, in which case the settings' existing values are
  // used.
  runtime_.setFixedDeltaTime(project_.physicsStep);
  runtime_.setMaxDeltaTime(project_.maxDeltaTime);
  impl_->projectLoaded = true;
  return diag_.count() == before;
}

int Content::registerScenes() {
  int n = 0;
  std::error_code ec;
  std::vector<std::string> files;
  // With the error code, a missing scenes folder gives an empty loop and a result of 0 instead of
  // an exception. Subfolders are not searched.
  for (const auto& e : fs::directory_iterator(root_ / "scenes", ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file() && endsWith(name, ".scene.json")) files.push_back("scenes/" + name);
  }
  // Directory order is unspecified; sorting makes the order of registration the same on each run.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) n += registerScene(f) ? 1 : 0;
  return n;
}

// Only records where the scene is; the file is not parsed until the runtime builds it. The name is
// the file name without its suffix, so a second file with the same name in another folder replaces
// the first path.
bool Content::registerScene(std::string_view pathView) {
  const std::string path(pathView);
  std::error_code ec;
  if (!endsWith(path, ".scene.json") || !fs::is_regular_file(root_ / path, ec)) {
    diag_.report(path + ": not a scene file");
    return false;
  }
  std::string name = fs::path(path).filename().string();
  name = name.substr(0, name.size() - std::string(".scene.json").size());
  impl_->scenes[name] = path;
  // The runtime keeps the builder and may outlive this Content. The raw Impl pointer may be used
  // only after the weak pointer has been found alive.
  std::weak_ptr<int> alive = impl_->alive;
  Impl* impl = impl_.get();
  runtime_.scenes().add(name, [alive, impl, path](Runtime& rt) {
    if (alive.expired()) {
      log::error("content: the scene \"" + path + "\" outlived its content system");
      return;
    }
    // The result is dropped here; problems reach the user through the diagnostics.
    impl->build(path, rt, nullptr);
  });
  return true;
}

bool Content::buildScene(std::string_view path, Object* parent) {
  return impl_->build(std::string(path), runtime_, parent);
}

std::string Content::scenePath(std::string_view name) const {
  auto it = impl_->scenes.find(name);
  return it == impl_->scenes.end() ? std::string() : it->second;
}

Object* Content::templateRoot(std::string_view path) { return impl_->templateRoot(path); }

void* Content::record(std::string_view path, const TypeInfo& type) {
  // A context without a file or resolver is enough, since it serves only to report a record of the
  // wrong class.
  ReadContext ctx(diag_);
  return impl_->record(path, &type, &ctx);
}

const std::vector<std::string>* Content::strings(std::string_view fileAndId) {
  ReadContext ctx(diag_);
  return impl_->strings(fileAndId, ctx);
}

std::string Content::pathOf(const void* record) const {
  auto it = impl_->recordPaths.find(record);
  return it == impl_->recordPaths.end() ? std::string() : it->second;
}

std::string Content::pathOf(const Object& templateRoot) const {
  const std::string* p = memory::templatePath(templateRoot);
  return p ? *p : std::string();
}

// ---- checking ------------------------------------------------------------------------------------------

int Content::checkAll() {
  // Returns how many problems were added, so 0 means none. Templates and records loaded earlier
  // come from the cache, and their old problems are not counted again.
  const int before = diag_.count();
  if (!impl_->projectLoaded) loadProject();
  std::vector<std::string> files;
  std::error_code ec;
  // Both the start and each step use the error code, so a folder that cannot be read ends the walk
  // without throwing, keeping the files found so far.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    // Relative paths with forward slashes on each platform, the form in which content files are
    // named by the caches.
    files.push_back(fs::relative(it->path(), root_).generic_string());
  }
  std::sort(files.begin(), files.end());
  // A scratch runtime that is never stepped: scenes are built under an inactive parent, so no game code runs.
  Runtime* previous = Runtime::current();
  auto scratch = std::make_unique<Runtime>();
  detail::setAssetRuntime(scratch.get(), true);
  // The scratch runtime gets the main runtime's layer names, so a layer number has the same name
  // in both.
  for (int i = 0; i < LayerRegistry::kCount; ++i) scratch->layers().setName(i, runtime_.layers().name(i));
  Object* parked = nullptr;
  {
    CreationBatch batch(*scratch);
    parked = batch.createObject("Checked scenes");
    parked->setActive(false);
    batch.commit();
  }
  (previous ? previous : &runtime_)->makeCurrent();
  for (const std::string& f : files) {
    if (endsWith(f, ".scene.json")) {
      // Having a parent also keeps these builds from replacing any scene settings.
      impl_->build(f, *scratch, parked);
    } else if (endsWith(f, ".tpl.json")) {
      impl_->templateRoot(f);
    } else if (endsWith(f, ".rec.json") ||
               std::any_of(assetLoaders().begin(), assetLoaders().end(),
                           [&](const AssetLoader& l) { return endsWith(f, l.suffix); })) {
      ReadContext ctx(diag_);
      ctx.location().setFile(f);
      // No class is asked for, so whatever the file holds is accepted and only problems in loading
      // it are reported.
      impl_->record(f, nullptr, &ctx);
    } else if (endsWith(f, ".strings.json")) {
      auto j = impl_->readJson(f);
      if (j) {
        if (!j->is_object()) diag_.report(f + ": expected {\"<id>\": [strings...]}");
        else
          for (const auto& [id, list] : j->items())
            if (!list.is_array() || !std::all_of(list.begin(), list.end(), [](const Json& s) { return s.is_string(); }))
              diag_.report(f + ": \"" + id + "\" is not a list of strings");
      }
    }
    // Registered checks run in addition to the branch above, and also for files whose suffix
    // matched none of the branches.
    for (const FileCheck& check : fileChecks())
      if (endsWith(f, check.suffix)) check.run(*this, f, diag_);
  }
  detail::setAssetRuntime(scratch.get(), false);
  // Destroys the built scenes together. The templates and records loaded along the way stay in
  // this Content's caches for later use.
  scratch.reset();
  return diag_.count() - before;
}

}  // namespace eng
