// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowActivityService.h"

WindowActivityService::WindowActivityService(QObject *parent)
    : QObject(parent)
{
}

#include "moc_WindowActivityService.cpp"
