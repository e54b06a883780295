// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool, not part of the application: measures the wordmark's outlines from its fonts at the
// given pixel sizes and writes them as the application bundles them.
//   tavik-bake-wordmark <output> <pixel size>...

#include "WordmarkOutline.h"

#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output> <pixel size>...\n", argv[0]);
        return 2;
    }
    // Fonts need an application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt(&ok));
        if (!ok || sizes.back() <= 0) {
            std::fprintf(stderr, "%s: %s is not a pixel size\n", argv[0], argv[i]);
            return 2;
        }
    }
    QSaveFile output(QString::fromLocal8Bit(argv[1]));
    if (!output.open(QIODevice::WriteOnly) || output.write(WordmarkOutline::write(sizes)) < 0 || !output.commit()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
