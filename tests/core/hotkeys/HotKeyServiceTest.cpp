// SPDX-License-Identifier: GPL-3.0-or-later
#include "HotKeyService.h"

#include "FakeGlobalHotKeys.h"
#include "ManualScheduler.h"
#include "MemoryLogSink.h"
#include "TavikError.h"

#include "TavikErrorTesting.h"

#include <QTest>

namespace
{
// Checks how HotKeyService turns chords into registrations with a lower layer, and presses into
// handler calls. Registering converts the modifiers, asks the layer under a numeric id and ties
// the handler to the identifier; a refusal is thrown as a TavikError and leaves an earlier
// registration working. A press only posts work, so a handler runs once the ManualScheduler is
// run. The tests read the fake layer's call strings, the log records and the counters bumped by
// handlers.
constexpr quint32 keyA = 0;
constexpr quint32 keyS = 1;
constexpr quint32 rightArrow = 124;
// This flag and the next are dropped by the conversion, so a chord with nothing else counts as
// having no modifier.
constexpr quint64 capsLock = 0x10000;
constexpr quint64 function = 0x800000;
// In the layer's call strings control shows up as 4, and control with alt as 12.
constexpr quint16 x11Control = GlobalHotKeys::controlModifier;
constexpr quint16 x11ControlAlt = GlobalHotKeys::controlModifier | GlobalHotKeys::altModifier;

const KeyChord controlA{keyA, KeyChord::control};
const KeyChord controlOptionS{keyS, KeyChord::control | KeyChord::option};

// The service over a fake layer, with a counter per handler.
struct Fixture {
    // Declared before the service, so it is destroyed after it and posted calls have somewhere to
    // wait until then.
    ManualScheduler scheduler;
    // Owned by the service, so it is valid only as long as the service exists.
    FakeGlobalHotKeys *layer = nullptr;
    std::unique_ptr<HotKeyService> service;

    Fixture()
    {
        auto fake = std::make_unique<FakeGlobalHotKeys>();
        // Taken before the move below, which leaves fake empty.
        layer = fake.get();
        service = std::make_unique<HotKeyService>(scheduler, std::move(fake));
    }

    // The handler refers to the caller's counter, so the counter must still exist whenever the
    // scheduler may run it.
    static HotKeyRegistering::Handler counting(int &count)
    {
        return [&count] { ++count; };
    }
};

} // namespace

class HotKeyServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("com.zelmor.Tavik.*.debug=true"));
    }

    void modifierConversion_data()
    {
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<quint16>("x11");

        QTest::newRow("shift") << KeyChord::shift << quint16(GlobalHotKeys::shiftModifier);
        QTest::newRow("control") << KeyChord::control << quint16(GlobalHotKeys::controlModifier);
        QTest::newRow("option is Alt") << KeyChord::option << quint16(GlobalHotKeys::altModifier);
        QTest::newRow("command is Super") << KeyChord::command << quint16(GlobalHotKeys::superModifier);
        // All four flags in one value, so a mapping that handled only single flags would fail
        // here.
        QTest::newRow("all four") << KeyChord::modifierMask << GlobalHotKeys::modifierMask;
        // Several unrelated bits are set together with control, and only control may survive.
        QTest::newRow("lock, function and others dropped")
            << (capsLock | function | 0x200000 | 0xFFFF | KeyChord::control) << quint16(GlobalHotKeys::controlModifier);
    }

    void modifierConversion()
    {
        QFETCH(quint64, flags);
        QFETCH(quint16, x11);
        QCOMPARE(HotKeyService::x11Modifiers(flags), x11);
    }

    void numericIdsStartAtOneAndAreSpentOnFailure()
    {
        Fixture f;
        MemoryLogSink log;
        int count = 0;
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(count));
        // Without a status argument the refusal is reported as 10, the number seen in the call
        // string and the log.
        f.layer->refuse(keyS, x11ControlAlt);
        // errorOf() hands back the thrown TavikError, or nothing if the call went through.
        const auto error = errorOf([&] { f.service->registerHotKey("rightHalf", controlOptionS, Fixture::counting(count)); });
        QVERIFY(error);
        QCOMPARE(*error, TavikError::shortcutConflict(QStringLiteral("Ctrl+Alt+S")));
        QCOMPARE(error->message(), QStringLiteral("The shortcut Ctrl+Alt+S is already used by the desktop or another application."));
        f.layer->allow(keyS, x11ControlAlt);
        f.service->registerHotKey("rightHalf", controlOptionS, Fixture::counting(count));

        // The strings give key code, modifiers, id and result. The refused attempt has spent id 2,
        // so the retry of the same chord gets 3; an id that was once handed to the layer is not
        // used again.
        QCOMPARE(f.layer->calls, (QList<QString>{
                                     "register 0 4 1 ok",
                                     "register 1 12 2 refused 10",
                                     "register 1 12 3 ok",
                                 }));
        // The layer's status goes to the log only, while the thrown error names the chord for the
        // user.
        QCOMPARE(log.records(), (QList<LogRecord>{
                                    {Logger::subsystem(), "hotkeys", LogLevel::debug, "Registered shortcut for leftHalf"},
                                    {Logger::subsystem(), "hotkeys", LogLevel::error, "Shortcut registration failed for rightHalf: 10"},
                                    {Logger::subsystem(), "hotkeys", LogLevel::debug, "Registered shortcut for rightHalf"},
                                }));
    }

    void sameChordOnlySwapsTheHandler()
    {
        Fixture f;
        int first = 0;
        int second = 0;
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(first));
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(second));
        // The layer is not asked again, so the hot key is never let go while its handler is
        // swapped.
        QCOMPARE(f.layer->calls, QList<QString>{"register 0 4 1 ok"});

        QVERIFY(f.layer->press(keyA, x11Control));
        f.scheduler.runPending();
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);

        // No id was used by the swap: the next registration gets 2.
        f.service->registerHotKey("rightHalf", controlOptionS, {});
        QCOMPARE(f.layer->calls.last(), QStringLiteral("register 1 12 2 ok"));
    }

    void acceptedNewChordReplacesTheOld()
    {
        Fixture f;
        int oldHandler = 0;
        int newHandler = 0;
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(oldHandler));
        f.service->registerHotKey("leftHalf", controlOptionS, Fixture::counting(newHandler));
        // The new hot key is registered before the old one is given up.
        QCOMPARE(f.layer->calls, (QList<QString>{"register 0 4 1 ok", "register 1 12 2 ok", "unregister 0 4 1"}));

        // press() tells whether the layer holds the chord, so false means the old one is really
        // gone.
        QVERIFY(!f.layer->press(keyA, x11Control));
        QVERIFY(f.layer->press(keyS, x11ControlAlt));
        f.scheduler.runPending();
        QCOMPARE(oldHandler, 0);
        QCOMPARE(newHandler, 1);
    }

    void refusedNewChordKeepsTheOld_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logged");

        QTest::newRow("taken") << int(GlobalHotKeys::badAccess) << "Shortcut registration failed for leftHalf: 10";
        // A status of 0 has to count as a failure as well when the layer returns no registration;
        // treating it as success would drop the working chord for nothing.
        QTest::newRow("no reference") << 0 << "Shortcut registration failed for leftHalf: 0";
    }

    void refusedNewChordKeepsTheOld()
    {
        QFETCH(int, status);
        QFETCH(QString, logged);
        Fixture f;
        int oldHandler = 0;
        int newHandler = 0;
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(oldHandler));
        f.layer->refuse(keyS, x11ControlAlt, status);
        // Created after the first registration, so its debug record is not among those counted
        // below.
        MemoryLogSink log;
        const auto error = errorOf([&] { f.service->registerHotKey("leftHalf", controlOptionS, Fixture::counting(newHandler)); });
        // Whatever the status was, the caller gets the same conflict error.
        QCOMPARE(error, std::optional(TavikError::shortcutConflict(QStringLiteral("Ctrl+Alt+S"))));
        QCOMPARE(log.records().size(), 1);
        QCOMPARE(log.records().first().level, LogLevel::error);
        QCOMPARE(log.records().first().message, logged);

        // The layer still holds the old chord and the service still has its handler, so the press
        // runs oldHandler.
        QVERIFY(f.layer->press(keyA, x11Control));
        f.scheduler.runPending();
        QCOMPARE(oldHandler, 1);
        QCOMPARE(newHandler, 0);
        // Trying the same change again asks the layer again, with a fresh id.
        f.layer->allow(keyS, x11ControlAlt);
        f.service->registerHotKey("leftHalf", controlOptionS, Fixture::counting(newHandler));
        // mid(2) skips the first registration and the refused one. The refusal has used id 2, so
        // the retry gets 3, and only after it succeeds is id 1 unregistered.
        QCOMPARE(f.layer->calls.mid(2), (QList<QString>{"register 1 12 3 ok", "unregister 0 4 1"}));
    }

    void chordWithoutModifierIsInvalid_data()
    {
        QTest::addColumn<quint64>("flags");
        QTest::newRow("none") << quint64(0);
        // Such a chord would convert to no modifiers at all, which amounts to grabbing the bare
        // key.
        QTest::newRow("caps lock only") << capsLock;
        QTest::newRow("function only") << function;
        QTest::newRow("caps lock and function") << (capsLock | function);
    }

    void chordWithoutModifierIsInvalid()
    {
        QFETCH(quint64, flags);
        Fixture f;
        MemoryLogSink log;
        int count = 0;
        // Gives leftHalf a working chord first, so the test can show that the invalid one does not
        // disturb it.
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(count));
        const auto error = errorOf([&] { f.service->registerHotKey("leftHalf", KeyChord{rightArrow, flags}, {}); });
        QCOMPARE(error, std::optional(TavikError::invalidShortcut()));
        QCOMPARE(error->message(), QStringLiteral("Choose a shortcut with at least one modifier key."));
        // Nothing changed and no id was used.
        QCOMPARE(f.layer->calls, QList<QString>{"register 0 4 1 ok"});
        // The one record belongs to the valid registration; an invalid chord is thrown back
        // without being logged.
        QCOMPARE(log.records().size(), 1);
        QVERIFY(f.layer->press(keyA, x11Control));
        f.scheduler.runPending();
        QCOMPARE(count, 1);
        f.service->registerHotKey("rightHalf", controlOptionS, {});
        // Id 2 follows directly on 1, so the modifier check comes before an id is taken.
        QCOMPARE(f.layer->calls.last(), QStringLiteral("register 1 12 2 ok"));
    }

    void chordHeldUnderAnotherIdentifierIsAConflict()
    {
        // Lock bits are not part of the grab, so these two chords are one hot key.
        Fixture f;
        f.service->registerHotKey("leftHalf", controlA, {});
        // Caps lock is dropped in the conversion, so both chords come down to key 0 with modifiers
        // 4. The error text leaves the lock out as well and reads "Ctrl+A".
        const auto error = errorOf([&] { f.service->registerHotKey("rightHalf", KeyChord{keyA, KeyChord::control | capsLock}, {}); });
        QCOMPARE(error, std::optional(TavikError::shortcutConflict(QStringLiteral("Ctrl+A"))));
        QCOMPARE(f.layer->held().size(), size_t(1));
    }

    void unregistering()
    {
        Fixture f;
        int count = 0;
        // An identifier that was never registered is ignored and does not reach the layer.
        f.service->unregisterHotKey("never");
        QVERIFY(f.layer->calls.isEmpty());

        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(count));
        f.service->unregisterHotKey("leftHalf");
        // The second call finds nothing to remove, so the layer sees a single unregister.
        f.service->unregisterHotKey("leftHalf");
        QCOMPARE(f.layer->calls, (QList<QString>{"register 0 4 1 ok", "unregister 0 4 1"}));
        QVERIFY(!f.layer->press(keyA, x11Control));

        // Registering it again makes a new hot key with a new id.
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(count));
        QCOMPARE(f.layer->calls.last(), QStringLiteral("register 0 4 2 ok"));
    }

    void handlersRunOnALaterTurn()
    {
        Fixture f;
        int count = 0;
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(count));
        QVERIFY(f.layer->press(keyA, x11Control));
        // The press has only posted a call, so the handler does not run inside the layer's event
        // delivery.
        QCOMPARE(count, 0);
        QCOMPARE(f.scheduler.pendingCount(), 1);
        f.scheduler.runPending();
        QCOMPARE(count, 1);

        // Unregistered between the press and the posted call: nothing runs.
        QVERIFY(f.layer->press(keyA, x11Control));
        // The posted call has to check the registration when it runs; one that simply carried the
        // handler along would still fire here.
        f.service->unregisterHotKey("leftHalf");
        f.scheduler.runPending();
        QCOMPARE(count, 1);

        // An id the service never gave out is ignored.
        f.service->handleHotKeyEvent(77);
        f.scheduler.runPending();
        QCOMPARE(count, 1);
    }

    void handlerMayChangeRegistrations()
    {
        Fixture f;
        int count = 0;
        f.service->registerHotKey("leftHalf", controlA, [&] {
            ++count;
            // The handler removes its own registration while it is running, so the service must
            // not run it from storage that this call destroys.
            f.service->unregisterHotKey("leftHalf");
        });
        QVERIFY(f.layer->press(keyA, x11Control));
        f.scheduler.runPending();
        QCOMPARE(count, 1);
        QVERIFY(f.layer->held().empty());
    }

    void serviceGoneBeforeThePostedCall()
    {
        Fixture f;
        int count = 0;
        f.service->registerHotKey("leftHalf", controlA, Fixture::counting(count));
        // Leaves a posted call in the scheduler, which outlives the service destroyed below. The
        // call must notice that and touch neither the service nor the handler.
        QVERIFY(f.layer->press(keyA, x11Control));
        // Cleared first, because resetting the service destroys the layer it owns.
        f.layer = nullptr;
        f.service.reset();
        f.scheduler.runPending();
        QCOMPARE(count, 0);
    }
};

QTEST_GUILESS_MAIN(HotKeyServiceTest)
#include "HotKeyServiceTest.moc"
