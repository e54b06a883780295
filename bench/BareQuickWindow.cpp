// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of the startup and idle benchmarks: a bare Qt Quick window (a Window with a Text) of
// the main window's default size, made from inline QML as any Qt Quick application would, on
// Qt's default renderer.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1100
    height: 720
    visible: true
    title: "Bare Qt Quick"
    Text {
        anchors.centerIn: parent
        text: "Tavikly"
    }
})");
    if (engine.rootObjects().isEmpty())
        return 1;
    return application.exec();
}
