# SPDX-License-Identifier: GPL-3.0-or-later
# The feature packages the application is built from: their folders under Tavikly/, each a
# package's own (tavik_add_package), a package after those it depends on. FeaturePackages.cpp
# lists the same packages for the composition, in the module catalogue's order.
set(TAVIK_FEATURE_FOLDERS windows switcher clipboard workspaces shelf media calendar camera notch)
