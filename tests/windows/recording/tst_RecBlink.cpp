#include "themes/ThemeResolver.h"
#include "windows/recording/RecBlink.h"
#include "windows/recording/RecordDot.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::RecBlink;
using Ostrane::Windows::RecordDot;

namespace {

QColor Brush(const QString& key)
{
    const ThemeResolver& resolver = ThemeResolver::Instance();
    return resolver.ResolveBrush(key, resolver.ActualVariant()).value_or(QBrush()).color();
}

} // namespace

class tst_RecBlink : public QObject
{
    Q_OBJECT

private slots:
    void applyColoursAndFades_data();
    void applyColoursAndFades();
    void dotsStartedApartBlinkInPhase();
    void pauseShowsAtTheNextTick();
};

void tst_RecBlink::applyColoursAndFades_data()
{
    QTest::addColumn<qint64>("tick");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("brush");

    const QString red = QStringLiteral("OztRecRedBrush");
    const QString amber = QStringLiteral("OztRecAmberBrush");
    QTest::newRow("start") << qint64(0) << false << 1.0 << red;
    QTest::newRow("last full") << qint64(799) << false << 1.0 << red;
    QTest::newRow("first faint") << qint64(800) << false << 0.15 << red;
    QTest::newRow("last faint") << qint64(1599) << false << 0.15 << red;
    QTest::newRow("next period") << qint64(1600) << false << 1.0 << red;
    QTest::newRow("hours on") << qint64(3'600'000'000) + 2400 << false << 0.15 << red;
    QTest::newRow("paused faint phase") << qint64(1000) << true << 1.0 << amber;
    QTest::newRow("paused full phase") << qint64(100) << true << 1.0 << amber;
}

void tst_RecBlink::applyColoursAndFades()
{
    QFETCH(qint64, tick);
    QFETCH(bool, paused);
    QFETCH(double, opacity);
    QFETCH(QString, brush);
    RecordDot dot(6);
    RecBlink::Apply(dot, paused, tick);
    QCOMPARE(dot.Opacity(), opacity);
    QVERIFY(Brush(brush).isValid());
    QCOMPARE(dot.Fill().color(), Brush(brush));
}

void tst_RecBlink::dotsStartedApartBlinkInPhase()
{
    auto now = std::make_shared<qint64>(100);
    const auto clock = [now] { return *now; };
    RecordDot first(6);
    RecBlink::StartTimer(
        first, [] { return false; }, clock);
    QCOMPARE(first.Opacity(), 1.0);
    *now = 900;
    RecordDot second(6);
    QTimer* timer = RecBlink::StartTimer(
        second, [] { return false; }, clock);
    QCOMPARE(timer->interval(), 100);
    QCOMPARE(second.Opacity(), 0.15);
    // The first dot turns faint at its next sample: both follow the clock.
    QTRY_COMPARE_WITH_TIMEOUT(first.Opacity(), 0.15, 20'000);
    *now = 1700;
    QTRY_COMPARE_WITH_TIMEOUT(first.Opacity(), 1.0, 20'000);
    QTRY_COMPARE_WITH_TIMEOUT(second.Opacity(), 1.0, 20'000);
}

void tst_RecBlink::pauseShowsAtTheNextTick()
{
    auto paused = std::make_shared<bool>(false);
    RecordDot dot(6);
    RecBlink::StartTimer(
        dot, [paused] { return *paused; }, [] { return qint64(1000); });
    QCOMPARE(dot.Fill().color(), Brush(QStringLiteral("OztRecRedBrush")));
    *paused = true;
    QTRY_COMPARE_WITH_TIMEOUT(dot.Fill().color(), Brush(QStringLiteral("OztRecAmberBrush")), 20'000);
    QCOMPARE(dot.Opacity(), 1.0);
}

QTEST_MAIN(tst_RecBlink)
#include "tst_RecBlink.moc"
