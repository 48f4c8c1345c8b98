#pragma once
#include <memory>
#include <vector>

#include "controls/hosted/CWkeEngine.h"
#include "tests/support/FakeWkeView.h"

// Stands in for the web engine while it lives: the web views get recording fake views from it,
// which it keeps (so that a test can read them after their control is gone), and it counts the
// engine's start and shutdown. One at a time.
class FakeWkeEngine {
 public:
  FakeWkeEngine();
  ~FakeWkeEngine();
  FakeWkeEngine(const FakeWkeEngine&) = delete;
  FakeWkeEngine& operator=(const FakeWkeEngine&) = delete;

  // The views made so far, in order; null past the end.
  FakeWkeView* View(size_t index = 0) const;
  size_t ViewCount() const { return m_views.size(); }

  bool makesViews = true;  // false: the engine gives no view
  int inits = 0;
  int shutdowns = 0;

 private:
  static void Init();
  static void Shutdown();
  static wkeWebView* CreateWebView();
  static const wchar_t* ToString(wkeString text);

  static inline FakeWkeEngine* s_current = nullptr;
  CWkeEngine::Entries m_previous;
  std::vector<std::unique_ptr<FakeWkeView>> m_views;
};
