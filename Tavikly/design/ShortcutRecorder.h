// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KeyChord.h"

#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class KeySymbols;
class QKeyEvent;

/*!
 * \brief A button that records one keyboard shortcut as a KeyChord.
 *
 * 118 by 28 in the TButton look (objectName "shortcut-recorder"). A click starts recording and
 * takes the keyboard focus; the next key decides:
 * - Escape (53), whatever the modifiers, cancels: the title goes back to the current chord's
 *   text or "Record", and the tooltip tells how to use the button.
 * - Backspace (51) or Delete (117), whatever the modifiers, clears: no current chord, "Record",
 *   and change(null).
 * - A key without Shift, Control, Alt or Super beeps and asks for a modifier ("Add a modifier");
 *   recording goes on.
 * - A key KeyCodeTable does not know beeps and recording goes on, so no chord is kept that the
 *   hot keys could not grab.
 * - Otherwise the chord is recorded: the key code is that of the key's first-level keysym (so
 *   Shift+1 is the 1 key), the flags are the held modifiers (Alt = option, Super = command, a
 *   keypad key 0x200000) with Caps Lock (0x10000) from the X state, masked with 0xFFFF0000.
 *   It becomes the current chord and its text the title, and change(chord) is emitted.
 * Pressing a modifier key alone changes nothing. While not recording, Space starts recording
 * (the focused button is pressed) and other keys are left to the items behind. While recording,
 * the window holds the keyboard, so that chords other programs or our own hot keys hold reach
 * it too, until another window becomes active. There is no time-out, and losing the focus does
 * not stop recording. The
 * owner sets the title shown before the first click. Keys are named by the keyboard installed
 * on the recorder's engine (DesignContext); without one no key is known. Main thread only.
 */
class ShortcutRecorder : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip NOTIFY toolTipChanged)
    //! What the chord is for, told to assistive technologies before the title; empty for the title alone.
    Q_PROPERTY(QString accessibleName READ accessibleName WRITE setAccessibleName NOTIFY accessibleNameChanged)
    Q_PROPERTY(bool isRecording READ isRecording WRITE setRecording NOTIFY isRecordingChanged)
    //! A KeyChord, or null when there is none.
    Q_PROPERTY(QVariant currentChord READ currentChordValue WRITE setCurrentChordValue NOTIFY currentChordChanged)

public:
    static constexpr quint32 escapeKeyCode = 53;
    static constexpr quint32 deleteKeyCode = 51;
    static constexpr quint32 forwardDeleteKeyCode = 117;
    static constexpr quint64 capsLock = 0x10000;
    static constexpr quint64 numericPad = 0x200000;
    //! The device-independent flag bits a chord keeps.
    static constexpr quint64 storedFlagsMask = 0xFFFF0000;

    static inline const QString recordingTitle = QStringLiteral("Type shortcut…");
    static inline const QString addModifierTitle = QStringLiteral("Add a modifier");
    static inline const QString emptyTitle = QStringLiteral("Record");
    static inline const QString cancelToolTip =
        QStringLiteral("Click, then type a shortcut. Press Delete to clear or Escape to cancel.");

    using Beep = std::function<void()>;

    explicit ShortcutRecorder(QQuickItem *parent = nullptr);
    ~ShortcutRecorder() override;

    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);
    [[nodiscard]] QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &toolTip);
    [[nodiscard]] QString accessibleName() const { return m_accessibleName; }
    void setAccessibleName(const QString &name);
    [[nodiscard]] bool isRecording() const { return m_recording; }
    void setRecording(bool recording);
    [[nodiscard]] std::optional<KeyChord> currentChord() const { return m_currentChord; }
    void setCurrentChord(const std::optional<KeyChord> &chord);
    [[nodiscard]] QVariant currentChordValue() const;
    void setCurrentChordValue(const QVariant &chord);

    //! The button's action: starts recording, shows "Type shortcut…" and takes the focus.
    Q_INVOKABLE void beginRecording();
    //! The owner's chord (a KeyChord, or null) as current, titled by its text or "Record"; ignored while recording.
    Q_INVOKABLE void showChord(const QVariant &chord);

    //! The sound of a refused key; QApplication::beep (else the keyboard's bell) unless replaced. Returns the previous one.
    static Beep setBeep(Beep beep);

    //! The stored flags of \a event's modifiers and X state, masked as a chord keeps them.
    [[nodiscard]] static quint64 modifierFlags(const QKeyEvent &event);

Q_SIGNALS:
    void titleChanged();
    void toolTipChanged();
    void accessibleNameChanged();
    void isRecordingChanged();
    void currentChordChanged();
    //! A chord was recorded (a KeyChord), or the shortcut was cleared (null).
    void change(const QVariant &chord);

protected:
    void componentComplete() override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void makeFace();
    void refuse(const QString &title);
    //! Grabs the keyboard for the recorder's window, or lets it go.
    void holdKeyboard(bool hold);

    KeySymbols *m_keys = nullptr;
    QString m_title = emptyTitle;
    QString m_toolTip;
    QString m_accessibleName;
    bool m_recording = false;
    std::optional<KeyChord> m_currentChord;
    QMetaObject::Connection m_windowWatch;
};
