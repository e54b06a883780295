// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortcutRecorder.h"

#include "DesignContext.h"

#include "hotkeys/KeyCodeTable.h"
#include "hotkeys/KeySymbols.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

// Only the keysym numbers are used from here; nothing is linked.
#include <X11/keysym.h>

Q_LOGGING_CATEGORY(lcRecorder, "tavikly.views", QtInfoMsg)

namespace
{
// The X state's Lock bit: Qt reports no modifier for Caps Lock.
constexpr quint32 xLockMask = 0x2;

// A test's replacement of the sound; none plays the default one.
ShortcutRecorder::Beep &replacedBeep()
{
    static ShortcutRecorder::Beep beep;
    return beep;
}

// The face: a TButton showing the recorder's title and tooltip. It never takes the focus, so
// keys reach the recorder.
constexpr char faceSource[] = R"(
import QtQuick
import QtQuick.Controls.Fusion
import Tavikly.Core
import Tavikly.Design

TButton {
    required property ShortcutRecorder recorder
    objectName: "shortcutRecorderFace"
    anchors.fill: parent
    text: recorder.title
    focusPolicy: Qt.NoFocus
    // "Type shortcut…" fits the fixed width.
    leftPadding: 8
    rightPadding: 8
    ToolTip.text: recorder.toolTip
    ToolTip.visible: hovered && recorder.toolTip.length > 0
    ToolTip.delay: 600
    Accessible.name: recorder.accessibleName.length > 0 ? recorder.accessibleName + ": " + recorder.title : recorder.title
    Accessible.description: recorder.toolTip
    onClicked: recorder.beginRecording()
}
)";
} // namespace

ShortcutRecorder::ShortcutRecorder(QQuickItem *parent)
    : QQuickItem(parent)
{
    setObjectName(QStringLiteral("shortcut-recorder"));
    setImplicitSize(118, 28);
    setActiveFocusOnTab(true);
}

ShortcutRecorder::~ShortcutRecorder()
{
    if (m_recording)
        holdKeyboard(false);
}

void ShortcutRecorder::componentComplete()
{
    QQuickItem::componentComplete();
    m_keys = DesignContext::keySymbols(qmlEngine(this));
    makeFace();
}

void ShortcutRecorder::makeFace()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    QQmlComponent component(engine);
    component.setData(faceSource, QUrl(QStringLiteral("qrc:/qt/qml/Tavikly/Design/ShortcutRecorderFace.qml")));
    QObject *made = component.beginCreate(qmlContext(this));
    auto *face = qobject_cast<QQuickItem *>(made);
    if (!face) {
        qCWarning(lcRecorder, "The shortcut recorder's face could not be made: %s", qPrintable(component.errorString()));
        delete made;
        return;
    }
    component.setInitialProperties(face, {{QStringLiteral("recorder"), QVariant::fromValue(this)}});
    face->setParent(this);
    face->setParentItem(this);
    component.completeCreate();
}

void ShortcutRecorder::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void ShortcutRecorder::setToolTip(const QString &toolTip)
{
    if (m_toolTip == toolTip)
        return;
    m_toolTip = toolTip;
    Q_EMIT toolTipChanged();
}

void ShortcutRecorder::setAccessibleName(const QString &name)
{
    if (m_accessibleName == name)
        return;
    m_accessibleName = name;
    Q_EMIT accessibleNameChanged();
}

void ShortcutRecorder::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    holdKeyboard(recording);
    Q_EMIT isRecordingChanged();
}

void ShortcutRecorder::holdKeyboard(bool hold)
{
    disconnect(m_windowWatch);
    QQuickWindow *shown = window();
    if (!shown)
        return;
    // While recording the keyboard is the window's alone: a chord the window manager, another
    // application or one of our own hot keys holds would otherwise never reach the recorder,
    // and could not be refused with its reason. The user turning to another window takes it back.
    shown->setKeyboardGrabEnabled(hold);
    if (hold) {
        m_windowWatch = connect(shown, &QWindow::activeChanged, this, [shown] {
            if (!shown->isActive())
                shown->setKeyboardGrabEnabled(false);
        });
    }
}

