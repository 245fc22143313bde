/*
 * Turns a resource record or a bare tid into an icon object in the active scene. ResourceIcon asks
 * its creators in turn; the one that accepts clones its preloaded template and passes the request
 * to the SceneIconController on the clone. The controller looks up the picture's name, loads the
 * sprite asynchronously and has the star controller lay out the stars. Creators refuse requests
 * until their template has arrived, so an early request can come back with no icon.
 */
#include "project/ui/resource_icon.h"

#include "engine/scene/instantiate.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/workshop.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

void ResourceIcon::OnCreated() {
  if (s_Instance) return;
  s_Instance = this;
  // The list is static and outlives the component, so a successor has to drop the entries of the
  // one before it.
  s_CreatorList.clear();
  // Order matters: a creator that accepts every request hides those after it, so one for special
  // records has to come earlier on the object.
  for (const Ptr<ResourceIconCreator>& creator : Owner()->FindComponents<ResourceIconCreator>())
    s_CreatorList.emplace_back(creator);
}

namespace {

template <class Request>
Ptr<SceneObject> Ask(const std::vector<Weak<ResourceIconCreator>>& creators, const Request& request,
                     const ResourceIconCreator::LoadDone& onLoadDone) {
  // A creator may add or remove others while it builds.
  const std::vector<Weak<ResourceIconCreator>> snapshot = creators;
  for (const Weak<ResourceIconCreator>& creator : snapshot) {
    if (!creator) continue;
    // Fresh for each creator, so that nothing set by one that refused can be returned.
    Ptr<SceneObject> icon;
    if (creator->CreateIconObject(request, onLoadDone, icon)) return icon;
  }
  // Nobody took the request, and onLoadDone is not called from here; callers have to test the
  // result.
  return nullptr;
}

}  // namespace

Ptr<SceneObject> ResourceIcon::CreateIconObject(Ptr<Resource> resource, ResourceIconCreator::LoadDone onLoadDone) {
  return Ask(s_CreatorList, resource, onLoadDone);
}

Ptr<SceneObject> ResourceIcon::CreateIconObject(Tid resourceTid, ResourceIconCreator::LoadDone onLoadDone) {
  return Ask(s_CreatorList, resourceTid, onLoadDone);
}

void DefaultResourceIconCreator::OnEnabled() {
  AssetManager::InstantiateAssetAsync(sceneIconTemplateGuid,
                                      Callback<void(Ptr<SceneObject>)>(this, [this](Ptr<SceneObject> instance) {
                                        if (!instance) return;
                                        instance->MoveToScene(Scene::Persistent());
                                        // The template itself stays hidden. Its clones are
                                        // therefore switched on in Build, and moved from the
                                        // persistent scene to the active one.
                                        instance->SetActive(false);
                                        m_SceneIconTemplate = instance;
                                      }));
}

// Needs a loaded template; both CreateIconObject overloads test for it first.
Ptr<SceneObject> DefaultResourceIconCreator::Build() {
  const Ptr<SceneObject> icon = Instantiate(m_SceneIconTemplate);
  icon->MoveToScene(Scene::Active());
  icon->SetActive(true);
  return icon;
}

bool DefaultResourceIconCreator::CreateIconObject(Ptr<Resource> resource, LoadDone onLoadDone, Ptr<SceneObject>& icon) {
  // Refusing leaves onLoadDone uncalled, so the next creator in the list can still answer it.
  if (!m_SceneIconTemplate) return false;
  icon = Build();
  if (const Ptr<SceneIconController> controller = icon->FindComponent<SceneIconController>()) {
    controller->Set(resource, std::move(onLoadDone));
  } else if (onLoadDone) {
    // With no controller there will be no picture, so the caller is told at once instead of being
    // left waiting.
    onLoadDone(nullptr);
  }
  return true;
}

bool DefaultResourceIconCreator::CreateIconObject(Tid resourceTid, LoadDone onLoadDone, Ptr<SceneObject>& icon) {
  if (!m_SceneIconTemplate) return false;
  icon = Build();
  if (const Ptr<SceneIconController> controller = icon->FindComponent<SceneIconController>()) {
    controller->Set(resourceTid, std::move(onLoadDone));
  }
  return true;
}

bool ResourceIconCreatorForToolBall::CreateIconObject(Ptr<Resource> resource, LoadDone onLoadDone,
                                                      Ptr<SceneObject>& icon) {
  if (!resource || !ToolBallInfoTable::Get(resource->Tid())) return false;
  // The qualified name matters: a plain virtual call would come straight back to this override.
  return DefaultResourceIconCreator::CreateIconObject(resource, std::move(onLoadDone), icon);
}

void SceneIconController::Set(Ptr<Resource> resource, LoadDone onLoadDone) {
  SetTid(resource ? resource->Tid() : 0, std::move(onLoadDone));
}

void SceneIconController::Set(Tid resourceTid, LoadDone onLoadDone) { SetTid(resourceTid, std::move(onLoadDone)); }

std::string SceneIconController::GetIcon(Tid resTid) {
  const auto row = ResourceTable::Get(resTid);
  return row ? row->icon : std::string();
}

void SceneIconController::Reset() {
  if (iconRenderer) iconRenderer->sprite = nullptr;
}

