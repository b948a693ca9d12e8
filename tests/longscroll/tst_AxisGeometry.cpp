#include "longscroll/AxisGeometry.h"

#include "longscroll/LongScrollErrors.h"

#include <QTest>

using namespace Ostrane::LongScroll;

class tst_AxisGeometry : public QObject
{
    Q_OBJECT

private slots:
    void lengthsAlongAndAcross_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("along");
        QTest::addColumn<int>("cross");
        QTest::addColumn<QRect>("rectangle");
        QTest::newRow("vertical") << 0 << 300 << 200 << QRect(7, 5, 200, 300);
        QTest::newRow("horizontal") << 1 << 200 << 300 << QRect(5, 7, 200, 300);
    }
    void lengthsAlongAndAcross()
    {
        QFETCH(int, axis);
        const auto scrollAxis = static_cast<ScrollAxis>(axis);
        const QSize size(200, 300);
        QTEST(AxisGeometry::AlongLength(scrollAxis, size), "along");
        QTEST(AxisGeometry::CrossLength(scrollAxis, size), "cross");
        const int along = AxisGeometry::AlongLength(scrollAxis, size);
        const int cross = AxisGeometry::CrossLength(scrollAxis, size);
        QCOMPARE(AxisGeometry::ToPhysicalSize(scrollAxis, along, cross), size);
        QTEST(AxisGeometry::ToPhysicalRectangle(scrollAxis, 5, 7, along, cross), "rectangle");
    }

    void refusals()
    {
        try {
            AxisGeometry::AlongLength(static_cast<ScrollAxis>(2), QSize(1, 1));
            QFAIL("no error");
        } catch (const ArgumentOutOfRangeError& error) {
            QCOMPARE(error.Message(), QStringLiteral("Unsupported scroll axis."));
            QCOMPARE(error.ParamName(), QStringLiteral("axis"));
        }
        try {
            AxisGeometry::CrossLength(ScrollAxis::Vertical, QImage());
            QFAIL("no error");
        } catch (const ArgumentNullError& error) {
            QCOMPARE(error.ParamName(), QStringLiteral("image"));
        }
        for (const auto& [along, cross, name] :
             {std::tuple{-1, 5, QStringLiteral("alongLength")}, std::tuple{5, -1, QStringLiteral("crossLength")}}) {
            try {
                AxisGeometry::ToPhysicalSize(ScrollAxis::Horizontal, along, cross);
                QFAIL("no error");
            } catch (const ArgumentOutOfRangeError& error) {
                QCOMPARE(error.ParamName(), name);
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_AxisGeometry)
#include "tst_AxisGeometry.moc"
