// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeAccessibility.h"

#include <algorithm>
#include <cmath>

// Plays a desktop out of two lists, applications and windows, the latter kept front to back. Tests
// fill and change them through the helpers; the overridden calls then look their target up by pid
// or window id, answer from its fields, and return an AXError code for what is gone, unreadable or
// scripted to fail. Writes, actions and quit requests are recorded before they are checked, so
// refused ones count too. References and pointers handed out lead into the lists, so they hold
// only until the next addition, removal or raise.
FakeAccessibility::Application &FakeAccessibility::addApplication(qint32 pid, const QString &name, bool regular)
{
    Application application;
    application.info = RunningApplication{pid, QStringLiteral("org.example.") + name, name, regular};
    applications.append(application);
    return applications.last();
}

// Neither number is checked: of two windows with one id, window() finds only the front one.
FakeAccessibility::Window &FakeAccessibility::addWindow(quint64 id, qint32 pid, const QString &title, const Rect &frame, bool atBack)
{
    Window window;
    window.id = id;
    window.processIdentifier = pid;
    window.title = title;
    window.frame = frame;
    if (atBack) {
        windows.append(window);
        return windows.last();
    }
    windows.prepend(window);
    return windows.first();
}

FakeAccessibility::Window *FakeAccessibility::window(quint64 id)
{
    for (Window &w : windows) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

FakeAccessibility::Application *FakeAccessibility::application(qint32 pid)
{
    for (Application &a : applications) {
        if (a.info.processIdentifier == pid)
            return &a;
    }
    return nullptr;
}

// The element carries numbers, not a pointer, so it outlives reordering of the list; once its
// window is removed, reads and writes through it answer invalidUIElement.
AXElement FakeAccessibility::elementOf(const Window &window)
{
    return AXElement{AXElement::Kind::window, window.processIdentifier, window.id};
}

// The front pid is stored before the signal, so a slot already reads the new state. A pid without
// an application is stored too, but announces nothing. The window order stays as it was.
void FakeAccessibility::activate(qint32 pid)
{
    frontmost = pid;
    if (const Application *app = application(pid))
        Q_EMIT applicationActivated(app->info);
}

// Slots run before the caller gets the reference: they see the application without anything the
// caller sets on it afterwards.
FakeAccessibility::Application &FakeAccessibility::launch(qint32 pid, const QString &name)
{
    Application &added = addApplication(pid, name);
    Q_EMIT applicationsChanged();
    return added;
}

void FakeAccessibility::quit(qint32 pid)
{
    applications.removeIf([pid](const Application &app) { return app.info.processIdentifier == pid; });
    windows.removeIf([pid](const Window &window) { return window.processIdentifier == pid; });
    // No other application moves to the front; frontmostApplication() answers nullopt until one is
    // activated.
    if (frontmost == pid)
        frontmost.reset();
    Q_EMIT applicationsChanged();
}

void FakeAccessibility::setHidden(quint64 windowID, bool hidden)
{
    if (Window *found = window(windowID))
        found->minimized = hidden;
    Q_EMIT applicationsChanged();
}

// Counts refused and ignored writes as well. After writes of AXSize, AXPosition and AXSize it
// gives 2 for "AXSize" and 3 for an empty attribute.
int FakeAccessibility::writeCount(const QString &attribute) const
{
    return int(std::count_if(writes.begin(), writes.end(), [&](const Write &w) { return attribute.isEmpty() || w.attribute == attribute; }));
}

AXElement FakeAccessibility::createApplication(qint32 processIdentifier)
{
    return AXElement{AXElement::Kind::application, processIdentifier, 0};
}

int FakeAccessibility::setMessagingTimeout(const AXElement &element, double seconds)
{
    // Elements of any kind but window, buttons included, are filed under their process; a later
    // timeout for the same key replaces the earlier one.
    const QString key = element.kind == AXElement::Kind::window ? QStringLiteral("window:%1").arg(element.window)
                                                                : QStringLiteral("app:%1").arg(element.processIdentifier);
    timeouts.insert(key, seconds);
    return AXError::success;
}

int FakeAccessibility::copyAttributeValue(const AXElement &element, const QString &attribute, AXValue &value)
{
    ++reads;
    // Cleared first, so a failed read never leaves the caller's old value in place.
    value = std::monostate{};
    if (element.kind == AXElement::Kind::application) {
        Application *app = application(element.processIdentifier);
        if (!app)
            return AXError::invalidUIElement;
        if (attribute == QLatin1String("AXWindows")) {
            // Windows with listed off are included, since that flag only affects windowList(). An
            // application without windows gives an empty list and success.
            QList<AXElement> list;
            for (const Window &w : windows) {
                if (w.processIdentifier == element.processIdentifier)
                    list.append(elementOf(w));
            }
            value = list;
            return AXError::success;
        }
        if (attribute == QLatin1String("AXFocusedWindow")) {
            // The focused id may name a window that has been removed; this reads as noValue, like
            // no focus at all.
            const Window *w = app->focusedWindow ? window(*app->focusedWindow) : nullptr;
            if (!w)
                return AXError::noValue;
            value = elementOf(*w);
            return AXError::success;
        }
        if (attribute == QLatin1String("AXEnhancedUserInterface")) {
            if (!app->enhancedUserInterface)
                return AXError::attributeUnsupported;
            value = *app->enhancedUserInterface;
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    // A close button carries its window's id, so reads on it are answered from that window.
    Window *w = window(element.window);
    if (!w)
        return AXError::invalidUIElement;
    // Overrides come before the window's own fields, even before frameUnreadable, and also serve
    // attributes unknown below. An override holding monostate scripts noValue.
    if (w->overrides.contains(attribute)) {
        value = w->overrides.value(attribute);
        return std::holds_alternative<std::monostate>(value) ? AXError::noValue : AXError::success;
    }
    if (attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) {
        if (w->frameUnreadable)
            return AXError::cannotComplete;
        if (attribute == QLatin1String("AXPosition"))
            value = Point{w->frame.minX(), w->frame.minY()};
        else
            value = Size{w->frame.width(), w->frame.height()};
    } else if (attribute == QLatin1String("AXRole")) {
        value = w->role;
    } else if (attribute == QLatin1String("AXTitle")) {
        if (!w->title)
            return AXError::noValue;
        value = *w->title;
    } else if (attribute == QLatin1String("AXFullScreen")) {
        value = w->fullScreen;
    } else if (attribute == QLatin1String("AXMinimized")) {
        value = w->minimized;
    } else if (attribute == QLatin1String("AXSubrole") && w->subrole) {
        // The condition includes the field, so an absent subrole ends in attributeUnsupported,
        // whereas an absent title gives noValue.
        value = *w->subrole;
    } else if (attribute == QLatin1String("AXIdentifier") && w->identifier) {
        value = *w->identifier;
    } else if (attribute == QLatin1String("AXCloseButton")) {
        if (!w->closable)
            return AXError::noValue;
        value = AXElement{AXElement::Kind::button, w->processIdentifier, w->id};
    } else if (attribute == QLatin1String("AXMain") || attribute == QLatin1String("AXFocused")) {
        const Application *app = application(w->processIdentifier);
        // True only for the focused window of the application in front; an application behind
        // keeps its focusedWindow, yet its windows read false.
        value = app && app->focusedWindow == w->id && frontmost == w->processIdentifier;
    } else {
        return AXError::attributeUnsupported;
    }
    return AXError::success;
}

int FakeAccessibility::setAttributeValue(const AXElement &element, const QString &attribute, const AXValue &value)
{
    writes.append(Write{element, attribute, value});
    if (element.kind == AXElement::Kind::application) {
        Application *app = application(element.processIdentifier);
        if (!app)
            return AXError::invalidUIElement;
        // Only an attribute that already has a value can be written; an absent one stays
        // unsupported.
        if (attribute == QLatin1String("AXEnhancedUserInterface") && app->enhancedUserInterface && std::holds_alternative<bool>(value)) {
            app->enhancedUserInterface = std::get<bool>(value);
            return AXError::success;
        }
        return AXError::attributeUnsupported;
    }
    Window *w = window(element.window);
    if (!w)
        return AXError::invalidUIElement;
    // Each write of the attribute uses up one code, and a success entry lets that write go on.
    // With cannotComplete, success, cannotComplete queued, the first and third writes fail and the
    // second takes effect.
    if (auto errors = w->writeErrors.find(attribute); errors != w->writeErrors.end() && !errors->isEmpty()) {
        const int code = errors->takeFirst();
        if (code != AXError::success)
            return code;
    }
    if (attribute == QLatin1String("AXMinimized")) {
        // The value must hold a bool, as std::get throws on another type.
        w->minimized = std::get<bool>(value);
        return AXError::success;
    }
    if (attribute == QLatin1String("AXMain") || attribute == QLatin1String("AXFocused")) {
        // Moves the focus and the front application whatever the value, without emitting
        // applicationActivated or changing the window order.
        if (Application *app = application(w->processIdentifier)) {
            app->focusedWindow = w->id;
            frontmost = w->processIdentifier;
        }
        return AXError::success;
    }
    if (attribute == QLatin1String("AXFullScreen")) {
        w->fullScreen = std::get<bool>(value);
        return AXError::success;
    }
    // Placed after the minimised, focus and full-screen writes, so those still take effect;
    // position and size are the ones swallowed.
    if (w->ignoresWrites)
        return AXError::success;
    if (attribute == QLatin1String("AXPosition")) {
        const Point p = std::get<Point>(value);
        w->frame = Rect(p.x, p.y, w->frame.width(), w->frame.height());
        return AXError::success;
    }
    if (attribute == QLatin1String("AXSize")) {
        const Size s = std::get<Size>(value);
        // Kept to the minimum, then cut down to whole steps above it.
        const double width = std::max(s.width, w->minimumSize.width);
        const double height = std::max(s.height, w->minimumSize.height);
        // With a minimum of 100 and steps of 30, a width of 175 gives 100 + floor(75 / 30) * 30 =
        // 160, and 80 is first raised to 100. Increments must be above zero because they divide.
        const double steppedWidth = w->minimumSize.width + std::floor((width - w->minimumSize.width) / w->increment.width) * w->increment.width;
        const double steppedHeight = w->minimumSize.height + std::floor((height - w->minimumSize.height) / w->increment.height) * w->increment.height;
        w->frame = Rect(w->frame.minX(), w->frame.minY(), steppedWidth, steppedHeight);
        return AXError::success;
    }
    return AXError::attributeUnsupported;
}

Size FakeAccessibility::sizeIncrement(const AXElement &element)
{
    const Window *w = window(element.window);
    return w ? w->increment : Size{1, 1};
}

std::optional<RunningApplication> FakeAccessibility::frontmostApplication()
{
    if (!frontmost)
        return std::nullopt;
    const Application *app = application(*frontmost);
    return app ? std::optional(app->info) : std::nullopt;
}

std::optional<RunningApplication> FakeAccessibility::runningApplication(qint32 processIdentifier)
{
    const Application *app = application(processIdentifier);
    return app ? std::optional(app->info) : std::nullopt;
}

std::optional<QList<WindowListEntry>> FakeAccessibility::windowList()
{
    // An unavailable list is nullopt, distinct from the empty list of a desktop without windows.
    if (!windowListAvailable)
        return std::nullopt;
    QList<WindowListEntry> entries;
    for (const Window &w : windows) {
        if (!w.listed)
            continue;
        // Minimised windows stay in the list, flagged off screen unless onscreen says otherwise.
        entries.append(WindowListEntry{w.layer, w.processIdentifier, w.listedBounds.value_or(w.frame), qint64(w.id),
                                       w.listedName ? w.listedName : w.title, w.alpha, w.onscreen.value_or(!w.minimized)});
    }
    return entries;
}

QList<RunningApplication> FakeAccessibility::runningApplications()
{
    QList<RunningApplication> running;
    for (const Application &app : applications)
        running.append(app.info);
    // Sorted by pid, so callers cannot learn the launch order from it.
    std::stable_sort(running.begin(), running.end(),
                     [](const RunningApplication &a, const RunningApplication &b) { return a.processIdentifier < b.processIdentifier; });
    return running;
}

int FakeAccessibility::performAction(const AXElement &element, const QString &action)
{
    actions.append(Action{element, action});
    Window *w = window(element.window);
    if (!w || element.kind == AXElement::Kind::application || element.kind == AXElement::Kind::none)
        return AXError::invalidUIElement;
    // Works like writeErrors: one code per call, and success lets the action run.
    if (auto errors = w->actionErrors.find(action); errors != w->actionErrors.end() && !errors->isEmpty()) {
        const int code = errors->takeFirst();
        if (code != AXError::success)
            return code;
    }
    if (element.kind == AXElement::Kind::window && action == QLatin1String("AXRaise")) {
        // Copied because removeIf() destroys the window w points to. Raising changes the order
        // only, not the focus or the front application.
        const Window raised = *w;
        windows.removeIf([&](const Window &other) { return other.id == raised.id; });
        windows.prepend(raised);
        return AXError::success;
    }
    // The press is only acknowledged; the window stays in the list.
    if (element.kind == AXElement::Kind::button && action == QLatin1String("AXPress"))
        return AXError::success;
    return AXError::attributeUnsupported;
}

std::optional<QImage> FakeAccessibility::applicationIcon(qint32 processIdentifier)
{
    const Application *app = application(processIdentifier);
    return app ? app->icon : std::nullopt;
}

bool FakeAccessibility::terminateApplication(qint32 processIdentifier)
{
    // Only records the request: the application and its windows remain until the test calls
    // quit().
    terminated.append(processIdentifier);
    const Application *app = application(processIdentifier);
    return app && app->quits;
}

#include "moc_FakeAccessibility.cpp"
