#pragma once
// What the tests and the fake object module share: the fake classes, the behaviour switches
// and the module's exported functions.
#include <windows.h>

// A windowed object: it asks for in-place activation and lives in a window of its own inside
// the site's child window, painted in kWindowedColor.
// {6A0E1F10-7C2B-4B8E-9D1A-3C5F00000001}
static const CLSID CLSID_FakeWindowed = {
    0x6a0e1f10, 0x7c2b, 0x4b8e, {0x9d, 0x1a, 0x3c, 0x5f, 0x00, 0x00, 0x00, 0x01}};
// A windowless object: it asks for windowless activation and draws kWindowlessColor.
// {6A0E1F10-7C2B-4B8E-9D1A-3C5F00000002}
static const CLSID CLSID_FakeWindowless = {
    0x6a0e1f10, 0x7c2b, 0x4b8e, {0x9d, 0x1a, 0x3c, 0x5f, 0x00, 0x00, 0x00, 0x02}};
// A windowed object that is never registered as a server.
// {6A0E1F10-7C2B-4B8E-9D1A-3C5F00000003}
static const CLSID CLSID_FakeUnregistered = {
    0x6a0e1f10, 0x7c2b, 0x4b8e, {0x9d, 0x1a, 0x3c, 0x5f, 0x00, 0x00, 0x00, 0x03}};
// The system web browser's class: a windowed object that also answers as a browser and sends
// browser events through a connection point.
static const CLSID CLSID_FakeBrowser = {
    0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};

static const COLORREF kFakeWindowedColor = RGB(0x20, 0x40, 0xC0);
static const COLORREF kFakeWindowlessColor = RGB(0x30, 0xC0, 0x50);

// Behaviour switches for the objects made after FakeReset.
enum FakeOption : DWORD {
  kFakeSetClientSiteFirst = 0x1,  // misc status OLEMISC_SETCLIENTSITEFIRST
  kFakeInvisibleAtRuntime = 0x2,  // misc status OLEMISC_INVISIBLEATRUNTIME
  kFakeFailInitNew = 0x4,         // InitNew answers E_FAIL
  kFakeFailCreateInstance = 0x8,  // the class factory makes nothing
  kFakeNoViewObject = 0x10,       // no IViewObject of any kind
};

// Exports, looked up by name.
using FakeResetFn = void(__cdecl*)(DWORD options);
// The calls the objects saw, one a line; the number of characters the whole text needs.
using FakeJournalFn = int(__cdecl*)(wchar_t* buffer, int size);
// Objects alive and windows of their own alive.
using FakeCountFn = LONG(__cdecl*)();
// Sends a browser event with one text argument (or none when text is null) to the sink that
// the last browser object was advised of; E_UNEXPECTED without one.
using FakeFireEventFn = HRESULT(__cdecl*)(DISPID id, LPCWSTR text);
