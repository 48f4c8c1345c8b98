#pragma once
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/CTavHandler.h"

// A handler that writes down every notification, every timer tick with the thread it ran on,
// and its initialisations; OnInit can also run an action given by the test.
class DialogTestHandler : public CTavHandler {
 public:
  struct Call {
    UINT id;
    std::wstring name;
    UINT code;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Call& a, const Call& b) {
      return a.id == b.id && a.name == b.name && a.code == b.code && a.wParam == b.wParam &&
             a.lParam == b.lParam;
    }
    friend void PrintTo(const Call& call, std::ostream* out) {
      *out << "{" << call.id << ", \"" << std::string(call.name.begin(), call.name.end())
           << "\", code " << call.code << ", " << call.wParam << ", " << call.lParam << "}";
    }
  };
  struct Tick {
    UINT id;
    std::wstring name;
    DWORD thread;
    friend bool operator==(const Tick& a, const Tick& b) {
      return a.id == b.id && a.name == b.name && a.thread == b.thread;
    }
    friend void PrintTo(const Tick& tick, std::ostream* out) {
      *out << "{timer " << tick.id << ", \"" << std::string(tick.name.begin(), tick.name.end())
           << "\", thread " << tick.thread << "}";
    }
  };

  void OnInit() override;
  LRESULT OnTavMessage(UINT controlId, CString controlName, UINT msg, WPARAM wParam,
                       LPARAM lParam) override;
  void OnTimer(UINT timerId, CString timerName) override;

  std::function<void(CTavObject* attachedTo)> onInit;  // run by OnInit when set
  std::vector<Call> calls;
  std::vector<Tick> ticks;
  int inits = 0;
};
