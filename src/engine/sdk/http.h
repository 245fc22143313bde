#pragma once

#include <chrono>
#include <filesystem>

#include "engine/common.h"

namespace engine {

struct HttpRequest {
  /// An http or https address, or "file://" followed by a plain path.
  std::string url;
  /// With a body the request is a POST.
  std::optional<std::string> body;
  std::string contentType;
  /// When set, the answer goes into this file instead of memory. The file appears whole or not at all.
  std::filesystem::path saveTo;
  /// How long connecting may take, and how long the transfer may stand still.
  std::chrono::seconds timeout{30};
};

struct HttpResponse {
  /// 200 for a file that was read; 0 when no whole answer arrived, and then `error` says why.
  int status = 0;
  std::string body;
  std::string error;

  bool Succeeded() const { return status >= 200 && status < 300; }
  /// Why the request did not succeed, for a message.
  std::string Failure() const { return status == 0 ? error : "HTTP status " + std::to_string(status); }
};

/// Lets another thread watch and stop a transfer.
struct HttpProgress {
  std::atomic<int64_t> receivedBytes = 0;
  std::atomic<bool> cancelled = false;
};

/// Performs a request and blocks until it is over: for background threads. The main thread uses WebRequest.
/// Certificates are checked, and a redirection is followed only to http or https. Failures are returned, not thrown.
HttpResponse Fetch(const HttpRequest& request, HttpProgress* progress = nullptr);

/// Whether `url` is an http or https address with no blank or control character in it.
bool IsWebAddress(std::string_view url);

std::string FileUrl(const std::filesystem::path& path);

}  // namespace engine
