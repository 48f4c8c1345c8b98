/*
 * Answers HTTP requests on loopback from one background thread. The constructor binds, listens and
 * starts Run, which accepts a connection, passes it to Reply and closes it before taking the next.
 * Tests register responses from their own thread while the server runs, so the map is shared under
 * m_lock, and the counter, delay and stop flag are atomic.
 */
#include "tests/support/LocalHttpServer.h"

#include <ws2tcpip.h>

namespace {

SOCKET BoundSocket(int* port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof address;
  // Port 0 lets the system pick a free port, and getsockname reads back which one it chose.
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  *port = ntohs(address.sin_port);
  return s;
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  m_listener = BoundSocket(&m_port);
  if (m_listener == INVALID_SOCKET) return;
  if (listen(m_listener, 8) != 0) {
    closesocket(m_listener);
    m_listener = INVALID_SOCKET;
    return;
  }
  // Started last, so Run never sees a listener that failed to bind or listen.
  m_thread = std::thread(&LocalHttpServer::Run, this);
}

LocalHttpServer::~LocalHttpServer() {
  // Set before the socket closes, so that a reply waiting out its delay also ends early and the
  // join is short.
  m_stopping = true;
  if (m_listener != INVALID_SOCKET) closesocket(m_listener);  // ends the accept
  if (m_thread.joinable()) m_thread.join();
  WSACleanup();
}

std::wstring LocalHttpServer::Url(const std::string& path) const {
  return L"http://127.0.0.1:" + std::to_wstring(m_port) + std::wstring(path.begin(), path.end());
}

void LocalHttpServer::Serve(const std::string& path, const std::string& contentType,
                            const std::string& body) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_responses[path] = {"200 OK", contentType, body, ""};
}

void LocalHttpServer::Answer(const std::string& path, const std::string& status,
                             const std::string& location) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_responses[path] = {status, "text/html", "", location};
}

int LocalHttpServer::RefusingPort() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  int port = 0;
  SOCKET s = BoundSocket(&port);
  if (s != INVALID_SOCKET) closesocket(s);
  WSACleanup();
  return port;
}

void LocalHttpServer::Run() {
  while (!m_stopping) {
    SOCKET client = accept(m_listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) break;
    Reply(client);
    closesocket(client);
  }
}

void LocalHttpServer::Reply(SOCKET client) {
  std::string request;
  char buffer[4096];
  // Only the head is awaited, up to its blank line; the size limit ends the loop for a head that
  // never finishes.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const int got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, got);
  }
  ++m_requests;
  const size_t begin = request.find(' ') + 1;
  // For "GET /a HTTP/1.1" the first space is at 3, so begin is 4, the next space is at 6 and the
  // path is "/a".
  const std::string path = request.substr(begin, request.find(' ', begin) - begin);
  for (DWORD waited = 0; waited < m_delayMs && !m_stopping; waited += 10) Sleep(10);
  Response response{"404 Not Found", "text/plain", "not found", ""};
  {
    // The response is copied out, so the lock is not held during the sending.
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_responses.find(path);
    if (found != m_responses.end()) response = found->second;
  }
  std::string head = "HTTP/1.0 " + response.status + "\r\nContent-Type: " + response.contentType +
                     "\r\nContent-Length: " + std::to_string(response.body.size()) +
                     "\r\nConnection: close\r\n";
  if (!response.location.empty()) head += "Location: " + response.location + "\r\n";
  head += "\r\n";
  const std::string all = head + response.body;
  size_t sent = 0;
  // send may take only part of the data, so the rest is offered again.
  while (sent < all.size()) {
    const int n = send(client, all.data() + sent, static_cast<int>(all.size() - sent), 0);
    if (n <= 0) break;
    sent += n;
  }
  shutdown(client, SD_SEND);
}
