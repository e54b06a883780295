// SPDX-License-Identifier: GPL-3.0-or-later
#include "FontFiles.h"

#include <fontconfig/fontconfig.h>

void FontFiles::leaveOutWebFonts()
{
    static constexpr char rule[] = "<fontconfig><selectfont><rejectfont>"
                                   "<glob>*.woff</glob><glob>*.woff2</glob>"
                                   "</rejectfont></selectfont></fontconfig>";
    // The user's configuration as fontconfig would load it, with the rule added before the fonts
    // are listed; Qt then finds it in place and lists no font again.
    FcConfig *config = FcInitLoadConfig();
    if (!config)
        return;
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rule), FcFalse);
    if (FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    FcConfigDestroy(config);
}
