// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

/*!
 * \brief What one change of the clipboard offers, as a reading sees it.
 *
 * Types are offered in the owner's order; reading a type that is not offered, or that its owner
 * does not deliver in time, gives nothing.
 */
class PasteboardContent
{
public:
    virtual ~PasteboardContent() = default;

    //! The offered type names (MIME types and X11 target names), in the owner's order.
    [[nodiscard]] virtual QStringList types() const = 0;
    //! The bytes offered as \a type, or nothing.
    [[nodiscard]] virtual std::optional<QByteArray> data(const QString &type) const = 0;
};

/*!
 * \brief The client that owned the clipboard when a read asked for its content: what the desktop
 * says of it, for naming the application a copy came from.
 */
struct PasteboardOwner {
    qint32 processIdentifier = 0;
    //! The class of the owning window's WM_CLASS, when the window has one.
    std::optional<QString> windowClass;
    //! The name the owning process was started under, when it can still be read; only looked
    //! up for a window without a class (a script's xclip, say), as the class names it otherwise.
    std::optional<QString> programName;

    bool operator==(const PasteboardOwner &) const = default;
};

/*!
 * \brief The desktop's clipboard (CLIPBOARD only, never the primary selection).
 *
 * changeCount() moves by one for every new copy made by another application and for every
 * write of ours, which it shows at once; changed() follows each such move (never an owner
 * that quits). Content is read through read(), which never holds the main thread while the
 * owner takes its time. Nothing throws. Main thread only.
 */
class Pasteboard : public QObject
{
    Q_OBJECT

public:
    using Item = std::pair<QString, QByteArray>;
    //! What a reading does with the content: runs where waiting on the owner holds nothing else.
    using Reading = std::function<void(const PasteboardContent &content)>;

    //! How a read ended.
    struct ReadReport {
        //! The change read: changeCount() when the read was asked for.
        qint64 changeCount = 0;
        /*!
         * Why the content was given up, when a transfer passed the bounds of its time or size: a
         * change read again would only fail the same way. Nothing when the read ran its course
         * (a type not delivered in time just gave nothing).
         */
        std::optional<QString> abandoned;
        /*!
         * Who owned the clipboard as it was read; nothing when the desktop does not tell (no
         * process known, no owner any more, or the owner is this process).
         */
        std::optional<PasteboardOwner> owner;

        bool operator==(const ReadReport &) const = default;
    };
    using ReadDone = std::function<void(const ReadReport &report)>;

    explicit Pasteboard(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~Pasteboard() override = default;

    [[nodiscard]] virtual qint64 changeCount() const = 0;
    /*!
     * \brief Reads the current change: \a reading runs with its content, then \a done on the
     * main thread, unless \a context is gone by then.
     *
     * Where waiting on an owner could hold the main loop, \a reading runs on a thread of the
     * pasteboard's own, so it must not touch main-thread objects; \a done may run before this
     * returns when the content is at hand. Reads run one at a time in the order asked, so their
     * reports come in the order of the changes.
     */
    virtual void read(QObject *context, Reading reading, ReadDone done) = 0;
    /*!
     * \brief Takes the clipboard with exactly \a items (type, bytes), in this order.
     * False when the clipboard could not be taken (another owner kept it): nothing counts as
     * written then, and the count does not move.
     */
    [[nodiscard]] virtual bool write(const QList<Item> &items) = 0;

Q_SIGNALS:
    void changed();
};
