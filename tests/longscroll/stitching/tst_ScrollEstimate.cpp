#include "longscroll/stitching/ScrollEstimate.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

using Ostrane::LongScroll::ScrollEstimate;

class tst_ScrollEstimate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void unreliableHoldsScoreAndBands_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<double>("expected");
        QTest::newRow("below") << -0.3 << 0.0;
        QTest::newRow("above") << 1.7 << 1.0;
        QTest::newRow("inside") << 0.42 << 0.42;
        QTest::newRow("nan") << std::nan("") << std::nan("");
    }
    void unreliableHoldsScoreAndBands()
    {
        QFETCH(double, score);
        QFETCH(double, expected);
        const ScrollEstimate estimate =
            ScrollEstimate::Unreliable(QStringLiteral("X"), -4, -1, score, QStringLiteral("d"));
        QCOMPARE(estimate.ViewportDeltaAlong, 0);
        QCOMPARE(estimate.StaticLeading, 0);
        QCOMPARE(estimate.StaticTrailing, 0);
        QVERIFY(!estimate.IsReliable);
        if (std::isnan(expected))
            QVERIFY(std::isnan(estimate.Score));
        else
            QCOMPARE(estimate.Score, expected);
        QCOMPARE(estimate, ScrollEstimate::Unreliable(QStringLiteral("X"), 0, 0, score, QStringLiteral("d")));
    }

    void equalityTakesEveryProperty()
    {
        const ScrollEstimate base =
            ScrollEstimate::Accepted(12, QStringLiteral("FastPath1D"), 0.9, QStringLiteral("m"));
        ScrollEstimate other = base;
        QCOMPARE(other, base);
        other.StaticTrailing = 1;
        QVERIFY(!(other == base));
        other = base;
        other.Diagnostics = QStringLiteral("n");
        QVERIFY(!(other == base));
        other = base;
        other.Score = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!(other == base));
    }

    void textFormListsThePropertiesInOrder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("score");
        QTest::newRow("invariant") << QStringLiteral("C") << QStringLiteral("0.5");
        QTest::newRow("german") << QStringLiteral("de_DE") << QStringLiteral("0,5");
    }
    void textFormListsThePropertiesInOrder()
    {
        QFETCH(QString, locale);
        QFETCH(QString, score);
        QLocale::setDefault(QLocale(locale));
        const ScrollEstimate estimate{-7, 2, 3, true, QStringLiteral("Wide1D"), 0.5, QString()};
        QCOMPARE(estimate.ToString(),
                 QStringLiteral("ScrollEstimate { ViewportDeltaAlong = -7, StaticLeading = 2, StaticTrailing = 3, "
                                "IsReliable = True, Reason = Wide1D, Score = ") +
                     score + QStringLiteral(", Diagnostics =  }"));
    }
};

QTEST_GUILESS_MAIN(tst_ScrollEstimate)
#include "tst_ScrollEstimate.moc"
