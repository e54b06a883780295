// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsScene.h"

#include "AppEnvironment.h"
#include "SceneWindow.h"
#include "ScreenPlacement.h"
#include "SettingsPresenter.h"

#include "appwindows/QtWindowRegistry.h"

#include <QPointer>
#include <QQuickWindow>

// Makes the settings window on demand and reuses it while it is held; the presenter reaches show()
// through a callback that lives as long as the scene.
SettingsScene::SettingsScene(QQmlEngine &engine, AppEnvironment &environment, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_environment(environment)
    , m_release(m_window, environment.scheduler(), engine)
{
    QPointer<SettingsScene> self(this);
    m_environment.settingsPresenter().setShowSettingsWindow([self] { return self && self->show(); });
}

SettingsScene::~SettingsScene()
{
    // The environment must outlive the scene, since its presenter is still called here.
    m_environment.settingsPresenter().setShowSettingsWindow({});
}

bool SettingsScene::show()
{
    // Null before the first showing and again once m_release has let the window go.
    if (!m_window) {
        m_window = SceneWindow::make(m_engine, QStringLiteral("MainWindow/views/SettingsWindow.qml"),
                                     {{QStringLiteral("environment"), QVariant::fromValue(&m_environment)}}, "settings");
        if (!m_window)
            return false;
        // Installed before the window is fronted, because placement happens on its Show event.
        ScreenPlacement::keepOnScreen(m_environment.screens(), m_window.get());
        // Needed for each new window, as the previous one's connection does not carry over.
        m_release.watch();
    }
    QtWindowRegistry::front(m_window.get());
    return true;
}

#include "moc_SettingsScene.cpp"
