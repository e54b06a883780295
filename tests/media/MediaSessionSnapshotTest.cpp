// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManualScheduler.h"
#include "MediaChangeEvent.h"
#include "MediaCommand.h"
#include "MediaObservationMode.h"
#include "MediaSessionSnapshot.h"
#include "RawEnumTesting.h"

#include <QJSEngine>
#include <QTest>

#include <chrono>
#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using Snapshots = QList<MediaSessionSnapshot>;
using Seconds = std::optional<double>;

// QTest stores data columns as metatypes, so the types used in addColumn and QFETCH are declared
// to Qt at global scope first. Seconds is an alias of std::optional<double>, so this declaration
// also covers the columns written as Seconds.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<MediaSessionSnapshot>)
Q_DECLARE_METATYPE(MediaPlaybackState)

namespace
{
const QString systemSource = MediaSessionSnapshot::systemSourceIdentifier;
constexpr auto playing = MediaPlaybackState::playing;
constexpr auto paused = MediaPlaybackState::paused;
// Compares unequal even to itself, which equality() relies on, while the identity tests expect it
// to count as an absent duration.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Builds the snapshot that the rows vary. Title and artist default to fixed texts, so two calls
// with different sources describe the same song. Pass QString() to get a snapshot without a title.
// lastObservedAt is not set here; tests that depend on time set it themselves from a
// ManualScheduler.
MediaSessionSnapshot session(const QString &source, MediaPlaybackState state, Seconds duration = std::nullopt, Seconds progress = std::nullopt,
                             const QString &title = QStringLiteral("Song"), std::optional<QString> bundle = std::nullopt)
{
    MediaSessionSnapshot snapshot;
    snapshot.sourceIdentifier = source;
    snapshot.sourceName = source;
    snapshot.title = title;
    snapshot.artist = QStringLiteral("Artist");
    snapshot.playbackState = state;
    snapshot.duration = duration;
    snapshot.progress = progress;
    snapshot.sourceApplicationBundleID = std::move(bundle);
    return snapshot;
}

// Works on its own copy, so a snapshot passed in by name keeps its old bundle.
MediaSessionSnapshot owned(MediaSessionSnapshot snapshot, const QString &bundle)
{
    snapshot.sourceApplicationBundleID = bundle;
    return snapshot;
}

// Keeps list order and duplicates, so comparing the result checks the order of a filtered list as
// well as its members.
QStringList sources(const Snapshots &snapshots)
{
    QStringList identifiers;
    for (const MediaSessionSnapshot &snapshot : snapshots)
        identifiers.append(snapshot.sourceIdentifier);
    return identifiers;
}
} // namespace

