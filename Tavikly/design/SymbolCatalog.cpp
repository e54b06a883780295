// SPDX-License-Identifier: GPL-3.0-or-later
#include "SymbolCatalog.h"

#include "DrawnSymbol.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QLoggingCategory>

// Translates the dotted symbol names used by the views into Material Icons ligatures and sets up
// the fonts that draw them. Lookups read one constant table and keep no state. QML gets at them
// through a single static instance, while C++ can call the static functions directly.
// loadDesignFonts() has to run before a ligature can appear as a picture, since until then the
// icon font is not registered by this code. Unknown names and a font that fails to load are both
// reported in the logging category declared here.
Q_LOGGING_CATEGORY(lcSymbols, "tavikly.design.symbols", QtInfoMsg)

namespace {

// An absolute path to an installed system font: the file is read at run time and is not built into
// the program.
const char *const iconFontPath = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Sorted by symbol name. Every symbol the views are described with has an entry, also those
// of views still to come.
constexpr std::pair<const char *, const char *> table[] = {
    {"accessibility", "accessibility"},
    {"app", "apps"},
    {"app.badge.checkmark", "verified"},
    {"app.badge.plus", "add_box"},
    {"app.fill", "apps"},
    {"arrow.clockwise", "refresh"},
    {"arrow.down.circle", "arrow_circle_down"},
    {"arrow.down.doc", "file_download"},
    {"arrow.down.right.and.arrow.up.left", "fullscreen_exit"},
    {"arrow.left.to.line", "first_page"},
    {"arrow.right.to.line", "last_page"},
    {"arrow.up.left.and.arrow.down.right", "fullscreen"},
    {"arrow.uturn.backward", "undo"},
    {"backward.fill", "skip_previous"},
    {"calendar", "calendar_today"},
    {"camera", "videocam"},
    {"camera.fill", "videocam"},
    {"capsule.tophalf.filled", "web_asset"},
    {"checkmark", "check"},
    {"checkmark.circle.fill", "check_circle"},
    {"checkmark.shield", "verified_user"},
    {"checkmark.shield.fill", "verified_user"},
    {"chevron.left", "chevron_left"},
    {"chevron.right", "chevron_right"},
    {"chevron.up", "expand_less"},
    {"circle.dashed", "radio_button_unchecked"},
    {"circle.fill", "circle"},
    {"circle.grid.cross", "grid_view"},
    {"circle.grid.cross.fill", "grid_view"},
    {"circle.lefthalf.filled", "contrast"},
    {"clipboard", "content_paste"},
    {"clipboard.fill", "content_paste"},
    {"clock", "schedule"},
    {"command", "keyboard_command_key"},
    {"cursorarrow.click", "ads_click"},
    {"doc", "description"},
    {"doc.fill", "description"},
    {"doc.on.clipboard", "input"},
    {"doc.on.doc", "content_copy"},
    {"dot.radiowaves.left.and.right", "wifi_tethering"},
    {"exclamationmark.triangle", "warning_amber"},
    {"exclamationmark.triangle.fill", "warning"},
    {"externaldrive", "storage"},
    {"eye.slash", "visibility_off"},
    {"finder", "folder_open"},
    {"folder", "folder"},
    {"folder.badge.plus", "create_new_folder"},
    {"folder.fill", "folder"},
    {"forward.fill", "skip_next"},
    {"gearshape", "settings"},
    {"gearshape.fill", "settings"},
    {"globe", "language"},
    {"globe.badge.chevron.backward", "public"},
    {"hand.draw", "gesture"},
    {"hand.raised", "pan_tool"},
    {"info.circle.fill", "info"},
    {"inset.filled.bottomleading.rectangle", "south_west"},
    {"inset.filled.bottomtrailing.rectangle", "south_east"},
    {"inset.filled.leadinghalf.trailinghalf.rectangle", "vertical_split"},
    {"inset.filled.leadingthird.rectangle", "border_left"},
    {"inset.filled.leftthird.middlethird.rightthird.rectangle", "view_column"},
    {"inset.filled.topleading.rectangle", "north_west"},
    {"inset.filled.toptrailing.rectangle", "north_east"},
    {"inset.filled.trailinghalf.leadinghalf.rectangle", "view_sidebar"},
    {"inset.filled.trailingthird.rectangle", "border_right"},
    {"key.fill", "vpn_key"},
    {"keyboard", "keyboard"},
    {"link", "link"},
    {"lock.shield", "security"},
    {"lock.shield.fill", "security"},
    {"macwindow", "desktop_windows"},
    {"magnifyingglass", "search"},
    {"menubar.rectangle", "web"},
    {"minus.circle", "remove_circle_outline"},
    {"music.note", "music_note"},
    {"pause.fill", "pause"},
    {"person.crop.rectangle.stack", "recent_actors"},
    {"photo", "photo"},
    {"pin", "push_pin"},
    {"pin.fill", "push_pin"},
    {"pin.slash", "location_off"},
    {"play.circle", "play_circle_outline"},
    {"play.fill", "play_arrow"},
    {"plus", "add"},
    {"plus.shield", "add_moderator"},
    {"power", "power_settings_new"},
    {"questionmark.circle", "help_outline"},
    {"record.circle", "radio_button_checked"},
    {"rectangle.3.group", "view_quilt"},
    {"rectangle.bottomhalf.inset.filled", "align_vertical_bottom"},
    {"rectangle.center.inset.filled", "center_focus_strong"},
    {"rectangle.inset.filled.and.person.filled", "video_camera_front"},
    {"rectangle.leadinghalf.inset.filled", "align_horizontal_left"},
    {"rectangle.stack", "layers"},
    {"rectangle.stack.fill", "layers"},
    {"rectangle.tophalf.inset.filled", "align_vertical_top"},
    {"rectangle.trailinghalf.inset.filled", "align_horizontal_right"},
    {"sparkles", "auto_awesome"},
    {"square.grid.2x2", "dashboard"},
    {"square.stack.3d.up", "workspaces"},
    {"stethoscope", "medical_services"},
    {"text.alignleft", "format_align_left"},
    {"textformat", "text_fields"},
    {"trash", "delete"},
    {"tray", "inbox"},
    {"tray.and.arrow.down", "move_to_inbox"},
    {"tray.full", "all_inbox"},
    {"tray.full.fill", "all_inbox"},
    {"xmark", "close"},
    {"xmark.circle.fill", "cancel"},
};

} // namespace

