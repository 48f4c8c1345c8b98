#include "tests/hosted/fake/FakeJournal.h"

namespace {

struct State {
  DWORD options = 0;
  std::wstring text;
  LONG liveObjects = 0;
  LONG liveWindows = 0;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

void FakeJournal::Reset(DWORD options) {
  TheState().options = options;
  TheState().text.clear();
}

DWORD FakeJournal::Options() {
  return TheState().options;
}

void FakeJournal::Add(const std::wstring& line) {
  TheState().text += line;
  TheState().text += L'\n';
}

const std::wstring& FakeJournal::Text() {
  return TheState().text;
}

LONG& FakeJournal::LiveObjects() {
  return TheState().liveObjects;
}

LONG& FakeJournal::LiveWindows() {
  return TheState().liveWindows;
}
