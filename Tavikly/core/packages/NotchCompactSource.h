// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/RawEnum.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

//! How closely the notch wants the closed notch's content followed: `visible` while it shows it open, else `ambient`.
enum class NotchObservation { ambient, visible };

template<>
struct RawEnumTraits<NotchObservation> {
    static constexpr std::array<std::pair<NotchObservation, const char *>, 2> cases{{
        {NotchObservation::ambient, "ambient"},
        {NotchObservation::visible, "visible"},
    }};
};

//! What an announcement the notch shows becomes after its source was updated.
struct NotchAnnouncementRevision {
    enum class Kind {
        //! It stays as it is.
        keep,
        //! The same item, newer: it takes `item` without motion and keeps its time.
        replace,
        //! Another item: `item` swaps in with the swap motion and the time runs on.
        swap,
        //! Nothing left to announce: it fades away.
        withdraw,
    };
    Kind kind = Kind::keep;
    QVariant item;
};

/*!
 * \brief What the closed notch shows and announces, from the feature that owns it: whether it has
 * content now, the one action a click on it takes, how closely to follow, and the items it asks
 * the notch to announce.
 *
 * A feature makes one, owns it and registers it with its page's compact slot (NotchPages); the
 * notch reads it and hands it to the slot's components as `source`. The items are the feature's
 * own values: the notch keeps the one it announces and hands it back, reading nothing of it. The
 * notch shows the slot, and asks the source anything, only while its page's module runs. Main
 * thread only.
 */
class NotchCompactSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A feature makes its compact source.")

    //! Something to show in the closed notch: the hover preview grows for it and offers its action.
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY contentChanged)
    //! What the hover preview says while there is no content.
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    using QObject::QObject;
    ~NotchCompactSource() override;

    [[nodiscard]] virtual bool hasContent() const = 0;
    [[nodiscard]] virtual QString emptyText() const = 0;
    //! Follow the content \a observation closely; the same again does nothing.
    virtual void setObservation(NotchObservation observation) = 0;
    //! Read the content afresh (the notch settled where it shows).
    virtual void refresh() = 0;
    //! The click on the content's glyph in the hover preview or the announcement.
    virtual void performPrimaryAction() = 0;
    //! What the notch's announcement of \a announced becomes now; asked after each update while it shows.
    [[nodiscard]] virtual NotchAnnouncementRevision revise(const QVariant &announced) const = 0;

Q_SIGNALS:
    void contentChanged();
    //! \a item is new and worth announcing: the resting notch opens on it, an announcement swaps it in.
    void announcementRequested(const QVariant &item);
    //! The content was read again, changed or not.
    void updated();
};
