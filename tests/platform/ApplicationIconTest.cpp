// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility/ApplicationIcon.h"

#include <QTest>

namespace
{
//! One _NET_WM_ICON picture of \a side × \a side filled with \a argb.
std::vector<uint32_t> picture(uint32_t side, uint32_t argb)
{
    std::vector<uint32_t> values{side, side};
    values.insert(values.end(), size_t(side) * side, argb);
    return values;
}

std::vector<uint32_t> joined(std::initializer_list<std::vector<uint32_t>> parts)
{
    std::vector<uint32_t> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
} // namespace

// _NET_WM_ICON comes from another client: pictures are taken only as far as they are whole.
class ApplicationIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void netWmIcon_data()
    {
        QTest::addColumn<std::vector<uint32_t>>("values");
        QTest::addColumn<std::optional<uint32_t>>("colour");
        const uint32_t red = 0xffff0000;
        const uint32_t blue = 0xff0000ff;
        QTest::newRow("one picture") << picture(16, red) << std::optional(red);
        QTest::newRow("smallest at least 64 wins") << joined({picture(16, red), picture(128, red), picture(64, blue)}) << std::optional(blue);
        QTest::newRow("else the widest") << joined({picture(16, red), picture(32, blue)}) << std::optional(blue);
        std::vector<uint32_t> cut = picture(16, red);
        cut.pop_back(); // w·h + 2 is one more than what is there
        QTest::newRow("pixels run past the end") << cut << std::optional<uint32_t>();
        QTest::newRow("a cut picture after a whole one") << joined({picture(16, blue), {64, 64, red}}) << std::optional(blue);
        QTest::newRow("width 0") << std::vector<uint32_t>{0, 16} << std::optional<uint32_t>();
        QTest::newRow("absurd size") << std::vector<uint32_t>{0x10000, 0x10000, red} << std::optional<uint32_t>();
        QTest::newRow("empty") << std::vector<uint32_t>{} << std::optional<uint32_t>();
        QTest::newRow("width alone") << std::vector<uint32_t>{16} << std::optional<uint32_t>();
    }

    void netWmIcon()
    {
        QFETCH(std::vector<uint32_t>, values);
        QFETCH(std::optional<uint32_t>, colour);
        const auto image = ApplicationIcon::fromNetWmIcon(values);
        QCOMPARE(image.has_value(), colour.has_value());
        if (!image)
            return;
        QCOMPARE(image->size(), QSize(ApplicationIcon::size, ApplicationIcon::size));
        QCOMPARE(image->pixel(32, 32), *colour);
    }
};

QTEST_GUILESS_MAIN(ApplicationIconTest)
#include "ApplicationIconTest.moc"
