/*
 * Turns a `.tree` file into an asset, and an asset into the tasks and variables of one tree.
 * Loading keeps the declared variables as objects but the root as JSON, which each build reads
 * anew, so that no two trees share a task. A build settles the variables first and then walks the
 * JSON depth first, since a task field that names a variable is resolved against those registered
 * by then.
 */
#include "display/behaviour/tree_asset.h"

#include "display/animation/reading.h"
#include "engine/assets/field_reader.h"

namespace display {

DESCRIBE(TreeAsset, "Engine");

ON_LOAD(TreeAssets) {
  RegisterAssetKind<TreeAsset>(".tree",
                               [](const AssetFile& file) { return TreeAsset::Read(file, TypeOf<TreeAsset>()); });
}

Ref<Asset> TreeAsset::Read(const AssetFile& file, const TypeInfo& type) {
  const Json document = Json::Parse(file.bytes);
  const Ref<TreeAsset> asset = Cast<TreeAsset>(CreateAsWritten(document, type));
  const FieldReader reader(file.path);
  for (const auto& [key, value] : document.Members()) {
    if (key == "variables") {
      ReadMembers(value, [&](const std::string& name, const Json& written) {
        if (!written.IsObject()) written.Reject("a variable: {\"$type\": \"TreeFloat\", \"value\": 1}");
        const auto variable = Cast<TreeVariable>(CreateAsWritten(written, TypeOf<TreeVariable>()));
        reader.ReadFields(written, *variable);
        // Set after the fields are read, so that the key under "variables" decides the name
        // whatever the fields say.
        variable->name = name;
        asset->m_Variables.push_back(variable);
      });
    } else if (key == "root") {
      asset->m_Root = value;
    } else if (key != "$type") {
      reader.ReadField(key, value, *asset);
    }
  }
  // Whatever is wrong with a task is found now, rather than by the first tree that runs it.
  BuiltTree probe;
  // The null tree leaves these tasks without Tree() and Owner(). The probe is dropped on return,
  // and an error thrown here keeps the asset from being returned.
  TreeBuilder::Build(*asset, nullptr, probe);
  return asset;
}

void TreeBuilder::Build(const TreeAsset& asset, BehaviourTree* tree, BuiltTree& built) {
  built.root = nullptr;
  built.tasks.clear();
  // Unlike the tasks, the variables are not cleared: those under names that the file does not
  // declare stay, and tasks may refer to them. A tree without a root still gets its variables.
  ResetVariables(asset, built.variables);
  if (asset.WrittenRoot().IsNull()) return;
  built.root = TreeBuilder(asset, tree, built).ReadTask(asset.WrittenRoot(), nullptr, -1, "root");
}

void TreeBuilder::ResetVariables(const TreeAsset& asset, OrderedMap<std::string, Ref<TreeVariable>>& variables) {
  for (const Ref<TreeVariable>& declared : asset.Variables()) {
    Ref<TreeVariable>* existing = variables.Find(declared->name);
    // For the same class the value goes into the existing object, so that tasks which already hold
    // it see the reset. Otherwise a copy is registered, as the asset's own object keeps the start
    // values for other trees.
    if (existing && (*existing)->GetTypeInfo() == declared->GetTypeInfo()) {
      (*existing)->SetValue(declared->Value());
    } else {
      variables.Set(declared->name, declared->Copy());
    }
  }
}

Ref<TreeTask> TreeBuilder::ReadTask(const Json& written, ParentTask* parent, int childIndex, const std::string& way) {
  if (!written.IsObject()) written.Reject("a task: {\"$type\": \"Sequence\", ...}");
  const Json* type = written.Find("$type");
  if (!type) throw ContentError(Format("{0}: a task says its class in \"$type\"", way));

  Ref<TreeTask> task;
  ReadWithin(Format("{0} ({1})", way, type->IsString() ? type->String() : "?"),
             [&] { task = Cast<TreeTask>(CreateAsWritten(written, TypeOf<TreeTask>())); });
  task->m_Tree = m_Tree;
  task->m_Parent = parent;
  task->m_ChildIndex = childIndex;
  task->m_AsParent = dynamic_cast<ParentTask*>(task.Get());
  task->m_AsComposite = dynamic_cast<Composite*>(task.Get());
  task->m_IsCondition = Is<ConditionalTask>(task);
  // Taken before the children are read, so a parent comes before its children: a root with
  // children A and B, where A has one child, gives root 0, A 1, A's child 2 and B 3.
  task->m_Order = static_cast<int>(m_Built.tasks.size());
  m_Built.tasks.push_back(task);

  const std::string place = Format("{0} ({1})", way, task->GetTypeInfo().Name());
  ReadWithin(place, [&] { ReadFields(written, *task); });

  const Json* children = written.Find("children");
  if (!children) return task;
  ParentTask* asParent = task->m_AsParent;
  ReadWithin(place, [&] {
    // An empty "children" list gets here too, so a leaf has to leave the key out.
    if (!asParent) throw ContentError("it has no children");
    if (std::ssize(children->Items()) > asParent->MaxChildren())
      throw ContentError(Format("it takes at most {0} {1}", asParent->MaxChildren(),
                                asParent->MaxChildren() == 1 ? "child" : "children"));
  });
  // Outside ReadWithin, because a child's way already spells the whole path, such as
  // root.children[1].children[0].
  for (size_t index = 0; const Json& child : children->Items()) {
    const int childAt = static_cast<int>(index++);
    asParent->m_Children.push_back(ReadTask(child, asParent, childAt, Format("{0}.children[{1}]", way, childAt)));
  }
  return task;
}

void TreeBuilder::ReadFields(const Json& written, TreeTask& task) const {
  const FieldReader reader(m_Asset.AssetPath(),
                           [this](const TypeInfo& type, std::string_view name) { return FindVariable(type, name); });
  for (const auto& [name, value] : written.Members()) {
    if (name == "$type" || name == "children") continue;
    const FieldInfo* field = task.GetTypeInfo().FindField(name);
    const bool takesVariable =
        field && field->Type().Kind() == TypeKind::Pointer && field->Type().Element().IsA(TypeOf<TreeVariable>());
    // A constant may stand where a variable is taken: it becomes a variable of its own, which no name reaches.
    if (takesVariable && !value.IsString() && !value.IsNull() && !value.IsObject()) {
      // A plain 2.5 is read as if {"value": 2.5} stood there.
      reader.ReadField(name, Json(Json::Object{{"value", value}}), task);
    } else {
      reader.ReadField(name, value, task);
    }
  }
}

Ref<RefCounted> TreeBuilder::FindVariable(const TypeInfo& type, std::string_view name) const {
  if (!type.IsA(TypeOf<TreeVariable>())) throw ContentError("a task can refer to nothing but its tree's variables");
  const Ref<TreeVariable>* found = m_Built.variables.Find(std::string(name));
  if (!found) throw ContentError(Format("the tree has no variable \"{0}\"", name));
  // A field of a base class takes variables of the classes derived from it. Tasks that name the
  // same variable get the same object, and so share its value.
  if (!type.IsInstance(found->Get())) {
    throw ContentError(Format("\"{0}\" is a {1}, not a {2}", name, (*found)->GetTypeInfo().Name(), type.Name()));
  }
  return *found;
}

}  // namespace display
