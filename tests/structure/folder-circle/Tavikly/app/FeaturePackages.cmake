# SPDX-License-Identifier: GPL-3.0-or-later
set(TAVIK_FEATURE_FOLDERS)
