/*
 * Performs one blocking transfer, from a file or through libcurl. Fetch makes a BodySink, which
 * gathers the bytes in memory or in a temporary file, and picks the source by the address. Only a
 * status from 200 to 299 leads to Keep, which gives the file its real name; otherwise the sink's
 * destructor deletes it. The helpers report failures by throwing, and Fetch turns these into a
 * response with status 0. The sink counts received bytes in the caller's HttpProgress and reads
 * its cancel flag.
 */
#include "engine/sdk/http.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr size_t kMaxBodyInMemory = size_t{1} << 30;
constexpr long kMaxRedirections = 5;

/// Where an answer's bytes go: memory, or a temporary file that takes its real name in `Keep`.
class BodySink {
 public:
  BodySink(const std::filesystem::path& saveTo, HttpProgress& progress) : m_Target(saveTo), m_Progress(progress) {
    if (m_Target.empty()) return;
    if (m_Target.has_parent_path()) std::filesystem::create_directories(m_Target.parent_path());
    // Another download to the same file, in this process or another copy of the game on the same folder, writes a
    // temporary file of its own: sharing one, each would rename the other's half-written bytes into place.
    static std::atomic<uint64_t> serial = 0;
    // The temporary file lies beside the target, so the rename stays within one folder and need
    // not copy. The process id tells processes apart, and the serial tells downloads within one
    // process apart.
    m_Temporary = m_Target.string() + Format(".part-{0}-{1}", getpid(), ++serial);
    m_File.reset(std::fopen(m_Temporary.c_str(), "wbe"));
    if (!m_File) throw CannotWrite(m_Temporary);
  }

  ~BodySink() {
    std::error_code ignored;
    // m_File is still set only if Keep was not reached or failed. The file is removed while open,
    // and closed when the member is destroyed.
    if (m_File) std::filesystem::remove(m_Temporary, ignored);
  }

  bool Write(std::string_view bytes) {
    m_Progress.receivedBytes += bytes.size();
    if (m_File) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), m_File.get()) == bytes.size()) return true;
      m_Failure = std::strerror(errno);
      return false;
    }
    if (m_Memory.size() + bytes.size() > kMaxBodyInMemory) {
      m_Failure = "the answer is too long to be held";
      return false;
    }
    m_Memory += bytes;
    return true;
  }

  void Keep() {
    if (!m_File) return;
    // fflush hands the buffered bytes to the system and fsync puts them on storage. Both come
    // before the rename, since after a power cut the real name could otherwise stand for a file
    // without its content.
    if (std::fflush(m_File.get()) != 0 || fsync(fileno(m_File.get())) != 0) throw CannotWrite(m_Temporary);
    // Replaces at once: a reader finds the earlier whole file or this one, never a mix.
    std::filesystem::rename(m_Temporary, m_Target);
    // Closes the file and tells the destructor that there is nothing to delete.
    m_File.reset();
  }

  bool Cancelled() const { return m_Progress.cancelled; }
  /// Why the last Write failed, such as a full storage.
  const std::string& Failure() const { return m_Failure; }
  std::string TakeMemory() { return std::move(m_Memory); }

 private:
  std::filesystem::path m_Target;
  std::filesystem::path m_Temporary;
  std::unique_ptr<FILE, int (*)(FILE*)> m_File{nullptr, std::fclose};
  std::string m_Memory;
  std::string m_Failure;
  HttpProgress& m_Progress;

  /// With the system's reason, which tells a full storage from a file that may not be written.
  static Error CannotWrite(const std::filesystem::path& path) {
    return Error(Format("cannot write {0}: {1}", path.string(), std::strerror(errno)));
  }
};

