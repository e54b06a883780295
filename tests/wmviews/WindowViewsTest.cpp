// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
class WindowViewsTest : public QObject { Q_OBJECT };
QTEST_MAIN(WindowViewsTest)
#include "WindowViewsTest.moc"
