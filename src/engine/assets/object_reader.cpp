/*
 * Builds scene objects from the JSON of a scene or a template. Objects and their written
 * components are made first, while their fields are only noted as Assignments; then come the
 * required components, then the fields, and at last the notice that fields have changed. So a
 * reference may lead to something written further down. A Node stands for each object and finds
 * its children by key, and a template is expanded into the node that names it. A scene can be read
 * in steps, a template in one go.
 */
#include "engine/assets/object_reader.h"

#include "base/text/text.h"
#include "engine/assets/asset_cache.h"
#include "engine/assets/field_reader.h"
#include "engine/assets/template.h"

namespace engine {
namespace {

// A few small templates that each hold the next several times make a tree of any size.
constexpr size_t kMostObjects = 100'000;
constexpr int kDeepestObject = 100;
constexpr size_t kDeepestTemplate = 32;

/// Already says where.
class PlacedError : public ContentError {
 public:
  using ContentError::ContentError;
};

/// Knows the line of the file on which the mistake stands.
class LinedError : public ContentError {
 public:
  LinedError(const std::string& message, int line) : ContentError(message), line(line) {}
  int line;
};

int LineOf(const Error& error) {
  const auto* lined = dynamic_cast<const LinedError*>(&error);
  return lined ? lined->line : 0;
}

int WrittenLayer(const Json& value) {
  if (!value.IsString()) return value.Int32();
  const int layer = Layers::Find(value.String());
  if (layer < 0) value.Reject("the name of a layer");
  return layer;
}

/// "Layer.UI" is a layer's number, "LayerMask.UI" its bit.
ON_LOAD(LayerConstants) {
  RegisterConstants([](std::string_view name) -> std::optional<int64_t> {
    const auto [group, layerName] = SplitOnce(name, '.');
    const int layer = group == "Layer" || group == "LayerMask" ? Layers::Find(layerName) : -1;
    if (layer < 0) return std::nullopt;
    // With UI as layer 5, "Layer.UI" gives 5 and "LayerMask.UI" gives 32. The shift has 64 bits,
    // so the bit of layer 31 stays positive.
    return group == "Layer" ? layer : int64_t{1} << layer;
  });
}

/// Runs `action`. An error that does not yet say where it stands goes to `place`, with its line (0 if it has none),
/// which throws it again with the place put before it.
template <class Action, class Place>
void Placing(const Action& action, const Place& place) {
  try {
    action();
  } catch (const PlacedError&) {
    // The innermost object has given its place already, and the objects around it add nothing.
    throw;
  } catch (const Error& error) {
    place(error, LineOf(error));
  }
}

/// The innermost value that knows its line gives it.
template <class Action>
void WithinKey(std::string_view key, const Json& value, Action action) {
  // Keys gather from the inside out, as in "components: Light: ...", until the object's Placed
  // turns the error into a PlacedError.
  Placing(action, [&](const Error& error, int line) {
    throw LinedError(Format("{0}: {1}", key, error.what()), line ? line : value.Line());
  });
}

}  // namespace

void ObjectReader::ReadScene(const AssetFile& file) {
  BeginScene(file);
  while (!StepScene(std::numeric_limits<size_t>::max())) {
  }
}

void ObjectReader::BeginScene(const AssetFile& file) { BeginScene(file, Json::Parse(file.bytes)); }

void ObjectReader::BeginScene(const AssetFile& file, Json parsed) {
  // m_Objects and the Assignments point into this document, so it has to stay until the fields are
  // set.
  m_Documents.insert_or_assign(file.path, std::move(parsed));
  m_Nesting = {file.path};
  // The scene itself has to be the first node, where StepScene and Resolve look for it. It has no
  // object, by which AddNode knows that its children are roots.
  m_Nodes.emplace_back();
  m_Objects = nullptr;
  for (const auto& [key, value] : m_Documents.at(file.path).Members()) {
    if (key != "objects") throw ContentError(Format("a scene has \"objects\", and no \"{0}\"", key));
    m_Objects = &value;
  }
  // Called for its check alone: a value of the wrong kind fails here, before any step.
  if (m_Objects) WithinKey("objects", *m_Objects, [&] { m_Objects->Members(); });
  m_Stage = Stage::Objects;
  m_Next = 0;
}

// A piece is a node made, an object given its required components, a field set or an object
// notified. Reaching `pieces` returns false even if nothing is left to do, so the caller goes on
// until it gets true.
bool ObjectReader::StepScene(size_t pieces) {
  Node& top = m_Nodes.front();
  const Origin origin{m_Nesting.front(), &top};
  size_t done = 0;
  // Each stage goes on where the last step left it; a stage that ends moves the next one's start to 0.
  const auto next = [&](Stage stage) {
    m_Stage = stage;
    m_Next = 0;
  };
  if (m_Stage == Stage::Objects) {
    const size_t count = m_Objects ? m_Objects->Members().size() : 0;
    while (m_Next < count) {
      const auto& [key, members] = m_Objects->Members()[m_Next++];
      const size_t before = m_Nodes.size();
      WithinKey("objects", *m_Objects, [&] {
        Node* const* inherited = top.children.Find(key);
        ReadObject(inherited ? **inherited : AddNode(&top, key), members, origin);
      });
      // A top object is read whole, with all that its templates and children add, so a step can
      // overshoot: an object of 500 nodes ends a step of 100 pieces.
      done += m_Nodes.size() - before;
      if (done >= pieces) return false;
    }
    m_Requiring = Requiring();
    next(Stage::Required);
  }
  if (m_Stage == Stage::Required) {
    for (; m_Next < m_Requiring.size(); ++m_Next) {
      AddRequired(*m_Requiring[m_Next]);
      if (++done >= pieces) {
        // The return skips the loop's own increment; without this one the next step would repeat
        // the same node.
        ++m_Next;
        return false;
      }
    }
    m_Requiring.clear();
    next(Stage::Fields);
  }
  if (m_Stage == Stage::Fields) {
    for (; m_Next < m_Assignments.size(); ++m_Next) {
      Assign(Assignment(m_Assignments[m_Next]));  // a copy: reading may add more
      if (++done >= pieces) {
        ++m_Next;
        return false;
      }
    }
    m_Assignments.clear();
    next(Stage::Notify);
  }
  if (m_Stage == Stage::Notify) {
    for (; m_Next < m_Nodes.size(); ++m_Next) {
      const Node& node = m_Nodes[m_Next];
      if (!node.object) continue;
      // By now the fields of all objects are set, so a component can rely on the others when it is
      // told.
      NotifyRead(node);
      if (++done >= pieces) {
        ++m_Next;
        return false;
      }
    }
    next(Stage::Done);
  }
  return true;
}

bool ObjectReader::Release(size_t pieces) {
  // These point into the nodes and documents, so they go before them. Reading must be over by
  // then.
  m_Assignments.clear();
  m_Requiring.clear();
  // Nothing follows the nodes' pointers at each other any more, so they may go in any order.
  for (; pieces > 0 && !m_Nodes.empty(); --pieces) m_Nodes.pop_back();
  while (pieces > 0 && !m_Documents.empty()) {
    // Shed lowers `pieces` itself; a document that still holds values waits for the next call.
    if (!m_Documents.begin()->second.Shed(pieces)) return false;
    m_Documents.erase(m_Documents.begin());
  }
  return m_Nodes.empty() && m_Documents.empty();
}

void ObjectReader::ReadTemplate(const AssetFile& file, const std::string& name) {
  m_Nesting = {file.path};
  // Unlike a scene, a template has a real object as its first node.
  Node& top = AddNode(nullptr, name);
  ReadObject(top, Parsed(file), {file.path, &top});
  Finish();
}

Ref<RefCounted> ObjectReader::Resolve(const TypeInfo& type, std::string_view reference) const {
  // Read as if written at the top node, which has to exist: this works after reading has begun and
  // before Release frees the nodes.
  return Follow(m_Nodes.front(), type, reference, {.top = &m_Nodes.front()});
}

const Json& ObjectReader::Parsed(const AssetFile& file) {
  // A path that is already there keeps its first document. Expand looks before it calls this, to
  // spare a second parse.
  return m_Documents.emplace(file.path, Json::Parse(file.bytes)).first->second;
}

ObjectReader::Node& ObjectReader::AddNode(Node* parent, std::string_view key) {
  if (m_Nodes.size() >= kMostObjects) throw ContentError(Format("there are more than {0:N0} objects", kMostObjects));
  // Other nodes, m_Requiring and the Assignments keep pointers to this node, so m_Nodes must not
  // move its elements as it grows.
  Node& node = m_Nodes.emplace_back(
      Node{.parent = parent, .depth = parent ? parent->depth + 1 : 0, .index = static_cast<int>(m_Nodes.size())});
  // A node without a parent has depth 0, so depth 100 still passes and 101 does not.
  if (node.depth > kDeepestObject) throw ContentError("the objects are nested too deeply");
  // The key "Lamp#2" names the object "Lamp"; the part after '#' lets siblings share a name, while
  // the parent lists the child under the whole key.
  node.object = SceneObject::CreateDormant(std::string(SplitOnce(key, '#').first));
  node.transform = node.object->GetTransform().Get();
  // The transform is there from the start, without passing through ReadComponent, so its
  // requirements are looked up here.
  if (SceneObject::HasRequirements(TypeOf<Transform>())) NeedsOthers(node);
  if (parent) parent->children.Add(std::string(key), &node);
  if (parent && parent->object) {
    node.object->SetParent(parent->object, Keep::LocalPose);
  } else {
    m_Roots.push_back(node.object);
  }
  return node;
}

void ObjectReader::ReadObject(Node& node, const Json& members, const Origin& origin) {
  Placed(node, nullptr, origin, [&] {
    // The template comes first, wherever its key stands, so that the other members change what it
    // has made.
    if (const Json* name = members.Find("template"))
      WithinKey("template", *name, [&] { Expand(node, name->String(), origin); });
    for (const auto& member : members.Members())
      WithinKey(member.first, member.second, [&] { ReadMember(node, member, origin); });
  });
}

void ObjectReader::ReadMember(Node& node, const Json::Object::value_type& member, const Origin& origin) {
  const auto& [key, value] = member;
  if (key == "name") return node.object->SetName(value.String());
  if (key == "tag") return node.object->SetTag(value.String());
  if (key == "layer") return node.object->SetLayer(WrittenLayer(value));
  if (key == "active") return node.object->SetActive(value.Bool());
  if (key == "children") return ReadChildren(node, value, origin);
  if (key == "components") {
    for (const auto& [name, fields] : value.Members())
      WithinKey(name, fields, [&] { ReadComponent(node, name, fields, origin); });
  } else if (key == "overrides") {
    for (const auto& [part, changes] : value.Members())
      WithinKey(part, changes, [&] { ReadOverride(node, part, changes, origin); });
  } else if (key != "template") {
    // Any other key is a field of the transform. No component is noted for it, as the transform
    // may still be replaced before the field is set.
    m_Assignments.push_back({&node, nullptr, &member, origin});
  }
}

void ObjectReader::Expand(Node& node, std::string_view name, const Origin& origin) {
  const AssetCache& cache = AssetCache::Instance();
  const TypeInfo& type = TypeOf<Template>();
  const std::optional<Manifest::File> file = cache.Locate(type, cache.NameFrom(origin.file, type, name));
  if (!file) ThrowNoAsset(type, name);
  // A template that is still being expanded further out would expand itself without end.
  if (std::ranges::count(m_Nesting, file->path) > 0) {
    throw ContentError(Format("a cycle of templates: {0} > {1}", Join(m_Nesting, " > "), file->path));
  }
  // m_Nesting also counts the file that is being read, so 32 templates may stand inside one
  // another, and the next is refused.
  if (m_Nesting.size() > kDeepestTemplate) throw ContentError("the templates are nested too deeply");
  if (!m_Documents.contains(file->path)) {
    try {
      Parsed(cache.Read(type, file->path));
    } catch (const Error& error) {
      throw ContentError(Format("{0}: {1}", file->path, error.what()));  // a line of the other file
    }
  }

  const auto& [path, members] = *m_Documents.find(file->path);
  // A "name" in the template would rename the object, so the present name is put back afterwards.
  // A "name" written beside "template" is read later still, and counts.
  std::string instanceName = node.object->Name();
  m_Nesting.push_back(path);
  // The template's top object is this very node, so a reference in it that begins with '/' starts
  // here and not at the top of the scene.
  ReadObject(node, members, {path, &node});
  m_Nesting.pop_back();
  node.object->SetName(std::move(instanceName));
}

void ObjectReader::ReadChildren(Node& node, const Json& children, const Origin& origin) {
  for (const auto& [key, members] : children.Members()) {
    // A child that a template has already made under this key is changed, not added a second time.
    Node* const* inherited = node.children.Find(key);
    ReadObject(inherited ? **inherited : AddNode(&node, key), members, origin);
  }
}

void ObjectReader::ReadComponent(Node& node, const std::string& key, const Json& fields, const Origin& origin) {
  const auto inherited = std::ranges::find(node.components, key, [](const auto& each) { return each.first; });
  // The new fields are noted behind the template's and so are set later: if the template writes 5
  // and this object 8, the field ends as 8.
  if (inherited != node.components.end()) return Postpone(node, inherited->second, fields, origin);
  const TypeInfo& type = FindClass(SplitOnce(key, '#').first, TypeOf<Component>());
  const Ptr<Component> component = node.object->AttachComponent(type);
  if (SceneObject::HasRequirements(type)) NeedsOthers(node);
  if (Is<Transform>(component)) {
    // The transform is kept apart from the keyed components, and the node has to follow when
    // another is attached.
    node.transform = Cast<Transform>(component).Get();
  } else {
    node.components.emplace_back(key, component);
  }
  Postpone(node, component, fields, origin);
}

void ObjectReader::ReadOverride(Node& node, std::string_view reference, const Json& members, const Origin& origin) {
  const auto [path, selector] = SplitOnce(reference, ':');
  // "Lamp/Bulb:Light" means the component Light of the object Lamp/Bulb. With the node itself as
  // the top, the path cannot lead out of it.
  Node& target = const_cast<Node&>(Walk(node, path, {origin.file, &node}));
  if (selector.empty()) return ReadObject(target, members, origin);
  // The origin stays that of the file that writes the change: a '/' in a value means that file's
  // top, while a relative path starts at the changed object.
  Postpone(target, Select(target, selector), members, origin);
}

void ObjectReader::Postpone(const Node& node, Ptr<Component> component, const Json& fields, const Origin& origin) {
  for (const auto& field : fields.Members()) {
    m_Assignments.push_back({&node, Is<Transform>(component) ? nullptr : component, &field, origin});
  }
}

void ObjectReader::Finish() {
  for (Node* node : Requiring()) AddRequired(*node);
  for (const Assignment& assignment : std::exchange(m_Assignments, {})) Assign(assignment);
  for (const Node& node : m_Nodes) NotifyRead(node);
  // The Assignments pointed into the documents until now. The nodes stay, since Resolve needs
  // them.
  m_Documents.clear();
}

void ObjectReader::NeedsOthers(Node& node) {
  // A node is listed once, however many of its components have requirements, as AddRequired deals
  // with the whole object.
  if (!std::exchange(node.needsOthers, true)) m_Requiring.push_back(&node);
}

std::vector<ObjectReader::Node*> ObjectReader::Requiring() {
  // A component read later may be of an object read earlier, by an override or a template.
  std::vector<Node*> nodes = std::exchange(m_Requiring, {});
  // The index is the order of creation, in which a parent comes before its children.
  std::ranges::sort(nodes, {}, &Node::index);
  return nodes;
}

void ObjectReader::AddRequired(Node& node) const {
  if (!node.object) return;
  Placed(node, nullptr, {m_Nesting.front()}, [&] { node.object->AddRequiredComponents(); });
  node.transform = node.object->GetTransform().Get();  // a required transform replaces the plain one
}

void ObjectReader::Assign(const Assignment& assignment) const {
  const auto& [node, given, field, origin] = assignment;
  // The transform is looked up only now, after AddRequired may have changed it.
  const Ptr<Component> component = given ? Ptr<Component>(given) : Ptr<Component>(node->transform);
  const FieldReader reader(std::string(origin.file), [&](const TypeInfo& type, std::string_view reference) {
    return Follow(*node, type, reference, origin);
  });
  Placed(*node, component, origin, [&] {
    try {
      reader.ReadField(field->first, field->second, *component);
    } catch (const Error& error) {
      // What FieldReader throws carries no line that LineOf could find, so the line of the field's
      // key is added.
      throw LinedError(error.what(), field->second.Line());
    }
  });
}

void ObjectReader::NotifyRead(const Node& node) {
  if (!node.object) return;
  for (const Ref<Component>& component : node.object->ComponentsView()) component->NotifyFieldsChanged();
}

const ObjectReader::Node& ObjectReader::Walk(const Node& from, std::string_view path, const Origin& origin) {
  // The top is that of the file in which the reference is written; in a template it is the object
  // that the template was expanded into.
  const Node* node = path.starts_with('/') ? origin.top : &from;
  for (const std::string& step : Split(path, '/')) {
    if (step == "..") {
      // Stops a template from reaching what it is placed in, and the walk from going on to a
      // parent that is null.
      if (node == origin.top) throw ContentError(Format("\"{0}\" leads too far up", path));
      node = node->parent;
    } else if (!step.empty() && step != ".") {
      Node* const* child = node->children.Find(step);
      if (!child) throw ContentError(Format("\"{0}\" leads nowhere: there is no object \"{1}\"", path, step));
      node = *child;
    }
  }
  if (!node->object) throw ContentError(Format("\"{0}\" is the scene, not an object", path));
  return *node;
}

Ptr<Component> ObjectReader::Select(const Node& node, std::string_view selector) {
  for (const auto& [key, component] : node.components) {
    // The key "Light#left" answers to "Light#left" and to "left"; the first match in the order of
    // reading counts.
    if (key == selector || SplitOnce(key, '#').second == selector) return component;
  }
  // Keys come before class names. The registry is asked first because FindClass throws for an
  // unknown name, and the error below also tells which object was searched.
  const bool namesClass = !TypeRegistry::FindBySuffix(selector).empty();
  const Ptr<Component> found =
      namesClass ? node.object->FindComponent(FindClass(selector, TypeOf<Component>())) : nullptr;
  if (!found) throw ContentError(Format("{0} has no component \"{1}\"", node.object, selector));
  return found;
}

Ref<RefCounted> ObjectReader::Follow(const Node& from, const TypeInfo& type, std::string_view reference,
                                     const Origin& origin) {
  const auto [path, selector] = SplitOnce(reference, ':');
  const Node& node = Walk(from, path, origin);
  // Without a selector the wanted type decides: "../Lamp" gives the object itself where the type
  // fits it, and otherwise a component of that type on it.
  if (selector.empty() && type.IsInstance(node.object.Get())) return node.object;
  const Ptr<Component> component = selector.empty() ? node.object->FindComponent(type) : Select(node, selector);
  if (!component) throw ContentError(Format("{0} has no {1}", node.object, type.Name()));
  // Select goes by key or class name and knows nothing of the wanted type, so its result is
  // checked here.
  if (!type.IsInstance(component.Get())) throw ContentError(Format("{0} is no {1}", component, type.Name()));
  return component;
}

void ObjectReader::Placed(const Node& node, Ptr<Component> component, const Origin& origin,
                          const std::function<void()>& action) const {
  Placing(action, [&](const Error& error, int line) {
    const std::string where = line ? Format("{0}:{1}", origin.file, line) : std::string(origin.file);
    std::string place = node.object->Path();
    if (component) place += Format(" ({0})", component->GetTypeInfo().Name());
    if (origin.file != m_Nesting.front()) {
      place += Format(", written in {0}", where);
    } else if (line) {
      place = Format("{0}: {1}", where, place);  // the loader leaves out the file that the message begins with
    }
    throw PlacedError(Format("{0}: {1}", place, error.what()));
  });
}

}  // namespace engine
