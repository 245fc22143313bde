#pragma once

#include "engine/assets/asset_kinds.h"
#include "engine/scene/scene_object.h"

namespace engine {

/// Builds the dormant objects of one scene or template file, by the rules of docs/engine/scenes.md: first every object
/// and component, then their fields, so that a reference may lead anywhere. Throws ContentError, naming object and
/// field.
class ObjectReader {
 public:
  void ReadScene(const AssetFile& file);
  /// Reads a scene a part at a time, for a load spread over frames: BeginScene, then StepScene until it says done.
  /// Nothing of the scene is reachable from outside until then, and an error leaves nothing behind.
  void BeginScene(const AssetFile& file);
  /// The same with the file already parsed, as a load that parses in the background has it.
  void BeginScene(const AssetFile& file, Json parsed);
  /// Reads about `pieces` more objects, fields and notifications (at least one top-level object); true once Roots
  /// are complete.
  bool StepScene(size_t pieces);
  /// Lets go of about `pieces` more of what the reading kept, once Roots are complete; true when nothing is left. What
  /// a large scene kept costs about as much to free as the scene cost to place.
  bool Release(size_t pieces);
  void ReadTemplate(const AssetFile& file, const std::string& name);

  const std::vector<Ref<SceneObject>>& Roots() const { return m_Roots; }
  /// What a reference leads to from the top of the file.
  Ref<RefCounted> Resolve(const TypeInfo& type, std::string_view reference) const;

 private:
  /// An object with the keys under which its parts were written. A scene's top has no object.
  struct Node {
    Node* parent = nullptr;
    int depth = 0;
    /// Its place in the order of reading.
    int index = 0;
    Ref<SceneObject> object;
    OrderedMap<std::string, Node*> children;
    /// Without the transform, which may yet be replaced.
    std::vector<std::pair<std::string, Ref<Component>>> components;
    /// The object's transform as it stands, kept here so that its fields are read without a walk into the object.
    Transform* transform = nullptr;
    /// Some component of the object requires others: it is listed among those that AddRequired visits.
    bool needsOthers = false;
  };
  /// The file in which something is written, and the node that stands for its top.
  struct Origin {
    std::string_view file;
    const Node* top;
  };
  /// One field, waiting until all objects exist.
  struct Assignment {
    const Node* node;
    /// None for the transform.
    Ref<Component> component;
    const Json::Object::value_type* field;
    Origin origin;
  };

  const Json& Parsed(const AssetFile& file);
  Node& AddNode(Node* parent, std::string_view key);
  void ReadObject(Node& node, const Json& members, const Origin& origin);
  void ReadMember(Node& node, const Json::Object::value_type& member, const Origin& origin);
  void Expand(Node& node, std::string_view name, const Origin& origin);
  void ReadChildren(Node& node, const Json& children, const Origin& origin);
  void ReadComponent(Node& node, const std::string& key, const Json& fields, const Origin& origin);
  void ReadOverride(Node& node, std::string_view reference, const Json& members, const Origin& origin);
  void Postpone(const Node& node, Ptr<Component> component, const Json& fields, const Origin& origin);
  void Finish();
  /// The stages of reading, one node or field at a time: the components each object requires, the fields once all
  /// objects exist, and the word to every component that its fields are read.
  void NeedsOthers(Node& node);
  /// Those that need others, in the order of reading.
  std::vector<Node*> Requiring();
  void AddRequired(Node& node) const;
  void Assign(const Assignment& assignment) const;
  static void NotifyRead(const Node& node);

  static const Node& Walk(const Node& from, std::string_view path, const Origin& origin);
  static Ptr<Component> Select(const Node& node, std::string_view selector);
  static Ref<RefCounted> Follow(const Node& from, const TypeInfo& type, std::string_view reference,
                                const Origin& origin);
  /// Runs `action`, and puts the place before the message of what it throws.
  void Placed(const Node& node, Ptr<Component> component, const Origin& origin,
              const std::function<void()>& action) const;

  std::deque<Node> m_Nodes;
  std::vector<Ref<SceneObject>> m_Roots;
  /// By path. Origins and assignments point into it.
  std::map<std::string, Json> m_Documents;
  /// The files that are being read, outermost first. A deque, as origins point at the names while more are read.
  std::deque<std::string> m_Nesting;
  std::vector<Assignment> m_Assignments;
  /// The nodes whose objects have a component that requires others. Most have none, and a pass into each of
  /// thousands of objects costs more than the rest of its reading.
  std::vector<Node*> m_Requiring;

  /// Where a scene read a part at a time has got to.
  enum class Stage { Objects, Required, Fields, Notify, Done };
  Stage m_Stage = Stage::Done;
  const Json* m_Objects = nullptr;
  size_t m_Next = 0;
};

}  // namespace engine
