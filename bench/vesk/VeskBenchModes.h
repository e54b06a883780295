// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

//! The expand and hide transitions' frames against the bare window's (VeskTransitionsBench.cpp).
int runTransitionsBench(const QStringList &arguments);
