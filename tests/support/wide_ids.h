#pragma once

#include <QTest>
#include <limits>

namespace KelvuTest {

// The column "id" with ids past 32 bits. An id that passes through an int on its way arrives cut (2^31
// turns negative, 2^32 becomes 0, 2^53 - 1 becomes -1) and names someone else; 2^53 - 1 is the largest
// that QML's numbers hold exactly, so 2^53 + 1 and 2^63 - 1 arrive as another member's unless the id
// crosses QML as text. Only what does go through a JS number leaves those two out.
inline void wideIdRows(bool pastJsNumbers = true)
{
    QTest::addColumn<qint64>("id");
    QTest::newRow("2^31") << (qint64(1) << 31);
    QTest::newRow("2^32") << (qint64(1) << 32);
    QTest::newRow("2^53 - 1") << ((qint64(1) << 53) - 1);
    if (!pastJsNumbers)
        return;
    QTest::newRow("2^53 + 1") << ((qint64(1) << 53) + 1);
    QTest::newRow("2^63 - 1") << std::numeric_limits<qint64>::max();
}

} // namespace KelvuTest
