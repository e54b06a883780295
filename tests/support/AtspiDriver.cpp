// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"

#include "TestTime.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace
{
// The object reference AT-SPI hands out: (so).
struct Reference {
    QString service;
    QDBusObjectPath path;
};

// Writes the two fields as one D-Bus structure. Without beginStructure() and endStructure() they
// would go out as two separate values and not match (so).
QDBusArgument &operator<<(QDBusArgument &argument, const Reference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

// Reads the fields in the order they are written above; the two operators have to change together.
const QDBusArgument &operator>>(const QDBusArgument &argument, Reference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}
} // namespace

// Has to stand outside any namespace and before the type is first used as a meta type, which is
// why the unnamed namespace closes above and opens again below.
Q_DECLARE_METATYPE(Reference)

namespace
{
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");

// AT-SPI's state numbers (AtspiStateType) and screen coordinates (ATSPI_COORD_TYPE_SCREEN).
constexpr int stateActive = 1;
// These numbers are bit positions, which hasState() looks up in the state set an element answers.
constexpr int stateChecked = 4;
constexpr int stateFocused = 12;
constexpr int stateSelected = 23;
constexpr int stateShowing = 25;
constexpr int stateVisible = 30;
constexpr unsigned int coordinatesOnScreen = 0;
// The pause between two checks in waitUntil(), and also the longest it handles events in one go.
constexpr std::chrono::milliseconds pollInterval{20};
} // namespace

// Keeps the last element whose "focused" state went on, from the bridges' StateChanged signals.
class AtspiFocusFollower : public QObject
{
    Q_OBJECT

public:
    // Invalid until the first focus event arrives.
    AtspiDriver::Element last;

public Q_SLOTS:
    // Receives the StateChanged signals of all applications, whose first two arguments are the
    // state's name and whether it went on (1) or off (0).
    void stateChanged(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        // Focus going off is passed over, so last keeps the previous element until another one
        // gains focus. The sender's bus name and the object path together identify the element.
        if (arguments.size() >= 2 && arguments.at(0).toString() == QLatin1String("focused") && arguments.at(1).toInt() == 1)
            last = {message.service(), message.path()};
    }
};

// Opens the two connections the driver works through: the accessibility bus for reading and acting
// on elements, and the X server for clicks. The steps build on each other, and one that fails
// leaves its reason in m_error and skips the rest, so callers ask isConnected() before they begin.
AtspiDriver::AtspiDriver()
{
    // Must come before the first call that carries these types: Qt can unpack lists of references
    // and of state words only once they are registered.
    qDBusRegisterMetaType<Reference>();
    qDBusRegisterMetaType<QList<Reference>>();
    qDBusRegisterMetaType<QList<uint>>();

    // Accessibility has a bus of its own. The session bus is used only to ask for its address.
    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                            QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid() || address.value().isEmpty()) {
        m_error = QStringLiteral("no accessibility bus: ") + address.error().message();
        return;
    }
    // Qt keeps connections by name and would hand an existing one back for a name already in use.
    // A new UUID gives each driver its own, so closing one does not cut off another.
    m_connectionName = QStringLiteral("tavik-atspi-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_bus = QDBusConnection::connectToBus(address.value(), m_connectionName);
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("cannot connect to the accessibility bus: ") + m_bus.lastError().message();
        return;
    }

    int screenNumber = 0;
    m_display = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() does not answer null on failure but a connection in an error state, which
    // still has to be released. The destructor therefore tests only the pointer.
    if (xcb_connection_has_error(m_display)) {
        m_error = QStringLiteral("no X display");
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_display));
    // Steps to the screen the display name asks for: with ":0.1" screenNumber is 1 and the loop
    // moves on once. rem counts the screens left and stops the walk at the end.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (screens.rem)
        m_root = screens.data->root;
}

AtspiDriver::~AtspiDriver()
{
    // The follower goes first, while the bus it listens on is still open.
    m_focus.reset();
    // The name is empty when the accessibility bus gave no address, and then there is nothing to
    // close.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_display)
        xcb_disconnect(m_display);
}

// All parts have to be there: the bus to ask about elements, and the X connection with its root
// window to move the pointer.
bool AtspiDriver::isConnected() const
{
    return m_bus.isConnected() && m_display && !xcb_connection_has_error(m_display) && m_root;
}

// Checks the condition before the deadline, so one that already holds succeeds even with no time
// left, and each pause is followed by one more check. Events are handled between checks, which
// lets signals such as focus changes reach this process while it waits. The timeout is passed
// through scaledTimeout() first.
bool AtspiDriver::waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(scaledTimeout(timeout));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(pollInterval.count()));
        QThread::msleep(pollInterval.count());
    }
    return true;
}

