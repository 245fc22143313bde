/*
 * Answers whether and how the machine is on a network from the system's interface list, and hands
 * clipboard text and links to SDL, logging what SDL refuses.
 */
#include "display/window/desktop_platform.h"

#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>

namespace display {
namespace {

Reachability ReachabilityThrough(const ifaddrs& interface) {
  constexpr unsigned kUsable = IFF_UP | IFF_RUNNING;
  // Masking with the loopback flag too tests three flags at once: up and running must be set,
  // loopback clear. ifa_addr can be null, and the next line reads through it.
  if ((interface.ifa_flags & (kUsable | IFF_LOOPBACK)) != kUsable || !interface.ifa_addr) return Reachability::None;
  const int family = interface.ifa_addr->sa_family;
  if (family != AF_INET && family != AF_INET6) return Reachability::None;
  const bool isModem = std::string_view(interface.ifa_name).starts_with("ww");
  return isModem ? Reachability::Carrier : Reachability::LocalNetwork;
}

}  // namespace

Reachability DesktopPlatform::NetworkReachability() const {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return Reachability::None;
  Reachability best = Reachability::None;
  // The largest value wins, so the order of the Reachability enumerators decides which kind of
  // connection is reported when several are usable.
  for (const ifaddrs* each = interfaces; each; each = each->ifa_next) best = std::max(best, ReachabilityThrough(*each));
  freeifaddrs(interfaces);
  return best;
}

void DesktopPlatform::SetClipboard(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) Log::Error("Cannot set the clipboard: {0}", SDL_GetError());
}

bool DesktopPlatform::OpenCheckedLink(const std::string& url) {
  // The address is the opener's one argument; no shell sees it.
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  Log::Error("Cannot open [{0}]: {1}", url, SDL_GetError());
  return false;
}

}  // namespace display
