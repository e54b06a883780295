// SPDX-License-Identifier: GPL-3.0-or-later
#include "SceneEngine.h"

#include "SceneWindow.h"

#include <QQmlComponent>
#include <QQmlEngine>

SceneEngine::SceneEngine()
    : m_engine(std::make_unique<QQmlEngine>())
{
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

SceneEngine::~SceneEngine() = default;

void SceneEngine::readAhead(const QString &path)
{
    // Built on the same fileUrl() that SceneWindow::make() uses, so both ask the engine for one
    // URL; holding the component keeps what was read until release().
    m_reading.push_back(std::make_unique<QQmlComponent>(m_engine.get(), SceneWindow::fileUrl(path), QQmlComponent::Asynchronous));
}

void SceneEngine::release()
{
    m_reading.clear();
}
