// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuickTemplatesLibrary.h"

#include <QObject>

#include <dlfcn.h>

// Qt Quick's hook for the shortcut context of its items (qquickshortcut.cpp), exported for the
// templates' plugin, which installs the templates' matcher through it.
using ShortcutContextMatcher = bool (*)(QObject *, Qt::ShortcutContext);
void qt_quick_set_shortcut_context_matcher(ShortcutContextMatcher matcher);

namespace
{
// QQuickShortcutContext::matcher(QObject *, Qt::ShortcutContext): the library has no public
// header for it, and is not linked, so it is looked up by its symbol.
constexpr char matcherSymbol[] = "_ZN21QQuickShortcutContext7matcherEP7QObjectN2Qt15ShortcutContextE";
}

QuickTemplatesLibrary::QuickTemplatesLibrary()
    : m_loading([this] {
        // Its static set-up registers the module's types for the loader to find.
        m_library = dlopen(TAVIK_QUICK_TEMPLATES_LIBRARY, RTLD_NOW);
        if (!m_library)
            m_error = dlerror();
    })
{
}

QuickTemplatesLibrary::~QuickTemplatesLibrary()
{
    if (m_loading.joinable())
        m_loading.join();
}

bool QuickTemplatesLibrary::install()
{
    if (m_loading.joinable())
        m_loading.join();
    if (!m_library)
        return false;
    auto matcher = reinterpret_cast<ShortcutContextMatcher>(dlsym(m_library, matcherSymbol));
    if (!matcher) {
        m_error = std::string("the library has no shortcut matcher: ") + dlerror();
        return false;
    }
    qt_quick_set_shortcut_context_matcher(matcher);
    return true;
}
