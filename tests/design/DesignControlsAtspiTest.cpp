// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtspiDriver.h"
#include "QmlTesting.h"
#include "X11Fixture.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace
{
// Lets one executable play two parts: with this option it shows a window of design controls, and
// without it it runs the Qt Test cases, which start such a copy and operate it over AT-SPI. A case
// typically looks up an element by role and name below the host's application element, invokes an
// action by name, then polls until the "last: ..." label or the checked state shows the effect.
// One host serves the whole run, so what a case or data row changes is still there for the next,
// and their order matters.
constexpr char hostOption[] = "--host-controls";

// Every control of the design module that a pointer can use, each reporting what it did in the
// accessible name of "last" (and a switch showing the value its owner took up).
const char hostDocument[] = R"(
import QtQuick.Controls
Item {
    id: host
    property string last: "nothing"
    property bool switchOn: false
    property bool rowOn: false
    property bool tileOn: false
    property string segment: "one"

    Flow {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        TButton { text: "Primary"; buttonStyle: "primary"; onClicked: host.last = "Primary" }
        TButton { text: "Secondary"; onClicked: host.last = "Secondary" }
        TButton { text: "Plain"; buttonStyle: "plain"; onClicked: host.last = "Plain" }
        TButton { text: "Destructive"; buttonStyle: "destructive"; onClicked: host.last = "Destructive" }
        TButton { text: "Disabled"; enabled: false; onClicked: host.last = "Disabled" }
        TSwitch {
            Accessible.name: "Switch"
            isOn: host.switchOn
            onSwitched: (value) => { host.switchOn = value; host.last = "Switch " + value }
        }
        OnboardingToggleRow {
            width: 320
            title: "Row Switch"
            accessibilityIdentifier: "row"
            isOn: host.rowOn
            onToggled: (value) => { host.rowOn = value; host.last = "Row Switch " + value }
        }
        TModuleTile {
            width: 320
            title: "Tile Switch"
            actionTitle: "Tile Action"
            isOn: host.tileOn
            onToggled: (value) => { host.tileOn = value; host.last = "Tile Switch " + value }
            onAction: host.last = "Tile Action"
        }
        MenuBarActionButton { title: "Action Row"; systemImage: "gearshape"; onClicked: host.last = "Action Row" }
        MenuBarNavButton { help: "Icon Button"; systemImage: "chevron.left"; onClicked: host.last = "Icon Button" }
        MenuBarPanelChrome {
            width: 300
            title: "Panel"
            actions: QtObject { function back() { host.last = "Panel Back" } }
        }
        ManagerActionTile { width: 240; title: "Action Tile"; action: () => host.last = "Action Tile" }
        ShortcutRecorder { accessibleName: "Recorder"; onIsRecordingChanged: if (isRecording) host.last = "Recorder recording" }
        TSegment {
            text: "Segment One"
            isChosen: host.segment === "one"
            onChose: { host.segment = "one"; host.last = "Segment One" }
        }
        TSegment {
            text: "Segment Two"
            isChosen: host.segment === "two"
            onChose: { host.segment = "two"; host.last = "Segment Two" }
        }
        TButton { text: "Open Menu"; onClicked: entries.open() }
        Rectangle {
            width: 64
            height: 64
            ContextMenuAccessible {
                objectName: "menuTarget"
                anchors.fill: parent
                Accessible.role: Accessible.Button
                Accessible.name: "Menu Target"
                Accessible.onPressAction: host.last = "Menu Target"
                onShowMenuAction: host.last = "Menu Target menu"
            }
        }
    }

    Menu {
        id: entries
        y: 400
        TMenuItem { text: "Menu Entry"; onTriggered: host.last = "Menu Entry" }
    }

    Text {
        anchors.bottom: parent.bottom
        text: host.last
        Accessible.role: Accessible.StaticText
        Accessible.name: "last: " + host.last
    }
}
)";

