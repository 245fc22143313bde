/*
 * Checks that a link is a web address before passing it to the platform in use; the local platform
 * records the link and reports success.
 */
#include "engine/sdk/platform.h"

#include "engine/sdk/http.h"

namespace engine {

std::shared_ptr<Platform> Platform::MakeLocal() { return std::make_shared<LocalPlatform>(); }

bool Platform::OpenLink(const std::string& url) {
  if (IsWebAddress(url)) return OpenCheckedLink(url);
  Log::Error("Refused to open [{0}]: it is not an http or https address", url);
  return false;
}

bool LocalPlatform::OpenCheckedLink(const std::string& url) {
  openedLinks.push_back(url);
  return true;
}

}  // namespace engine
