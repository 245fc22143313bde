/*
 * Creates the game's implementations and hands them to the framework along two paths. The
 * resource, task and counter managers each take one that knows whether a server exists; the logic
 * runtime takes a list of hosts by registration. The authority decides that flag and whether the
 * requester is registered.
 */
#include "rules/initialize/game_services.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/task_manager.h"
#include "rules/interface_implement/logic/formula_catalogues.h"
#include "rules/interface_implement/logic/logic_services.h"
#include "rules/interface_implement/logic/tarnwick_data_persistent_implement.h"
#include "rules/interface_implement/logic/tarnwick_requester_implement.h"
#include "rules/interface_implement/resource/resource_implement.h"
#include "rules/interface_implement/talk/talk_implement.h"
#include "rules/interface_implement/task/task_counter_implement.h"
#include "rules/interface_implement/task/task_implement.h"
#include "rules/talk/talk_manager.h"

namespace rules {
namespace {

template <class Manager, class Implement>
void InstallInManager(Authority authority) {
  const auto implement = std::make_shared<Implement>();
  // Set before the manager receives the object, because the flag starts out true and would be
  // wrong for ThisProcess until changed.
  implement->SetExistServer(authority == Authority::Server);
  Manager::SetExternalAction(implement);
}

template <class... Hosts>
void RegisterLogicHosts() {
  (RegisterExternalAction(std::make_shared<Hosts>()), ...);
}

}  // namespace

void InstallGameServices(Authority authority) {
  InstallInManager<ResourceManager, ResourceImplement>(authority);
  InstallInManager<TaskManager, TaskImplement>(authority);
  InstallInManager<TaskCounterManager, TaskCounterImplement>(authority);
  TalkManager::ExternalAction = std::make_shared<TalkImplement>();

  RegisterLogicHosts<TarnwickBuffImplement, TarnwickDataPersistentImplement, TarnwickErrorHandlerImplement,
                     TarnwickResourceComposeDynamicImplement, TarnwickResourceComposeStaticImplement,
                     TarnwickResourceConversionImplement, TarnwickResourceImplement, TarnwickTableImplement,
                     TarnwickCodecImplement>();
  // With ThisProcess nobody is asked, so no requester is registered.
  if (authority == Authority::Server) RegisterLogicHosts<TarnwickRequesterImplement>();
}

}  // namespace rules
