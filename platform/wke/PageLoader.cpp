/*
 * Loads a page on a background thread: fetches its bytes from a file or over WinINet, decodes and
 * parses them, fetches the pictures and, given a width, lays the page out. The owner polls IsDone
 * and then calls Take for the finished Page. The Job is shared by the loader and the detached
 * thread, so destroying the loader cancels the work without waiting, and the Job lives until its
 * last holder lets go. Cancelling sets a flag that the loops check and closes the WinINet session
 * to break off network calls. Failure of the page itself is reported in the result, while trouble
 * with single pictures becomes a warning.
 */
#include "platform/wke/PageLoader.h"

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "platform/wke/HtmlParser.h"
#include "platform/wke/PageAddress.h"
#include "platform/wke/PageLayout.h"
#include "platform/wke/TextDecoder.h"

namespace {

const DWORD kTimeoutMs = 15000;

// Loader threads not yet ended, cancelled ones included.
std::atomic<int> g_running{0};

// A kernel handle closed with the scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : m_handle(handle) {}
  ~FileHandle() {
    // CreateFileW reports failure as INVALID_HANDLE_VALUE and not as null, unlike the WinINet
    // calls below.
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
  }
  HANDLE Get() const { return m_handle; }

 private:
  HANDLE m_handle;
};

// An internet handle closed with the scope.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : m_handle(handle) {}
  ~InternetHandle() {
    if (m_handle) InternetCloseHandle(m_handle);
  }
  HINTERNET Get() const { return m_handle; }

 private:
  HINTERNET m_handle;
};

std::wstring SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const HMODULE wininet = GetModuleHandleW(L"wininet.dll");
  DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // The texts of WinINet's own errors are in wininet.dll and not in the system's table, so that
  // module is searched as well.
  if (code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST && wininet) {
    flags |= FORMAT_MESSAGE_FROM_HMODULE;
  }
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function stores a pointer to its own buffer through
  // this argument, hence the cast; LocalFree releases it. If there is no text the pointer stays
  // null.
  FormatMessageW(flags, wininet, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text ? text : L"";
  if (text) LocalFree(text);
  // System messages end in a full stop and a line break, which would look wrong inside the
  // brackets callers put around the text.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return L"error " + std::to_wstring(code) + (message.empty() ? L"" : L": " + message);
}

// Gives one byte for each character; anything outside ASCII becomes a question mark.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

class PageLoader::Job {
 public:
  Job(std::wstring address, std::wstring userAgent, int width, int zoomPercent)
      : m_address(std::move(address)),
        m_userAgent(std::move(userAgent)),
        m_width(width),
        m_zoom(zoomPercent) {}

  void Work();
  void Cancel();
  bool IsDone() const { return m_done.load(); }
  // m_result is touched only after m_done reads true, because until then the thread may be writing
  // it. The result is moved out, so a second call returns null.
  std::unique_ptr<Page> Take() { return m_done ? std::move(m_result) : nullptr; }

 private:
  // The bytes at an address; false with the reason in error.
  bool Fetch(const std::wstring& address, size_t limit, std::string& bytes,
             std::string& contentType, std::wstring& finalAddress, std::wstring& error);
  bool FetchFile(const std::wstring& address, size_t limit, std::string& bytes,
                 std::wstring& error);
  bool FetchHttp(const std::wstring& address, size_t limit, std::string& bytes,
                 std::string& contentType, std::wstring& finalAddress, std::wstring& error);
  HINTERNET Session();
  void CloseSession();
  void CollectImages(Page& result);

  void Lay(Page& result) const;

  const std::wstring m_address;
  const std::wstring m_userAgent;
  const int m_width;
  const int m_zoom;
  std::unique_ptr<Page> m_result;  // written by the thread until m_done
  std::atomic<bool> m_done{false};
  std::atomic<bool> m_cancelled{false};
  std::mutex m_sessionLock;       // guards m_session between the thread and a cancel
  HINTERNET m_session = nullptr;  // owned; closing it aborts what WinINet can abort
};

PageLoader::PageLoader(std::wstring address, std::wstring userAgent, int width, int zoomPercent)
    : m_job(std::make_shared<Job>(std::move(address), std::move(userAgent), width, zoomPercent)) {
  // The thread holds its own shared pointer and not the loader, which may be destroyed while the
  // work is going on.
  std::shared_ptr<Job> job = m_job;
  // Counted before the thread starts; otherwise WaitForAll could see zero while a thread was about
  // to run.
  ++g_running;
  std::thread([job] {
    job->Work();
    --g_running;
  }).detach();
}

// Waits for the threads of all loaders, looking every 5 ms; false means some were still running at
// the timeout. The unsigned difference stays right when GetTickCount wraps round to zero.
bool PageLoader::WaitForAll(DWORD timeoutMs) {
  for (const DWORD start = GetTickCount(); g_running > 0; Sleep(5)) {
    if (GetTickCount() - start > timeoutMs) return false;
  }
  return true;
}

