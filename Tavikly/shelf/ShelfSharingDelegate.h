// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sharing/SharingServices.h"

#include <functional>
#include <utility>

/*!
 * \brief Hears how one transfer to a nearby device ended and runs its completion once, on
 * the first report, whether the transfer succeeded or failed; later reports do nothing.
 */
class ShelfSharingDelegate final : public NearbyTransferDelegate
{
public:
    explicit ShelfSharingDelegate(std::function<void()> completion)
        : m_completion(std::move(completion))
    {
    }
    ShelfSharingDelegate() = delete;

    void didShareItems() override { complete(); }
    void didFailToShareItems(const QString &) override { complete(); }

    [[nodiscard]] bool didComplete() const { return m_didComplete; }

private:
    void complete()
    {
        if (m_didComplete)
            return;
        m_didComplete = true;
        // The completion may drop the last reference to this delegate but the caller's.
        const std::function<void()> completion = m_completion;
        if (completion)
            completion();
    }

    const std::function<void()> m_completion;
    bool m_didComplete = false;
};
