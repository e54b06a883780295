// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of the startup, idle and surface benchmarks: a bare Qt Quick window made from inline
// QML as any Qt Quick application would, on Qt's default renderer.
//
// Without arguments: a Window with a Text, of the main window's default size.
// With --animate WxH: a frameless window of that size at the top-left corner of the screen
// holding one rectangle. For each line "run" read on standard input it plays one 0.55 s
// animation (the rectangle grows and fades in, or back), timing every frame the window shows
// (frameSwapped) from the animation's start to its end, and prints "intervals" followed by the
// milliseconds between consecutive frames on one line.
//
// With --scroll TEXT [--pixel-size N] [--at X,Y]: a frameless window that takes no focus, black,
// at X,Y (0,700 unless given), scrolling TEXT in white (N px, 11 unless given, demibold) right to
// left at 36 points a second, two copies 32 apart looping without a seam, as a Qt Quick
// application scrolls a line too long for its place: a NumberAnimation on the copies' row.
//
// With --notch REST,HOVER,PINNED (each WxH) --at X,Y --spring MS:CURVE --fade MS:CURVE: a
// frameless window that takes no focus, its top centre at X,Y, holding a black rounded rectangle
// of the REST size at its top. A HoverHandler on it grows it to the HOVER size and fades a line of
// text in; a tap on it then grows it to the PINNED size and swaps the text; the pointer leaving
// it shrinks it back to REST and fades the text out. The sizes move along the spring (its
// duration in ms and its easing as QML's easing.bezierCurve numbers, comma-separated), the text
// fades in along it and out along the fade, as a Qt Quick application would animate one box.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QPoint>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSize>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
int plain(QQmlApplicationEngine &engine)
{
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
    return engine.rootObjects().isEmpty() ? 1 : 0;
}

int scroll(QQmlApplicationEngine &engine, const QString &text, int pixelSize, QPoint at)
{
    engine.rootContext()->setContextProperty(QStringLiteral("line"), text);
    engine.loadData(QStringLiteral(R"(
import QtQuick
Window {
    x: %2; y: %3; width: 260; height: 40
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
    visible: true
    title: "Bare Qt Quick"
    color: "black"
    Item {
        x: 12; y: 12; width: 236; height: 16
        clip: true
        Row {
            id: strip
            readonly property real cycle: first.implicitWidth + spacing
            spacing: 32
            Text { id: first; height: 16; verticalAlignment: Text.AlignVCenter; text: line; color: "white"; font.pixelSize: %1; font.weight: Font.DemiBold }
            Text { height: 16; verticalAlignment: Text.AlignVCenter; text: first.text; color: "white"; font: first.font }
            NumberAnimation on x { from: 0; to: -strip.cycle; duration: 1000 * strip.cycle / 36; loops: Animation.Infinite }
        }
    }
})")
                        .arg(pixelSize)
                        .arg(at.x())
                        .arg(at.y())
                        .toUtf8());
    return engine.rootObjects().isEmpty() ? 1 : 0;
}

QSize sizeOf(const QString &text)
{
    const QStringList parts = text.split(u'x');
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}

//! "MS:C1,C2,…" as a duration and QML's bezierCurve numbers.
std::pair<int, QVariantList> curveOf(const QString &text)
{
    QVariantList numbers;
    for (const QString &number : text.section(u':', 1).split(u',', Qt::SkipEmptyParts))
        numbers.append(number.toDouble());
    return {text.section(u':', 0, 0).toInt(), numbers};
}

int notch(QQmlApplicationEngine &engine, const QStringList &arguments, qsizetype at)
{
    const QStringList sizes = arguments.at(at + 1).split(u',');
    const auto value = [&arguments](const char *name) {
        const qsizetype index = arguments.indexOf(QLatin1String(name));
        return index >= 0 && index + 1 < arguments.size() ? arguments.at(index + 1) : QString();
    };
    const QSize rest = sizeOf(sizes.value(0)), hover = sizeOf(sizes.value(1)), pinned = sizeOf(sizes.value(2));
    const QStringList place = value("--at").split(u',');
    const auto [springMs, spring] = curveOf(value("--spring"));
    const auto [fadeMs, fade] = curveOf(value("--fade"));
    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("restSize"), rest);
    context->setContextProperty(QStringLiteral("hoverSize"), hover);
    context->setContextProperty(QStringLiteral("pinnedSize"), pinned);
    context->setContextProperty(QStringLiteral("windowX"), place.value(0).toInt() - pinned.width() / 2 - 16);
    context->setContextProperty(QStringLiteral("windowY"), place.value(1).toInt());
    context->setContextProperty(QStringLiteral("springMs"), springMs);
    context->setContextProperty(QStringLiteral("springCurve"), spring);
    context->setContextProperty(QStringLiteral("fadeMs"), fadeMs);
    context->setContextProperty(QStringLiteral("fadeCurve"), fade);
    engine.loadData(R"(
import QtQuick
Window {
    id: root
    x: windowX; y: windowY; width: pinnedSize.width + 32; height: pinnedSize.height + 16
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    visible: true
    title: "Bare Qt Quick"
    color: "#303030"
    property string shown: "rest"
    readonly property size target: shown === "pinned" ? pinnedSize : shown === "hover" ? hoverSize : restSize
    component Fading: Text {
        property bool present: false
        anchors.centerIn: parent
        opacity: present ? 1 : 0
        visible: opacity > 0
        color: "white"
        font.family: "Inter"; font.pixelSize: 10; font.weight: Font.DemiBold
        Behavior on opacity {
            NumberAnimation {
                duration: root.shown === "rest" ? fadeMs : springMs
                easing.type: Easing.BezierSpline
                easing.bezierCurve: root.shown === "rest" ? fadeCurve : springCurve
            }
        }
    }
    Rectangle {
        id: box
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.target.width; height: root.target.height
        radius: 19; color: "black"
        Behavior on width { NumberAnimation { duration: springMs; easing.type: Easing.BezierSpline; easing.bezierCurve: springCurve } }
        Behavior on height { NumberAnimation { duration: springMs; easing.type: Easing.BezierSpline; easing.bezierCurve: springCurve } }
        HoverHandler {
            onHoveredChanged: root.shown = hovered ? (root.shown === "rest" ? "hover" : root.shown) : "rest"
        }
        TapHandler { onTapped: if (root.shown === "hover") root.shown = "pinned" }
        Fading { present: root.shown === "hover"; text: "Open Tavikly Notch" }
        Fading { present: root.shown === "pinned"; text: "Pinned" }
    }
})");
    return engine.rootObjects().isEmpty() ? 1 : 0;
}

