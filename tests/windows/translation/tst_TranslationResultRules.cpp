// The full translation window's rules that need no window: which sentences
// a caret or a selection falls on, where a partner or follower pane
// scrolls to, and the restore, save and fit decisions of its sizes.

#include "windows/translation/SentenceLinkage.h"
#include "windows/translation/TranslationResultGeometry.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using Ostrane::Core::TranslationTextPair;
using Ostrane::Windows::SentenceLinkage;
using Ostrane::Windows::TranslationResultGeometry;
using Range = SentenceLinkage::Range;
using Sizes = TranslationResultGeometry::Sizes;
using OptionalRange = std::optional<Range>;
using OptionalNumber = std::optional<double>;
using OptionalSize = std::optional<QSizeF>;

Q_DECLARE_METATYPE(OptionalRange)
Q_DECLARE_METATYPE(OptionalNumber)
Q_DECLARE_METATYPE(OptionalSize)
Q_DECLARE_METATYPE(Sizes)

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// "One. Two. Three." against "Un. Deux. Trois.", sentences of 5, 5 and 7
// units on the source side.
const QList<TranslationTextPair> Pairs{{0, 5, 0, 4}, {5, 5, 4, 5}, {10, 7, 9, 7}};

} // namespace

class tst_TranslationResultRules : public QObject
{
    Q_OBJECT

private slots:
    void partnerRange_data()
    {
        QTest::addColumn<bool>("fromSource");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<OptionalRange>("expected");
        QTest::newRow("caret at a sentence's start") << true << 0 << 0 << OptionalRange(Range{0, 4});
        QTest::newRow("caret before its last character") << true << 4 << 4 << OptionalRange(Range{0, 4});
        QTest::newRow("caret right after it belongs to the next") << true << 5 << 5 << OptionalRange(Range{4, 9});
        QTest::newRow("caret at the very end belongs to none") << true << 17 << 17 << OptionalRange();
        QTest::newRow("selection across two sentences") << true << 3 << 7 << OptionalRange(Range{0, 9});
        QTest::newRow("selection given backwards") << true << 7 << 3 << OptionalRange(Range{0, 9});
        QTest::newRow("selection ending at a sentence's start") << true << 2 << 5 << OptionalRange(Range{0, 4});
        QTest::newRow("selection of everything") << true << 0 << 17 << OptionalRange(Range{0, 16});
        QTest::newRow("caret in the target") << false << 10 << 10 << OptionalRange(Range{10, 17});
        QTest::newRow("selection in the target") << false << 3 << 5 << OptionalRange(Range{0, 10});
        QTest::newRow("outside every pair") << false << 40 << 44 << OptionalRange();
    }

    void partnerRange()
    {
        QFETCH(bool, fromSource);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(OptionalRange, expected);
        QCOMPARE(SentenceLinkage::PartnerRange(Pairs, fromSource, a, b), expected);
    }

    void partnerRangeWithoutPairsIsNone() { QCOMPARE(SentenceLinkage::PartnerRange({}, true, 0, 0), OptionalRange()); }

    void proportionalOffset_data()
    {
        QTest::addColumn<double>("fromOffset");
        QTest::addColumn<double>("fromRange");
        QTest::addColumn<double>("toRange");
        QTest::addColumn<OptionalNumber>("expected");
        QTest::newRow("middle to middle") << 50.0 << 100.0 << 300.0 << OptionalNumber(150.0);
        QTest::newRow("top") << 0.0 << 100.0 << 300.0 << OptionalNumber(0.0);
        QTest::newRow("past the end clamps") << 120.0 << 100.0 << 300.0 << OptionalNumber(300.0);
        QTest::newRow("a leader that fits does not lead") << 0.0 << 0.5 << 300.0 << OptionalNumber();
        QTest::newRow("a follower that fits does not follow") << 50.0 << 100.0 << 0.5 << OptionalNumber();
        QTest::newRow("just over half a pixel counts") << 0.3 << 0.6 << 0.6 << OptionalNumber(0.3);
    }

    void proportionalOffset()
    {
        QFETCH(double, fromOffset);
        QFETCH(double, fromRange);
        QFETCH(double, toRange);
        QFETCH(OptionalNumber, expected);
        QCOMPARE(SentenceLinkage::ProportionalOffset(fromOffset, fromRange, toRange), expected);
    }