// Text that shows a ligature must be set in this family, and the string has to match the family
// name stored in the font file for Qt to find it.
QString SymbolCatalog::fontFamily()
{
    return QStringLiteral("Material Icons");
}

// Independent of the table: ligature() does not ask this first, so a caller that supports outline
// symbols checks here before using the ligature.
bool SymbolCatalog::isDrawn(const QString &symbol)
{
    return DrawnSymbol::isDrawn(symbol);
}

// Compares the whole name, case included. For example "gearshape.fill" gives "settings", while
// "Gearshape.fill" gives an empty string and a warning.
QString SymbolCatalog::ligature(const QString &symbol)
{
    // A linear scan from the top, so the result does not rely on the table being sorted. If a name
    // were entered twice, the first entry would win.
    for (const auto &[name, ligature] : table) {
        if (symbol == QLatin1String(name))
            return QString::fromLatin1(ligature);
    }
    // The name is logged on every failed call, so a view that keeps asking for a missing symbol
    // repeats the warning.
    qCWarning(lcSymbols) << "no symbol for" << symbol;
    return {};
}

// The span refers to the constant table itself, so it stays valid for the life of the process and
// nothing is copied.
std::span<const std::pair<const char *, const char *>> SymbolCatalog::entries()
{
    return table;
}

// The QML engine calls this factory to obtain the singleton, since the constructor is private.
// Each call returns the same object.
SymbolCatalog *SymbolCatalog::create(QQmlEngine *, QJSEngine *)
{
    static SymbolCatalog catalog;
    // Without this the engine would take ownership of the object it receives and delete it on
    // shutdown, which must not happen to a static variable.
    QJSEngine::setObjectOwnership(&catalog, QJSEngine::CppOwnership);
    return &catalog;
}

bool loadDesignFonts()
{
    // The lambda runs on the first call only. Later calls return the stored result, so a failed
    // load is not tried again before the next start.
    static const bool loaded = [] {
        // Set before the icon font is loaded, so the text font and its size of 13 pixels apply
        // even when that load fails.
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(13);
        QGuiApplication::setFont(font);
        // Qt returns a font id from 0 upwards on success and -1 on failure.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(iconFontPath)) < 0) {
            qCWarning(lcSymbols) << "cannot load the icon font" << iconFontPath;
            return false;
        }
        return true;
    }();
    return loaded;
}

#include "moc_SymbolCatalog.cpp"
