#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wke/HtmlDocument.h"

// One page loading on a thread of its own: the bytes of a file or of an http response, read
// with bounds, decoded, parsed, and the pictures the page shows read the same way. The view
// polls it from its own thread and takes the result once; nothing here touches a view.
class PageLoader {
 public:
  static constexpr size_t kMaxPageBytes = 16 * 1024 * 1024;
  static constexpr size_t kMaxImageBytes = 8 * 1024 * 1024;
  static constexpr size_t kMaxImages = 64;

  struct Result {
    bool failed = false;
    std::wstring error;    // why it failed, for the error page and the log
    std::wstring address;  // where the page came from in the end (after redirects)
    HtmlDocument document;
    std::vector<std::wstring> warnings;
    std::vector<std::pair<std::wstring, std::string>> images;  // resolved address, bytes
  };

  // address: an http URL or a file URL; userAgent for http.
  PageLoader(std::wstring address, std::wstring userAgent);
  // Cancels without waiting: a thread still blocked in a read (WinINet does not always give
  // up a pending request when its handle closes) ends on its own, touching only the job it
  // shares with nobody else by then.
  ~PageLoader();
  PageLoader(const PageLoader&) = delete;
  PageLoader& operator=(const PageLoader&) = delete;

  bool IsDone() const;
  // The result once done; null before, and after it was taken.
  std::unique_ptr<Result> Take();

 private:
  class Job;  // what the thread works on, shared between it and the loader

  std::shared_ptr<Job> m_job;
};