// Data-driven tests come in pairs: the slot ending in _data fills a table, and the slot of the
// same name then runs once per row, reading the columns by name with QFETCH. A column name or type
// changed in one slot must therefore be changed in the other. The helpers above build the
// snapshots, and time comes from a ManualScheduler that moves only when a test advances it, so
// time-based results are exact.
class MediaSessionSnapshotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawValues()
    {
        RawEnumTesting::checkRawValues<MediaPlaybackState>({"playing", "paused", "stopped"});
        RawEnumTesting::checkRawValues<MediaArtworkSource>({"embedded", "system", "applicationIcon", "none"});
        RawEnumTesting::checkRawValues<MediaObservationMode>({"stopped", "ambient", "visible"});
        // Raw values are matched with regard to letter case: applicationIcon is known, the
        // all-lowercase spelling gives no value.
        QVERIFY(!fromRawValue<MediaArtworkSource>(u"applicationicon"));
    }

    // The filter drops a session that is owned by a browser and not playing, unless some session
    // in the list has a browser as its source. Sessions that are playing or have no browser as
    // owner stay, in their original order.
    void relevantSnapshots_data()
    {
        QTest::addColumn<Snapshots>("snapshots");
        QTest::addColumn<QStringList>("kept");

        const auto chromeOwned = owned(session(systemSource, paused), QStringLiteral("com.google.Chrome"));
        QTest::newRow("empty") << Snapshots{} << QStringList{};
        // The first session is paused, owned by Chrome, and neither source in the list is a
        // browser, so only the second one remains.
        QTest::newRow("paused browser session without a browser source")
            << Snapshots{chromeOwned, session("com.spotify.client", paused)} << QStringList{"com.spotify.client"};
        QTest::newRow("paused browser session beside a browser source")
            << Snapshots{chromeOwned, session("com.google.chrome", paused)} << QStringList{systemSource, "com.google.chrome"};
        // The browser source need not be the owner: a Brave source, here in mixed case, keeps the
        // paused session owned by Chrome.
        QTest::newRow("the browser source counts in any letter case")
            << Snapshots{chromeOwned, session("COM.Brave.Browser", paused)} << QStringList{systemSource, "COM.Brave.Browser"};
        QTest::newRow("playing browser session kept") << Snapshots{owned(session(systemSource, playing), QStringLiteral("com.google.Chrome"))}
                                                      << QStringList{systemSource};
        // The rule is not limited to the system source. This session comes from another source and
        // is dropped as well, its owner being recognised despite the capitals.
        QTest::newRow("stopped session owned by a browser in capitals")
            << Snapshots{owned(session("org.mpris.x", MediaPlaybackState::stopped), QStringLiteral("COM.MICROSOFT.EDGEMAC"))} << QStringList{};
        QTest::newRow("paused non-browser sessions kept")
            << Snapshots{session(systemSource, paused), session("com.spotify.client", paused)} << QStringList{systemSource, "com.spotify.client"};
    }

    void relevantSnapshots()
    {
        QFETCH(Snapshots, snapshots);
        QFETCH(QStringList, kept);
        QCOMPARE(sources(MediaSessionSnapshot::relevantSnapshots(snapshots)), kept);
    }

    // The score is 50 for usable timing plus 10 for a non-empty title. Timing is usable when the
    // duration is above zero and a progress is present.
    void selectionScore_data()
    {
        QTest::addColumn<MediaSessionSnapshot>("snapshot");
        QTest::addColumn<int>("score");

        QTest::newRow("timing and title") << session("a", playing, 200.0, 50.0) << 60;
        // A progress of 0.0 is present, so a track at its very start still earns the 50 points.
        QTest::newRow("timing without title") << session("a", playing, 200.0, 0.0, QString()) << 50;
        // The title is not trimmed for scoring, so two blanks earn the 10 points. Identities do
        // trim it.
        QTest::newRow("a title of blanks counts") << session("a", playing, {}, {}, QStringLiteral("  ")) << 10;
        QTest::newRow("zero duration is no timing") << session("a", playing, 0.0, 50.0) << 10;
        QTest::newRow("negative duration is no timing") << session("a", playing, -1.0, 50.0) << 10;
        QTest::newRow("no progress is no timing") << session("a", playing, 200.0) << 10;
        QTest::newRow("nothing") << session("a", playing, {}, {}, QString()) << 0;
    }

    void selectionScore()
    {
        QFETCH(MediaSessionSnapshot, snapshot);
        QFETCH(int, score);
        QCOMPARE(snapshot.selectionScore(), score);
    }

    // The chosen column holds the expected source, or source/title where several sessions share a
    // source and the title must tell them apart. An empty string means that no snapshot may be
    // returned. A source containing a slash would be split wrongly by the test.
    void preferredSnapshot_data()
    {
        QTest::addColumn<Snapshots>("snapshots");
        QTest::addColumn<QString>("chosen");

        QTest::newRow("empty list") << Snapshots{} << QString();
        // Both sessions are paused, browser-owned and without a browser source beside them, so the
        // relevance filter leaves nothing to choose from.
        QTest::newRow("only stale browser sessions")
            << Snapshots{owned(session(systemSource, paused), "com.google.Chrome"), owned(session("b", paused), "com.apple.Safari")} << QString();
        // The system source wins with a score of 10 against 60: its precedence is settled before
        // scores are compared.
        QTest::newRow("playing systemSource source beats better timing")
            << Snapshots{session("a", playing, 200.0, 50.0), session(systemSource, playing)} << systemSource;
        // While something is playing, only playing sessions form the pool. The paused system
        // session drops out although it is listed first, and of the two left the earlier one is
        // taken.
        QTest::newRow("first systemSource session of the pool")
            << Snapshots{session(systemSource, paused, {}, {}, "paused"), session(systemSource, playing, {}, {}, "first"), session(systemSource, playing, {}, {}, "second")}
            << systemSource + "/first";
        // The system source has precedence only inside the pool. Its score of 60 does not help
        // while paused, and the playing session wins with a score of 0.
        QTest::newRow("paused systemSource source loses to any playing session")
            << Snapshots{session(systemSource, paused, 200.0, 50.0), session("a", playing, {}, {}, QString())} << "a";
        QTest::newRow("timing wins") << Snapshots{session("a", playing), session("b", playing, 200.0, 50.0)} << "b";
        QTest::newRow("title wins") << Snapshots{session("a", playing, {}, {}, QString()), session("b", playing)} << "b";
        // All three score 60. A longer duration adds nothing, and a later session must score
        // strictly higher to replace an earlier one.
        QTest::newRow("equal scores keep list order")
            << Snapshots{session("a", playing, 100.0, 1.0), session("b", playing, 200.0, 2.0), session("c", playing, 300.0, 3.0)} << "a";
        // With nothing playing, the pool is the whole list and a stopped session ranks like a
        // paused one: b and c both score 60, a scores 10, and b is listed before c.
        QTest::newRow("nothing playing: all ranked")
            << Snapshots{session("a", paused), session("b", MediaPlaybackState::stopped, 200.0, 5.0), session("c", paused, 100.0, 1.0)} << "b";
        QTest::newRow("nothing playing: systemSource first") << Snapshots{session("a", paused, 200.0, 5.0), session(systemSource, paused)} << systemSource;
    }

    void preferredSnapshot()
    {
        QFETCH(Snapshots, snapshots);
        QFETCH(QString, chosen);
        const std::optional<MediaSessionSnapshot> result = MediaSessionSnapshot::preferredSnapshot(snapshots);
        // Checked before the result is dereferenced: a result must exist exactly when the row
        // names one.
        QCOMPARE(result.has_value(), !chosen.isEmpty());
        if (!result)
            return;
        // Splitting a text without a slash gives one element, so first() is valid for each row
        // that gets here, and the title is compared only when a second element exists.
        const QStringList expected = chosen.split('/');
        QCOMPARE(result->sourceIdentifier, expected.first());
        if (expected.size() > 1)
            QCOMPARE(result->title, expected.last());
    }

    // Shows that preferredSnapshot also fills in timing after choosing: the system session has
    // none of its own and receives that of the application's session.
    void systemSessionBorrowsTimingFromItsApplication()
    {
        ManualScheduler scheduler;
        auto systemSession = owned(session(MediaSessionSnapshot::systemSourceIdentifier, playing), "com.spotify.client");
        systemSession.lastObservedAt = scheduler.now();
        // Puts the two observations 3 s apart, so that the check on lastObservedAt can tell whose
        // time the result carries.
        scheduler.advance(3s);
        auto script = session("com.spotify.client", playing, 200.0, 50.0);
        script.lastObservedAt = scheduler.now();

        const auto chosen = MediaSessionSnapshot::preferredSnapshot({script, systemSession});
        QVERIFY(chosen);
        QCOMPARE(chosen->sourceIdentifier, MediaSessionSnapshot::systemSourceIdentifier);
        QCOMPARE(chosen->duration, Seconds(200.0));
        QCOMPARE(chosen->progress, Seconds(50.0));
        // Only duration and progress are borrowed. The observation time stays that of the system
        // session, not the donor's later one.
        QCOMPARE(chosen->lastObservedAt, systemSession.lastObservedAt);
        QCOMPARE(chosen->title, systemSession.title);
    }

    // Timing is taken from a companion: the first candidate from a different source that has both
    // a positive duration and a progress. The system source accepts any such candidate. Other
    // sources need their bundle to match the candidate's bundle or source identifier, ignoring
    // letter case. The chosen session's own positive duration is kept. Its own progress is kept
    // too, unless it is the system source.
    void mergingTiming_data()
    {
        QTest::addColumn<MediaSessionSnapshot>("chosen");
        QTest::addColumn<Snapshots>("candidates");
        QTest::addColumn<Seconds>("duration");
        QTest::addColumn<Seconds>("progress");

        const QString spotify = QStringLiteral("com.spotify.client");
        const auto donor = session(spotify, paused, 200.0, 50.0);
        const auto ownedBySpotify = [&](Seconds duration, Seconds progress) {
            return owned(session("other.source", playing, duration, progress), spotify);
        };

        // A duration of 0 counts as missing and becomes 200, while the session's own progress of
        // 10 stays: the two values are decided separately.
        QTest::newRow("duration 0 is replaced") << ownedBySpotify(0.0, 10.0) << Snapshots{donor} << Seconds(200.0) << Seconds(10.0);
        QTest::newRow("duration 0.5 is kept") << ownedBySpotify(0.5, 10.0) << Snapshots{donor} << Seconds(0.5) << Seconds(10.0);
        QTest::newRow("own progress kept") << ownedBySpotify({}, 30.0) << Snapshots{donor} << Seconds(200.0) << Seconds(30.0);
        QTest::newRow("missing progress filled") << ownedBySpotify({}, {}) << Snapshots{donor} << Seconds(200.0) << Seconds(50.0);
        // The system source keeps its positive duration of 180 but gives up its progress of 10 for
        // the companion's 50. Any other source would keep its own progress, as in the row with 30.
        QTest::newRow("systemSource progress replaced")
            << session(systemSource, playing, 180.0, 10.0) << Snapshots{session("x", paused, 200.0, 50.0)} << Seconds(180.0) << Seconds(50.0);
        QTest::newRow("systemSource takes any application's timing")
            << owned(session(systemSource, playing), "org.other") << Snapshots{donor} << Seconds(200.0) << Seconds(50.0);
        QTest::newRow("another application gives nothing")
            << owned(session("other.source", playing), "org.other") << Snapshots{donor} << Seconds() << Seconds();
        QTest::newRow("no bundle, no companion") << session("other.source", playing) << Snapshots{donor} << Seconds() << Seconds();
        // The candidate's source is "tab", so the match can only come from its bundle, whose
        // capitals do not matter.
        QTest::newRow("matched by the companion's bundle")
            << ownedBySpotify({}, {}) << Snapshots{owned(session("tab", paused, 90.0, 9.0), "COM.Spotify.Client")} << Seconds(90.0)
            << Seconds(9.0);
        QTest::newRow("matched by the companion's source in any case")
            << owned(session("other.source", playing), "COM.SPOTIFY.CLIENT") << Snapshots{donor} << Seconds(200.0) << Seconds(50.0);
        // The candidate has complete timing but shares the chosen session's source, so nothing is
        // borrowed.
        QTest::newRow("same source is no companion") << session(systemSource, playing) << Snapshots{session(systemSource, paused, 200.0, 50.0)}
                                                     << Seconds() << Seconds();
        // Neither candidate is complete: x has a progress but a duration of 0, y has a duration
        // but no progress. Parts of different candidates are not combined into 300 and 50.
        QTest::newRow("companion needs a positive duration")
            << session(systemSource, playing) << Snapshots{session("x", paused, 0.0, 50.0), session("y", paused, 300.0)} << Seconds() << Seconds();
        // x is passed over for its zero duration, y is the first complete candidate, and the
        // equally complete donor after it is not reached.
        QTest::newRow("first companion in list order")
            << session(systemSource, playing) << Snapshots{session("x", paused, 0.0, 5.0), session("y", paused, 120.0, 7.0), donor}
            << Seconds(120.0) << Seconds(7.0);
    }

    void mergingTiming()
    {
        QFETCH(MediaSessionSnapshot, chosen);
        QFETCH(Snapshots, candidates);
        QFETCH(Seconds, duration);
        QFETCH(Seconds, progress);
        // The chosen session is put into the candidates as well, since a caller's list may contain
        // it. It must not serve as its own companion.
        const MediaSessionSnapshot merged = chosen.mergingTiming(candidates + Snapshots{chosen});
        QCOMPARE(merged.duration, duration);
        QCOMPARE(merged.progress, progress);
        // Putting the two timing fields back must give the original snapshot again, which proves
        // that merging changed no other field.
        MediaSessionSnapshot rest = merged;
        rest.duration = chosen.duration;
        rest.progress = chosen.progress;
        QCOMPARE(rest, chosen);
    }

    // While playing, the estimate is the progress plus the time since the observation, capped at a
    // positive duration. In other states the progress stands still. The result is never below 0,
    // and without a progress there is no estimate.
    void estimatedProgress_data()
    {
        QTest::addColumn<MediaPlaybackState>("state");
        QTest::addColumn<Seconds>("progress");
        QTest::addColumn<Seconds>("duration");
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<Seconds>("expected");

        QTest::newRow("no progress") << playing << Seconds() << Seconds(100.0) << 5 << Seconds();
        QTest::newRow("playing runs on") << playing << Seconds(10.0) << Seconds(100.0) << 5 << Seconds(15.0);
        // 10 + 5 gives 15, which is cut to the duration of 12.
        QTest::newRow("capped at the duration") << playing << Seconds(10.0) << Seconds(12.0) << 5 << Seconds(12.0);
        QTest::newRow("zero duration caps nothing") << playing << Seconds(10.0) << Seconds(0.0) << 5 << Seconds(15.0);
        // -10 + 5 is still -5, so the floor applies after the elapsed time has been added.
        QTest::newRow("never below 0 while playing") << playing << Seconds(-10.0) << Seconds() << 5 << Seconds(0.0);
        QTest::newRow("no time passed") << playing << Seconds(-3.0) << Seconds() << 0 << Seconds(0.0);
        // Negative elapsed time counts as none: the result is 10, not 5.
        QTest::newRow("a time before the observation") << playing << Seconds(10.0) << Seconds() << -5 << Seconds(10.0);
        QTest::newRow("paused stays put") << paused << Seconds(10.0) << Seconds(100.0) << 5 << Seconds(10.0);
        QTest::newRow("paused never below 0") << paused << Seconds(-3.0) << Seconds() << 5 << Seconds(0.0);
    }

    void estimatedProgress()
    {
        QFETCH(MediaPlaybackState, state);
        QFETCH(Seconds, progress);
        QFETCH(Seconds, duration);
        QFETCH(int, elapsed);
        QFETCH(Seconds, expected);

        ManualScheduler scheduler;
        // Moves the clock away from its start, so the row with -5 asks about a moment that still
        // lies 5 s after it.
        scheduler.advance(10s);
        MediaSessionSnapshot snapshot = session("a", state, duration, progress);
        snapshot.lastObservedAt = scheduler.now();
        QCOMPARE(snapshot.estimatedProgress(scheduler.now() + std::chrono::seconds(elapsed)), expected);
    }

    // A new reading replaces its progress with the estimate from the previous publication only if
    // it lags that estimate by more than 1 s. This needs the same track, both snapshots playing
    // and both with a progress; otherwise the reading's own progress is published.
    void continuing_data()
    {
        QTest::addColumn<std::optional<MediaSessionSnapshot>>("previous");
        QTest::addColumn<MediaSessionSnapshot>("reading");
        QTest::addColumn<Seconds>("published");

        // The previous publication said 10 s; the new reading comes 5 s later.
        const auto previous = session("a", playing, 300.0, 10.0, QStringLiteral(" Song "));
        const auto reading = [](double progress) { return session("a", playing, 300.0, progress); };
        // The estimate is 10 + 5 = 15 and the reading lags it by 3 s, so 15 is published. The
        // blanks around the previous title do not make it another track.
        QTest::newRow("lagging reading gives way") << std::optional(previous) << reading(12.0) << Seconds(15.0);
        QTest::newRow("a lag of at most 1 s is taken") << std::optional(previous) << reading(14.5) << Seconds(14.5);
        QTest::newRow("a lag of exactly 1 s is taken") << std::optional(previous) << reading(14.0) << Seconds(14.0);
        QTest::newRow("a reading ahead is taken") << std::optional(previous) << reading(20.0) << Seconds(20.0);
        QTest::newRow("no previous") << std::optional<MediaSessionSnapshot>() << reading(12.0) << Seconds(12.0);
        // The estimate would again be 15, but another title means another identity, so the low
        // reading of 2 is a real start and is taken.
        QTest::newRow("new track") << std::optional(session("a", playing, 300.0, 10.0, QStringLiteral("Other"))) << reading(2.0)
                                   << Seconds(2.0);
        QTest::newRow("previous paused") << std::optional(session("a", paused, 300.0, 10.0)) << reading(2.0) << Seconds(2.0);
        QTest::newRow("reading paused") << std::optional(previous) << session("a", paused, 300.0, 2.0) << Seconds(2.0);
        QTest::newRow("previous without progress") << std::optional(session("a", playing, 300.0)) << reading(2.0) << Seconds(2.0);
        // A missing progress stays missing; the estimate is not used to fill it.
        QTest::newRow("reading without progress") << std::optional(previous) << session("a", playing, 300.0) << Seconds();
        // The estimate of 15 is capped at 13.4 first. The reading of 11 lags that by 2.4 s, so the
        // capped value is published.
        QTest::newRow("estimate capped at the duration")
            << std::optional(session("a", playing, 13.4, 10.0)) << session("a", playing, 13.4, 11.0) << Seconds(13.4);
    }

    void continuing()
    {
        QFETCH(std::optional<MediaSessionSnapshot>, previous);
        QFETCH(MediaSessionSnapshot, reading);
        QFETCH(Seconds, published);

        ManualScheduler scheduler;
        const Scheduler::TimePoint start = scheduler.now();
        if (previous)
            previous->lastObservedAt = start;
        // The source read its position a little before the publication.
        reading.lastObservedAt = start + 4s;
        // The estimate spans the 5 s since the previous publication, not the 1 s since the source
        // read its position.
        scheduler.advance(5s);

        const MediaSessionSnapshot result = reading.continuing(previous, scheduler.now());
        QCOMPARE(result.progress, published);
        // The result is stamped with the publication time even when the reading's progress is
        // taken unchanged, so 14.5 read at 4 s is published as 14.5 at 5 s.
        QCOMPARE(result.lastObservedAt, scheduler.now());
        // With progress and observation time put back, the result must equal the reading: nothing
        // else is carried over from the previous snapshot.
        MediaSessionSnapshot rest = result;
        rest.progress = reading.progress;
        rest.lastObservedAt = reading.lastObservedAt;
        QCOMPARE(rest, reading);
    }

    // An identity tells whether two snapshots mean the same track. It consists of source, title
    // and artist, compared without surrounding blanks and letter case, and the duration rounded to
    // whole seconds.
    void identity_data()
    {
        QTest::addColumn<MediaSessionSnapshot>("first");
        QTest::addColumn<MediaSessionSnapshot>("second");
        QTest::addColumn<bool>("equal");

        const auto track = [](const QString &source, const QString &title, const QString &artist, Seconds duration) {
            MediaSessionSnapshot snapshot = session(source, playing, duration, 10.0, title);
            snapshot.artist = artist;
            return snapshot;
        };
        // 179.5 and 180.4 both round to 180, so the durations agree although they are 0.9 s apart.
        QTest::newRow("blanks, case and half seconds") << track("a", " Song ", "Artist", 179.5) << track("a", "song", "artist", 180.4) << true;
        // Rounding, not distance, decides: these lie only 0.2 s apart but round to 179 and 180.
        QTest::newRow("179.4 and 179.6") << track("a", "Song", "Artist", 179.4) << track("a", "Song", "Artist", 179.6) << false;
        // The source identifier is trimmed too, and trimming covers Unicode blanks such as the em
        // space after the title.
        QTest::newRow("line breaks and other blanks") << track("\tSystem.NowPlaying\n", "Song\u2003", "\nArtist\r\n", 10.0)
                                                      << track("system.nowplaying", "song", "artist", 10.0) << true;
        QTest::newRow("letter case beyond ASCII") << track("a", "ÉTÉ", "Ørsted", {}) << track("a", "été", "ørsted", {}) << true;
        QTest::newRow("another source") << track("a", "Song", "Artist", 10.0) << track("b", "Song", "Artist", 10.0) << false;
        // An unknown duration is not the same as a known one of 0 s.
        QTest::newRow("no duration and 0") << track("a", "Song", "Artist", {}) << track("a", "Song", "Artist", 0.0) << false;
        QTest::newRow("no duration and not a number") << track("a", "Song", "Artist", {}) << track("a", "Song", "Artist", notANumber) << true;

        auto other = track("a", "Song", "Artist", 10.0);
        other.sourceName = QStringLiteral("Another name");
        other.playbackState = paused;
        other.progress = 99.0;
        other.artwork = QByteArray("png");
        QTest::newRow("name, state, progress and artwork ignored") << track("a", "Song", "Artist", 10.0) << other << true;
    }

    void identity()
    {
        QFETCH(MediaSessionSnapshot, first);
        QFETCH(MediaSessionSnapshot, second);
        QFETCH(bool, equal);
        QCOMPARE(first.identity() == second.identity(), equal);
        // Equal identities must hash alike to work as keys in QHash or QSet. Unequal ones may
        // collide, so nothing is checked for them.
        if (equal)
            QCOMPARE(qHash(first.identity()), qHash(second.identity()));
    }

    // The duration is rounded to the nearest second, halves away from zero. Values that are not
    // finite or too large become absent rather than being converted.
    void identityDurationSeconds_data()
    {
        QTest::addColumn<Seconds>("duration");
        QTest::addColumn<std::optional<qint64>>("seconds");

        QTest::newRow("absent") << Seconds() << std::optional<qint64>();
        QTest::newRow("179.4") << Seconds(179.4) << std::optional<qint64>(179);
        QTest::newRow("2.5 away from zero") << Seconds(2.5) << std::optional<qint64>(3);
        QTest::newRow("-2.5 away from zero") << Seconds(-2.5) << std::optional<qint64>(-3);
        QTest::newRow("not a number") << Seconds(notANumber) << std::optional<qint64>();
        QTest::newRow("infinite") << Seconds(-infinity) << std::optional<qint64>();
        // Up to 2^53 a double represents each whole number exactly. This value is still accepted,
        // while a magnitude of 2^54 in the next row is not.
        QTest::newRow("2^53") << Seconds(0x1p53) << std::optional<qint64>(qint64(1) << 53);
        QTest::newRow("beyond -2^53") << Seconds(-0x1p54) << std::optional<qint64>();
        QTest::newRow("beyond 64 bits") << Seconds(1e300) << std::optional<qint64>();
    }

    void identityDurationSeconds()
    {
        QFETCH(Seconds, duration);
        QFETCH(std::optional<qint64>, seconds);
        QCOMPARE(session("a", playing, duration).identity().durationSeconds, seconds);
    }

    // The text is minutes, a colon and two-digit seconds. Fractions are cut off, negative times
    // show as zero, and absent or non-finite times show as dashes.
    void playbackTimeText_data()
    {
        QTest::addColumn<Seconds>("seconds");
        QTest::addColumn<QString>("text");

        QTest::newRow("none") << Seconds() << "--:--";
        QTest::newRow("negative") << Seconds(-3.0) << "0:00";
        QTest::newRow("zero") << Seconds(0.0) << "0:00";
        // Cut off, not rounded, unlike the duration in an identity: 59.9 stays at 0:59 and does
        // not become 1:00.
        QTest::newRow("59.9") << Seconds(59.9) << "0:59";
        QTest::newRow("61") << Seconds(61.0) << "1:01";
        QTest::newRow("754") << Seconds(754.0) << "12:34";
        QTest::newRow("an hour has no hour field") << Seconds(3600.0) << "60:00";
        QTest::newRow("not a number") << Seconds(notANumber) << "--:--";
        QTest::newRow("infinite") << Seconds(infinity) << "--:--";
        // A finite value too large for 64 bits is limited to 9223372036854775807 s, which is
        // 153722867280912930 minutes and 7 seconds. Infinity is not limited this way but gives
        // dashes.
        QTest::newRow("beyond 64 bits") << Seconds(1e300) << "153722867280912930:07";
    }

    void playbackTimeText()
    {
        QFETCH(Seconds, seconds);
        QFETCH(QString, text);
        // The leading :: is needed because this test slot has the same name and would otherwise
        // hide the free function.
        QCOMPARE(::playbackTimeText(seconds), text);
    }

    void equality()
    {
        const auto snapshot = session("a", playing, 200.0, 50.0);
        QCOMPARE(snapshot, session("a", playing, 200.0, 50.0));
        // Equality compares the raw duration, so two snapshots built alike still differ when it is
        // not a number. Their identities would match.
        QVERIFY(!(session("a", playing, notANumber) == session("a", playing, notANumber)));
        auto other = snapshot;
        // An empty byte array is a value of its own and differs from artwork that was never set.
        other.artwork = QByteArray();
        QVERIFY(!(other == snapshot));

        const MediaChangeEvent change{std::nullopt, snapshot};
        // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
        // separator between macro arguments.
        QCOMPARE(change, (MediaChangeEvent{std::nullopt, snapshot}));
        QVERIFY(!(change == MediaChangeEvent{snapshot.identity(), snapshot}));
    }

    // Scripts see enums as their raw strings, and optional fields without a value as undefined, so
    // a script can test for a missing value directly.
    void scriptsReadAbsentValuesAsUndefined()
    {
        QJSEngine engine;
        MediaSessionSnapshot snapshot = session("a", playing, 200.0);
        snapshot.artworkSource = MediaArtworkSource::applicationIcon;
        const QJSValue value = engine.toScriptValue(snapshot);
        QCOMPARE(value.property("title").toString(), QStringLiteral("Song"));
        QCOMPARE(value.property("playbackState").toString(), QStringLiteral("playing"));
        QCOMPARE(value.property("artworkSource").toString(), QStringLiteral("applicationIcon"));
        QCOMPARE(value.property("duration").toNumber(), 200.0);
        QVERIFY(value.property("progress").isUndefined());
        QVERIFY(value.property("sourceProcessIdentifier").isUndefined());
    }

    void browserIdentifiers()
    {
        // The identifiers are stored in lower case, so an identifier must be lowered before it is
        // looked up here; the rows above expect capitals to match.
        QCOMPARE(browserBundleIdentifiers(),
                 (QSet<QString>{"com.apple.safari", "com.google.chrome", "com.brave.browser", "com.microsoft.edgemac",
                                "org.mozilla.firefox", "com.vivaldi.vivaldi", "com.operasoftware.opera", "org.gnome.epiphany"}));
        // Two calls must return the same object, so the set is shared and not built anew for each
        // lookup.
        QCOMPARE(&browserBundleIdentifiers(), &browserBundleIdentifiers());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below is
// required because a class with Q_OBJECT is defined in a source file, and it must come after the
// class.
QTEST_GUILESS_MAIN(MediaSessionSnapshotTest)

#include "MediaSessionSnapshotTest.moc"
