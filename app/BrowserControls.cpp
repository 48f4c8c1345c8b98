/*
 * Adds the factory for wke views to the system's control factories.
 */
#include "app/BrowserControls.h"

#include "app/WkeViewFactory.h"
#include "core/TavSystem.h"

void RegisterBrowserControls(TavSystem& system) {
  system.RegisterControlFactory(CreateWkeViewFactory().release());  // the system owns it
}
