// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class AppEnvironment;
class OpenWindowAction;

/*!
 * \brief What the main window's root view does for the application, as it appears.
 *
 * Once the view is complete with its environment: applies the appearance setting again (and
 * again whenever the setting changes), presents onboarding when it is not complete (with the
 * view's open-window action) and asks for now-playing media. While it lives, every permission
 * refresh renews the state's permission-refresh token. The window's minimum size is 1020 by
 * 680 once onboarding is complete and 760 by 640 before. Main thread only.
 */
class ContentViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("AppEnvironment.h")
    Q_MOC_INCLUDE("OpenWindowAction.h")
    Q_PROPERTY(AppEnvironment *environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(OpenWindowAction *openWindow READ openWindow WRITE setOpenWindow NOTIFY openWindowChanged)
    Q_PROPERTY(QSizeF minimumSize READ minimumSize NOTIFY minimumSizeChanged)

public:
    static constexpr QSizeF minimumSizeAfterOnboarding{1020, 680};
    static constexpr QSizeF minimumSizeDuringOnboarding{760, 640};

    explicit ContentViewModel(QObject *parent = nullptr);
    ~ContentViewModel() override;

    [[nodiscard]] AppEnvironment *environment() const { return m_environment; }
    void setEnvironment(AppEnvironment *environment);
    [[nodiscard]] OpenWindowAction *openWindow() const { return m_openWindow; }
    void setOpenWindow(OpenWindowAction *openWindow);
    [[nodiscard]] QSizeF minimumSize() const;

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void environmentChanged();
    void openWindowChanged();
    void minimumSizeChanged();

private:
    void watch();
    void appearIfReady();

    QPointer<AppEnvironment> m_environment;
    QPointer<OpenWindowAction> m_openWindow;
    QList<QMetaObject::Connection> m_connections;
    bool m_complete = false;
    bool m_appeared = false;
};