void SceneIconController::SetTid(Tid resourceTid, LoadDone onLoadDone) {
  // Clears the old picture first, so that it does not stand in for the new one while that loads,
  // or stay when there is none.
  Reset();
  // A virtual call: the tool ball's override may choose another picture for the same tid.
  const std::string name = GetIcon(resourceTid);
  // An unknown tid, or a row without an icon, ends here with a call for no picture, and the stars
  // are not set either.
  if (name.empty()) {
    if (onLoadDone) onLoadDone(nullptr);
    return;
  }
  LoadSpriteAsync(name, AssetManager::Loaded<Sprite>(this, [this, onLoadDone](Ref<Sprite> sprite) {
                    // The renderer is tested again because it may have been destroyed during the
                    // load. The callback runs either way.
                    if (sprite && iconRenderer) iconRenderer->sprite = sprite;
                    if (onLoadDone) onLoadDone(sprite);
                  }));
  if (iconRenderer && starController) starController->Set(resourceTid, iconRenderer);
}

void SceneIconControllerForToolBall::Set(Ptr<Resource> resource, LoadDone onLoadDone) {
  // Stored before SetTid, which calls GetIcon, which reads the durability from this record.
  m_Resource = resource;
  SetTid(resource ? resource->Tid() : 0, std::move(onLoadDone));
  const Ref<Int64> attached =
      resource ? As<Int64>(resource->GetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID)) : nullptr;
  // A missing or zero uid means that the ball holds nothing to look up.
  if (!attached || attached->Value() == 0 || !attachedResIconController) return;
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  const Ref<Resource> held =
      resources ? resources->GetResourceFromContainer(attached->Value(), ResourceContainerCode::TOOL_BALL_SPACE)
                : nullptr;
  // No callback is passed on, so onLoadDone reports the ball's own picture and not that of its
  // content.
  if (held) attachedResIconController->Set(held, nullptr);
}

void SceneIconControllerForToolBall::Set(Tid resourceTid, LoadDone onLoadDone) {
  // Dropped so that the durability of an earlier record cannot choose the picture for a bare tid.
  m_Resource = nullptr;
  SetTid(resourceTid, std::move(onLoadDone));
}

std::string SceneIconControllerForToolBall::GetIcon(Tid resTid) {
  if (m_Resource) {
    const Ref<Int64> durability = As<Int64>(m_Resource->GetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY));
    // A record without a durability counts as spent. A value of 0 gives the broken picture, 1 the
    // usual one; without a record the test is skipped.
    if (!durability || durability->Value() < 1) {
      const auto row = ToolBallInfoTable::Get(m_Resource->Tid());
      return row ? row->broken_icon : std::string();
    }
  }
  return SceneIconController::GetIcon(resTid);
}

// Reuses the stars in the list and makes those that are missing. With one preset star and 3 to
// show, the preset one moves to the origin, and two more are made at offset and twice offset with
// the preset one's sprite.
void SceneIconStarController::Set(Tid resourceTid, Ptr<SpriteRenderer> iconRenderer) {
  const auto row = ResourceStarInfoTable::Get(resourceTid);
  const int64_t stars = row ? row->star : 0;
  Ref<Sprite> starSprite;
  if (!starObjList.empty()) {
    const Ptr<SceneObject> first = starObjList.front();
    const Ptr<SpriteRenderer> renderer = first ? first->FindComponent<SpriteRenderer>() : nullptr;
    if (renderer) starSprite = renderer->sprite;
  } else {
    // With nothing to show and no stars to hide, the sprite need not be loaded.
    if (stars < 1) return;
    starSprite = LoadSprite(spriteAssetGuid);
  }
  std::vector<Ptr<SpriteRenderer>> made;
  for (int64_t i = 0; i < stars; ++i) {
    Ptr<SceneObject> star;
    if (i < static_cast<int64_t>(starObjList.size())) {
      star = starObjList[i];
    } else {
      star = SceneObject::Create(Format("star_{0}", i + 1), Owner());
      star->SetLayer(Owner()->Layer());
      const Ptr<SpriteRenderer> renderer = star->AddComponent<SpriteRenderer>();
      renderer->sortingLayer = iconRenderer->sortingLayer;
      renderer->sortingOrder = iconRenderer->sortingOrder + static_cast<int32_t>(i);
      renderer->sprite = starSprite;
      // Kept in the list so that the next call finds it. As i rises by one, the new star's index
      // in the list is i.
      starObjList.emplace_back(star);
      made.push_back(renderer);
    }
    if (star) star->GetTransform()->SetLocalPosition(offset * static_cast<float>(i));
  }
  // Passes on just the stars made in this call, so that a reused one is not added to the entity
  // again.
  if (!made.empty() && AddStarRenderers) AddStarRenderers(iconRenderer->Owner(), made);
  // Hides the surplus: with 1 star and a list of 3, indices 1 and 2 go off. The max keeps a
  // negative count from turning into a huge unsigned index.
  for (size_t i = static_cast<size_t>(std::max<int64_t>(stars, 0)); i < starObjList.size(); ++i) {
    if (starObjList[i]) starObjList[i]->SetActive(false);
  }
}

DESCRIBE(ResourceIconCreator, "Project.Runtime").Field(FIELD(sceneIconTemplateGuid));
DESCRIBE(DefaultResourceIconCreator, "Project.Runtime");
DESCRIBE(ResourceIconCreatorForToolBall, "Project.Runtime");
DESCRIBE(SceneIconController, "Project.Runtime").Field(FIELD(iconRenderer)).Field(FIELD(starController));
DESCRIBE(SceneIconControllerForToolBall, "Project.Runtime").Field(FIELD(attachedResIconController));
// spriteAssetGuid counts only while starObjList is empty; otherwise the sprite comes from the
// first star's renderer.
DESCRIBE(SceneIconStarController, "Project.Runtime")
    .Field(FIELD(spriteAssetGuid))
    .Field(FIELD(starObjList))
    .Field(FIELD(offset));
DESCRIBE(ResourceIcon, "Project.Runtime");

}  // namespace project
