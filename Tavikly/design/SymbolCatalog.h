// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <span>
#include <utility>

class QJSEngine;
class QQmlEngine;

/*!
 * \brief The symbols the views draw: each symbol name to a Material Icons ligature.
 *
 * Symbol names keep the dotted names the views are described with ("rectangle.3.group"); the
 * ligature is the icon font's name for the closest picture. Code names a symbol in a field,
 * property or argument called systemImage or symbol…, so a test can find every name in use
 * and check that it has an entry. QML reaches the table as the singleton "SymbolCatalog".
 */
class SymbolCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    //! The icon font's family; loadDesignFonts() registers it.
    static QString fontFamily();
    //! The ligature that draws \a symbol, or an empty string when the catalogue has none.
    Q_INVOKABLE static QString ligature(const QString &symbol);
    //! Whether \a symbol is drawn in outline (DrawnSymbol) rather than by its ligature.
    Q_INVOKABLE static bool isDrawn(const QString &symbol);
    //! Every entry: symbol name and ligature.
    static std::span<const std::pair<const char *, const char *>> entries();

    static SymbolCatalog *create(QQmlEngine *, QJSEngine *);

private:
    SymbolCatalog() = default;
};

/*!
 * \brief Registers the icon font and makes Inter the application font.
 *
 * Call once after the application object exists. Returns false, with a warning, when the icon
 * font cannot be loaded; symbols then draw as their ligature text.
 */
bool loadDesignFonts();