//! The host process: the controls in a window of their own, until it is ended.
int hostControls()
{
    // Lives on this stack frame, so the window it holds stays up for as long as exec() runs.
    QmlHarness harness;
    // A document that does not load ends the process with exit code 1 instead of entering an event
    // loop with nothing to show.
    if (!harness.load(QString::fromUtf8(hostDocument), QSize(1000, 640)))
        return 1;
    return QApplication::exec();
}
} // namespace

// The design module's controls pressed the way a screen reader or a switch device presses
// them: by their accessible actions over AT-SPI, without the pointer. This executable starts a
// second copy of itself that shows the controls, as an assistive technology drives another
// process.
class DesignControlsAtspiTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the driver and the host element, so it is destroyed after them.
    X11Fixture m_x11;
    // Made in initTestCase once the session is known to be there, so a skipped run never creates a
    // driver.
    std::unique_ptr<AtspiDriver> m_atspi;
    // The root of the searches in the cases, set once the host's window is up.
    AtspiDriver::Element m_host;

private Q_SLOTS:
    // Qt Test runs this once before the cases, and runs none of them if it fails or skips. The
    // order counts: the environment first, then the driver, then the host process, then its
    // element on the bus.
    void initTestCase()
    {
        // True for a variable that is unset and for one set to nothing, so both skip.
        if (qEnvironmentVariableIsEmpty("TAVIK_TEST_SESSION"))
            QSKIP("needs the test session's X server and accessibility bus (scripts/test-session)");
        // Has to be in the environment before the host is started below. It makes Qt's AT-SPI
        // bridge run even when no assistive technology has announced itself.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_atspi = std::make_unique<AtspiDriver>();
        QVERIFY2(m_atspi->isConnected(), qPrintable(m_atspi->error()));
        // The path is this same binary; the option sends the new process into hostControls() from
        // main().
        const xcb_window_t window = m_x11.startClient(QCoreApplication::applicationFilePath(), {QLatin1String(hostOption)});
        QVERIFY(window != XCB_WINDOW_NONE);
        // The process that owns the window identifies the host, since a name could equally fit
        // this process, which runs the same executable.
        m_host = m_atspi->applicationOf(m_x11.pid(window));
        QVERIFY(m_host.isValid());
        // The label starts as "nothing", so finding it shows that the document's tree has reached
        // the bus before the first case acts on it.
        QVERIFY(m_atspi->waitFor(m_host, {}, QStringLiteral("last: nothing")).isValid());
    }

    // Rows run in order against the same host, and no row expects the text the row before it left,
    // so a label still showing the old text cannot pass for the new effect.
    void controlsActOnTheirAccessibleAction_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("effect"); // what "last" reads afterwards

        QTest::newRow("TButton primary") << "push button" << "Primary" << "Press" << "Primary";
        QTest::newRow("TButton secondary") << "push button" << "Secondary" << "Press" << "Secondary";
        QTest::newRow("TButton plain") << "push button" << "Plain" << "Press" << "Plain";
        QTest::newRow("TButton destructive") << "push button" << "Destructive" << "Press" << "Destructive";
        // The three switch rows build on each other: switchOn starts false, the first Toggle makes
        // it true, the second false, and Press makes it true again. Run alone, "TSwitch off" would
        // read "Switch true" and fail.
        QTest::newRow("TSwitch on") << "check box" << "Switch" << "Toggle" << "Switch true";
        QTest::newRow("TSwitch off") << "check box" << "Switch" << "Toggle" << "Switch false";
        QTest::newRow("TSwitch pressed") << "check box" << "Switch" << "Press" << "Switch true";
        QTest::newRow("OnboardingToggleRow") << "check box" << "Row Switch" << "Toggle" << "Row Switch true";
        QTest::newRow("TModuleTile switch") << "check box" << "Tile Switch" << "Toggle" << "Tile Switch true";
        QTest::newRow("TModuleTile action") << "push button" << "Tile Action" << "Press" << "Tile Action";
        QTest::newRow("MenuBarActionButton") << "push button" << "Action Row" << "Press" << "Action Row";
        QTest::newRow("MenuBarNavButton") << "push button" << "Icon Button" << "Press" << "Icon Button";
        // The document gives this panel only the title "Panel"; the name "Back" comes from the
        // chrome's own button, which calls back() on the actions object.
        QTest::newRow("MenuBarPanelChrome back") << "push button" << "Back" << "Press" << "Panel Back";
        QTest::newRow("ManagerActionTile") << "push button" << "Action Tile" << "Press" << "Action Tile";
        // Its first action starts recording, as a click does.
        QTest::newRow("ShortcutRecorder") << "push button" << "Recorder: Record" << "Press" << "Recorder recording";
        // This row and the next reach one element by two actions, and each handler writes its own
        // text, so a mix-up of the two would show.
        QTest::newRow("ContextMenuAccessible press") << "push button" << "Menu Target" << "Press" << "Menu Target";
        QTest::newRow("ContextMenuAccessible menu") << "push button" << "Menu Target" << "ShowMenu" << "Menu Target menu";
    }

    void controlsActOnTheirAccessibleAction()
    {
        QFETCH(QString, role);
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(QString, effect);
        AtspiDriver &atspi = *m_atspi;

        const AtspiDriver::Element control = atspi.waitFor(m_host, role, name);
        QVERIFY2(control.isValid(), qPrintable(role + QLatin1String(" ") + name));
        // Checked before use, so a missing action fails with the list of those offered.
        const QStringList actions = atspi.actionNames(control);
        QVERIFY2(actions.contains(action), qPrintable(actions.join(u',')));
        // A switch shows the value its owner took up.
        const bool checkable = role == QLatin1String("check box");
        // Read before the action, because the check at the end compares against it.
        const bool wasChecked = checkable && atspi.isChecked(control);

        QVERIFY(atspi.doAction(control, action));
        QVERIFY2(atspi.waitFor(m_host, {}, QStringLiteral("last: ") + effect).isValid(), qPrintable(effect));
        // The label only proves that the handler ran. The state has to come back through the isOn
        // binding, so it is polled: in "TSwitch off" wasChecked is true and the state must turn
        // false.
        if (checkable)
            QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isChecked(control) != wasChecked; }));
    }

    // A segment chooses exactly itself by whichever action it is pressed, its first one too:
    // the other segment shows unchosen, as after a click.
    void segmentChoosesExactlyItself_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action"); // empty: the first one listed
        QTest::addColumn<QString>("other");

        // The segment property starts as "one", so this row has to change it to "two"; the next
        // goes back to "one", and the last returns to "two".
        QTest::newRow("first action") << "Segment Two" << QString() << "Segment One";
        QTest::newRow("toggle") << "Segment One" << "Toggle" << "Segment Two";
        // The row before has already chosen this segment. Toggle must leave it chosen, not clear
        // it as it would a check box.
        QTest::newRow("toggle the chosen one") << "Segment One" << "Toggle" << "Segment Two";
        QTest::newRow("press") << "Segment Two" << "Press" << "Segment One";
    }

    void segmentChoosesExactlyItself()
    {
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(QString, other);
        AtspiDriver &atspi = *m_atspi;

        const AtspiDriver::Element segment = atspi.waitFor(m_host, {}, name);
        // Both elements are looked up before the action, so that their states can be compared
        // after it.
        const AtspiDriver::Element otherSegment = atspi.waitFor(m_host, {}, other);
        QVERIFY(segment.isValid() && otherSegment.isValid());
        const QStringList actions = atspi.actionNames(segment);
        // Both actions are required whichever one the row uses, which also means the list has a
        // first entry for the line below.
        QVERIFY2(actions.contains(QStringLiteral("Press")) && actions.contains(QStringLiteral("Toggle")),
                 qPrintable(actions.join(u',')));
        QVERIFY(atspi.doAction(segment, action.isEmpty() ? actions.first() : action));
        QVERIFY(atspi.waitFor(m_host, {}, QStringLiteral("last: ") + name).isValid());
        // The two segments are separate elements bound to one property, so both states are tested
        // in the same poll; a moment when only one has been updated is waited out.
        QVERIFY(AtspiDriver::waitUntil([&] { return atspi.isChecked(segment) && !atspi.isChecked(otherSegment); }));
    }

    void menuEntryIsChosenAndItsMenuCloses()
    {
        AtspiDriver &atspi = *m_atspi;
        // The entry is looked up only after this press, which runs entries.open() in the host.
        QVERIFY(atspi.doAction(atspi.waitFor(m_host, QStringLiteral("push button"), QStringLiteral("Open Menu")), QStringLiteral("Press")));
        const AtspiDriver::Element entry = atspi.waitFor(m_host, QStringLiteral("menu item"), QStringLiteral("Menu Entry"));
        QVERIFY(entry.isValid());
        // Its default action is the press a click makes, so a screen reader's activation chooses it.
        const QStringList actions = atspi.actionNames(entry);
        QVERIFY2(!actions.isEmpty() && actions.first() == QLatin1String("Press"), qPrintable(actions.join(u',')));
        QVERIFY(atspi.doAction(entry, actions.first()));
        QVERIFY(atspi.waitFor(m_host, {}, QStringLiteral("last: Menu Entry")).isValid());
        // Uses find inside the poll because the wait is for the entry to be gone, whereas waitFor
        // waits for one to appear.
        QVERIFY(AtspiDriver::waitUntil([&] { return !atspi.find(m_host, QStringLiteral("menu item"), QStringLiteral("Menu Entry")).isValid(); }));
    }

    // The element laid over a control stands where the control shows, and is read as showing.
    void menuTargetStandsOverItsControl()
    {
        AtspiDriver &atspi = *m_atspi;
        const AtspiDriver::Element target = atspi.waitFor(m_host, QStringLiteral("push button"), QStringLiteral("Menu Target"));
        QVERIFY(target.isValid());
        QVERIFY(atspi.isShowing(target));
        // Comes back empty when there are no extents, hence the check before it is dereferenced.
        const std::optional<QRect> extents = atspi.extents(target);
        QVERIFY(extents);
        // The Rectangle is 64 by 64 and the element fills it, so another size would mean the two
        // do not coincide.
        QCOMPARE(extents->size(), QSize(64, 64));
        QCOMPARE(atspi.children(target).size(), 0);
        // Read upwards too, as a screen reader tells where it is: the parent lists it.
        const AtspiDriver::Element parent = atspi.parent(target);
        QVERIFY(parent.isValid());
        QVERIFY(atspi.children(parent).contains(target));
    }

    // That nothing happens cannot be waited for, so the label is first brought to a known text by
    // another button, and must still read the same after the disabled one is pressed.
    void disabledButtonDoesNothing()
    {
        AtspiDriver &atspi = *m_atspi;
        const AtspiDriver::Element disabled = atspi.waitFor(m_host, QStringLiteral("push button"), QStringLiteral("Disabled"));
        QVERIFY(disabled.isValid());
        const AtspiDriver::Element primary = atspi.find(m_host, QStringLiteral("push button"), QStringLiteral("Primary"));
        QVERIFY(atspi.doAction(primary, QStringLiteral("Press")));
        // Waiting here settles the label before the second press; otherwise a late "Primary" could
        // be confused with the outcome.
        QVERIFY(atspi.waitFor(m_host, {}, QStringLiteral("last: Primary")).isValid());

        // The bridge runs an action before it answers: a disabled button that acted would show now.
        atspi.doAction(disabled, QStringLiteral("Press"));
        // One look, without waiting: had the button acted, the label would read "last: Disabled"
        // and this lookup would find nothing.
        QVERIFY(atspi.find(m_host, {}, QStringLiteral("last: Primary")).isValid());
    }
};

// Written out instead of using QTEST_MAIN, because the choice between host and test has to come
// before qExec.
int main(int argc, char *argv[])
{
    // Both parts need the application object, and arguments() needs it to exist.
    QApplication application(argc, argv);
    // Tested first because Qt Test does not know this option and would reject it.
    if (QCoreApplication::arguments().contains(QLatin1String(hostOption)))
        return hostControls();
    DesignControlsAtspiTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "DesignControlsAtspiTest.moc"