// Looks through the registry's top-level children until one has this name. The list is fetched
// anew at each check, so an application that starts during the wait is found; if none shows up,
// the element returned is invalid.
AtspiDriver::Element AtspiDriver::application(const QString &name, std::chrono::milliseconds timeout) const
{
    Element found;
    waitUntil(
        [&] {
            for (const Element &application : children({registryService, rootPath})) {
                if (this->name(application) == name) {
                    found = application;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

// Finds an application by its process rather than its name, which tells two instances of one
// program apart. The bus itself is asked which process owns each connection.
AtspiDriver::Element AtspiDriver::applicationOf(qint64 pid, std::chrono::milliseconds timeout) const
{
    Element found;
    waitUntil(
        [&] {
            for (const Element &application : children({registryService, rootPath})) {
                QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                                   QStringLiteral("org.freedesktop.DBus"),
                                                                   QStringLiteral("GetConnectionUnixProcessID"));
                call << application.service;
                const QDBusReply<uint> owner = m_bus.call(call);
                // A failed answer, as when an application has just left the bus, only passes over
                // that candidate.
                if (owner.isValid() && qint64(owner.value()) == pid) {
                    found = application;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool AtspiDriver::followFocus()
{
    // Calling this again once it has worked changes nothing, and the element last seen is kept.
    if (m_focus)
        return true;
    auto follower = std::make_unique<AtspiFocusFollower>();
    // Empty service and path match any sender and any object, so focus is followed across all
    // applications.
    if (!m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"), follower.get(),
                       SLOT(stateChanged(QDBusMessage))))
        return false;
    // Bridges send focus events only while someone listens for them.
    QDBusMessage call = QDBusMessage::createMethodCall(registryService, QStringLiteral("/org/a11y/atspi/registry"),
                                                       QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    call << QStringLiteral("object:state-changed:focused");
    if (m_bus.call(call).type() == QDBusMessage::ErrorMessage)
        return false;
    // Kept only when both steps worked. On the earlier returns the follower is destroyed, and its
    // signal connection goes with it.
    m_focus = std::move(follower);
    return true;
}

// Answers the last focus gain that was delivered. Delivery needs events to be handled, as
// waitUntil() does, so read this within or after a wait.
AtspiDriver::Element AtspiDriver::focused() const
{
    return m_focus ? m_focus->last : Element();
}

// A failed call gives an empty list, so a tree walk takes an element that has vanished for one
// without children.
QList<AtspiDriver::Element> AtspiDriver::children(const Element &element) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, accessibleInterface, QStringLiteral("GetChildren"));
    const QDBusReply<QList<Reference>> reply = m_bus.call(call);
    QList<Element> result;
    if (!reply.isValid())
        return result;
    for (const Reference &reference : reply.value()) {
        // A null reference stands for a child that is gone.
        if (reference.path.path() != QLatin1String("/org/a11y/atspi/null"))
            result.append({reference.service, reference.path.path()});
    }
    return result;
}

AtspiDriver::Element AtspiDriver::parent(const Element &element) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << accessibleInterface << QStringLiteral("Parent");
    const QDBusReply<QDBusVariant> reply = m_bus.call(call);
    if (!reply.isValid())
        return {};
    Reference reference;
    // The property comes wrapped in a variant, where a structure stays a raw D-Bus argument and
    // has to be read out by hand. children() gets a typed reply and needs no such step.
    reply.value().variant().value<QDBusArgument>() >> reference;
    if (reference.path.path() == QLatin1String("/org/a11y/atspi/null"))
        return {};
    return {reference.service, reference.path.path()};
}

// Reads a property of the Accessible interface. A failed call and an empty property both give an
// empty string, so callers cannot tell them apart.
QString AtspiDriver::textProperty(const Element &element, const QString &property) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << accessibleInterface << property;
    const QDBusReply<QDBusVariant> reply = m_bus.call(call);
    return reply.isValid() ? reply.value().variant().toString() : QString();
}

QString AtspiDriver::name(const Element &element) const
{
    return textProperty(element, QStringLiteral("Name"));
}

QString AtspiDriver::text(const Element &element) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, QStringLiteral("org.a11y.atspi.Text"),
                                                       QStringLiteral("GetText"));
    // From offset 0 to -1, which stands for the end: the whole text.
    call << 0 << -1;
    const QDBusReply<QString> reply = m_bus.call(call);
    return reply.isValid() ? reply.value() : QString();
}

// True only when the call went through and the element itself reported that it took the text.
bool AtspiDriver::setText(const Element &element, const QString &text) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, QStringLiteral("org.a11y.atspi.EditableText"),
                                                       QStringLiteral("SetTextContents"));
    call << text;
    const QDBusReply<bool> reply = m_bus.call(call);
    return reply.isValid() && reply.value();
}

QString AtspiDriver::description(const Element &element) const
{
    return textProperty(element, QStringLiteral("Description"));
}

QString AtspiDriver::roleName(const Element &element) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, accessibleInterface, QStringLiteral("GetRoleName"));
    const QDBusReply<QString> reply = m_bus.call(call);
    return reply.isValid() ? reply.value() : QString();
}

