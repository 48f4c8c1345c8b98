#pragma once
#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
  // Cancels and waits: the thread is gone when the loader is.
  ~PageLoader();
  PageLoader(const PageLoader&) = delete;
  PageLoader& operator=(const PageLoader&) = delete;

  bool IsDone() const { return m_done.load(); }
  // The result once done; null before, and after it was taken.
  std::unique_ptr<Result> Take();

 private:
  void Work();
  // The bytes at an address; false with the reason in error.
  bool Fetch(const std::wstring& address, size_t limit, std::string& bytes,
             std::string& contentType, std::wstring& finalAddress, std::wstring& error);
  bool FetchFile(const std::wstring& address, size_t limit, std::string& bytes,
                 std::wstring& error);
  bool FetchHttp(const std::wstring& address, size_t limit, std::string& bytes,
                 std::string& contentType, std::wstring& finalAddress, std::wstring& error);
  HINTERNET Session();
  void CollectImages(Result& result);

  const std::wstring m_address;
  const std::wstring m_userAgent;
  std::unique_ptr<Result> m_result;  // written by the thread until m_done
  std::atomic<bool> m_done{false};
  std::atomic<bool> m_cancelled{false};
  std::mutex m_sessionLock;     // guards m_session between the thread and a cancel
  HINTERNET m_session = nullptr;  // owned; closing it aborts the thread's blocking reads
  std::thread m_thread;
};
