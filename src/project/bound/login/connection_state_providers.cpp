#include "binding/base/data_provider_of.h"
#include "orvanta/network/network_manager.h"
#include "rules/base/data_sync_manager.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/table/text.schema.h"

namespace project {

/// True for an instant when the client returns to the login screen: false, true and false again, so that a listener
/// hears the false it rests at too.
class DPLoginEnterState : public DataProviderOf<Boolean> {
  REFLECTED(DPLoginEnterState);

  Ref<Object> Initialize() override {
    if (const auto client = rules::NetworkManager::Instance()) Listen(client->EnterLoginEvent, &Self::OnEnterLogin);
    return Boolean::New(false);
  }
  void OnEnterLogin() {
    Publish(false);
    Publish(true);
    Publish(false);
  }
};

DESCRIBE(DPLoginEnterState, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/登录-进入登录流程状态");

/// Whether the player is logged in, with all data applied.
class DPLoginState : public ComputedProvider<Boolean> {
  REFLECTED(DPLoginState);

  void Subscribe() override { Listen(DataSyncManager::LoginSuccessEvent, &Self::Refresh); }
  bool Compute() override { return DataSyncManager::Instance() && DataSyncManager::Instance()->LoginSuccess(); }
};

DESCRIBE(DPLoginState, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/登录-登录成功状态");

/// Whether the last login ended as another device logged in with the same account, so that the login screen says so
/// rather than that the connection was lost.
class DPLoginTakenOver : public ComputedProvider<Boolean> {
  REFLECTED(DPLoginTakenOver);

  void Subscribe() override { Listen(DataSyncManager::LoginSuccessEvent, &Self::Refresh); }
  bool Compute() override { return DataSyncManager::LoginEndedBy() == table::ErrorCode::LOGIN_OTHER; }
};

DESCRIBE(DPLoginTakenOver, "Project.Tarnwick.DataProvider").Menu("数据提供器/登录-账号在其他设备登录");

/// Whether the client is connected. The change may be told on the network's thread, and is read on the main thread.
class DPNetworkConnected : public ComputedProvider<Boolean> {
  REFLECTED(DPNetworkConnected);

  void Subscribe() override {
    Listen(DataSyncManager::ConnectedChangedEvent, &Self::Refresh, "DPNetworkConnected.OnConnectedChanged");
  }
  bool Compute() override { return DataSyncManager::Instance() && DataSyncManager::Instance()->IsConnected(); }
};

DESCRIBE(DPNetworkConnected, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/网络-是否连通");

/// Turns true anew at each failure to connect once every address has failed, and false with a connection.
class DPNetworkExceptionState : public DataProviderOf<Boolean> {
  REFLECTED(DPNetworkExceptionState);

  Ref<Object> Initialize() override {
    if (const auto network = orvanta::NetworkManager::Instance()) {
      Listen(network->NetworkError, &Self::OnNetworkError);
      Listen(network->NetworkConnected, [this] { Publish(false); });
    }
    return Boolean::New(false);
  }

  void OnNetworkError(Ptr<NetworkConnection>, NetworkError error, const std::string&) {
    if (error != NetworkError::ConnectException) return;
    const Ptr<rules::NetworkManager> client = rules::NetworkManager::Instance();
    const int32_t earlierFailures = client->ExceptionCount() - 1;  // the client has heard of this one first
    if (earlierFailures < client->IpCount()) return;
    Publish(false);
    Publish(true);
  }
};

DESCRIBE(DPNetworkExceptionState, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/网络-链接异常状态");

/// When the server will close; 0 until it has named a time.
class DPServerCloseTime : public DataProviderOf<Int64> {
  REFLECTED(DPServerCloseTime);

  Ref<Object> Initialize() override {
    Cmd::LookupServerCloseTime({}, {Lifetime(), [this](const pb::net_lookup_server_close_time_back& reply) {
                                      if (reply.time() > 0) Publish(reply.time());
                                    }});
    return Int64::New(0);
  }
};

DESCRIBE(DPServerCloseTime, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/网络-停服时间");

/// The servers to choose from: name to address.
class DPServersForDev : public ComputedProvider<Dictionary<std::string, String>> {
  REFLECTED(DPServersForDev);

  bool OwnsElements() const override { return true; }

  OrderedMap<std::string, std::string> Compute() override {
    OrderedMap<std::string, std::string> servers;
    servers.Add("Marrowin", rules::NetworkManager::Instance()->Ip());
    return servers;
  }
};

DESCRIBE(DPServersForDev, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/服务器列表（开发环境）");

}  // namespace project
