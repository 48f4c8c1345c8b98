#pragma once
#include <windows.h>

#include "core/ProcessLauncher.h"
#include "platform/mfc/CString.h"

class CControlBase;
class CTavObject;

// The action strings of the UI description ("dlg:", "popup:", "menu:", "link:", "run:",
// "close-window:"), shared by controls and by queued action tasks.
namespace ActionString {

enum class Kind { kNone, kDialog, kPopup, kMenu, kLink, kRun, kCloseWindow };

// The kind of an action text and the text after its prefix (prefixes only at position 0).
Kind Parse(const CString& action, CString& rest);

// What "run:" starts. The program name and its parameters keep their letters as written;
// only the checks ("admin@", ".exe", "{platpath}") ignore case, and a string-table name is
// looked up in lower case. A relative program is taken from the program's folder. FALSE when
// there is nothing to run.
BOOL ParseRun(const CString& rest, LaunchRequest& request);

// "dlg:": runs the named dialog modally over the parent; a name the package does not know is
// logged and opens nothing.
void OpenDialog(const CString& rest, CTavObject* parent);
// "menu:": opens the named menu under the control (or where its "menupos" says), shown and
// kept in the control's popup slot; a menu that does not load is logged and nothing opens.
void OpenMenu(const CString& rest, CControlBase& control);
// "link:": opens the document with the shell.
void OpenLink(const CString& rest);
// "run:": starts the program; one that does not exist is logged and nothing starts.
void RunProgram(const CString& rest);
// Ends the named dialog as cancelled; nothing when there is none.
void CloseWindow(const CString& dialogName);

}  // namespace ActionString
