// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartHeap.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define TAVIK_START_HEAP 1
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // Linux 6.1
#endif
#endif

namespace
{
// Below glibc's first threshold for giving a request a mapping of its own (128 KiB), so that
// the blocks come from the heap, each above the last.
constexpr std::size_t blockBytes = 96 * 1024;
constexpr std::uintptr_t hugeBytes = std::uintptr_t(2) << 20;
}

StartHeap::StartHeap(std::size_t bytes)
{
#ifdef TAVIK_START_HEAP
    mallopt(M_ARENA_MAX, 1);
    std::vector<void *> blocks;
    blocks.reserve(bytes / blockBytes + 2);
    for (std::size_t held = 0; held <= bytes; held += blockBytes) {
        void *block = std::malloc(blockBytes);
        if (!block)
            break;
        blocks.push_back(block);
    }
    const auto address = [](const void *pointer) { return reinterpret_cast<std::uintptr_t>(pointer); };
    // Only the heap's own pages, and only when every block came from its top, each above the last.
    bool inOrder = blocks.size() >= 2;
    for (std::size_t i = 1; inOrder && i < blocks.size(); ++i)
        inOrder = address(blocks[i]) > address(blocks[i - 1]);
    const std::uintptr_t end = address(sbrk(0));
    bool populated = false;
    if (inOrder && end > address(blocks.back())) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t start = address(blocks.front()) & ~(page - 1);
        // Whole huge pages where the range holds them: in a virtual machine the first touch of
        // each small page traps even once it is backed (some 6 µs), where a huge page's does not.
        // The blocks' headers have already touched a small page in each, so the range is
        // collapsed into huge pages rather than left to the next fault.
        const std::uintptr_t hugeFrom = (start + hugeBytes - 1) & ~(hugeBytes - 1);
        const std::uintptr_t hugeTo = end & ~(hugeBytes - 1);
        if (hugeTo > hugeFrom && madvise(reinterpret_cast<void *>(hugeFrom), hugeTo - hugeFrom, MADV_HUGEPAGE) == 0) {
            m_huge = reinterpret_cast<void *>(hugeFrom);
            m_hugeLength = hugeTo - hugeFrom;
            madvise(m_huge, m_hugeLength, MADV_COLLAPSE);
        }
        populated = madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE) == 0;
    }
    // The last block stays while the start runs: the ones below it, freed, stay free memory in the
    // heap rather than its top, which the allocator would give back at once.
    if (populated) {
        m_top = blocks.back();
        blocks.pop_back();
    }
    for (void *block : blocks)
        std::free(block);
#else
    (void)bytes;
#endif
}

StartHeap::~StartHeap()
{
    release();
}

void StartHeap::release()
{
#ifdef TAVIK_START_HEAP
    // The pages made huge stay so until memory inside them is given back; none is made again.
    if (m_hugeLength > 0)
        madvise(m_huge, m_hugeLength, MADV_NOHUGEPAGE);
#endif
    m_hugeLength = 0;
    std::free(m_top);
    m_top = nullptr;
}
