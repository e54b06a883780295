// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonFileDefaults.h"

#include "files/PrivateFiles.h"
#include "files/UntrustedFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cmath>

// Holds settings in memory as typed values and mirrors them in one JSON file. Construction loads
// the file and sorts its entries into those that decode and those that do not; a change rewrites
// the whole file from both sets, so entries that could not be read survive. m_lastWriteSucceeded
// links the operations: while it is false, setValue() and remove() no longer skip changes that
// would make no difference, and synchronize() writes again. An emptied m_path marks a file that
// must not be written, and store() then fails without touching it.
Q_LOGGING_CATEGORY(lcDefaults, "tavikly.platform.defaults", QtInfoMsg)

namespace
{
// load() accepts this version alone; a file with another one is treated as unreadable.
constexpr int formatVersion = 1;
const QLatin1String formatName("com.zelmor.Tavik.defaults");

// Indexed by the numeric value of DefaultsKind in both directions, so the order must match the
// enumeration. The names are stored in the file: renaming one makes existing entries of that kind
// undecodable.
const char *const kindNames[] = {"boolean", "integer", "real", "string", "stringArray", "data", "dictionary"};

std::optional<DefaultsKind> kindFromName(const QString &name)
{
    for (int i = 0; i < int(std::size(kindNames)); ++i) {
        if (name == QLatin1String(kindNames[i]))
            return DefaultsKind(i);
    }
    return std::nullopt;
}

// JSON has no integers beyond 2^53, no non-finite reals and no negative zero, so those
// travel as strings.
QJsonValue encodeReal(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // -0.0 compares equal to 0, so only the sign bit tells them apart.
    if (v == 0 && std::signbit(v))
        return QStringLiteral("-0");
    return v;
}

std::optional<double> decodeReal(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    // Anything but a string gives an empty string here, matches none of the names and is refused;
    // so is a number written as a string, such as "1.5".
    const QString s = v.toString();
    if (s == QLatin1String("nan"))
        return std::nan("");
    if (s == QLatin1String("inf"))
        return INFINITY;
    if (s == QLatin1String("-inf"))
        return -INFINITY;
    if (s == QLatin1String("-0"))
        return -0.0;
    return std::nullopt;
}
} // namespace

QString JsonFileDefaults::standardPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/com.zelmor.Tavik/defaults.json");
}

JsonFileDefaults::JsonFileDefaults(const QString &path, Access access)
    : m_path(path)
    , m_access(access)
{
    load();
}

QJsonObject JsonFileDefaults::encode(const DefaultsValue &value)
{
    // Integers travel as decimal strings because a JSON number is read back as a double:
    // 9007199254740993 would return as 9007199254740992.
    QJsonValue encoded = std::visit(
        [](const auto &v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v;
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return encodeReal(v);
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else if constexpr (std::is_same_v<T, QStringList>)
                return QJsonArray::fromStringList(v);
            else if constexpr (std::is_same_v<T, QByteArray>)
                return QString::fromLatin1(v.toBase64());
            else
                return v;
        },
        value);
    // The kind is stored beside the value because the JSON type alone is ambiguous: integers,
    // strings and Base64 data are all JSON strings. The integer 42 becomes kind "integer" with
    // value "42".
    return QJsonObject{{QStringLiteral("kind"), QLatin1String(kindNames[int(kindOf(value))])}, {QStringLiteral("value"), encoded}};
}

std::optional<DefaultsValue> JsonFileDefaults::decode(const QJsonValue &entry)
{
    // An entry that is no object becomes an empty one, whose missing kind is then refused below.
    const QJsonObject object = entry.toObject();
    const auto kind = kindFromName(object.value(QLatin1String("kind")).toString());
    const QJsonValue v = object.value(QLatin1String("value"));
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case DefaultsKind::boolean:
        if (v.isBool())
            return v.toBool();
        break;
    case DefaultsKind::integer: {
        bool ok = false;
        // A bare JSON number yields an empty string here and fails to convert, so only the string
        // form that encode() writes is accepted.
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok)
            return n;
        break;
    }
    case DefaultsKind::real:
        if (const auto d = decodeReal(v))
            return *d;
        break;
    case DefaultsKind::string:
        if (v.isString())
            return v.toString();
        break;
    case DefaultsKind::stringArray: {
        if (!v.isArray())
            break;
        QStringList strings;
        for (const QJsonValue &element : v.toArray()) {
            // One element of another type refuses the whole list, so a shortened list never passes
            // for the stored one.
            if (!element.isString())
                return std::nullopt;
            strings.append(element.toString());
        }
        return strings;
    }
    case DefaultsKind::data: {
        if (!v.isString())
            break;
        // With this option a stray character makes decoding fail instead of being skipped, so
        // damaged data is kept as undecodable rather than read as something else.
        const auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return *decoded;
        break;
    }
    case DefaultsKind::dictionary:
        if (v.isObject())
            return v.toObject();
        break;
    }
    return std::nullopt;
}

