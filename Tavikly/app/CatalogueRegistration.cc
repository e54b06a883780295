// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled into every executable that links the application (its library's interface source):
// the module catalogue is there before main(), so settings read before the environment exists
// never see an empty catalogue, which would drop every stored module choice.
#include "FeaturePackages.h"

namespace
{
const bool catalogueRegistered = [] {
    FeaturePackages::registerCatalogue();
    return true;
}();
} // namespace
