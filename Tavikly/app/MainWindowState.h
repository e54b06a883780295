// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

//! Where the main window was while it was neither maximised nor minimised, and whether it was maximised.
struct MainWindowFrame {
    //! The outer frame's top-left corner, in root coordinates.
    QPoint framePosition;
    //! The content's size, without the window manager's frame.
    QSize contentSize;
    bool maximized = false;

    bool operator==(const MainWindowFrame &) const = default;
};

/*!
 * \brief The main window's place, kept between runs in a private file.
 *
 * One small JSON object in $XDG_STATE_HOME/com.zelmor.Tavik/main-window.json (0600 in a 0700
 * folder, replaced in one rename). A file that is missing, unreadable, malformed or out of range
 * reads as nothing, so the window opens at its default place; it is replaced at the next save.
 * It is read as a file from outside (UntrustedFile): a FIFO or device there, or a file of more
 * than 4 KiB, is not read (a log line says why).
 */
class MainWindowState
{
public:
    //! Largest width or height kept, and the range of positions, in pixels.
    static constexpr int maximumExtent = 32767;

    //! The file's usual place.
    static QString standardPath();

    explicit MainWindowState(QString path = standardPath());

    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] std::optional<MainWindowFrame> load() const;
    //! Writes \a frame; false, with \a error set, when the file cannot be written.
    bool save(const MainWindowFrame &frame, QString *error = nullptr) const;

private:
    QString m_path;
};
