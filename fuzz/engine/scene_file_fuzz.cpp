/*
 * Builds a scene from arbitrary text and clones each of its roots. The component and the record
 * described here give the input fields of many kinds to fill, nested records and references among
 * them, and the files written beside it give it templates to name.
 */
#include "engine/assets/scenes.h"
#include "engine/assets/template.h"
#include "engine/scene/instantiate.h"
#include "support/engine/temp_content.h"
#include "support/fuzz.h"

namespace engine {
namespace {

class FuzzedRecord : public PolymorphicRecord {
  REFLECTED(FuzzedRecord);
  std::optional<Bounds> box;
  Ref<FuzzedRecord> inner;
};
DESCRIBE_AS(FuzzedRecord, "Fuzz.Record").Field(FIELD(box)).Field(FIELD(inner));

class FuzzedThing : public Component {
  REFLECTED(FuzzedThing);
  uint8_t number = 0;
  Rgba colour;
  Curve curve;
  std::vector<Ref<FuzzedRecord>> records;
  std::vector<Weak<Component>> others;
  Weak<SceneObject> object;
  Ref<Asset> asset;
};
DESCRIBE_AS(FuzzedThing, "Fuzz.Thing")
    .Field(FIELD(number))
    .Field(FIELD(colour))
    .Field(FIELD(curve))
    .Field(FIELD(records))
    .Field(FIELD(others))
    .Field(FIELD(object))
    .Field(FIELD(asset));

void WriteFuzzNeighbours() {
  // Static, so that the object outlives this call, which `call_once` makes for the first input
  // only.
  static const TempContent content;
  content.Write("text.txt", "text");
  content.Write("part.template", R"({"components": {"Thing#a": {"object": "Leaf"}}, "children": {"Leaf": {}}})");
  // This template has itself as a child, so an input that names it asks for nesting without end.
  content.Write("loop.template", R"({"children": {"Again": {"template": "loop"}}})");
}

}  // namespace
}  // namespace engine

FUZZ(std::string_view input) {
  static std::once_flag once;
  std::call_once(once, engine::WriteFuzzNeighbours);
  // Declared before `scene`, so it runs after that is destroyed.
  const base::ScopeExit tidy(engine::DestructionPasses::FreeDestroyedItems);
  const engine::SceneAsset scene({"fuzz.scene", std::string(input)});
  for (const auto& root : scene.Build()) engine::CloneDormant(root);
}
