// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewMemory.h"

#include <QFont>

#ifdef __GLIBC__
#include <malloc.h>
#endif

void ViewMemory::giveBack()
{
    QFont::cleanup();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
