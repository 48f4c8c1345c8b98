#pragma once
#include <winsock2.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A tiny HTTP/1.0 server on 127.0.0.1 at a port of the system's choosing, on a thread of its
// own: each request gets the body registered for its path (404 otherwise), optionally after a
// delay, and the connection is closed.
class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool IsRunning() const { return m_listener != INVALID_SOCKET; }
  int Port() const { return m_port; }
  std::wstring Url(const std::string& path) const;
  void Serve(const std::string& path, const std::string& contentType, const std::string& body);
  // A path answered with a status line ("302 Found", "500 Internal Server Error"), an optional
  // Location and no body.
  void Answer(const std::string& path, const std::string& status, const std::string& location);
  void SetDelay(DWORD ms) { m_delayMs = ms; }
  int Requests() const { return m_requests.load(); }

  // A port where nothing listens: bound once, then closed.
  static int RefusingPort();

 private:
  struct Response {
    std::string status;
    std::string contentType;
    std::string body;
    std::string location;
  };
  void Run();
  void Reply(SOCKET client);

  SOCKET m_listener = INVALID_SOCKET;  // owned
  int m_port = 0;
  std::atomic<DWORD> m_delayMs{0};
  std::atomic<int> m_requests{0};
  std::atomic<bool> m_stopping{false};
  std::mutex m_lock;  // guards m_responses
  std::map<std::string, Response> m_responses;
  std::thread m_thread;
};
