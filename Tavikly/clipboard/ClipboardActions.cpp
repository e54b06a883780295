// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardActions.h"

#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardService.h"
#include "TavikError.h"

#include "errors/DescribedError.h"

namespace
{
void showError(AppState &state, const QString &message)
{
    state.showBanner(message, AppBanner::Style::error);
}
} // namespace

std::optional<bool> ClipboardActions::copyBack(ClipboardService &clipboard, AppState &state, const QUuid &id, bool paste)
{
    try {
        return clipboard.copy(id, paste);
    } catch (const TavikError &error) {
        showError(state, error.message());
    } catch (const DescribedError &error) {
        showError(state, error.description());
    } catch (const std::exception &error) {
        showError(state, QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

void ClipboardActions::setMonitoring(AppSettings &settings, bool enabled, const std::function<void()> &startRunningModules)
{
    if (settings.clipboardMonitoringEnabled() == enabled) {
        // Resuming with the setting on already: capture stopped for want of the key or on a
        // failure, and starting the modules again asks for the key and restarts capture.
        if (enabled && startRunningModules)
            startRunningModules();
        return;
    }
    settings.setClipboardMonitoringEnabled(enabled);
    if (startRunningModules)
        startRunningModules();
}

bool ClipboardActions::clearHistory(ClipboardService &clipboard, AppState &state)
{
    try {
        clipboard.clearHistory();
        return true;
    } catch (const TavikError &error) {
        showError(state, error.message());
    } catch (const DescribedError &error) {
        showError(state, error.description());
    }
    return false;
}
