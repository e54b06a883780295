// SPDX-License-Identifier: GPL-3.0-or-later
#include "xcb/XcbDisplay.h"

#include "xcb/XcbConnection.h"

#include <QtGlobal>

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
QByteArray displayName(const QByteArray &name)
{
    return name.isEmpty() ? qgetenv("DISPLAY") : name;
}

//! The connections opened ahead, and how many are still being opened.
struct Ahead {
    std::mutex guard;
    std::condition_variable opened;
    QByteArray name;
    std::deque<std::shared_ptr<XcbConnection>> ready;
    int left = 0;
};

Ahead &ahead()
{
    // Never destroyed: the thread opening them may outlive main() when the start fails early.
    static auto *const instance = new Ahead;
    return *instance;
}
} // namespace

struct XcbDisplay::Shared {
    QByteArray name;
    std::mutex guard;
    std::shared_ptr<XcbConnection> requests;
};

XcbDisplay::XcbDisplay(const QByteArray &name)
    : d(std::make_shared<Shared>())
{
    // Read once, so every connection of this display goes to the same server.
    d->name = displayName(name);
}

QByteArray XcbDisplay::name() const
{
    return d->name;
}

std::shared_ptr<XcbConnection> XcbDisplay::requests() const
{
    const std::lock_guard lock(d->guard);
    if (!d->requests || d->requests->hasError())
        d->requests = openConnection();
    return d->requests;
}

std::shared_ptr<XcbConnection> XcbDisplay::openConnection() const
{
    Ahead &state = ahead();
    std::unique_lock lock(state.guard);
    if (state.name == d->name) {
        state.opened.wait(lock, [&state] { return !state.ready.empty() || state.left == 0; });
        if (!state.ready.empty()) {
            std::shared_ptr<XcbConnection> connection = std::move(state.ready.front());
            state.ready.pop_front();
            return connection;
        }
    }
    lock.unlock();
    return XcbConnection::open(d->name);
}

void XcbDisplay::openAhead(const QByteArray &name, int count)
{
    Ahead &state = ahead();
    {
        const std::lock_guard lock(state.guard);
        if (state.left > 0 || count <= 0)
            return;
        state.name = displayName(name);
        state.left = count;
    }
    std::thread([&state, display = state.name] {
        // The extensions the backends look up; xcb keeps each connection's answers.
        xcb_extension_t *const extensions[] = {&xcb_randr_id,     &xcb_res_id,   &xcb_xfixes_id, &xcb_composite_id,
                                               &xcb_input_id, &xcb_test_id, &xcb_shm_id};
        for (;;) {
            {
                const std::lock_guard lock(state.guard);
                if (state.left == 0)
                    return;
            }
            std::shared_ptr<XcbConnection> connection = XcbConnection::open(display);
            if (!connection->hasError()) {
                for (xcb_extension_t *extension : extensions)
                    xcb_prefetch_extension_data(connection->get(), extension);
                for (xcb_extension_t *extension : extensions)
                    xcb_get_extension_data(connection->get(), extension);
            }
            const std::lock_guard lock(state.guard);
            if (state.left == 0)
                return;
            state.ready.push_back(std::move(connection));
            --state.left;
            state.opened.notify_all();
        }
    }).detach();
}

void XcbDisplay::closeAhead()
{
    Ahead &state = ahead();
    std::deque<std::shared_ptr<XcbConnection>> untaken;
    {
        const std::lock_guard lock(state.guard);
        state.left = 0;
        untaken.swap(state.ready);
        state.opened.notify_all();
    }
}