    void partnerScrollOffset_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("extent");
        QTest::addColumn<double>("expected");
        QTest::newRow("one third down") << 500.0 << 300.0 << 2000.0 << 400.0;
        QTest::newRow("near the top clamps to 0") << 60.0 << 300.0 << 2000.0 << 0.0;
        QTest::newRow("near the end clamps to the range") << 1990.0 << 300.0 << 2000.0 << 1700.0;
        QTest::newRow("content that fits stays") << 100.0 << 300.0 << 200.0 << 0.0;
    }

    void partnerScrollOffset()
    {
        QFETCH(double, y);
        QFETCH(double, viewport);
        QFETCH(double, extent);
        QFETCH(double, expected);
        QCOMPARE(SentenceLinkage::PartnerScrollOffset(y, viewport, extent), expected);
    }

    void restoredSizes_data()
    {
        QTest::addColumn<double>("storedWidth");
        QTest::addColumn<double>("storedHeight");
        QTest::addColumn<double>("storedDrawerWidth");
        QTest::addColumn<double>("storedDrawerHeight");
        QTest::addColumn<OptionalNumber>("width");
        QTest::addColumn<OptionalNumber>("height");
        QTest::addColumn<double>("drawerWidth");
        QTest::addColumn<double>("drawerHeight");
        QTest::newRow("in range") << 900.0 << 700.0 << 300.0 << 120.0 << OptionalNumber(900.0) << OptionalNumber(700.0)
                                  << 300.0 << 120.0;
        QTest::newRow("at the limits") << 600.0 << 400.0 << 420.0 << 56.0 << OptionalNumber(600.0)
                                       << OptionalNumber(400.0) << 420.0 << 56.0;
        QTest::newRow("below the limits")
            << 599.0 << 399.0 << 50.0 << 55.0 << OptionalNumber() << OptionalNumber() << 200.0 << 96.0;
        QTest::newRow("above the drawer limits")
            << 760.0 << 520.0 << 421.0 << 300.0 << OptionalNumber(760.0) << OptionalNumber(520.0) << 200.0 << 96.0;
        QTest::newRow("not numbers") << NaN << NaN << NaN << NaN << OptionalNumber() << OptionalNumber() << 200.0
                                     << 96.0;
    }

    void restoredSizes()
    {
        QFETCH(double, storedWidth);
        QFETCH(double, storedHeight);
        QFETCH(double, storedDrawerWidth);
        QFETCH(double, storedDrawerHeight);
        QFETCH(OptionalNumber, width);
        QFETCH(OptionalNumber, height);
        QFETCH(double, drawerWidth);
        QFETCH(double, drawerHeight);
        QCOMPARE(TranslationResultGeometry::RestoredSide(storedWidth, TranslationResultGeometry::MinimumWidth), width);
        QCOMPARE(TranslationResultGeometry::RestoredSide(storedHeight, TranslationResultGeometry::MinimumHeight),
                 height);
        QCOMPARE(TranslationResultGeometry::RestoredDrawerWidth(storedDrawerWidth), drawerWidth);
        QCOMPARE(TranslationResultGeometry::RestoredDrawerHeight(storedDrawerHeight), drawerHeight);
    }

    void updateStored_data()
    {
        QTest::addColumn<Sizes>("stored");
        QTest::addColumn<Sizes>("current");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<Sizes>("expected");
        const Sizes base{760, 520, 200, 96};
        QTest::newRow("the same") << base << base << false << base;
        QTest::newRow("1 away is not worth it") << base << Sizes{761, 519, 201, 95} << false << base;
        QTest::newRow("only what moved more than 1")
            << base << Sizes{761.5, 520, 260.4, 96} << true << Sizes{762, 520, 260, 96};
        QTest::newRow("halves to even") << base << Sizes{802.5, 601.5, 202.5, 96} << true << Sizes{802, 602, 202, 96};
        QTest::newRow("a stored value that is not a number") << Sizes{760, 520, NaN, 96} << base << true << base;
    }

    void updateStored()
    {
        QFETCH(Sizes, stored);
        QFETCH(Sizes, current);
        QFETCH(bool, changed);
        QFETCH(Sizes, expected);
        QCOMPARE(TranslationResultGeometry::UpdateStored(stored, current), changed);
        QCOMPARE(stored.WindowWidth, expected.WindowWidth);
        QCOMPARE(stored.WindowHeight, expected.WindowHeight);
        QCOMPARE(stored.DrawerWidth, expected.DrawerWidth);
        QCOMPARE(stored.DrawerHeight, expected.DrawerHeight);
    }

    void fittedToWorkArea_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSizeF>("workArea");
        QTest::addColumn<double>("scale");
        QTest::addColumn<OptionalSize>("expected");
        QTest::newRow("fits") << QSizeF(760, 520) << QSizeF(1920, 1040) << 1.0 << OptionalSize();
        QTest::newRow("too large shrinks")
            << QSizeF(2000, 1500) << QSizeF(1920, 1040) << 1.0 << OptionalSize(QSizeF(1920, 1040));
        QTest::newRow("divided by the scale")
            << QSizeF(1200, 800) << QSizeF(1920, 1040) << 2.0 << OptionalSize(QSizeF(960, 520));
        QTest::newRow("never below the minimum")
            << QSizeF(900, 700) << QSizeF(500, 300) << 1.0 << OptionalSize(QSizeF(600, 400));
        QTest::newRow("a scale of 0 counts as 1")
            << QSizeF(2000, 520) << QSizeF(1920, 1040) << 0.0 << OptionalSize(QSizeF(1920, 520));
        QTest::newRow("an empty work area gives no limit")
            << QSizeF(2000, 1500) << QSizeF(0, 1040) << 1.0 << OptionalSize();
    }

    void fittedToWorkArea()
    {
        QFETCH(QSizeF, size);
        QFETCH(QSizeF, workArea);
        QFETCH(double, scale);
        QFETCH(OptionalSize, expected);
        QCOMPARE(TranslationResultGeometry::FittedToWorkArea(size, workArea, scale), expected);
    }
};

QTEST_GUILESS_MAIN(tst_TranslationResultRules)
#include "tst_TranslationResultRules.moc"
