// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenWindowAction.h"

#include <QPointer>

// Wraps the opener for a direct call by id or as a callback with its own copy of the id; with an
// empty opener, both do nothing.
OpenWindowAction::OpenWindowAction(Opener opener, QObject *parent)
    : QObject(parent)
    , m_opener(std::move(opener))
{
}

void OpenWindowAction::open(const QString &id) const
{
    if (m_opener)
        m_opener(id);
}

std::function<void()> OpenWindowAction::action(const QString &id) const
{
    QPointer<const OpenWindowAction> self(this);
    return [self, id] {
        if (self)
            self->open(id);
    };
}

#include "moc_OpenWindowAction.cpp"
