// SPDX-License-Identifier: GPL-3.0-or-later
// The idle benchmark's peer for an open window: a bare Qt Quick window (a Window with one Text,
// of the main window's size), started as any Qt Quick program is, with Qt's default renderer.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        Window {
            width: 1100
            height: 720
            visible: true
            title: "Bare Qt Quick window"
            Text { anchors.centerIn: parent; text: "Bare Qt Quick window" }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
