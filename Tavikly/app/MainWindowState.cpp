// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowState.h"

#include "AppLog.h"

#include "files/PrivateFiles.h"
#include "files/UntrustedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace
{
// The place takes a few dozen bytes; anything much larger is not ours.
constexpr qint64 maximumFileSize = 4096;

// Gives the value under key as an int only when it is a JSON number, whole, and within minimum to
// maximum, both included. A missing key, a string or 12.5 gives nothing, and load() then drops the
// whole place.
std::optional<int> wholeNumber(const QJsonObject &object, const char *key, int minimum, int maximum)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested while the value is still a double, because converting one that an int
    // cannot hold, such as 1e10, is undefined behaviour.
    if (!std::isfinite(number) || number != std::floor(number) || number < minimum || number > maximum)
        return std::nullopt;
    return int(number);
}
} // namespace

QString MainWindowState::standardPath()
{
    // XDG: a relative XDG_STATE_HOME is to be ignored.
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable reads as empty, so it takes the home folder's default too.
    if (stateHome.isEmpty() || !QDir::isAbsolutePath(stateHome))
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/com.zelmor.Tavik/main-window.json");
}

MainWindowState::MainWindowState(QString path)
    : m_path(std::move(path))
{
}

std::optional<MainWindowFrame> MainWindowState::load() const
{
    const UntrustedFile::Contents file = UntrustedFile::read(m_path, maximumFileSize);
    if (!file.isRead()) {
        // A missing file is normal before the first save, so it alone goes unlogged.
        if (file.status != UntrustedFile::Contents::Status::missing)
            qCWarning(tavikAppLog, "Main window place not read from %s: %s", qPrintable(m_path), qPrintable(file.reason));
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes);
    // Text that fails to parse gives a null document, so this turns away malformed JSON as well as
    // a top-level array.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Positions may be negative, since a frame can start left of or above the origin; sizes start
    // at 1.
    const auto x = wholeNumber(object, "x", -maximumExtent, maximumExtent);
    const auto y = wholeNumber(object, "y", -maximumExtent, maximumExtent);
    const auto width = wholeNumber(object, "width", 1, maximumExtent);
    const auto height = wholeNumber(object, "height", 1, maximumExtent);
    const QJsonValue maximized = object.value(QLatin1String("maximized"));
    // An absent "maximized" is accepted and reads as false below, but one of another type, such as
    // 1, rejects the whole place.
    if (!x || !y || !width || !height || !(maximized.isBool() || maximized.isUndefined()))
        return std::nullopt;
    return MainWindowFrame{QPoint(*x, *y), QSize(*width, *height), maximized.toBool(false)};
}

bool MainWindowState::save(const MainWindowFrame &frame, QString *error) const
{
    if (!PrivateFiles::ensureDirectory(QFileInfo(m_path).absolutePath(), error))
        return false;
    // The keys must match those load() looks up.
    const QJsonObject object{{QStringLiteral("x"), frame.framePosition.x()},
                             {QStringLiteral("y"), frame.framePosition.y()},
                             {QStringLiteral("width"), frame.contentSize.width()},
                             {QStringLiteral("height"), frame.contentSize.height()},
                             {QStringLiteral("maximized"), frame.maximized}};
    return PrivateFiles::writeAtomically(m_path, QJsonDocument(object).toJson(QJsonDocument::Compact), error);
}
