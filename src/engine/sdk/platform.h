#pragma once

#include "engine/common.h"
#include "engine/sdk/service.h"

namespace engine {

enum class Reachability { None = 0, Carrier = 1, LocalNetwork = 2 };

/// What the game asks of the operating system. Main thread.
class Platform : public Service<Platform> {
 public:
  static std::shared_ptr<Platform> MakeLocal();

  virtual Reachability NetworkReachability() const = 0;
  virtual void SetClipboard(const std::string& text) = 0;
  virtual void Vibrate() = 0;
  /// The bridge to the program that hosts the game: calls one of its methods by name.
  virtual void CallHost(const std::string& method) = 0;

  /// Shows a web page in the player's browser. Links come from content and from the server, so anything but a plain
  /// http or https address is refused with a logged error.
  bool OpenLink(const std::string& url);

 protected:
  virtual bool OpenCheckedLink(const std::string& url) = 0;
};

/// Only remembers what it was asked. In use until a program installs another, and so in every test.
class LocalPlatform : public Platform {
 public:
  Reachability NetworkReachability() const override { return reachability; }
  void SetClipboard(const std::string& text) override { clipboard = text; }
  void Vibrate() override { ++vibrations; }
  void CallHost(const std::string& method) override { hostCalls.push_back(method); }

  Reachability reachability = Reachability::LocalNetwork;
  std::string clipboard;
  int vibrations = 0;
  std::vector<std::string> hostCalls;
  std::vector<std::string> openedLinks;

 protected:
  bool OpenCheckedLink(const std::string& url) override;
};

}  // namespace engine
