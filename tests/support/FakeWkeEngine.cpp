/*
 * Swaps the engine's entry table for static functions that reach the living fake through
 * s_current, and puts the previous table back at the end. While s_current is null, Init and
 * Shutdown count nothing and CreateWebView returns null.
 */
#include "tests/support/FakeWkeEngine.h"

FakeWkeEngine::FakeWkeEngine() {
  s_current = this;
  CWkeEngine::Entries entries;
  entries.init = &FakeWkeEngine::Init;
  entries.shutdown = &FakeWkeEngine::Shutdown;
  entries.createWebView = &FakeWkeEngine::CreateWebView;
  entries.toString = &FakeWkeEngine::ToString;
  m_previous = CWkeEngine::SetEntries(entries);
}

FakeWkeEngine::~FakeWkeEngine() {
  CWkeEngine::SetEntries(m_previous);
  s_current = nullptr;
}

FakeWkeView* FakeWkeEngine::View(size_t index) const {
  return index < m_views.size() ? m_views[index].get() : nullptr;
}

void FakeWkeEngine::Init() {
  if (s_current) ++s_current->inits;
}

void FakeWkeEngine::Shutdown() {
  if (s_current) ++s_current->shutdowns;
}

wkeWebView* FakeWkeEngine::CreateWebView() {
  if (!s_current || !s_current->makesViews) return nullptr;
  s_current->m_views.push_back(std::make_unique<FakeWkeView>());
  // The view is on the heap, so this pointer stays valid when m_views grows.
  return s_current->m_views.back().get();
}

const wchar_t* FakeWkeEngine::ToString(wkeString text) {
  return FakeWkeView::TextOf(text);
}
