// SPDX-License-Identifier: GPL-3.0-or-later
#include "eds/EdsCalendarSource.h"
#include "eds/SystemCalendarSource.h"
#include "text/DisplayText.h"

#include <libecal/libecal.h>

#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <condition_variable>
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
    if (!error)
        return QStringLiteral("no reason given");
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

/*!
 * Runs \a work on a thread of its own and waits at most \a limit for it. On time-out the work is
 * cancelled and left to end alone (it holds its own references) and nothing is returned.
 */
template<typename Result, typename Work>
std::optional<Result> runBounded(Work work, std::chrono::milliseconds limit)
{
    struct Call {
        std::mutex mutex;
        std::condition_variable ended;
        bool finished = false;
        Result result;
        GCancellable *cancellable = g_cancellable_new();
        ~Call() { g_object_unref(cancellable); }
    };
    auto call = std::make_shared<Call>();
    std::thread([call, work = std::move(work)]() mutable {
        // What the server's objects schedule goes to a context of this call's own, which any
        // thread can run down when the last reference goes, also after this thread has ended.
        GMainContext *context = g_main_context_new();
        g_main_context_push_thread_default(context);
        Result result = work(call->cancellable);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        const std::lock_guard lock(call->mutex);
        call->result = std::move(result);
        call->finished = true;
        call->ended.notify_all();
    }).detach();

    std::unique_lock lock(call->mutex);
    if (!call->ended.wait_for(lock, limit, [&] { return call->finished; })) {
        g_cancellable_cancel(call->cancellable);
        return std::nullopt;
    }
    return std::move(call->result);
}

template<typename T>
struct Outcome {
    GRef<T> object;
    QString error;
};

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

struct Collected {
    const ICalTimezone *local = nullptr;
    QList<CalendarSourceEvent> events;
};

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

gboolean collectInstance(ICalComponent *component, ICalTime *start, ICalTime *end, gpointer data, GCancellable *, GError **)
{
    auto *collected = static_cast<Collected *>(data);
    CalendarSourceEvent event;
    if (const gchar *uid = i_cal_component_get_uid(component); uid && *uid)
        event.id = QString::fromUtf8(uid);
    if (const gchar *summary = i_cal_component_get_summary(component))
        event.title = shownText(summary);
    event.isAllDay = i_cal_time_is_date(start);
    event.start = toDateTime(start, collected->local);
    event.end = toDateTime(end, collected->local);
    collected->events.append(std::move(event));
    return TRUE;
}

QString describe(ESource *source)
{
    const gchar *name = e_source_get_display_name(source);
    return shownText(name && *name ? name : e_source_get_uid(source));
}
} // namespace

CalendarReading EdsCalendarSource::read(const QDateTime &from, const QDateTime &to)
{
    CalendarReading reading;
    const std::optional<Outcome<ESourceRegistry>> registry = runBounded<Outcome<ESourceRegistry>>(
        [](GCancellable *cancellable) {
            GError *error = nullptr;
            Outcome<ESourceRegistry> outcome{GRef<ESourceRegistry>(e_source_registry_new_sync(cancellable, &error)), {}};
            if (!outcome.object)
                outcome.error = takeMessage(error);
            return outcome;
        },
        callTimeout);
    if (!registry) {
        reading.skipped << QStringLiteral("All calendars: the calendar server did not answer within %1 s").arg(callTimeout.count() / 1000.0);
        return reading;
    }
    if (!registry->object) {
        reading.skipped << QStringLiteral("All calendars: %1").arg(registry->error);
        return reading;
    }

    std::vector<GRef<ESource>> calendars;
    GList *enabled = e_source_registry_list_enabled(registry->object.get(), E_SOURCE_EXTENSION_CALENDAR);
    for (GList *link = enabled; link; link = link->next)
        calendars.emplace_back(static_cast<ESource *>(link->data));
    g_list_free(enabled);
    // The server lists them in no fixed order; by name, then id, the order stays the same.
    std::sort(calendars.begin(), calendars.end(), [](const GRef<ESource> &a, const GRef<ESource> &b) {
        const int byName = describe(a.get()).compare(describe(b.get()), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : qstrcmp(e_source_get_uid(a.get()), e_source_get_uid(b.get())) < 0;
    });

    const time_t start = from.toSecsSinceEpoch();
    const time_t end = to.toSecsSinceEpoch();
    ICalTimezone *local = localZone();
    for (const GRef<ESource> &calendar : calendars) {
        const QString name = describe(calendar.get());
        const std::optional<Outcome<EClient>> client = runBounded<Outcome<EClient>>(
            [calendar](GCancellable *cancellable) {
                // Not waiting for a calendar to come online: an online one answers from its
                // cache at once, and the caller waits on the main thread.
                constexpr guint32 dontWait = guint32(-1);
                GError *error = nullptr;
                Outcome<EClient> outcome{
                    GRef<EClient>(e_cal_client_connect_sync(calendar.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, dontWait, cancellable, &error)), {}};
                if (!outcome.object)
                    outcome.error = takeMessage(error);
                return outcome;
            },
            callTimeout);
        if (!client) {
            reading.skipped << QStringLiteral("%1: did not open within %2 s").arg(name).arg(callTimeout.count() / 1000.0);
            continue;
        }
        if (!client->object) {
            reading.skipped << QStringLiteral("%1: %2").arg(name, client->error);
            continue;
        }
        auto *calClient = E_CAL_CLIENT(client->object.get());
        e_cal_client_set_default_timezone(calClient, local);
        const std::optional<QList<CalendarSourceEvent>> events = runBounded<QList<CalendarSourceEvent>>(
            [client = client->object, local, start, end](GCancellable *cancellable) {
                Collected collected{local, {}};
                e_cal_client_generate_instances_sync(E_CAL_CLIENT(client.get()), start, end, cancellable, collectInstance, &collected);
                return collected.events;
            },
            callTimeout);
        if (!events) {
            reading.skipped << QStringLiteral("%1: did not answer within %2 s").arg(name).arg(callTimeout.count() / 1000.0);
            continue;
        }
        reading.events += *events;
    }
    return reading;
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
