// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every executable that links the application (compiled once, as TaviklyCatalogue):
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