PageLoader::~PageLoader() {
  m_job->Cancel();
}

bool PageLoader::IsDone() const {
  return m_job->IsDone();
}

std::unique_ptr<PageLoader::Page> PageLoader::Take() {
  return m_job->Take();
}

void PageLoader::Job::Cancel() {
  // The flag must be set before the session is closed. Session checks it under the lock, so the
  // thread cannot open a new session after this one is gone.
  m_cancelled = true;
  CloseSession();
}

void PageLoader::Job::CloseSession() {
  std::lock_guard<std::mutex> lock(m_sessionLock);
  if (m_session) InternetCloseHandle(m_session);
  // Both Cancel and the end of Work come here; the null keeps the handle from being closed twice.
  m_session = nullptr;
}

void PageLoader::Job::Work() {
  auto result = std::make_unique<Page>();
  std::string bytes;
  std::string contentType;
  // A starting value that remains for files, since only an HTTP fetch reports a final address.
  // After a redirect it is replaced, and pictures are then resolved against the new address.
  result->address = m_address;
  if (!Fetch(m_address, kMaxPageBytes, bytes, contentType, result->address, result->error)) {
    result->failed = true;
  } else if (!m_cancelled) {  // a cancelled page is not worth parsing
    // Fetch stops at the limit, so reaching it is taken as a cut page; a page of exactly that size
    // gets the warning too.
    if (bytes.size() >= kMaxPageBytes) {
      result->warnings.push_back(L"the page is larger than 16 MB; only its start is shown");
    }
    const std::wstring text =
        TextDecoder::Decode(bytes, TextDecoder::CharsetOfContentType(contentType));
    // Swapping with an empty string gives the memory back before the pictures are loaded, which
    // clear() need not do.
    std::string().swap(bytes);
    result->document = HtmlParser::Parse(text, &result->warnings);
    // Pictures come before layout, because lines are built from their natural sizes.
    CollectImages(*result);
    if (!m_cancelled) Lay(*result);
  }
  CloseSession();
  m_result = std::move(result);
  // Has to be the last write: once it is true, another thread may move the result away.
  m_done = true;
}

// Fetches the pictures one after another in document order, and stops between them when cancelled.
void PageLoader::Job::CollectImages(Page& result) {
  const HtmlDocument& document = result.document;
  std::set<std::wstring> seen;
  long long pixelsLeft = kMaxImagePixels;
  for (int i = 0; i < document.NodeCount() && !m_cancelled; ++i) {
    if (document.At(i).tag != HtmlDocument::kImg) continue;
    const std::wstring* src = document.Attr(i, L"src");
    if (!src || src->empty()) continue;
    const std::wstring address = PageAddress::Resolve(result.address, *src);
    // An address is tried once, even when it failed the first time or several elements use it.
    if (!seen.insert(address).second) continue;
    // Counts different addresses tried, including those that could not be read.
    if (seen.size() > kMaxImages) {
      result.warnings.push_back(L"the page shows more than 64 pictures; the rest are not read");
      break;
    }
    std::string bytes;
    std::string contentType;
    std::wstring finalAddress;
    std::wstring error;
    if (!Fetch(address, kMaxImageBytes, bytes, contentType, finalAddress, error)) {
      result.warnings.push_back(L"picture " + address + L": " + error);
      continue;
    }
    std::unique_ptr<PageImage> image = PageImage::Decode(bytes, pixelsLeft);
    if (!image) {
      result.warnings.push_back(
          L"the picture " + address +
          L" cannot be decoded, or is larger than the page's pictures may be");
      continue;
    }
    // All pictures share one pixel allowance: one of 2000 by 1000 leaves 2,000,000 fewer for those
    // after it.
    pixelsLeft -= static_cast<long long>(image->Width()) * image->Height();
    // The key is the resolved address from the document and not the one after redirects, since the
    // layout looks pictures up by the former. The size before the push is the new picture's
    // position.
    result.imageIndex[address] = static_cast<int>(result.images.size());
    result.images.push_back(std::move(image));
  }
}

void PageLoader::Job::Lay(Page& result) const {
  // Without a width the page is delivered parsed but not laid out.
  if (m_width <= 0) return;
  // The font set is stored with the page because the runs in its list refer to fonts by their
  // index in this set.
  result.fonts = std::make_unique<FontSet>();
  // The lambda refers to result, so it must not outlive this call.
  const PageLayout::ImageLookup lookup = [&result](const std::wstring& address, int* width,
                                                   int* height) {
    return PageLayout::FindImage(result.images, result.imageIndex, address, width, height);
  };
  result.list =
      PageLayout::Lay(result.document, result.address, lookup, m_width, *result.fonts, m_zoom);
  result.layoutWidth = m_width;
  result.layoutZoom = m_zoom;
}

