// SPDX-License-Identifier: GPL-3.0-or-later
#include "eds/EdsCalendarSource.h"
#include "eds/SystemCalendarSource.h"
#include "errors/GErrorMessage.h"
#include "text/DisplayText.h"

#include <libecal/libecal.h>

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace
{
//! One strong reference to a GObject.
template<typename T>
class GRef
{
public:
    GRef() = default;
    //! Takes over \a object's reference.
    explicit GRef(T *object)
        : m_object(object)
    {
    }
    GRef(const GRef &other)
        : m_object(other.m_object ? static_cast<T *>(g_object_ref(other.m_object)) : nullptr)
    {
    }
    GRef(GRef &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    GRef &operator=(GRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GRef()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    [[nodiscard]] T *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};

//! The message of \a error, which it frees.
QString takeMessage(GError *error)
{
    return takeGErrorMessage(error, QStringLiteral("no reason given"));
}

//! The zone floating times and all-day dates are read in: the system's.
ICalTimezone *localZone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    ICalTimezone *zone = id.isEmpty() ? nullptr : i_cal_timezone_get_builtin_timezone(id.constData());
    return zone ? zone : i_cal_timezone_get_utc_timezone();
}

QDateTime toDateTime(const ICalTime *time, const ICalTimezone *local)
{
    if (i_cal_time_is_date(time)) {
        // A date is a whole day where the user is: its start at local midnight.
        gint year = 0, month = 0, day = 0;
        i_cal_time_get_date(time, &year, &month, &day);
        return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime).toUTC();
    }
    const ICalTimezone *zone = i_cal_time_get_timezone(time);
    return QDateTime::fromSecsSinceEpoch(i_cal_time_as_timet_with_zone(time, zone ? zone : local), Qt::UTC);
}

//! The most of a calendar's text that is ever shown: its first line, cut to a label's length.
//! Only so much is read, so a summary of megabytes costs no more than a short one.
QString shownText(const gchar *text)
{
    constexpr std::size_t readAtMost = 4096;
    constexpr qsizetype shownAtMost = 300;
    if (!text)
        return {};
    const std::size_t length = strnlen(text, readAtMost);
    const char *lineEnd = static_cast<const char *>(memchr(text, '\n', length));
    return DisplayText::clean(QString::fromUtf8(text, qsizetype(lineEnd ? lineEnd - text : length)), shownAtMost);
}

QString describe(ESource *source)
{
    const gchar *name = e_source_get_display_name(source);
    return shownText(name && *name ? name : e_source_get_uid(source));
}
} // namespace

namespace
{
constexpr guint32 dontWait = guint32(-1);

struct ReadState;

/*!
 * One step of a read waiting on the server (the registry, or one calendar from opening to its
 * events), on the read's thread: its own cancellable, which its time limit or the read's
 * abandonment cancels, and the limit's timer.
 */
struct Step {
    ReadState *read = nullptr;
    GCancellable *cancellable = g_cancellable_new();
    GSource *timer = nullptr;
    bool timedOut = false;
    bool ended = false;

    ~Step()
    {
        stopTimer();
        g_object_unref(cancellable);
    }
    void stopTimer()
    {
        if (timer) {
            g_source_destroy(timer);
            g_source_unref(timer);
            timer = nullptr;
        }
    }
};

struct CalendarStep : Step {
    GRef<ESource> source;
    QString name;
    GRef<EClient> client;
    //! The end of the span asked about: it grows until it holds enough occurrences.
    time_t spanLength = 0;
    time_t spanEnd = 0;
    QList<CalendarSourceEvent> events;
    //! Why this calendar is left out; empty when it was read.
    QString skipped;
};

/*!
 * What a read's thread and its owner share: the call to make at the end, taken away (under the
 * lock) when the owner abandons the read, and the context and loop the thread runs. The rest is
 * the thread's alone.
 */
struct ReadState {
    //! First, so it goes last: what the steps attached to the context is gone by then.
    struct Loop {
        GMainContext *context = g_main_context_new();
        GMainLoop *loop = g_main_loop_new(context, FALSE);
        ~Loop()
        {
            g_main_loop_unref(loop);
            g_main_context_unref(context);
        }
    } main;
    GMainContext *const context = main.context;
    GMainLoop *const loop = main.loop;
    std::mutex mutex;
    CalendarSource::Finished finished;
    //! Cancelled by the owner to abandon the read.
    GCancellable *abandonment = g_cancellable_new();

