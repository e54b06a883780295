// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIdentityProxyModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>

struct AppBanner;
class ClipboardService;
class ClipboardViewServices;

/*!
 * \brief The clipboard history as the notch's home card and clipboard page show it, and the
 * copy-back of an item from either.
 *
 * `rows` are the clipboard service's items, newest first, for the page's list: a list model with
 * the one role "modelData", the fields a clipboard row reads (ClipboardItemFields), which follows
 * the history row by row, so a copy adds one row to the page, shown or not, rather than making
 * every row again; the home card shows the first of the same rows. Neither place pastes: a
 * copy only puts the item back on the clipboard. The card ignores a failed copy; the page tells
 * the outcome with an application banner. Without the clipboard's view services the history is
 * empty. Main thread only.
 */
class NotchClipboardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ClipboardViewServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QAbstractItemModel *rows READ rows NOTIFY servicesChanged)
    //! Every item, pinned ones too.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    /*!
     * The banner the page's last copy showed, while the application shows it: the page says it
     * too, as the main window that shows banners may be closed. Empty when none.
     */
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeIsError READ noticeIsError NOTIFY noticeChanged)

public:
    static constexpr int rowHeight = 20;
    static constexpr int maximumRows = 5;
    //! The page's banner after a copy.
    static inline const QString copiedBanner = QStringLiteral("Copied");

    explicit NotchClipboardModel(QObject *parent = nullptr);

    //! The rows the home card shows in \a height: one per 20 points, rounded down, 1 to 5.
    Q_INVOKABLE static int clipboardRowCount(qreal height);
    //! \a preview on one line: whitespace runs become one space, none at either end.
    Q_INVOKABLE static QString singleLine(const QString &preview);

    [[nodiscard]] ClipboardViewServices *services() const;
    void setServices(ClipboardViewServices *services);
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] QAbstractItemModel *rows() const;
    [[nodiscard]] QString notice() const;
    [[nodiscard]] bool noticeIsError() const;

    //! The home card's copy of the item \a id (UUID text); a failure changes nothing and says nothing.
    Q_INVOKABLE void copyFromCard(const QString &id);
    //! The page's copy of the item \a id: "Copied" as a success banner, or the error's text as an error banner.
    Q_INVOKABLE void copyFromPage(const QString &id);

Q_SIGNALS:
    void servicesChanged();
    void countChanged();
    void noticeChanged();

private:
    void recount();
    //! The banner now shown, if it is the one the page's last copy showed.
    [[nodiscard]] const AppBanner *pageBanner() const;

    QPointer<ClipboardViewServices> m_services;
    QPointer<ClipboardService> m_clipboard;
    int m_count = 0;
    //! Over the service's item model, whose inserts and removals it passes on as they come.
    std::unique_ptr<QIdentityProxyModel> m_rows;
    //! The banner of the page's last copy; its state is the services' (held weakly with them).
    QUuid m_banner;
    QMetaObject::Connection m_bannerWatch;
};
