#include "longscroll/stitching/ImageStitcher.h"

#include <QTest>

using Ostrane::LongScroll::ImageStitcher;

class tst_ImageStitcher : public QObject
{
    Q_OBJECT

private slots:
    void normalizeFailureReason_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QString() << QStringLiteral("NoStableMatch");
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("NoStableMatch");
        QTest::newRow("two spaces") << QStringLiteral("  ") << QStringLiteral("NoStableMatch");
        QTest::newRow("None") << QStringLiteral("None") << QStringLiteral("NoStableMatch");
        QTest::newRow("none") << QStringLiteral("none") << QStringLiteral("none");
        QTest::newRow("tag") << QStringLiteral("WideAmbiguous") << QStringLiteral("WideAmbiguous");
    }
    void normalizeFailureReason()
    {
        QFETCH(QString, reason);
        QFETCH(QString, expected);
        QCOMPARE(ImageStitcher::NormalizeFailureReason(reason), expected);
    }

    void lastOutcomeIsThePairLastWritten()
    {
        ImageStitcher::SetLast(QStringLiteral("FastPath1D"), QStringLiteral("margin=0.40"));
        ImageStitcher::MarkStitched(QStringLiteral("MatchAccepted"), QStringLiteral("n=3"));
        QCOMPARE(ImageStitcher::GetLastDeltaSource(), QStringLiteral("MatchAccepted"));
        QCOMPARE(ImageStitcher::GetLastDeltaScore(), QStringLiteral("n=3"));
    }
};

QTEST_GUILESS_MAIN(tst_ImageStitcher)
#include "tst_ImageStitcher.moc"
