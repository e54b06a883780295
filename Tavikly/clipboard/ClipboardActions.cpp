// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardActions.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "AppState.h"
#include "ClipboardService.h"
#include "ModuleRegistry.h"
#include "TavikError.h"

#include "errors/DescribedError.h"

namespace
{
void showError(AppServices &environment, const QString &message)
{
    environment.state().showBanner(message, AppBanner::Style::error);
}
} // namespace

std::optional<bool> ClipboardActions::copyBack(AppServices &environment, const QUuid &id, bool paste)
{
    try {
        return environment.service<ClipboardService>().copy(id, paste);
    } catch (const TavikError &error) {
        showError(environment, error.message());
    } catch (const DescribedError &error) {
        showError(environment, error.description());
    } catch (const std::exception &error) {
        showError(environment, QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

void ClipboardActions::setMonitoring(AppServices &environment, bool enabled)
{
    AppSettings &settings = environment.settings();
    if (settings.clipboardMonitoringEnabled() == enabled)
        return;
    settings.setClipboardMonitoringEnabled(enabled);
    environment.modules().startRunningModules();
}

bool ClipboardActions::clearHistory(AppServices &environment)
{
    try {
        environment.service<ClipboardService>().clearHistory();
        return true;
    } catch (const TavikError &error) {
        showError(environment, error.message());
    } catch (const DescribedError &error) {
        showError(environment, error.description());
    }
    return false;
}