bool PageLoader::Job::Fetch(const std::wstring& address, size_t limit, std::string& bytes,
                            std::string& contentType, std::wstring& finalAddress,
                            std::wstring& error) {
  switch (PageAddress::KindOf(address)) {
    case PageAddress::Kind::kFile:
      return FetchFile(address, limit, bytes, error);
    case PageAddress::Kind::kHttp:
      return FetchHttp(address, limit, bytes, contentType, finalAddress, error);
    // Any other kind is refused, for pictures as well as for the page.
    default:
      error = L"the address is of a kind the engine does not load";
      return false;
  }
}

bool PageLoader::Job::FetchFile(const std::wstring& address, size_t limit, std::string& bytes,
                                std::wstring& error) {
  const std::wstring path = PageAddress::ToPath(address);
  // Sharing for writing lets a file be read while another program has it open for writing.
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) {
    error = L"the file " + path + L" cannot be opened (" + SystemMessage(GetLastError()) + L")";
    return false;
  }
  LARGE_INTEGER size = {};
  GetFileSizeEx(file.Get(), &size);
  // Compared in 64 bits before the cast, since a large file's size may not fit a 32-bit size_t.
  const size_t wanted =
      size.QuadPart > static_cast<LONGLONG>(limit) ? limit : static_cast<size_t>(size.QuadPart);
  bytes.resize(wanted);
  size_t done = 0;
  while (done < wanted && !m_cancelled) {
    DWORD read = 0;
    // Reads at most 1 MB at a time, so a cancel is noticed between pieces of a large file.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wanted - done, 1 << 20));
    if (!ReadFile(file.Get(), &bytes[done], chunk, &read, nullptr) || read == 0) break;
    done += read;
  }
  // Reading can end before the expected size, for instance when the file has become shorter; the
  // unfilled rest is cut off.
  bytes.resize(done);
  if (m_cancelled) {
    error = L"the load was stopped";
    return false;
  }
  return true;
}

// Opens the session at the first HTTP fetch and then reuses it for the page and its pictures.
// Returns null when opening fails, or after a cancel has closed it.
HINTERNET PageLoader::Job::Session() {
  std::lock_guard<std::mutex> lock(m_sessionLock);
  if (m_session || m_cancelled) return m_session;
  m_session = InternetOpenW(m_userAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (m_session) {
    // The limit applies to connecting, sending and receiving separately, so a whole load can take
    // longer.
    DWORD timeout = kTimeoutMs;
    InternetSetOptionW(m_session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(m_session, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
  }
  return m_session;
}

bool PageLoader::Job::FetchHttp(const std::wstring& address, size_t limit, std::string& bytes,
                                std::string& contentType, std::wstring& finalAddress,
                                std::wstring& error) {
  HINTERNET session = Session();
  if (!session) {
    error = m_cancelled ? L"the load was stopped"
                        : L"no internet session: " + SystemMessage(GetLastError());
    return false;
  }
  // Asks the server and not the cache, stores nothing in the cache, shows no dialogs and neither
  // sends nor keeps cookies.
  const DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI |
                      INTERNET_FLAG_NO_COOKIES;
  InternetHandle request(InternetOpenUrlW(session, address.c_str(), nullptr, 0, flags, 0));
  if (!request.Get()) {
    // A cancel closes the session and makes the call fail like a network error, so the flag
    // decides which reason is given.
    error = m_cancelled ? L"the load was stopped"
                        : L"the server cannot be reached (" + SystemMessage(GetLastError()) + L")";
    return false;
  }
  wchar_t buffer[2048];
  DWORD size = sizeof buffer;
  if (HttpQueryInfoW(request.Get(), HTTP_QUERY_CONTENT_TYPE, buffer, &size, nullptr)) {
    // The size comes back in bytes without the terminating null, so it is divided to get
    // characters.
    contentType = Narrow(std::wstring(buffer, size / sizeof(wchar_t)));
  }
  size = sizeof buffer;
  // Gives the address after redirects, which becomes the base for links and pictures.
  if (InternetQueryOptionW(request.Get(), INTERNET_OPTION_URL, buffer, &size)) {
    finalAddress.assign(buffer);
  } else {
    finalAddress = address;
  }
  // Stays 0 if the status cannot be read, and the answer is then not treated as an error.
  DWORD status = 0;
  size = sizeof status;
  HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                 nullptr);
  char chunk[16384];
  while (bytes.size() < limit) {
    DWORD read = 0;
    if (!InternetReadFile(request.Get(), chunk, sizeof chunk, &read)) {
      error = m_cancelled ? L"the load was stopped"
                          : L"the response broke off (" + SystemMessage(GetLastError()) + L")";
      // A response that breaks off is a failure even if some bytes have already arrived.
      return false;
    }
    if (read == 0) break;
    // Keeps the total within the limit: with 20000 allowed, a full second chunk after 16384 bytes
    // adds only 3616.
    bytes.append(chunk, std::min<size_t>(read, limit - bytes.size()));
  }
  // A server's own error page is shown as it is; an error with nothing to show is a failure.
  if (status >= 400 && bytes.empty()) {
    error = L"the server answered " + std::to_wstring(status);
    return false;
  }
  return true;
}