void ShortcutRecorder::setCurrentChord(const std::optional<KeyChord> &chord)
{
    if (m_currentChord == chord)
        return;
    m_currentChord = chord;
    Q_EMIT currentChordChanged();
}

QVariant ShortcutRecorder::currentChordValue() const
{
    return m_currentChord ? QVariant::fromValue(*m_currentChord) : QVariant::fromValue(nullptr);
}

void ShortcutRecorder::setCurrentChordValue(const QVariant &chord)
{
    setCurrentChord(chord.metaType() == QMetaType::fromType<KeyChord>() ? std::optional(chord.value<KeyChord>()) : std::nullopt);
}

void ShortcutRecorder::beginRecording()
{
    setRecording(true);
    setTitle(recordingTitle);
    forceActiveFocus(Qt::MouseFocusReason);
}

void ShortcutRecorder::showChord(const QVariant &chord)
{
    if (m_recording)
        return;
    setCurrentChordValue(chord);
    setTitle(m_currentChord ? m_currentChord->displayText() : emptyTitle);
}

ShortcutRecorder::Beep ShortcutRecorder::setBeep(Beep beep)
{
    return std::exchange(replacedBeep(), std::move(beep));
}

quint64 ShortcutRecorder::modifierFlags(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    quint64 flags = KeyChord::modifierFlags(modifiers.toInt());
    if (event.nativeModifiers() & xLockMask)
        flags |= capsLock;
    if (modifiers & Qt::KeypadModifier)
        flags |= numericPad;
    return flags & storedFlagsMask;
}

bool ShortcutRecorder::event(QEvent *event)
{
    // While recording every key is the recorder's, also one a window shortcut would take.
    if (event->type() == QEvent::ShortcutOverride && m_recording) {
        event->accept();
        return true;
    }
    return QQuickItem::event(event);
}

void ShortcutRecorder::refuse(const QString &title)
{
    if (const Beep &beep = replacedBeep())
        beep();
    else if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
    else if (m_keys)
        m_keys->bell();
    setTitle(title);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    const std::optional<quint32> keysym = m_keys ? m_keys->firstLevelKeysym(event->nativeScanCode()) : std::nullopt;
    if (!m_recording) {
        // What a focused button does with keys: Space presses it; the rest goes on.
        if (keysym == XK_space && !(modifierFlags(*event) & KeyChord::modifierMask)) {
            event->accept();
            beginRecording();
            return;
        }
        QQuickItem::keyPressEvent(event);
        return;
    }
    event->accept();
    // A modifier pressed on its way to a chord is no key of its own.
    if (keysym && KeySymbols::isModifierKeysym(*keysym))
        return;
    const std::optional<quint32> keyCode = keysym ? KeyCodeTable::keyCode(*keysym) : std::nullopt;

    if (keyCode == escapeKeyCode) {
        setRecording(false);
        setTitle(m_currentChord ? m_currentChord->displayText() : emptyTitle);
        setToolTip(cancelToolTip);
        return;
    }
    if (keyCode == deleteKeyCode || keyCode == forwardDeleteKeyCode) {
        setRecording(false);
        setCurrentChord(std::nullopt);
        setTitle(emptyTitle);
        Q_EMIT change(QVariant::fromValue(nullptr));
        return;
    }
    const quint64 flags = modifierFlags(*event);
    if (!(flags & KeyChord::modifierMask)) {
        refuse(addModifierTitle);
        return;
    }
    if (!keyCode) {
        // A chord of a key the hot keys cannot grab would never fire.
        refuse(m_title);
        return;
    }
    const KeyChord chord{*keyCode, flags};
    setRecording(false);
    setCurrentChord(chord);
    setTitle(chord.displayText());
    Q_EMIT change(QVariant::fromValue(chord));
}

#include "moc_ShortcutRecorder.cpp"
