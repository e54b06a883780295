// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a process's resident memory goes, by kind of mapping (/proc/PID/smaps), so that a reading
// at rest says what to look at next.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <array>
#include <cstdio>

// Sorts a process's resident memory into eight kinds and prints the totals in MiB. of() walks the
// smaps text once: a mapping's header line picks the current kind through kindOf(), and the Rss
// line below it adds to that kind's total. The enumerators before count index both rssMiB and the
// names in nameOf(), so a new kind needs its name at the same position.
struct MemoryKinds {
    enum Kind { qt, otherLibraries, program, heap, anonymous, scriptHeap, sharedWithX, files, count };
    std::array<double, count> rssMiB{};

    static const char *nameOf(int kind)
    {
        static const char *const names[count] = {"Qt libraries and plugins", "other libraries", "the program",
                                                 "malloc heap", "other anonymous (thread arenas, stacks)", "QML script heaps",
                                                 "shared memory (X backing stores)", "other files (fonts, caches, locales)"};
        return names[kind];
    }

    //! \a pid's resident memory by kind, or all zero when it cannot be read.
    static MemoryKinds of(qint64 pid)
    {
        MemoryKinds kinds;
        QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return kinds;
        const QByteArray program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath().toUtf8();
        Kind current = anonymous;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // A header starts with an address range such as 7f00-7f20, while the detail lines
            // below it start with a key ending in a colon. The path begins at the sixth field and
            // is joined again because it may contain spaces; an anonymous mapping has none.
            if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
                current = kindOf(fields.size() >= 6 ? fields.mid(5).join(' ') : QByteArray(), fields[1], program);
            } else if (fields.size() >= 2 && fields[0] == "Rss:") {
                // smaps counts in kB, so an Rss of 2048 adds 2.0.
                kinds.rssMiB[current] += fields[1].toDouble() / 1024;
            }
        }
        return kinds;
    }

    void print(const char *subject) const
    {
        std::printf("  %s, resident by kind (MiB):", subject);
        for (int kind = 0; kind < count; ++kind)
            std::printf("%s %s %.1f", kind ? ";" : "", nameOf(kind), rssMiB[size_t(kind)]);
        std::printf("\n");
    }

private:
    static Kind kindOf(const QByteArray &name, const QByteArray &permissions, const QByteArray &program)
    {
        if (name == "[heap]")
            return heap;
        if (name.startsWith("/memfd:JSGCHeap"))
            return scriptHeap;
        // Permissions such as rw-s mark a shared mapping, which lands here whatever its name, even
        // without one, because this test precedes the ones below.
        if (name.startsWith("/memfd:xorg") || name.startsWith("/SYSV") || permissions.endsWith('s'))
            return sharedWithX;
        if (name.isEmpty() || name.startsWith('['))
            return anonymous;
        if (!program.isEmpty() && name == program)
            return Kind::program;
        // Must come before the .so test, which libQt6Core.so.6 would also pass.
        if (name.contains("/libQt") || name.contains("/qt6/") || name.contains("/qt5/"))
            return qt;
        if (name.contains(".so"))
            return otherLibraries;
        return files;
    }
};
