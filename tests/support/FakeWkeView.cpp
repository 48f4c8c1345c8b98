/*
 * Writes each engine operation into a journal through Note, while a few operations also change the
 * state a test sets or reads, such as dirty, the paint size and the handlers. Changed pixels go
 * through FireDirty, which a test calls directly and which isDirty and tick reach through
 * TakeWaitingPage. The Fire methods themselves leave no line in the journal.
 */
#include "tests/support/FakeWkeView.h"

#include <cwchar>

namespace {

std::wstring Hex(UINT value) {
  wchar_t text[16] = {};
  std::swprintf(text, 16, L"0x%X", value);
  return text;
}

std::wstring Number(long long value) {
  return std::to_wstring(value);
}

}  // namespace

void FakeWkeView::Note(const std::wstring& line) {
  // Late calls are counted and still journalled. destroy() notes itself before it sets the flag,
  // so the first destroy is not counted but a second one is.
  if (destroyed) ++callsAfterDestroy;
  journal.push_back(line);
}

std::vector<std::wstring> FakeWkeView::JournalOf(const std::vector<std::wstring>& prefixes) const {
  std::vector<std::wstring> lines;
  for (const std::wstring& line : journal) {
    for (const std::wstring& prefix : prefixes) {
      if (line.compare(0, prefix.size(), prefix) == 0) {
        lines.push_back(line);
        break;
      }
    }
  }
  return lines;
}

void FakeWkeView::FireTitle(const wchar_t* title) {
  if (clientHandler_ && clientHandler_->onTitleChanged) {
    clientHandler_->onTitleChanged(clientHandler_, Text(title));
  }
}

void FakeWkeView::FireURL(const wchar_t* url) {
  if (clientHandler_ && clientHandler_->onURLChanged) {
    clientHandler_->onURLChanged(clientHandler_, Text(url));
  }
}

void FakeWkeView::FireDirty(int x, int y, int width, int height) {
  // Set before the announcement, so that a handler which paints from inside it leaves dirty false.
  dirty = true;
  if (bufHandler) bufHandler->onBufUpdated(this, x, y, width, height);
}

void FakeWkeView::destroy() {
  Note(L"destroy");
  destroyed = true;
}

void FakeWkeView::setTransparent(bool transparent) {
  // Number turns the bool into 1 or 0 in the journal.
  Note(L"setTransparent(" + Number(transparent) + L")");
}

void FakeWkeView::loadURL(const wchar_t* url) {
  // Null gets a text of its own, since building a std::wstring from a null pointer is undefined.
  Note(L"loadURL(" + std::wstring(url ? url : L"<null>") + L")");
}

void FakeWkeView::loadHTML(const wchar_t* html) {
  Note(L"loadHTML(" + std::wstring(html ? html : L"<null>") + L")");
}

void FakeWkeView::loadFile(const wchar_t* path) {
  Note(L"loadFile(" + std::wstring(path ? path : L"<null>") + L")");
}

void FakeWkeView::resize(int width, int height) {
  Note(L"resize(" + Number(width) + L"," + Number(height) + L")");
  paintWidth = width;
  paintHeight = height;
  // A new size makes the view dirty without telling bufHandler; the caller finds out through
  // isDirty.
  dirty = true;
}

void FakeWkeView::setDirty(bool value) {
  Note(L"setDirty(" + Number(value) + L")");
  dirty = value;
}

bool FakeWkeView::isDirty() {
  Note(L"isDirty");
  // Comes before the answer is read: a waiting page sets dirty, so this same call returns true
  // unless the handler cleared it meanwhile.
  TakeWaitingPage();
  return dirty;
}

void FakeWkeView::tick() {
  Note(L"tick");
  TakeWaitingPage();
}

void FakeWkeView::TakeWaitingPage() {
  if (!pageWaiting) return;
  // Cleared before the announcement, so a handler that calls tick or isDirty from inside it does
  // not announce the page again.
  pageWaiting = false;
  FireDirty(0, 0, paintWidth, paintHeight);
}

void FakeWkeView::paint(void* bits, int pitch) {
  Note(L"paint(" + Number(pitch) + L")");
  // Without a buffer the call is journalled but dirty stays as it was.
  if (!bits) return;
  auto* pixels = static_cast<DWORD*>(bits);
  // The pixels are filled in one run and the pitch is only journalled, so the buffer must hold
  // width times height DWORDs: 100 by 50 writes 5000 pixels, or 20000 bytes.
  const size_t count = static_cast<size_t>(paintWidth) * paintHeight;
  for (size_t i = 0; i < count; ++i) pixels[i] = color;
  dirty = false;
  // Calls the handler directly, because FireDirty would set dirty again right after the paint
  // cleared it.
  if (announceInPaint && bufHandler) bufHandler->onBufUpdated(this, 0, 0, paintWidth, paintHeight);
}

bool FakeWkeView::mouseEvent(UINT message, int x, int y, UINT flags) {
  // WM_LBUTTONDOWN at 5,7 with MK_LBUTTON is written as mouseEvent(0x201,5,7,0x1).
  Note(L"mouseEvent(" + Hex(message) + L"," + Number(x) + L"," + Number(y) + L"," + Hex(flags) +
       L")");
  return true;
}

bool FakeWkeView::contextMenuEvent(int x, int y, UINT flags) {
  Note(L"contextMenuEvent(" + Number(x) + L"," + Number(y) + L"," + Hex(flags) + L")");
  return true;
}

bool FakeWkeView::mouseWheel(int x, int y, int delta, UINT flags) {
  Note(L"mouseWheel(" + Number(x) + L"," + Number(y) + L"," + Number(delta) + L"," + Hex(flags) +
       L")");
  return true;
}

bool FakeWkeView::keyUp(UINT code, UINT flags, bool systemKey) {
  Note(L"keyUp(" + Hex(code) + L"," + Hex(flags) + L"," + Number(systemKey) + L")");
  return true;
}

bool FakeWkeView::keyDown(UINT code, UINT flags, bool systemKey) {
  Note(L"keyDown(" + Hex(code) + L"," + Hex(flags) + L"," + Number(systemKey) + L")");
  return true;
}

bool FakeWkeView::keyPress(UINT character, UINT flags, bool systemKey) {
  Note(L"keyPress(" + Hex(character) + L"," + Hex(flags) + L"," + Number(systemKey) + L")");
  return true;
}

void FakeWkeView::getCaret(wkeRect* caret) {
  Note(L"getCaret");
  if (caret) *caret = wkeRect{10, 20, 2, 16};
}

void FakeWkeView::setClientHandler(const wkeClientHandler* handler) {
  Note(std::wstring(L"setClientHandler(") + (handler ? L"set" : L"null") + L")");
  // Only the pointer is kept, so the handler must stay alive until it is replaced or set to null.
  clientHandler_ = handler;
}

void FakeWkeView::setBufHandler(_wkeBufHandler* handler) {
  Note(std::wstring(L"setBufHandler(") + (handler ? L"set" : L"null") + L")");
  bufHandler = handler;
}