    time_t from = 0;
    time_t to = 0;
    int occurrencesPerEvent = 1;
    ICalTimezone *local = nullptr;
    bool abandoned = false;
    //! Calls to the server under way; the loop ends when none is left.
    int pending = 0;
    Step registryStep;
    GRef<ESourceRegistry> registry;
    QString registryError;
    std::vector<std::unique_ptr<CalendarStep>> calendars;

    ~ReadState() { g_object_unref(abandonment); }
};

//! Ends the loop once no call to the server is under way.
void settle(ReadState *read)
{
    if (read->pending == 0)
        g_main_loop_quit(read->loop);
}

gboolean stepTimedOut(gpointer data)
{
    auto *step = static_cast<Step *>(data);
    step->timedOut = true;
    g_cancellable_cancel(step->cancellable);
    g_source_unref(step->timer);
    step->timer = nullptr;
    return G_SOURCE_REMOVE;
}

//! Starts \a step's time limit on the read's context.
void limit(Step &step)
{
    step.timer = g_timeout_source_new(guint(EdsCalendarSource::callTimeout.count()));
    g_source_set_callback(step.timer, stepTimedOut, &step, nullptr);
    g_source_attach(step.timer, step.read->context);
}

ICalTime *utcTime(time_t time)
{
    return i_cal_time_new_from_timet_with_zone(time, FALSE, i_cal_timezone_get_utc_timezone());
}

qint64 seconds(ICalTime *time, const ICalTimezone *local)
{
    return toDateTime(time, local).toSecsSinceEpoch();
}

//! The occurrences of one event that one expansion collects, earliest first.
struct Occurrences {
    const ICalTimezone *local = nullptr;
    //! The starts of this event's occurrences stored on their own, which the rule leaves to them.
    const QSet<qint64> *detached = nullptr;
    int wanted = 0;
    QList<CalendarSourceEvent> events;
};

gboolean collectOccurrence(ICalComponent *component, ICalTime *start, ICalTime *end, gpointer data, GCancellable *, GError **)
{
    auto *collected = static_cast<Occurrences *>(data);
    CalendarSourceEvent event;
    event.start = toDateTime(start, collected->local);
    if (collected->detached && collected->detached->contains(event.start.toSecsSinceEpoch()))
        return TRUE;
    if (const gchar *uid = i_cal_component_get_uid(component); uid && *uid)
        event.id = QString::fromUtf8(uid);
    if (const gchar *summary = i_cal_component_get_summary(component))
        event.title = shownText(summary);
    event.isAllDay = i_cal_time_is_date(start);
    event.end = toDateTime(end, collected->local);
    collected->events.append(std::move(event));
    return collected->events.size() < collected->wanted;
}

//! How far the span a calendar is asked about grows each time it held too few occurrences.
constexpr time_t spanGrowth = 4;
constexpr time_t firstSpan = 60;

//! The end of the span that starts at \a from, is \a span long and stops at \a to.
time_t spanEnd(time_t from, time_t span, time_t to)
{
    return span < to - from ? from + span : to;
}

/*!
 * The first occurrences of \a component in the calendar's span. Expanding collects every
 * occurrence of the range it is given before it hands out the first, and slowly for many in
 * one day, so the range grows from a minute after the start until enough are found.
 */
QList<CalendarSourceEvent> firstOccurrences(CalendarStep &calendar, ICalComponent *component, const QSet<qint64> *detached)
{
    const ReadState &read = *calendar.read;
    Occurrences collected{read.local, detached, read.occurrencesPerEvent, {}};
    ICalTime *start = utcTime(read.from);
    for (time_t span = firstSpan;; span *= spanGrowth) {
        const time_t end = spanEnd(read.from, span, calendar.spanEnd);
        collected.events.clear();
        ICalTime *until = utcTime(end);
        e_cal_recur_generate_instances_sync(component, start, until, collectOccurrence, &collected, e_cal_client_tzlookup_cb,
                                            calendar.client.get(), read.local, calendar.cancellable, nullptr);
        g_object_unref(until);
        if (end >= calendar.spanEnd || collected.events.size() >= read.occurrencesPerEvent || g_cancellable_is_cancelled(calendar.cancellable))
            break;
    }
    g_object_unref(start);
    return collected.events;
}

//! The occurrences of the events \a components (each an ICalComponent) of \a calendar.
void expand(CalendarStep &calendar, GSList *components)
{
    // An occurrence changed on its own is stored apart, with the start the rule gave it as its
    // recurrence id; the rule's own occurrence at that start is then not shown.
    QHash<QByteArray, QSet<qint64>> detached;
    for (GSList *link = components; link; link = link->next) {
        auto *component = static_cast<ICalComponent *>(link->data);
        ICalTime *recurrence = i_cal_component_get_recurrenceid(component);
        if (recurrence && !i_cal_time_is_null_time(recurrence))
            detached[QByteArray(i_cal_component_get_uid(component))].insert(seconds(recurrence, calendar.read->local));
        g_clear_object(&recurrence);
    }
    for (GSList *link = components; link && !g_cancellable_is_cancelled(calendar.cancellable); link = link->next) {
        auto *component = static_cast<ICalComponent *>(link->data);
        ICalTime *recurrence = i_cal_component_get_recurrenceid(component);
        const bool isDetached = recurrence && !i_cal_time_is_null_time(recurrence);
        g_clear_object(&recurrence);
        const auto found = detached.constFind(QByteArray(i_cal_component_get_uid(component)));
        calendar.events += firstOccurrences(calendar, component, isDetached || found == detached.cend() ? nullptr : &*found);
    }
}

QString notAnswered()
{
    return QStringLiteral("did not answer within %1 s").arg(EdsCalendarSource::callTimeout.count() / 1000.0);
}

void endCalendar(CalendarStep &calendar, const QString &skipped)
{
    calendar.stopTimer();
    calendar.ended = true;
    calendar.skipped = skipped;
}

void listObjects(CalendarStep &calendar);

void objectsListed(GObject *client, GAsyncResult *result, gpointer data)
{
    auto &calendar = *static_cast<CalendarStep *>(data);
    ReadState &read = *calendar.read;
    calendar.stopTimer();
    GSList *components = nullptr;
    GError *error = nullptr;
    if (!e_cal_client_get_object_list_finish(E_CAL_CLIENT(client), result, &components, &error)) {
        --read.pending;
        const QString why = takeMessage(error);
        endCalendar(calendar, calendar.timedOut ? notAnswered() : why);
        settle(&read);
        return;
    }
    calendar.events.clear();
    expand(calendar, components);
    g_slist_free_full(components, g_object_unref);
    // The page shows the first occurrences: once the span holds enough, no later one can be
    // among them. The server expands what it is asked about, so it is asked about little first.
    if (calendar.spanEnd < read.to && calendar.events.size() < read.occurrencesPerEvent && !g_cancellable_is_cancelled(calendar.cancellable)) {
        calendar.spanLength *= spanGrowth;
        listObjects(calendar);
        return;
    }
    --read.pending;
    endCalendar(calendar, {});
    settle(&read);
}

//! Asks the calendar for its events in its span, within the time limit; the call stays pending.
void listObjects(CalendarStep &calendar)
{
    const ReadState &read = *calendar.read;
    calendar.spanEnd = spanEnd(read.from, calendar.spanLength, read.to);
    const auto time = [](time_t t) { return QDateTime::fromSecsSinceEpoch(t, Qt::UTC).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
    const QByteArray query =
        QStringLiteral("(occur-in-time-range? (make-time \"%1\") (make-time \"%2\"))").arg(time(read.from), time(calendar.spanEnd)).toUtf8();
    limit(calendar);
    e_cal_client_get_object_list(E_CAL_CLIENT(calendar.client.get()), query.constData(), calendar.cancellable, objectsListed, &calendar);
}

void calendarOpened(GObject *, GAsyncResult *result, gpointer data)
{
    auto &calendar = *static_cast<CalendarStep *>(data);
    ReadState &read = *calendar.read;
    calendar.stopTimer();
    GError *error = nullptr;
    calendar.client = GRef<EClient>(e_cal_client_connect_finish(result, &error));
    if (!calendar.client || g_cancellable_is_cancelled(calendar.cancellable)) {
        --read.pending;
        const QString why = takeMessage(error);
        endCalendar(calendar, calendar.timedOut || calendar.client ? notAnswered() : why);
        settle(&read);
        return;
    }
    e_cal_client_set_default_timezone(E_CAL_CLIENT(calendar.client.get()), read.local);
    calendar.spanLength = firstSpan;
    listObjects(calendar);
}

void registryOpened(GObject *, GAsyncResult *result, gpointer data)
{
    auto &read = *static_cast<ReadState *>(data);
    --read.pending;
    read.registryStep.stopTimer();
    GError *error = nullptr;
    read.registry = GRef<ESourceRegistry>(e_source_registry_new_finish(result, &error));
    if (!read.registry) {
        const QString why = takeMessage(error);
        read.registryError = read.registryStep.timedOut ? QStringLiteral("the calendar server %1").arg(notAnswered()) : why;
        settle(&read);
        return;
    }
    if (read.abandoned) {
        settle(&read);
        return;
    }
    GList *enabled = e_source_registry_list_enabled(read.registry.get(), E_SOURCE_EXTENSION_CALENDAR);
    for (GList *link = enabled; link; link = link->next) {
        auto calendar = std::make_unique<CalendarStep>();
        calendar->read = &read;
        calendar->source = GRef<ESource>(static_cast<ESource *>(link->data));
        calendar->name = describe(calendar->source.get());
        read.calendars.push_back(std::move(calendar));
    }
    g_list_free(enabled);
    // The server lists them in no fixed order; by name, then id, the order stays the same.
    std::sort(read.calendars.begin(), read.calendars.end(), [](const auto &a, const auto &b) {
        const int byName = a->name.compare(b->name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : qstrcmp(e_source_get_uid(a->source.get()), e_source_get_uid(b->source.get())) < 0;
    });
    // Every calendar at once: one that hangs costs its own limit, not the others'.
    for (const std::unique_ptr<CalendarStep> &calendar : read.calendars) {
        limit(*calendar);
        ++read.pending;
        // Not waiting for a calendar to come online: an online one answers from its cache at once.
        e_cal_client_connect(calendar->source.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, dontWait, calendar->cancellable, calendarOpened,
                             calendar.get());
    }
    settle(&read);
}

//! The owner gave the read up: every call under way is cancelled and the loop ends at once; what
//! they answer later is never dispatched, since no one runs the read's context any more.
gboolean abandon(GCancellable *, gpointer data)
{
    auto &read = *static_cast<ReadState *>(data);
    read.abandoned = true;
    g_cancellable_cancel(read.registryStep.cancellable);
    for (const std::unique_ptr<CalendarStep> &calendar : read.calendars)
        g_cancellable_cancel(calendar->cancellable);
    g_main_loop_quit(read.loop);
    return G_SOURCE_REMOVE;
}

CalendarReading outcome(const ReadState &read)
{
    CalendarReading reading;
    if (!read.registry) {
        reading.unreachable = true;
        reading.skipped << QStringLiteral("All calendars: %1").arg(read.registryError);
        return reading;
    }
    int unanswered = 0;
    for (const std::unique_ptr<CalendarStep> &calendar : read.calendars) {
        reading.events += calendar->events;
        if (!calendar->skipped.isEmpty())
            reading.skipped << QStringLiteral("%1: %2").arg(calendar->name, calendar->skipped);
        if (calendar->timedOut)
            ++unanswered;
    }
    reading.unreachable = !read.calendars.empty() && unanswered == int(read.calendars.size());
    return reading;
}

//! The read's thread: the registry, then every enabled calendar, each call asynchronous on the
//! read's own context, until none is under way or the owner abandons the read.
void runRead(const std::shared_ptr<ReadState> &state)
{
    ReadState &read = *state;
    g_main_context_push_thread_default(read.context);
    GSource *abandonment = g_cancellable_source_new(read.abandonment);
    g_source_set_callback(abandonment, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(abandon)), &read, nullptr);
    g_source_attach(abandonment, read.context);
    read.registryStep.read = &read;
    limit(read.registryStep);
    ++read.pending;
    e_source_registry_new(read.registryStep.cancellable, registryOpened, &read);
    g_main_loop_run(read.loop);
    g_source_destroy(abandonment);
    g_source_unref(abandonment);
    read.registryStep.stopTimer();
    for (const std::unique_ptr<CalendarStep> &calendar : read.calendars)
        calendar->stopTimer();
    const bool complete = read.pending == 0 && !read.abandoned;
    CalendarReading reading = complete ? outcome(read) : CalendarReading{};
    g_main_context_pop_thread_default(read.context);
    const std::lock_guard lock(read.mutex);
    if (complete && read.finished)
        read.finished(std::move(reading));
    read.finished = nullptr;
}

class EdsCalendarRead final : public CalendarRead
{
public:
    explicit EdsCalendarRead(std::shared_ptr<ReadState> state)
        : m_state(std::move(state))
    {
        std::thread([state = m_state] { runRead(state); }).detach();
    }

    ~EdsCalendarRead() override
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->finished = nullptr;
        }
        // Wakes the read's thread, whether its loop runs already or starts later; waits for nothing.
        g_cancellable_cancel(m_state->abandonment);
    }

private:
    std::shared_ptr<ReadState> m_state;
};
} // namespace

