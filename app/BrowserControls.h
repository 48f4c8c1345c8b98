#pragma once

class TavSystem;

// The control types the browser adds to the framework's own. The program registers them at
// its start; tests that cover every registered type register them the same way, so that a type
// added here is covered with the rest.
void RegisterBrowserControls(TavSystem& system);
