/*
 * Follows the module-ship container and starts a SHIP_CREATE flow for each resource in it. Three
 * subscriptions carry this: two on the map of containers, which tell when the container comes and
 * goes, and one on the container's own list. OnResourceAdd receives both the resources found at
 * the start and later arrivals, and hands each uid to ThreadManager as a separate job.
 */
#include "rules/resource/resource_container_handle_for_module_ship.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "rules/table/container.schema.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace rules {
namespace {

constexpr ProfilerTag kResourceAddTag = "ResourceContainerHandleForModuleShip.OnResourceAdd";

}  // namespace

void ResourceContainerHandleForModuleShip::Initialize() {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (!resources) return;
  const Ref<ResourceContainerMap>& containers = resources->GetAllResourceContainers();
  // Add events cover only containers that come later, so the loop below passes those already
  // present through the same method.
  m_ContainerAdd = containers->OnGenericItemAdd.Subscribe(
      this,
      [this](Ptr<Object>, const Tid& tid, const Ref<ResourceContainer>& container) { OnContainerAdd(tid, container); });
  m_ContainerDelete = containers->OnGenericItemDeleted.Subscribe(
      this, [this](Ptr<Object>, const Tid& tid, const Ref<ResourceContainer>&) { OnContainerDelete(tid); });
  for (const auto& [tid, container] : *containers) OnContainerAdd(tid, container);
}

// Ends the listening only: jobs already handed to ThreadManager are not recalled.
void ResourceContainerHandleForModuleShip::Shutdown() {
  m_ContainerAdd = {};
  m_ContainerDelete = {};
  m_ResourceAdd = {};
}

// Nothing here remembers which uids were handled, so a second call for the same container starts
// the flow again for every resource in it.
void ResourceContainerHandleForModuleShip::OnContainerAdd(Tid containerTid, const Ref<ResourceContainer>& container) {
  if (containerTid != ResourceContainerCode::MODULE_SHIP || !container) return;
  const Ref<List<Resource>>& list = container->Resources();
  // The assignment replaces the subscription to an earlier container's list, so one list at a time
  // is followed.
  m_ResourceAdd = list->OnGenericItemAdd.Subscribe(
      this, [](Ptr<Object>, const int32_t&, const Ref<Resource>& resource) { OnResourceAdd(resource); });
  // Three items are visited as 2, 1, 0. For an empty list i starts at -1 and the loop does not
  // run, which needs a signed index.
  for (int64_t i = list->Count() - 1; i >= 0; --i) OnResourceAdd(list->GetItem(static_cast<int>(i)));
}

void ResourceContainerHandleForModuleShip::OnContainerDelete(Tid containerTid) {
  // A container that is added later under the same tid is subscribed to afresh by OnContainerAdd.
  if (containerTid == ResourceContainerCode::MODULE_SHIP) m_ResourceAdd = {};
}

void ResourceContainerHandleForModuleShip::OnResourceAdd(const Ref<Resource>& resource) {
  if (!resource) return;
  // The job gets the uid alone, so it neither holds the resource nor reads it from another thread.
  const Uid uid = resource->Uid();
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  if (!threads) return;
  threads->Do(
      nullptr,
      [uid] {
        tarnwick::RequestParams params;
        // The flow takes its parameters as queues of encoded text by parameter id; indexing
        // creates the queue, and the uid is its one entry.
        std::deque<std::string>& queue = params[ComputeUnitCode::CLIENT_PARAM_RESOURCE_UID];
        const auto codec = GetExternalAction<ICodec>();
        queue.push_back(codec ? codec->EncodeServer(Int64::New(uid)) : std::string());
        // Looked up inside the job, as the manager may have gone between queuing and running; the
        // job then does nothing more.
        if (const Ptr<TarnwickManager> logic = TarnwickManager::Instance()) {
          logic->DoNow(0, EntityFlowCodeCode::SHIP_CREATE, std::move(params),
                       {.showError = false, .ignoreClientCheck = false, .check = false});
        }
      },
      kResourceAddTag);
}

DESCRIBE(ResourceContainerHandleForModuleShip, "Project.Runtime.Resource");

}  // namespace rules