int FetchFromFile(const std::filesystem::path& path, BodySink& sink) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("cannot open the file");
  std::vector<char> chunk(1 << 16);
  // The last, short read fails but still delivers bytes, hence the look at gcount. A file of 70000
  // bytes comes as 65536 and then 4464, and the next read gives 0 and ends the loop.
  while (file.read(chunk.data(), chunk.size()) || file.gcount() > 0) {
    if (sink.Cancelled()) throw Error("cancelled");
    if (!sink.Write({chunk.data(), static_cast<size_t>(file.gcount())})) {
      throw Error("cannot store the answer: " + sink.Failure());
    }
  }
  if (file.bad()) throw Error("cannot read the file");
  return 200;
}

size_t OnCurlData(char* data, size_t, size_t size, void* sink) {
  // Taking fewer bytes than offered makes curl stop with CURLE_WRITE_ERROR. The unnamed parameter
  // is the item size, which curl gives as 1.
  return static_cast<BodySink*>(sink)->Write({data, size}) ? size : 0;
}

int OnCurlProgress(void* sink, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Anything but 0 makes curl abort the transfer.
  return static_cast<BodySink*>(sink)->Cancelled();
}

int FetchFromWeb(const HttpRequest& request, BodySink& sink) {
  if (!IsWebAddress(request.url)) throw Error("not an http or https address");
  // A line break here would let the content type add header lines of its own.
  if (request.contentType.find_first_of("\r\n") != std::string::npos) throw Error("bad content type");
  // A static local is initialized once, even if several threads fetch first at the same time.
  [[maybe_unused]] static const CURLcode initialized = curl_global_init(CURL_GLOBAL_DEFAULT);

  // Declared before the handle so that it is freed after it: curl uses the list without copying
  // it.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
  const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
  CURL* curl = handle.get();
  if (!curl) throw Error("cannot start a transfer");

  const long timeout = request.timeout.count();
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // Keeps curl from using signals for timeouts, which does not suit a program with many threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirections);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
  // Together with the limit below, this gives up once the speed has stayed under one byte a second
  // for the whole timeout. The total time has no bound, so a long download may finish as long as
  // it moves.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnCurlData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnCurlProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  // Progress is off by default, and without this line OnCurlProgress would not be called and
  // cancelling would have no effect.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  if (request.body) {
    headers.reset(curl_slist_append(nullptr, ("Content-Type: " + request.contentType).c_str()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // Makes the request a POST. curl keeps only the pointer, so the body must stay unchanged until
    // the transfer ends. The explicit size lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }

  if (const CURLcode code = curl_easy_perform(curl); code != CURLE_OK) {
    // For a write error curl knows only that the sink refused, so the sink's own reason is added.
    throw Error(code == CURLE_WRITE_ERROR ? Format("{0}: {1}", curl_easy_strerror(code), sink.Failure())
                                          : std::string(curl_easy_strerror(code)));
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

HttpResponse Fetch(const HttpRequest& request, HttpProgress* progress) {
  HttpProgress unwatched;
  try {
    BodySink sink(request.saveTo, progress ? *progress : unwatched);
    HttpResponse response;
    response.status = request.url.starts_with(kFileScheme) ? FetchFromFile(request.url.substr(kFileScheme.size()), sink)
                                                           : FetchFromWeb(request, sink);
    // An answer such as 404 is no exception: its status is returned, an earlier file at saveTo
    // stays as it was, and the body is filled only when the answer went to memory.
    if (response.Succeeded()) sink.Keep();
    response.body = sink.TakeMemory();
    return response;
  } catch (const std::exception& error) {
    return {.error = request.url + ": " + error.what()};
  }
}

bool IsWebAddress(std::string_view url) {
  const auto hasScheme = [url](std::string_view scheme) {
    return url.size() > scheme.size() && strncasecmp(url.data(), scheme.data(), scheme.size()) == 0;
  };
  return (hasScheme("http://") || hasScheme("https://")) &&
         std::ranges::none_of(url, [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

std::string FileUrl(const std::filesystem::path& path) { return std::string(kFileScheme) + path.string(); }

}  // namespace engine
