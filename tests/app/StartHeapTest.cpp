// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartHeap.h"

#include <QFile>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// The start's heap: the memory the start takes is backed before it is touched, so that it costs
// no page fault, and what the start did not use goes back to the kernel once it is released.
class StartHeapTest : public QObject
{
    Q_OBJECT

    static constexpr std::size_t heapBytes = std::size_t(8) << 20;
    // Below the allocator's threshold for mappings of their own: from the heap, as the start's are.
    static constexpr std::size_t pieceBytes = 64 * 1024;
    static constexpr int pieces = 48;

    //! The pages wholly inside \a bytes at \a pointer that no memory backs yet.
    static int pagesNotBacked(const void *pointer, std::size_t bytes)
    {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(pointer) + page - 1) & ~(page - 1);
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(pointer) + bytes) & ~(page - 1);
        std::vector<unsigned char> backed((to - from) / page);
        if (mincore(reinterpret_cast<void *>(from), to - from, backed.data()) != 0)
            return -1;
        int missing = 0;
        for (const unsigned char state : backed)
            missing += (state & 1) ? 0 : 1;
        return missing;
    }

    //! What \a pieces allocations of the start's size find unbacked, counted before they are touched.
    static int unbackedPagesOfAllocations()
    {
        std::vector<void *> taken;
        int missing = 0;
        for (int i = 0; i < pieces; ++i) {
            taken.push_back(std::malloc(pieceBytes));
            const int unbacked = pagesNotBacked(taken.back(), pieceBytes);
            if (unbacked < 0)
                return -1;
            missing += unbacked;
        }
        for (void *piece : taken)
            std::free(piece);
        return missing;
    }

    //! When the kernel backs memory with huge pages: "[always]", "[madvise]" (to the ranges that ask) or "[never]".
    static bool hugePagesAre(const char *setting)
    {
        QFile enabled(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
        return enabled.open(QIODevice::ReadOnly) && enabled.readAll().contains(setting);
    }

    //! The flags of the mapping that holds \a address, as /proc/self/smaps names them.
    static QList<QByteArray> mappingFlags(const void *address)
    {
        QFile maps(QStringLiteral("/proc/self/smaps"));
        if (!maps.open(QIODevice::ReadOnly))
            return {};
        const auto at = reinterpret_cast<quint64>(address);
        bool holds = false;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
            if (range.size() == 2) {
                bool fromRead = false;
                bool toRead = false;
                const quint64 from = range[0].toULongLong(&fromRead, 16);
                const quint64 to = range[1].toULongLong(&toRead, 16);
                if (fromRead && toRead)
                    holds = from <= at && at < to;
            } else if (holds && line.startsWith("VmFlags:")) {
                return line.mid(8).simplified().split(' ');
            }
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("The start's heap is held only over glibc's own allocator.");
#endif
    }

    void memoryTheStartTakesIsBackedBeforeItIsTouched()
    {
        // Without it, the heap grows onto pages that each fault on their first touch (unless the
        // kernel backs the heap with huge pages on its own).
        if (!hugePagesAre("[always]"))
            QVERIFY(unbackedPagesOfAllocations() > pieces);

        StartHeap heap(heapBytes);
        QVERIFY(heap.isHolding());
        QCOMPARE(unbackedPagesOfAllocations(), 0);
    }

    void whatTheStartDidNotUseGoesBackOnRelease()
    {
        const std::size_t before = mallinfo2().arena;
        StartHeap heap(heapBytes);
        QVERIFY(heap.isHolding());
        QVERIFY(mallinfo2().fordblks >= heapBytes);

        heap.release();
        QVERIFY(!heap.isHolding());
        QVERIFY2(mallinfo2().arena < before + (std::size_t(1) << 20),
                 qPrintable(QStringLiteral("the heap kept %1 KiB").arg((mallinfo2().arena - before) / 1024)));
        // Released twice, as the destructor does after release(), it frees nothing again.
        heap.release();
    }

    void theHeldHeapAsksForHugePagesUntilReleased()
    {
        if (!hugePagesAre("[madvise]"))
            QSKIP("This system does not grant huge pages on request.");
        // Last: reading the mappings leaves blocks in the heap that a later start's would go around.
        StartHeap heap(heapBytes);
        QVERIFY(heap.isHolding());
        // Whole 2 MiB pages inside the held range.
        QVERIFY(heap.hugeLength() >= std::size_t(4) << 20);
        QVERIFY(mappingFlags(heap.hugeStart()).contains("hg"));
        heap.release();
        // Made small again, or given back with the heap's top.
        QVERIFY(!mappingFlags(heap.hugeStart()).contains("hg"));
    }
};

QTEST_APPLESS_MAIN(StartHeapTest)
#include "StartHeapTest.moc"
