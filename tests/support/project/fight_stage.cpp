/*
 * Installs the table rows that a fight reads, and separately puts an updater and a tagged camera
 * in the scene; neither function calls the other.
 */
#include "support/project/fight_stage.h"

#include "project/fight/sprite/fight_updater.h"
#include "rules/table/fight.schema.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

void InstallFightRows() {
  InstallTable<FightAttributeTypeTable>(R"({
    "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
    "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
  })");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
  InstallTable<FightAttributeTable>(R"({"40": {"tid": 40, "attributes": [1001001], "values": [500]}})");
}

Ptr<Camera> AddFightStage() {
  // Calling this again while an updater exists adds no second one, but each call does make another
  // camera with the main tag.
  if (!FightUpdater::Instance()) SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
  const Ptr<SceneObject> view = SceneObject::Create("Camera");
  view->SetTag(std::string(Camera::kMainTag));
  return view->AddComponent<Camera>();
}

}  // namespace project
