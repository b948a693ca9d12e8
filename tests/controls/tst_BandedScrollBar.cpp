// A scroll bar painted in bands of rows shows exactly the pixels of a plain
// scroll bar in the same place, whichever way it runs, wherever its thumb
// is, enabled or not; pressed, it paints as a plain bar with its pressed look.
#include "controls/BandedScrollBar.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

using Ostrane::Controls::BandedScrollBar;

namespace {

void SetUp(QScrollBar& bar, const QSize& size, int value, bool enabled)
{
    bar.setRange(0, 100);
    bar.setPageStep(20);
    bar.setValue(value);
    bar.setEnabled(enabled);
    bar.resize(size);
}

// Presses the mouse on the bar's thumb.
void PressThumb(QScrollBar& bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    const QRect thumb = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    QTest::mousePress(&bar, Qt::LeftButton, {}, thumb.center());
}

} // namespace

class tst_BandedScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void PaintsAsPlainBar_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("tall, thumb at the top") << int(Qt::Vertical) << QSize(14, 620) << 0 << true << false;
        QTest::newRow("tall, thumb in the middle") << int(Qt::Vertical) << QSize(14, 620) << 47 << true << false;
        QTest::newRow("tall, thumb at the end") << int(Qt::Vertical) << QSize(14, 620) << 100 << true << false;
        // A height that is not a whole number of bands.
        QTest::newRow("rows left after the last band")
            << int(Qt::Vertical) << QSize(16, BandedScrollBar::BandRows * 3 + 7) << 30 << true << false;
        QTest::newRow("shorter than a band") << int(Qt::Vertical) << QSize(14, 40) << 50 << true << false;
        QTest::newRow("disabled") << int(Qt::Vertical) << QSize(14, 500) << 20 << false << false;
        QTest::newRow("horizontal") << int(Qt::Horizontal) << QSize(600, 14) << 60 << true << false;
        QTest::newRow("pressed thumb") << int(Qt::Vertical) << QSize(14, 620) << 40 << true << true;
    }

    void PaintsAsPlainBar()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(int, value);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        BandedScrollBar banded(static_cast<Qt::Orientation>(orientation));
        QScrollBar plain(static_cast<Qt::Orientation>(orientation));
        SetUp(banded, size, value, enabled);
        SetUp(plain, size, value, enabled);
        const QImage resting = plain.grab().toImage();
        if (pressed) {
            PressThumb(banded);
            PressThumb(plain);
        }
        QCOMPARE(banded.PaintsInBands(), !pressed);
        const QImage expected = plain.grab().toImage();
        const QImage painted = banded.grab().toImage();
        QCOMPARE(painted.size(), expected.size());
        QVERIFY(painted == expected);
        // A pressed thumb shows its pressed look.
        QCOMPARE(painted != resting, pressed);
    }

    // Bars made one after another show the plain bar's pixels whether their
    // look is the last bar's or another (thumb, colours).
    void BarsInTurnPaintAsPlainBars()
    {
        struct Turn
        {
            int Value;
            bool Tinted;
        };
        const QSize size(14, 620);
        QImage untinted;
        for (const Turn turn : {Turn{30, false}, Turn{30, false}, Turn{30, true}, Turn{60, true}, Turn{60, false}}) {
            BandedScrollBar banded(Qt::Vertical);
            QScrollBar plain(Qt::Vertical);
            for (QScrollBar* bar : {static_cast<QScrollBar*>(&banded), &plain}) {
                if (turn.Tinted) {
                    QPalette palette = bar->palette();
                    palette.setColor(QPalette::Window, QColor(0xC0, 0x40, 0x40));
                    palette.setColor(QPalette::Button, QColor(0x40, 0x40, 0xC0));
                    bar->setPalette(palette);
                }
                SetUp(*bar, size, turn.Value, true);
            }
            const QImage expected = plain.grab().toImage();
            QVERIFY(banded.grab().toImage() == expected);
            if (turn.Value == 30 && !turn.Tinted)
                untinted = expected;
            else if (turn.Value == 30)
                QVERIFY(expected != untinted);
        }
    }
};

QTEST_MAIN(tst_BandedScrollBar)
#include "tst_BandedScrollBar.moc"