std::unique_ptr<CalendarRead> EdsCalendarSource::read(const QDateTime &from, const QDateTime &to, int occurrencesPerEvent, Finished finished)
{
    auto state = std::make_shared<ReadState>();
    state->finished = std::move(finished);
    state->from = from.toSecsSinceEpoch();
    state->to = to.toSecsSinceEpoch();
    state->occurrencesPerEvent = std::max(1, occurrencesPerEvent);
    state->local = localZone();
    return std::make_unique<EdsCalendarRead>(std::move(state));
}
namespace
{
/*!
 * What the watch's thread and its owner share: the call to make on a change, taken away (under
 * the lock) when the owner goes, and the loop and cancellable that end the thread.
 */
struct WatchState {
    std::mutex mutex;
    std::function<void()> changed;
    GMainContext *context = g_main_context_new();
    GMainLoop *loop = g_main_loop_new(context, FALSE);
    GCancellable *cancellable = g_cancellable_new();
    ~WatchState()
    {
        g_object_unref(cancellable);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    void notify()
    {
        const std::lock_guard lock(mutex);
        if (changed)
            changed();
    }
};

void notifyChange(WatchState *state)
{
    state->notify();
}

//! Connects \a signal of \a object to a change of \a state; the handlers' arguments are ignored.
void onChange(gpointer object, const char *signal, WatchState *state)
{
    g_signal_connect_swapped(object, signal, G_CALLBACK(notifyChange), state);
}

//! The thread's work: open what can be opened, then run its signals until the owner goes.
void followChanges(const std::shared_ptr<WatchState> &state)
{
    g_main_context_push_thread_default(state->context);
    GError *error = nullptr;
    GRef<ESourceRegistry> registry(e_source_registry_new_sync(state->cancellable, &error));
    std::vector<GRef<EClient>> clients;
    std::vector<GRef<ECalClientView>> views;
    if (!registry) {
        g_clear_error(&error);
    } else {
        for (const char *signal : {"source-added", "source-removed", "source-enabled", "source-disabled"})
            onChange(registry.get(), signal, state.get());
        GList *enabled = e_source_registry_list_enabled(registry.get(), E_SOURCE_EXTENSION_CALENDAR);
        for (GList *link = enabled; link && !g_cancellable_is_cancelled(state->cancellable); link = link->next) {
            constexpr guint32 dontWait = guint32(-1);
            GRef<EClient> client(e_cal_client_connect_sync(static_cast<ESource *>(link->data), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, dontWait,
                                                           state->cancellable, &error));
            ECalClientView *view = nullptr;
            if (client && e_cal_client_get_view_sync(E_CAL_CLIENT(client.get()), "#t", &view, state->cancellable, &error)) {
                // Only what changes from now on: the events held already were read.
                e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
                for (const char *signal : {"objects-added", "objects-modified", "objects-removed"})
                    onChange(view, signal, state.get());
                e_cal_client_view_start(view, &error);
                views.emplace_back(view);
                clients.push_back(client);
            }
            g_clear_error(&error);
        }
        g_list_free_full(enabled, g_object_unref);
    }
    // Runs until the owner's quit, which waits in the context if it came first.
    g_main_loop_run(state->loop);
    for (const GRef<ECalClientView> &view : views) {
        g_signal_handlers_disconnect_by_data(view.get(), state.get());
        e_cal_client_view_stop(view.get(), nullptr);
    }
    if (registry)
        g_signal_handlers_disconnect_by_data(registry.get(), state.get());
    views.clear();
    clients.clear();
    registry = GRef<ESourceRegistry>();
    g_main_context_pop_thread_default(state->context);
}

class EdsCalendarWatch final : public CalendarWatch
{
public:
    explicit EdsCalendarWatch(std::function<void()> changed)
        : m_state(std::make_shared<WatchState>())
    {
        m_state->changed = std::move(changed);
        std::thread([state = m_state] { followChanges(state); }).detach();
    }

    ~EdsCalendarWatch() override
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->changed = nullptr;
        }
        g_cancellable_cancel(m_state->cancellable);
        // Ends the loop whether it runs already or starts later: the call waits in its context.
        g_main_context_invoke_full(
            m_state->context, G_PRIORITY_DEFAULT,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop *>(loop));
                return G_SOURCE_REMOVE;
            },
            g_main_loop_ref(m_state->loop), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
    }

private:
    std::shared_ptr<WatchState> m_state;
};
} // namespace

std::unique_ptr<CalendarWatch> EdsCalendarSource::watch(std::function<void()> changed)
{
    return std::make_unique<EdsCalendarWatch>(std::move(changed));
}

// The calendar module's entry point (SystemCalendarSource loads it).
extern "C" Q_DECL_EXPORT CalendarSource *tavikMakeCalendarSource()
{
    return new EdsCalendarSource();
}
static_assert(std::is_same_v<decltype(&tavikMakeCalendarSource), MakeCalendarSource>);
