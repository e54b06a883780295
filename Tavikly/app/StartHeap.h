// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

/*!
 * \brief The heap the start grows, backed by memory in one step.
 *
 * Until the main window's first frame the process grows its heap by some 10 MiB, and each page's
 * first touch is a page fault: about a microsecond on a plain machine, 12–16 µs in a virtual one,
 * where they took a tenth of the time to that frame. Made first thing in main(), this asks the
 * kernel for \a bytes of heap pages in one call (MADV_POPULATE_WRITE, about 1 µs a page there)
 * and hands them to the allocator as free memory, held below one block kept at its top. The
 * whole 2 MiB pages inside are asked for as huge pages (MADV_HUGEPAGE, where the system grants
 * them on request): there, even a backed small page's first touch traps, some 6 µs each.
 * release() frees that block once the launch has run, so that what the start did not use goes
 * back to the kernel as the heap's top, and asks for no huge page any more.
 *
 * Every thread then allocates from this one heap (glibc's M_ARENA_MAX of 1): the QML loader
 * thread, which reads the main window's files while the main thread builds the services, finds
 * the pages ready too, and memory freed anywhere is trimmed as one.
 *
 * Without glibc's allocator, under the address sanitizer, or where the kernel cannot populate,
 * nothing is held. Main thread only.
 */
class StartHeap
{
public:
    //! What the start uses, as measured to the main window's first frame.
    static constexpr std::size_t startBytes = std::size_t(10) << 20;

    explicit StartHeap(std::size_t bytes);
    ~StartHeap();
    StartHeap(const StartHeap &) = delete;
    StartHeap &operator=(const StartHeap &) = delete;

    //! Whether the pages are held for the start: until release().
    [[nodiscard]] bool isHolding() const { return m_top != nullptr; }
    void release();

    //! The part of the held heap asked for in huge pages (whole 2 MiB pages inside it); none before.
    [[nodiscard]] const void *hugeStart() const { return m_huge; }
    [[nodiscard]] std::size_t hugeLength() const { return m_hugeLength; }

private:
    void *m_top = nullptr;
    void *m_huge = nullptr;
    std::size_t m_hugeLength = 0;
};