void JsonFileDefaults::load()
{
    const UntrustedFile::Contents file = UntrustedFile::read(m_path, UntrustedFile::settingsLimit);
    using Status = UntrustedFile::Contents::Status;
    // Without a file there is nothing to load; m_path is kept, so a later store() writes there.
    if (file.status == Status::missing)
        return;
    if (file.status == Status::refused) {
        // Nothing this store wrote (a FIFO, a device, a huge file): it stays exactly as it is.
        qCCritical(lcDefaults, "Settings file %s is not read (%s); it is left as it is and %s", qPrintable(m_path),
                   qPrintable(file.reason), m_access == Access::readOnly ? "the defaults are used" : "settings will not be saved");
        // Clearing the path blocks every later write, and the false flag makes synchronize()
        // report it. The message above needs the path, so it is logged first.
        if (m_access == Access::readWrite) {
            m_lastWriteSucceeded = false;
            m_path.clear();
        }
        return;
    }

    QString problem;
    QJsonObject values;
    if (file.status == Status::failed) {
        problem = file.reason;
    } else {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &parseError);
        const QJsonObject root = document.object();
        // The checks go from the outside in and the first failure is the one reported. A missing
        // version reads as 0, which differs from 1, and is refused as unknown.
        if (parseError.error != QJsonParseError::NoError)
            problem = parseError.errorString();
        else if (!document.isObject() || root.value(QLatin1String("format")).toString() != formatName)
            problem = QStringLiteral("not a defaults file");
        else if (root.value(QLatin1String("version")).toInt() != formatVersion)
            problem = QStringLiteral("unknown version %1").arg(root.value(QLatin1String("version")).toVariant().toString());
        else if (!root.value(QLatin1String("values")).isObject())
            problem = QStringLiteral("no values");
        else
            values = root.value(QLatin1String("values")).toObject();
    }

    if (!problem.isEmpty()) {
        // A read-only store must not rename the file either, so this comes before moving it aside.
        if (m_access == Access::readOnly) {
            qCWarning(lcDefaults, "Settings file %s cannot be read (%s); it is left as it is and the defaults are used",
                      qPrintable(m_path), qPrintable(problem));
            return;
        }
        // Once the old file is out of the way, m_path is free for a new one and the next store()
        // cannot overwrite the unreadable content.
        m_movedAsidePath = PrivateFiles::moveAside(m_path, QStringLiteral("unreadable"));
        if (m_movedAsidePath.isEmpty()) {
            // Could not keep it aside: leave it where it is and never write over it.
            m_lastWriteSucceeded = false;
            qCCritical(lcDefaults, "Settings file %s cannot be read (%s) nor moved aside; settings will not be saved",
                       qPrintable(m_path), qPrintable(problem));
            m_path.clear();
        } else {
            qCCritical(lcDefaults, "Settings file %s cannot be read (%s); kept as %s, starting with defaults",
                       qPrintable(m_path), qPrintable(problem), qPrintable(m_movedAsidePath));
        }
        return;
    }

    // Each key lands in exactly one of the two maps. Entries that fail to decode keep their raw
    // JSON, so that store() can write them back as they were.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (const auto decoded = decode(it.value()))
            m_values.insert(it.key(), *decoded);
        else
            m_undecodable.insert(it.key(), it.value());
    }
    if (!m_undecodable.isEmpty())
        qCWarning(lcDefaults, "Settings file %s has %lld entries that cannot be read; they are kept unchanged: %s",
                  qPrintable(m_path), qlonglong(m_undecodable.size()), qPrintable(m_undecodable.keys().join(QLatin1String(", "))));
}

std::optional<DefaultsValue> JsonFileDefaults::value(const QString &key) const
{
    // A key whose entry could not be decoded also answers nothing, as if it had never been set.
    const auto it = m_values.constFind(key);
    return it == m_values.cend() ? std::nullopt : std::optional(*it);
}

void JsonFileDefaults::setValue(const QString &key, const DefaultsValue &value)
{
    // The settings write their keys again at every start: the file (and its fsync) only for a change.
    const auto stored = m_values.constFind(key);
    // After a failed write even an unchanged value goes on to store(), since the file may lack
    // what memory holds.
    if (m_lastWriteSucceeded && stored != m_values.cend() && storesAlike(*stored, value))
        return;
    // The new value replaces an entry that could not be decoded, which keeps the key in one map
    // only.
    m_undecodable.remove(key);
    m_values.insert(key, value);
    store();
}

void JsonFileDefaults::remove(const QString &key)
{
    // An undecodable entry counts as present, so removing its key does rewrite the file.
    if (m_lastWriteSucceeded && !m_values.contains(key) && !m_undecodable.contains(key))
        return;
    m_undecodable.remove(key);
    m_values.remove(key);
    store();
}

bool JsonFileDefaults::synchronize()
{
    // After a successful write the file already matches memory; otherwise the whole write is tried
    // again.
    return m_lastWriteSucceeded || store();
}

bool JsonFileDefaults::backingFileExists() const
{
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
}

bool JsonFileDefaults::store()
{
    // The values in memory stay usable; only saving fails, and without a call to
    // reportWriteFailure().
    if (m_path.isEmpty() || m_access == Access::readOnly) {
        m_lastWriteSucceeded = false;
        return false;
    }
    // Starts from the raw entries and lays the decoded ones over them, so both sets end up in the
    // file.
    QJsonObject values = m_undecodable;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it)
        values.insert(it.key(), encode(it.value()));
    const QJsonObject root{{QStringLiteral("format"), formatName}, {QStringLiteral("version"), formatVersion}, {QStringLiteral("values"), values}};

    // Settings linked into place (dotfiles kept in version control) stay linked.
    QString error;
    // The result is remembered, so a failure leaves the next setValue(), remove() or synchronize()
    // to try again with everything in memory.
    m_lastWriteSucceeded = PrivateFiles::writeAtomicallyThroughLink(m_path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error);
    if (!m_lastWriteSucceeded) {
        qCCritical(lcDefaults, "Settings could not be saved: %s", qPrintable(error));
        reportWriteFailure(error);
    }
    return m_lastWriteSucceeded;
}