//! Frame times of the window, taken on whichever thread renders it.
struct FrameClock {
    QElapsedTimer clock;
    QMutex lock;
    std::vector<double> frames;
    bool recording = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    const QStringList arguments = application.arguments();
    const qsizetype scrolled = arguments.indexOf(QStringLiteral("--scroll"));
    if (scrolled >= 0 && scrolled + 1 < arguments.size()) {
        const qsizetype size = arguments.indexOf(QStringLiteral("--pixel-size"));
        const qsizetype place = arguments.indexOf(QStringLiteral("--at"));
        const QStringList at = place >= 0 && place + 1 < arguments.size() ? arguments.at(place + 1).split(u',') : QStringList();
        if (scroll(engine, arguments.at(scrolled + 1), size >= 0 && size + 1 < arguments.size() ? arguments.at(size + 1).toInt() : 11,
                   QPoint(at.value(0, QStringLiteral("0")).toInt(), at.value(1, QStringLiteral("700")).toInt()))
            != 0)
            return 1;
        return application.exec();
    }
    if (const qsizetype shaped = arguments.indexOf(QStringLiteral("--notch")); shaped >= 0 && shaped + 1 < arguments.size()) {
        if (notch(engine, arguments, shaped) != 0)
            return 1;
        return application.exec();
    }
    const qsizetype animate = arguments.indexOf(QStringLiteral("--animate"));
    if (animate < 0 || animate + 1 >= arguments.size()) {
        if (plain(engine) != 0)
            return 1;
        return application.exec();
    }

    const QStringList size = arguments.at(animate + 1).split(u'x');
    engine.loadData(QStringLiteral(R"(
import QtQuick
Window {
    width: %1
    height: %2
    x: 0
    y: 0
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
    visible: true
    title: "Bare Qt Quick"
    color: "black"
    property bool open: false
    readonly property bool running: both.running
    function play() { open = !open; grow.to = open ? width / 3 : 100; fade.to = open ? 1 : 0.2; both.restart() }
    Rectangle {
        id: box
        anchors.horizontalCenter: parent.horizontalCenter
        width: 100; height: width / 3; radius: 20; color: "#3a7bd5"; opacity: 0.2
    }
    ParallelAnimation {
        id: both
        NumberAnimation { id: grow; target: box; property: "width"; duration: 550; easing.type: Easing.OutCubic }
        NumberAnimation { id: fade; target: box; property: "opacity"; duration: 550; easing.type: Easing.OutCubic }
    }
})")
                        .arg(size.value(0).toInt())
                        .arg(size.value(1).toInt())
                        .toUtf8());
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    FrameClock frames;
    frames.clock.start();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&frames] {
            QMutexLocker locked(&frames.lock);
            if (frames.recording)
                frames.frames.push_back(double(frames.clock.nsecsElapsed()) / 1e6);
        },
        Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, &frames] {
        // The animation's end: its last frame is shown once more rendering has followed it.
        QMutexLocker locked(&frames.lock);
        if (frames.recording && !window->property("running").toBool() && !window->property("finishing").toBool()) {
            window->setProperty("finishing", true);
            locked.unlock();
            window->update();
        }
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, &frames] {
        QMutexLocker locked(&frames.lock);
        if (!frames.recording || !window->property("finishing").toBool())
            return;
        frames.recording = false;
        QString line = QStringLiteral("intervals");
        for (size_t i = 1; i < frames.frames.size(); ++i)
            line += QStringLiteral(" %1").arg(frames.frames[i] - frames.frames[i - 1], 0, 'f', 3);
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, window, [window, &frames, &input] {
        char buffer[256];
        const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (read <= 0) {
            input.setEnabled(false);
            QGuiApplication::quit();
            return;
        }
        {
            QMutexLocker locked(&frames.lock);
            frames.frames.clear();
            frames.recording = true;
        }
        window->setProperty("finishing", false);
        QMetaObject::invokeMethod(window, "play");
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
