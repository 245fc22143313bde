#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/network/network_connection.h"

namespace orvanta {

/// The socket layer's protocol numbers.
enum class ProtocolType : int32_t { Tcp = 6, Udp = 17 };

/// Owns the connections by name, pumps them each frame and relays their events; also watches the device's
/// reachability. Main thread. Game code wants project::NetworkManager, the client on top of this.
class NetworkManager : public SingletonOf<NetworkManager>, public Singleton::IUpdate {
  REFLECTED(NetworkManager);

 public:
  enum class NetWorkReachLevel : int32_t { NotReachable = 0, MobileNetWork = 1, WifiNetWork = 2 };

  /// Seconds of game time between two samples of the reachability.
  static constexpr float NetworkStateUpdateTime = 1;

  /// None for a protocol other than TCP. Throws when the name is taken.
  Ptr<NetworkConnection> CreateConnection(const std::string& name, ProtocolType type);
  Ptr<NetworkConnection> GetConnection(std::string_view name) const;
  bool HasConnection(std::string_view name) const { return static_cast<bool>(GetConnection(name)); }
  std::vector<Ref<NetworkConnection>> GetAllConnections() const { return m_ConnectionList; }
  /// What the connection has queued, its close included, is delivered during this call.
  bool DestroyConnection(std::string_view name);

  static NetWorkReachLevel NowNetWorkReachAbility();
  static bool IsMobileNetWork() { return NowNetWorkReachAbility() == NetWorkReachLevel::MobileNetWork; }
  static bool IsWifiNetWork() { return NowNetWorkReachAbility() == NetWorkReachLevel::WifiNetWork; }
  static bool IsNetWorkOnline() { return NowNetWorkReachAbility() != NetWorkReachLevel::NotReachable; }

  int32_t Priority() const override { return kFirstPriority; }
  void Update(float elapseSeconds, float realElapseSeconds) override;

  Event<Ptr<NetworkConnection>> NetworkCreated;
  Event<Ptr<NetworkConnection>> NetworkDestroyed;
  decltype(NetworkConnection::OnConnected) NetworkConnected;
  decltype(NetworkConnection::OnSend) NetworkSendPacket;
  decltype(NetworkConnection::OnSendBytes) NetworkSendBytes;
  decltype(NetworkConnection::OnReceived) NetworkReceivePacket;
  decltype(NetworkConnection::OnHeartBeat) NetworkHeartBeat;
  decltype(NetworkConnection::OnError) NetworkError;
  /// Follows every NetworkError.
  decltype(NetworkConnection::OnError) NetworkClosed;
  Event<NetWorkReachLevel> NetWorkReachAbilityChanged;
  /// Reachable again; raised before the change.
  Event<> NetWorkedOnline;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  void SampleReachability();

  std::vector<Ref<NetworkConnection>> m_ConnectionList;
  NetWorkReachLevel m_OldNetWorkReachAbility = NetWorkReachLevel::NotReachable;
  float m_PassTime = 0;
};

}  // namespace orvanta
