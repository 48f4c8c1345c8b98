#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wke/DisplayList.h"
#include "platform/wke/FontSet.h"
#include "platform/wke/HtmlDocument.h"
#include "platform/wke/PageImage.h"

// One page loading on a thread of its own: the bytes of a file or of an http response, read
// with bounds, decoded, parsed, the pictures the page shows read and decoded the same way, and
// the page laid out, so that the view's thread only takes the result. The view
// polls it from its own thread and takes the result once; nothing here touches a view.
class PageLoader {
 public:
  static constexpr size_t kMaxPageBytes = 16 * 1024 * 1024;
  static constexpr size_t kMaxImageBytes = 8 * 1024 * 1024;
  static constexpr size_t kMaxImages = 64;
  // The decoded pictures of a page together: 128 MB of pixels.
  static constexpr long long kMaxImagePixels = 32LL * 1024 * 1024;

  // A page ready to show: decoded, parsed, its pictures decoded and the whole laid out for
  // the width the load began with.
  struct Page {
    bool failed = false;
    std::wstring error;    // why it failed, for the error page and the log
    std::wstring address;  // where the page came from in the end (after redirects)
    HtmlDocument document;
    std::vector<std::wstring> warnings;
    std::vector<std::unique_ptr<PageImage>> images;
    std::map<std::wstring, int> imageIndex;  // resolved address to index in images
    std::unique_ptr<FontSet> fonts;          // the fonts the list was laid out with
    DisplayList list;
    int layoutWidth = 0;  // 0: not laid out
    int layoutZoom = 100;
  };

  // address: an http URL or a file URL; userAgent for http; width and zoom: the view's, for
  // the layout.
  PageLoader(std::wstring address, std::wstring userAgent, int width, int zoomPercent);
  // Cancels without waiting: a thread still blocked in a read (WinINet does not always give
  // up a pending request when its handle closes) ends on its own, touching only the job it
  // shares with nobody else by then.
  ~PageLoader();
  PageLoader(const PageLoader&) = delete;
  PageLoader& operator=(const PageLoader&) = delete;

  bool IsDone() const;
  // Waits up to timeoutMs for the threads of all loaders, cancelled ones too, to end; false when
  // some still run (they may still be using GDI+).
  static bool WaitForAll(DWORD timeoutMs);
  // The result once done; null before, and after it was taken.
  std::unique_ptr<Page> Take();

 private:
  class Job;  // what the thread works on, shared between it and the loader

  std::shared_ptr<Job> m_job;
};
