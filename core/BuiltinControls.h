#pragma once
#include <memory>
#include <vector>

#include "core/ControlFactory.h"

// The records of the framework's own control types, in the order in which creation by name
// asks them.
std::vector<std::unique_ptr<ControlFactory>> CreateBuiltinControlFactories();
