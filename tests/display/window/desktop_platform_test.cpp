#include "display/window/desktop_platform.h"
#include "display/common.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "support/base/log_capture.h"

// Set, the interfaces that this program's system lists.
static ifaddrs* g_Interfaces = nullptr;

// Stand in for the C library's, for every look of the program at its interfaces.
extern "C" int getifaddrs(ifaddrs** interfaces) noexcept {
  *interfaces = g_Interfaces;
  return 0;
}
extern "C" void freeifaddrs(ifaddrs*) noexcept {}

// Stand in for the library's opener of links, which would start the system's browser.
static std::string g_Opened;
static bool g_OpenerFails = false;
extern "C" int SDL_OpenURL(const char* url) {
  g_Opened = url;
  return g_OpenerFails ? SDL_SetError("no browser") : 0;
}

namespace display {
namespace {

struct Interface {
  const char* name;
  unsigned flags;
  sa_family_t family;
};

Reachability ReachabilityThrough(std::vector<Interface> interfaces) {
  std::vector<ifaddrs> listed(interfaces.size());
  std::vector<sockaddr> addresses(interfaces.size());
  for (size_t i = 0; i < interfaces.size(); ++i) {
    addresses[i].sa_family = interfaces[i].family;
    listed[i].ifa_next = i + 1 < listed.size() ? &listed[i + 1] : nullptr;
    listed[i].ifa_name = const_cast<char*>(interfaces[i].name);
    listed[i].ifa_flags = interfaces[i].flags;
    listed[i].ifa_addr = &addresses[i];
  }
  g_Interfaces = listed.empty() ? nullptr : listed.data();
  const Reachability reachability = DesktopPlatform().NetworkReachability();
  g_Interfaces = nullptr;
  return reachability;
}

// The network is reached through an interface that is up and running, not the loopback, with an address of the
// internet of either version; a modem's reaches the carrier's.
TEST(DesktopPlatform, TheNetworkIsReachedThroughAnInterfaceUpAndRunningWithAnInternetAddress) {
  constexpr unsigned kUsable = IFF_UP | IFF_RUNNING;
  EXPECT_EQ(ReachabilityThrough({}), Reachability::None);
  EXPECT_EQ(ReachabilityThrough({{"lo", kUsable | IFF_LOOPBACK, AF_INET}}), Reachability::None);
  EXPECT_EQ(ReachabilityThrough({{"eth0", IFF_UP, AF_INET}}), Reachability::None);
  EXPECT_EQ(ReachabilityThrough({{"eth0", kUsable, AF_PACKET}}), Reachability::None);
  EXPECT_EQ(ReachabilityThrough({{"eth0", kUsable, AF_INET}}), Reachability::LocalNetwork);
  EXPECT_EQ(ReachabilityThrough({{"eth0", kUsable, AF_INET6}}), Reachability::LocalNetwork);
  EXPECT_EQ(ReachabilityThrough({{"wwan0", kUsable, AF_INET}}), Reachability::Carrier);
  EXPECT_EQ(ReachabilityThrough({{"wwan0", kUsable, AF_INET}, {"eth0", kUsable, AF_INET6}}),
            Reachability::LocalNetwork);
}

TEST(DesktopPlatform, ALinkIsHandedToTheSystemAndAFailureIsAnsweredAndSaid) {
  const base::LogCapture log;
  EXPECT_TRUE(DesktopPlatform().OpenLink("https://example.org/news?page=2"));
  EXPECT_EQ(g_Opened, "https://example.org/news?page=2");
  g_OpenerFails = true;
  EXPECT_FALSE(DesktopPlatform().OpenLink("https://example.org/"));
  g_OpenerFails = false;
  EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::HasSubstr("no browser")));
}

}  // namespace
}  // namespace display
