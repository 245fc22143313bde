/*
 * Owns the named connections and raises their events again as its own, so that one subscription
 * covers them all. Update samples the device's reachability at intervals and then updates the
 * connections, newest first. Subscribers may create or destroy connections while they are being
 * called, so the loops run over copies of the list and references keep a connection alive until
 * its last event is out.
 */
#include "orvanta/network/network_manager.h"

#include "engine/sdk/platform.h"
#include "orvanta/network/network_connection_for_tcp.h"

namespace orvanta {

DESCRIBE(NetworkManager, "Orvanta.Network");

Ptr<NetworkConnection> NetworkManager::CreateConnection(const std::string& name, ProtocolType type) {
  // A name already taken throws whatever the type; an unsupported type gives null and leaves the
  // list alone.
  if (HasConnection(name)) throw Error(Format("网络'{0}'已存在！", name));
  if (type != ProtocolType::Tcp) return nullptr;
  Ref<NetworkConnection> connection = m_ConnectionList.emplace_back(Make<NetworkConnectionForTcp>(name));
  NetworkCreated(connection);

  // The target event is captured by reference, so this manager has to stay alive until the
  // connection's Shutdown drops its subscribers.
  auto relay = [this]<class... Args>(Event<Args...>& from, Event<Args...>& to) {
    from.Add(this, [&to](Args... args) { to(args...); });
  };
  relay(connection->OnConnected, NetworkConnected);
  relay(connection->OnSend, NetworkSendPacket);
  relay(connection->OnSendBytes, NetworkSendBytes);
  relay(connection->OnReceived, NetworkReceivePacket);
  relay(connection->OnHeartBeat, NetworkHeartBeat);
  // Every error is raised as NetworkError and again as NetworkClosed. Being subscribed also means
  // that a failure is queued for Update instead of thrown where it happens.
  relay(connection->OnError, NetworkError);
  relay(connection->OnError, NetworkClosed);
  // Looked up afresh: null if a NetworkCreated subscriber has destroyed the connection meanwhile.
  return GetConnection(name);
}

Ptr<NetworkConnection> NetworkManager::GetConnection(std::string_view name) const {
  auto found = std::ranges::find(m_ConnectionList, name,
                                 [](const auto& connection) -> std::string_view { return connection->Name(); });
  return found == m_ConnectionList.end() ? nullptr : found->Get();
}

bool NetworkManager::DestroyConnection(std::string_view name) {
  Ref<NetworkConnection> connection = GetConnection(name);
  if (!connection) return false;
  // Comes before the removal, so subscribers to the close can still find the connection by name.
  connection->Shutdown();
  // A subscriber to its close may have destroyed it already.
  if (std::erase_if(m_ConnectionList, [&](const auto& other) { return Same(other, connection); }) == 0) return false;
  // The name is free by now, so a subscriber may create its successor here.
  NetworkDestroyed(connection);
  return true;
}

NetworkManager::NetWorkReachLevel NetworkManager::NowNetWorkReachAbility() {
  const Reachability reachability = Platform::Get()->NetworkReachability();
  switch (reachability) {
    case Reachability::None:
      return NetWorkReachLevel::NotReachable;
    case Reachability::Carrier:
      return NetWorkReachLevel::MobileNetWork;
    case Reachability::LocalNetwork:
      return NetWorkReachLevel::WifiNetWork;
  }
  // Reached only by a value outside the enumeration, since each case returns.
  throw Error(Format("The reachability {0} is out of range", reachability));
}

// Sets the starting level, so that the first sample reports only a real change.
void NetworkManager::Initialize() { m_OldNetWorkReachAbility = NowNetWorkReachAbility(); }

void NetworkManager::Update(float elapseSeconds, float) {
  m_PassTime += elapseSeconds;
  if (m_PassTime >= NetworkStateUpdateTime) SampleReachability();

  // A copy: subscribers destroy and create connections. One that has been shut down has nothing left to deliver.
  std::vector<Ref<NetworkConnection>> connections = m_ConnectionList;
  std::for_each(connections.rbegin(), connections.rend(), [&](const auto& each) { each->Update(elapseSeconds); });
}

void NetworkManager::SampleReachability() {
  const NetWorkReachLevel level = NowNetWorkReachAbility();
  // Stored before the events, so a subscriber that throws does not cause the same change to be
  // raised again.
  const NetWorkReachLevel former = std::exchange(m_OldNetWorkReachAbility, level);
  if (level != former) {
    // Going from NotReachable to WifiNetWork raises both events; from WifiNetWork to MobileNetWork
    // only the second.
    if (former == NetWorkReachLevel::NotReachable) NetWorkedOnline();
    NetWorkReachAbilityChanged(level);
  }
  // Only once the subscribers are through: after one that throws, the next frame samples again.
  m_PassTime = 0;
}

void NetworkManager::Shutdown() {
  std::vector<Ref<NetworkConnection>> connections = m_ConnectionList;
  std::for_each(connections.rbegin(), connections.rend(), [](const auto& each) { each->Shutdown(); });
  m_ConnectionList.clear();
  // Cleared last, so that the closes above still reach the manager's subscribers.
  for (auto* event :
       std::initializer_list<EventBase*>{&NetworkCreated, &NetworkDestroyed, &NetworkConnected, &NetworkSendPacket,
                                         &NetworkSendBytes, &NetworkReceivePacket, &NetworkHeartBeat, &NetworkError,
                                         &NetworkClosed, &NetWorkReachAbilityChanged, &NetWorkedOnline}) {
    event->Clear();
  }
}

}  // namespace orvanta
