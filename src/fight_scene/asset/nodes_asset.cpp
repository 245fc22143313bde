/*
 * Turns written node files into linked trees of fight nodes. Loading keeps each record's fields as
 * JSON text; the first GetNode, GetParent or root lookup creates the nodes, collects the roots and
 * attaches the children, and later calls reuse that result until Clear. The records with their
 * cached nodes are the shared state, and m_Build guards the building: OwnerOf, BuildRoots and
 * AttachChildren take no lock themselves and rely on their caller holding it. CopySubtree adds
 * further records with nodes that exist already.
 */
#include "fight_scene/asset/nodes_asset.h"

#include <charconv>

#include "display/animation/animator_controller.h"
#include "engine/assets/asset_kinds.h"
#include "engine/assets/field_reader.h"
#include "fight_scene/drawer_attributes.h"

namespace fight_scene::asset {

DESCRIBE(NodesAsset, "Fight.Asset");
DESCRIBE(AbilitiesAsset, "Fight.Asset")
    .Field(FIELD(animatorController))
    .Field(FIELD(abilityIds), fight_scene::drawer::NodeAttribute{});
DESCRIBE(BuffAsset, "Fight.Asset").Field(FIELD(buffIds), fight_scene::drawer::NodeAttribute{});

// Ties each file extension to the Read of its asset class, which goes through ReadDocument. No
// node is created at that point.
ON_LOAD(FightAssets) {
  engine::RegisterAssetKind<AbilitiesAsset>(".abilities", &AbilitiesAsset::Read);
  engine::RegisterAssetKind<BuffAsset>(".buffs", &BuffAsset::Read);
}

// Records.

const TypeInfo* NodeRecord::Type() {
  // A failed lookup is remembered too, so typeName has to be set before the first call; a later
  // change to it is not noticed.
  if (!m_TypeResolved) {
    m_TypeResolved = true;
    // "module|Dotted.Name" or the dotted name alone.
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // A class that is no Node or can't be created counts as unknown, so FightNode may create and
    // cast without further checks.
    m_Type = type && type->IsA(TypeOf<Node>()) && type->CanCreate() ? type : nullptr;
  }
  return m_Type;
}

Ptr<Node> NodeRecord::FightNode(std::string_view file) {
  // Calling Type() here also fills m_Type, which the lines below use directly. A node put in by
  // SetFightNode is returned before the class is looked at.
  if (m_FightNode || !Type()) return m_FightNode;
  Ref<Node> node = Cast<Node>(m_Type->Create());
  const engine::FieldReader reader{std::string(file)};
  // The shorter of the two lists sets the end, so a name without a value is ignored. Each field
  // has its own try: one bad text costs that field and a log line, and the node is still built
  // from the rest.
  for (size_t i = 0; i < fieldNames.size() && i < fieldValues.size(); ++i) {
    if (!m_Type->FindField(fieldNames[i])) continue;  // a field that the class has since lost
    try {
      reader.ReadField(fieldNames[i], engine::Json::Parse(fieldValues[i]), *node);
    } catch (const std::exception& error) {
      Log::Warning("{0}: {1}.{2}: {3}", file, typeName, fieldNames[i], error.what());
    }
  }
  // Objects go in after the texts, because a path may lead through an array or a pointer that a
  // text has filled. Null objects are skipped and leave the field as it is.
  for (size_t j = 0; j < objectFieldNames.size() && j < objectFieldValues.size(); ++j) {
    if (!objectFieldValues[j]) continue;
    try {
      if (!StoreAtPath(*node, objectFieldNames[j], objectFieldValues[j].Get()))
        Log::Warning("{0}: {1} has no path {2}", file, typeName, objectFieldNames[j]);
    } catch (const std::exception& error) {
      Log::Warning("{0}: {1} at {2}: {3}", file, typeName, objectFieldNames[j], error.what());
    }
  }
  m_FightNode = node;
  return m_FightNode;
}

namespace {

/// A place that a path step reaches: a value of `type` at `address`.
struct Place {
  const TypeInfo* type;
  void* address;
};

/// The field of that name in the object or record at `place`, following a pointer first.
std::optional<Place> FieldIn(Place place, std::string_view name) {
  if (place.type->Kind() == TypeKind::Pointer) {
    // The object's own type is searched, not the pointer's declared one, so fields of a derived
    // class are found. A null pointer ends the path, since nothing is created on the way.
    auto* object = dynamic_cast<Reflected*>(place.type->GetPointer(place.address));
    if (!object) return std::nullopt;
    const FieldInfo* field = object->GetTypeInfo().FindField(name);
    if (!field) return std::nullopt;
    return Place{&field->Type(), field->In(*object)};
  }
  if (place.type->Kind() != TypeKind::Record) return std::nullopt;
  const FieldInfo* field = place.type->FindField(name);
  if (!field) return std::nullopt;
  return Place{&field->Type(), field->InRecord(place.address)};
}

// Only a pointer can take an object; a path that ends on any other kind of value reports false.
bool Store(Place place, RefCounted* value) {
  if (place.type->Kind() != TypeKind::Pointer) return false;
  place.type->SetPointer(place.address, value);
  return true;
}

}  // namespace

// Splits the path at its dots and walks one Place per step. "a.Array[2].b" gives "a", "Array[2]"
// and "b": field a, its element 2, then that element's field b, where `value` is stored.
bool StoreAtPath(Reflected& node, std::string_view path, RefCounted* value) {
  std::vector<std::string_view> steps;
  for (size_t start = 0;;) {
    const size_t dot = path.find('.', start);
    steps.push_back(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  const FieldInfo* first = node.GetTypeInfo().FindField(steps[0]);
  if (!first) return false;
  Place place{&first->Type(), first->In(node)};
  for (size_t i = 1;; ++i) {
    if (i == steps.size()) return Store(place, value);
    std::string_view step = steps[i];
    if (step.starts_with("Array[")) {
      if (place.type->Kind() != TypeKind::Array || !step.ends_with("]")) return false;
      // Drops the 6 characters of "Array[" and the closing bracket: "Array[12]" has 9 characters,
      // so 2 remain, "12". Empty brackets, stray characters and an index above 1048576 are refused
      // before anything is resized.
      const std::string_view digits = step.substr(6, step.size() - 7);
      size_t index = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
      if (error != std::errc() || end != digits.data() + digits.size() || index > 1u << 20) return false;
      // Grows the array just enough: index 2 needs a count of 3. The element's address is taken
      // afterwards, since resizing may move the elements.
      if (place.type->Count(place.address) < index + 1) place.type->Resize(place.address, index + 1);
      place = Place{&place.type->Element(), place.type->ElementAt(place.address, index)};
      continue;
    }
    auto next = FieldIn(place, step);
    if (!next) return false;
    place = *next;
  }
}

void ReadRecords(const engine::AssetFile& file, const engine::Json& nodes, std::vector<NodeRecord>& records) {
  for (const engine::Json& written : nodes.Items()) {
    NodeRecord record;
    for (const auto& [key, value] : written.Members()) {
      if (key == "$type") {
        record.typeName = value.String();
      } else if (key == "$objects") {
        for (const auto& [path, name] : value.Members()) {
          record.objectFieldNames.push_back(path);
          record.objectFieldValues.push_back(file.Require(TypeOf<engine::Asset>(), name.String()));
        }
      } else {
        record.fieldNames.push_back(key);
        record.fieldValues.push_back(value.ToString());
      }
    }
    // Asked after the member loop, because "$type" may stand anywhere in the record. An unknown
    // class still keeps its place in the list; FightNode returns null for it and the walks pass
    // over it.
    if (!record.Type()) {
      Log::Warning("{0}: node {1} of unknown class {2} is left out", file.path, records.size(), record.typeName);
    }
    records.push_back(std::move(record));
  }
}

// Assets.

void NodesAsset::EnsureBuilt() {
  // The check is made under the lock, so a second thread waits and then finds the trees built. If
  // BuildRoots throws, OnBuilt is not reached and the next use tries again.
  std::lock_guard lock(m_Build);
  if (!HasBuilt()) OnBuilt(BuildRoots());
}

// The lowest record wins when two nodes share an id.
Ptr<Node> NodesAsset::GetNode(uint32_t nodeId) {
  EnsureBuilt();
  std::lock_guard lock(m_Build);
  for (NodeRecord& record : m_Nodes) {
    Ptr<Node> node = record.FightNode(AssetPath());
    if (node && node->id == nodeId) return node;
  }
  return nullptr;
}

// Needs m_Build held by the caller. It reads the id lists, not the attached children, so it works
// while the trees are still being built.
Ptr<ParentNode> NodesAsset::OwnerOf(uint32_t nodeId) {
  for (NodeRecord& record : m_Nodes) {
    auto parent = As<ParentNode>(record.FightNode(AssetPath()));
    if (parent && std::find(parent->children.begin(), parent->children.end(), nodeId) != parent->children.end())
      return parent;
  }
  return nullptr;
}

Ptr<ParentNode> NodesAsset::GetParent(uint32_t nodeId) {
  EnsureBuilt();
  std::lock_guard lock(m_Build);
  return OwnerOf(nodeId);
}

// Doesn't call EnsureBuilt: before the first build the nodes have their fields, but their children
// are not attached.
std::vector<Ptr<Node>> NodesAsset::GetNodes() {
  std::lock_guard lock(m_Build);
  std::vector<Ptr<Node>> nodes;
  for (NodeRecord& record : m_Nodes)
    if (Ptr<Node> node = record.FightNode(AssetPath())) nodes.push_back(node);
  return nodes;
}

// Drops only the records' nodes. The override in NodesAssetOf also empties the roots and the built
// flag, without which EnsureBuilt would not attach the new nodes.
void NodesAsset::Clear() {
  std::lock_guard lock(m_Build);
  for (NodeRecord& record : m_Nodes) record.Clear();
}

std::vector<Ref<Node>> NodesAsset::BuildRoots() {
  std::vector<Ref<Node>> roots;
  // A root id without a node is skipped, so there may be fewer roots than ids. A node of the wrong
  // class under a root id stops the build.
  for (uint32_t rootId : RootIds()) {
    for (NodeRecord& record : m_Nodes) {
      Ptr<Node> node = record.FightNode(AssetPath());
      if (!node || node->id != rootId) continue;
      if (!IsRoot(*node))
        throw CastError(Format("{0}: root {1} is a {2}", AssetPath(), rootId, node->GetTypeInfo().FullName()));
      roots.emplace_back(node);
      break;
    }
  }
  std::vector<const ParentNode*> attaching;
  // Goes through all records, not just those under a root. An owner may already have been attached
  // on behalf of an effect, so AddChild can receive the same nodes again.
  for (NodeRecord& record : m_Nodes)
    if (auto parent = As<ParentNode>(record.FightNode(AssetPath()))) AttachChildren(*parent, attaching);
  return roots;
}

void NodesAsset::AttachChildren(ParentNode& parent, std::vector<const ParentNode*>& attaching) {
  // If A and B name each other as children, the walk from A to its owner B comes back to A and
  // stops here.
  if (std::ranges::find(attaching, &parent) != attaching.end()) return;
  attaching.push_back(&parent);
  ScopeExit left([&] { attaching.pop_back(); });
  // Say container effect 5 belongs to ability 1 and holds effect 6, and record 5 comes first.
  // Ability 1 must take in 5 before 5 takes in 6, because FightEffectContainer::AddChild hands its
  // children to its own parent and does nothing more without one.
  if (auto* effect = dynamic_cast<effect::FightEffect*>(&parent); effect && !effect->Parent()) {
    // An effect gets its container before its own children arrive, also when its owner is an effect itself that
    // hands its children on: the owner's own container comes first.
    if (Ptr<ParentNode> owner = OwnerOf(parent.id); owner && owner.Get() != &parent) AttachChildren(*owner, attaching);
  }
  std::vector<Ref<Node>> children;
  // Children are gathered in record order, not in the order of parent.children. A node that names
  // itself is left out.
  for (NodeRecord& record : m_Nodes) {
    Ptr<Node> node = record.FightNode(AssetPath());
    if (node && node.Get() != &parent &&
        std::find(parent.children.begin(), parent.children.end(), node->id) != parent.children.end())
      children.emplace_back(node);
  }
  if (!children.empty()) parent.AddChild(Nodes(children));
}

uint32_t NodesAsset::CopySubtree(NodesAsset& source, uint32_t sourceId, uint32_t parentId) {
  Ptr<Node> original = source.GetNode(sourceId);
  if (!original) return 0;
  std::lock_guard lock(m_Build);
  Ref<Node> copy = original->Node::Clone();
  Ptr<ParentNode> parent;
  // A node of the root class becomes a new root even when a parent is given. It gets the highest
  // root id plus one: 1 and 4 lead to 5, an empty list to 1.
  if (parentId == 0 || IsRoot(*copy)) {
    uint32_t highest = 0;
    for (uint32_t id : RootIds()) highest = std::max(highest, id);
    copy->id = highest + 1;
    RootIds().push_back(copy->id);
  } else {
    parent = As<ParentNode>(GetNode(parentId));
    if (!parent) return 0;
    uint32_t highest = 0;
    for (uint32_t id : parent->children) highest = std::max(highest, id);
    // Spreads the children of different parents over separate ranges: parent 1 has base 256 and
    // first child 257, parent 2 has base 512 and first child 513. Further children follow the
    // highest one present.
    const uint32_t base = ((parent->id + 256u) & ~0xFFu) * parent->id;
    copy->id = std::max(highest, base) + 1;
    parent->children.push_back(copy->id);
  }
  NodeRecord record;
  record.typeName = copy->GetTypeInfo().FullName();
  record.SetFightNode(copy);
  // The record must be in the list before the children are copied, since each of them looks up its
  // new parent with GetNode.
  m_Nodes.push_back(std::move(record));
  if (auto copiedParent = As<ParentNode>(copy)) {
    const std::vector<uint32_t> originalChildren = copiedParent->children;
    // The cloned list still holds the source's ids. It is emptied here, and each copied child then
    // adds its own new id.
    copiedParent->children.clear();
    for (uint32_t childId : originalChildren) CopySubtree(source, childId, copy->id);
  }
  return copy->id;
}

void NodesAsset::ReadDocument(const engine::AssetFile& file) {
  const engine::Json document = engine::Json::Parse(file.bytes);
  const engine::FieldReader reader(file.path);
  // Members other than "nodes" are read into the asset's own fields by name. Errors are not caught
  // here, unlike those in a record's fields, so they reach the caller of Read.
  for (const auto& [key, value] : document.Members()) {
    if (key == "nodes") {
      ReadRecords(file, value, m_Nodes);
    } else {
      reader.ReadField(key, value, *this);
    }
  }
}

}  // namespace fight_scene::asset