bool AtspiDriver::hasState(const Element &element, int state) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, accessibleInterface, QStringLiteral("GetState"));
    const QDBusReply<QList<uint>> reply = m_bus.call(call);
    if (!reply.isValid() || reply.value().size() < 2)
        return false;
    // The states come as 32-bit words. Showing, number 25, is bit 25 of word 0; a state 37 would
    // be bit 5 of word 1. The size check above guarantees both words, which covers numbers 0 to
    // 63.
    const uint word = reply.value().at(state / 32);
    return word & (1u << (state % 32));
}

bool AtspiDriver::isShowing(const Element &element) const
{
    return hasState(element, stateShowing);
}

bool AtspiDriver::isVisible(const Element &element) const
{
    return hasState(element, stateVisible);
}

bool AtspiDriver::isSelected(const Element &element) const
{
    return hasState(element, stateSelected);
}

bool AtspiDriver::isActive(const Element &element) const
{
    return hasState(element, stateActive);
}

bool AtspiDriver::isChecked(const Element &element) const
{
    return hasState(element, stateChecked);
}

bool AtspiDriver::isFocused(const Element &element) const
{
    return hasState(element, stateFocused);
}

// Searches depth first, the element itself before its children, and answers the first match. An
// empty role matches any role. An element that matches but is not showing is passed over, while
// its children are still searched.
AtspiDriver::Element AtspiDriver::find(const Element &root, const QString &role, const QString &name) const
{
    // A window not there yet: nothing to ask the bus.
    if (!root.isValid())
        return {};
    // The name is compared first because each test is a call over the bus: the role and the state
    // are only asked for where the name fits.
    if (name == this->name(root) && (role.isEmpty() || role == roleName(root)) && isShowing(root))
        return root;
    for (const Element &child : children(root)) {
        const Element found = find(child, role, name);
        if (found.isValid())
            return found;
    }
    return {};
}

// Repeats find() from the same root until something matches or time runs out. root itself is not
// looked up again, so an invalid one stays invalid for the whole wait.
AtspiDriver::Element AtspiDriver::waitFor(const Element &root, const QString &role, const QString &name,
                                          std::chrono::milliseconds timeout) const
{
    Element found;
    waitUntil(
        [&] {
            found = find(root, role, name);
            return found.isValid();
        },
        timeout);
    return found;
}

// No rectangle both when the call fails and when the area is empty, so that click() never aims at
// an element without a size.
std::optional<QRect> AtspiDriver::extents(const Element &element) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, componentInterface, QStringLiteral("GetExtents"));
    call << coordinatesOnScreen;
    const QDBusReply<QRect> reply = m_bus.call(call);
    if (!reply.isValid() || reply.value().isEmpty())
        return std::nullopt;
    return reply.value();
}

bool AtspiDriver::click(const Element &element) const
{
    return clicks(element, 1);
}

bool AtspiDriver::doubleClick(const Element &element) const
{
    return clicks(element, 2);
}

bool AtspiDriver::clicks(const Element &element, int count) const
{
    const std::optional<QRect> frame = extents(element);
    if (!frame || !isConnected())
        return false;
    // An element at (100, 50) that is 40 by 20 spans 100 to 139 and 50 to 69, so its centre is
    // (119, 59).
    const QPoint centre = frame->center();
    // The pointer moves first, since button events land wherever it is. The detail of 0 makes the
    // coordinates absolute on the root window.
    xcb_test_fake_input(m_display, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(centre.x()), qint16(centre.y()), 0);
    // The presses follow each other without a pause, so that two of them can count as a double
    // click.
    for (int i = 0; i < count; ++i) {
        xcb_test_fake_input(m_display, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_display, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // A round trip, so the server has taken the events before this returns.
    std::free(xcb_get_input_focus_reply(m_display, xcb_get_input_focus(m_display), nullptr));
    return true;
}

// The position of a name in the list is the action's number on the element, which doAction()
// relies on.
QStringList AtspiDriver::actionNames(const Element &element) const
{
    QDBusMessage count = QDBusMessage::createMethodCall(element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
    count << actionInterface << QStringLiteral("NActions");
    const QDBusReply<QDBusVariant> reply = m_bus.call(count);
    QStringList names;
    if (!reply.isValid())
        return names;
    const int actions = reply.value().variant().toInt();
    for (int i = 0; i < actions; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, actionInterface, QStringLiteral("GetName"));
        call << i;
        const QDBusReply<QString> name = m_bus.call(call);
        // A name that cannot be read still takes its place as an empty string; skipping it would
        // shift the numbers of the actions after it.
        names.append(name.isValid() ? name.value() : QString());
    }
    return names;
}

bool AtspiDriver::doAction(const Element &element, const QString &action) const
{
    // The bus takes an action's number, not its name. A name the element does not offer gives -1,
    // and nothing is called.
    const qsizetype index = actionNames(element).indexOf(action);
    if (index < 0)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(element.service, element.path, actionInterface, QStringLiteral("DoAction"));
    call << int(index);
    const QDBusReply<bool> reply = m_bus.call(call);
    return reply.isValid() && reply.value();
}

#include "AtspiDriver.moc"
