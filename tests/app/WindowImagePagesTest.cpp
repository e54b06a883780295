// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowImagePages.h"

#include <QTest>

#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// A software-drawn window's image, memory shared with the X server, is backed in one step: the
// mappings the server shares are, and nothing else is.
class WindowImagePagesTest : public QObject
{
    Q_OBJECT

    static constexpr std::size_t bytes = std::size_t(1) << 20;

    //! A mapping of \a bytes of a new memfd named \a name, shared or private, never touched.
    struct Mapping {
        int fd = -1;
        void *address = MAP_FAILED;
        Mapping(const char *name, int flags)
        {
            fd = memfd_create(name, MFD_CLOEXEC);
            if (fd >= 0 && ftruncate(fd, bytes) == 0)
                address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, fd, 0);
        }
        ~Mapping()
        {
            if (address != MAP_FAILED)
                munmap(address, bytes);
            if (fd >= 0)
                close(fd);
        }
        [[nodiscard]] int pagesBacked() const
        {
            const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
            std::vector<unsigned char> state(bytes / page);
            if (mincore(address, bytes, state.data()) != 0)
                return -1;
            int backed = 0;
            for (const unsigned char s : state)
                backed += s & 1;
            return backed;
        }
    };

    static bool kernelPopulates()
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void *probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        const bool populates = probe != MAP_FAILED && madvise(probe, page, 23 /* MADV_POPULATE_WRITE */) == 0;
        if (probe != MAP_FAILED)
            munmap(probe, page);
        return populates;
    }

private Q_SLOTS:
    void theServersSharedMemoryIsBackedAndNothingElse()
    {
        const int pages = int(bytes / std::size_t(sysconf(_SC_PAGESIZE)));
        const Mapping server("xorg", MAP_SHARED);
        const Mapping other("other", MAP_SHARED);
        const Mapping privateCopy("xorg", MAP_PRIVATE);
        for (const Mapping *mapping : {&server, &other, &privateCopy}) {
            QVERIFY(mapping->address != MAP_FAILED);
            QCOMPARE(mapping->pagesBacked(), 0);
        }

        if (!kernelPopulates())
            QSKIP("This kernel cannot populate mappings (before Linux 5.14).");
        const std::size_t asked = WindowImagePages::back();
        QVERIFY(asked >= bytes);
        QCOMPARE(server.pagesBacked(), pages);
        QCOMPARE(other.pagesBacked(), 0);
        QCOMPARE(privateCopy.pagesBacked(), 0);
        // Backed again, it asks for the same and changes nothing.
        QCOMPARE(WindowImagePages::back(), asked);
        QCOMPARE(server.pagesBacked(), pages);
    }
};

QTEST_APPLESS_MAIN(WindowImagePagesTest)
#include "WindowImagePagesTest.moc"
