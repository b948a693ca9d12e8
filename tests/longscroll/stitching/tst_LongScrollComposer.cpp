#include "longscroll/stitching/LongScrollComposer.h"

#include "longscroll/LongScrollBudget.h"
#include "longscroll/LongScrollErrors.h"
#include "longscroll/LongScrollOptions.h"
#include "longscroll/StitchedStrip.h"
#include "platform/native/InvalidOperationError.h"

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace Ostrane::LongScroll;
using Ostrane::Platform::InvalidOperationError;

namespace {

StripBitmap Filled(int width, int height, QRgb colour)
{
    auto bitmap = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    bitmap->fill(colour);
    return bitmap;
}

QImage Layer(int width, int height, QRgb colour)
{
    return *Filled(width, height, colour);
}

struct Case
{
    std::vector<std::shared_ptr<StitchedStrip>> Strips;
    bool NullStrip = false;
    QImage Leading;
    QImage Trailing;
    int Axis = 0;
    int OptionsAxis = 0;
    int MaxAlong = 0; // 0 keeps the computed one
    qint64 MaxBytes = qint64(512) * 1024 * 1024;
};

std::shared_ptr<StitchedStrip> Strip(int alongOffset, int along, int cross = 100, int axis = 0,
                                     QRgb colour = qRgb(10, 20, 30))
{
    const bool horizontal = axis == 1;
    return std::make_shared<StitchedStrip>(Filled(horizontal ? along : cross, horizontal ? cross : along, colour),
                                           alongOffset, cross, along, 0, static_cast<ScrollAxis>(axis), true);
}

// The options' limit without waiting for the machine's memory.
class Budget
{
public:
    Budget()
    {
        LongScrollBudget::SetAvailableBytesSource([] { return qint64(8) * 1024 * 1024 * 1024; });
    }
    ~Budget() { LongScrollBudget::SetAvailableBytesSource({}); }
};

QImage Compose(const Case& c, LongScrollOptions& options)
{
    std::vector<const StitchedStrip*> view;
    for (const auto& strip : c.Strips)
        view.push_back(strip.get());
    if (c.NullStrip)
        view.push_back(nullptr);
    return LongScrollComposer::Compose(view, 0, c.Leading, c.Trailing, static_cast<ScrollAxis>(c.Axis), &options);
}

} // namespace

Q_DECLARE_METATYPE(Case)

class tst_LongScrollComposer : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<Case>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("parameter");
        QTest::newRow("axis mismatch") << Case{{Strip(0, 10)}, false, {}, {}, 1, 0}
                                       << "Composition axis does not match options.Axis."
                                       << "axis";
        QTest::newRow("no strips") << Case{} << "At least one strip is required."
                                   << "strips";
        QTest::newRow("null first") << Case{{}, true} << "The first strip cannot be null."
                                    << "strips";
        QTest::newRow("null later") << Case{{Strip(0, 10)}, true} << "Strip 1 is null."
                                    << "strips";
        QTest::newRow("other cross") << Case{{Strip(0, 10), Strip(10, 10, 90)}}
                                     << "All strips must have exactly the same cross length." << QString();
        QTest::newRow("leading of another cross") << Case{{Strip(0, 10)}, false, Layer(90, 20, qRgb(1, 1, 1))}
                                                  << "Fixed layer cross length must match all strips."
                                                  << "fixedLeading";
        QTest::newRow("trailing of another cross") << Case{{Strip(0, 10)}, false, {}, Layer(101, 20, qRgb(1, 1, 1))}
                                                   << "Fixed layer cross length must match all strips."
                                                   << "fixedTrailing";
        QTest::newRow("along limit") << Case{{Strip(0, 20001)}, false, {}, {}, 0, 0, 20000}
                                     << "Scrollable content exceeds the 20000px along-axis limit." << QString();
        QTest::newRow("byte limit") << Case{{Strip(0, 100)}, false, {}, {}, 0, 0, 0, 39999}
                                    << "Estimated output is 40,000 bytes; limit is 39,999." << QString();
        QTest::newRow("bad limits") << Case{{Strip(0, 100)}, false, {}, {}, 0, 0, 0, 3}
                                    << "Composition limits are invalid." << QString();
    }
    void refusals()
    {
        QFETCH(Case, input);
        QFETCH(QString, message);
        QFETCH(QString, parameter);
        const Budget budget;
        LongScrollOptions options(QRect(0, 0, 100, 100));
        options.Axis = static_cast<ScrollAxis>(input.OptionsAxis);
        options.MaxEstimatedOutputBytes = input.MaxBytes;
        if (input.MaxAlong > 0) {
            // With no memory figure the budget is 256 MiB, 671,088 lines of 100
            // pixels; the fixed-layer reserve brings the limit down to the wanted one.
            LongScrollBudget::SetAvailableBytesSource([] { return qint64(0); });
            options.MaxFixedLayerAlongLengthPx = (671088 - input.MaxAlong) / 2;
            QCOMPARE(options.MaxAlongLengthPx(), input.MaxAlong);
        }
        try {
            Compose(input, options);
            QFAIL("no error");
        } catch (const ArgumentError& error) {
            QCOMPARE(error.Message(), message);
            QCOMPARE(error.ParamName(), parameter);
        } catch (const InvalidOperationError& error) {
            QCOMPARE(error.Message(), message);
            QVERIFY(parameter.isEmpty());
        }
    }

    void laterStripsCoverEarlierOnes()
    {
        const Budget budget;
        LongScrollOptions options(QRect(0, 0, 100, 100));
        const Case input{{Strip(10, 400, 100, 0, qRgb(200, 0, 0)), Strip(300, 200, 100, 0, qRgb(0, 200, 0))},
                         false,
                         Layer(100, 30, qRgb(0, 0, 200)),
                         Layer(100, 20, qRgb(50, 50, 50))};
        const QImage image = Compose(input, options);
        QCOMPARE(image.size(), QSize(100, 30 + 490 + 20));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(50, 0), qRgb(0, 0, 200));
        QCOMPARE(image.pixel(50, 30), qRgb(200, 0, 0));
        QCOMPARE(image.pixel(50, 30 + 289), qRgb(200, 0, 0));
        QCOMPARE(image.pixel(50, 30 + 290), qRgb(0, 200, 0));
        QCOMPARE(image.pixel(50, 30 + 489), qRgb(0, 200, 0));
        QCOMPARE(image.pixel(50, 30 + 490), qRgb(50, 50, 50));
    }

    void horizontalStripsRunSideways()
    {
        const Budget budget;
        LongScrollOptions options(QRect(0, 0, 100, 80));
        options.Axis = ScrollAxis::Horizontal;
        const Case input{
            {Strip(0, 60, 80, 1, qRgb(200, 0, 0)), Strip(60, 50, 80, 1, qRgb(0, 200, 0))}, false, {}, {}, 1, 1};
        const QImage image = Compose(input, options);
        QCOMPARE(image.size(), QSize(110, 80));
        QCOMPARE(image.pixel(59, 40), qRgb(200, 0, 0));
        QCOMPARE(image.pixel(60, 40), qRgb(0, 200, 0));
    }

    void gapsStayWhite()
    {
        const Budget budget;
        LongScrollOptions options(QRect(0, 0, 100, 100));
        const Case input{{Strip(0, 10), Strip(20, 10)}};
        const QImage image = Compose(input, options);
        QCOMPARE(image.height(), 30);
        QCOMPARE(image.pixel(5, 15), qRgb(255, 255, 255));
    }

    // Outputs this large are written in bands side by side; the band edge
    // falls inside the overlap of the first two strips.
    void largeOutputsKeepTheDrawingOrder_data()
    {
        QTest::addColumn<int>("axis");
        QTest::newRow("vertical") << 0;
        QTest::newRow("horizontal") << 1;
    }

    void largeOutputsKeepTheDrawingOrder()
    {
        QFETCH(int, axis);
        const Budget budget;
        const int cross = 2000;
        const bool horizontal = axis == 1;
        LongScrollOptions options(horizontal ? QRect(0, 0, 1000, cross) : QRect(0, 0, cross, 1000));
        options.Axis = static_cast<ScrollAxis>(axis);
        const QRgb first = qRgb(200, 0, 0);
        const QRgb second = qRgb(0, 200, 0);
        const QRgb third = qRgb(0, 0, 200);
        const Case input{{Strip(0, 5000, cross, axis, first), Strip(4000, 3000, cross, axis, second),
                          Strip(7500, 1500, cross, axis, third)},
                         false,
                         {},
                         {},
                         axis,
                         axis};
        const QImage image = Compose(input, options);
        QCOMPARE(image.size(), horizontal ? QSize(9000, cross) : QSize(cross, 9000));
        const auto at = [&](int along, int across) {
            return horizontal ? image.pixel(along, across) : image.pixel(across, along);
        };
        for (const int across : {0, cross / 2 - 1, cross / 2, cross - 1}) {
            QCOMPARE(at(3999, across), first);
            for (const int along : {4000, 4499, 4500, 6999})
                QCOMPARE(at(along, across), second);
            QCOMPARE(at(7000, across), qRgb(255, 255, 255));
            QCOMPARE(at(7499, across), qRgb(255, 255, 255));
            QCOMPARE(at(7500, across), third);
            QCOMPARE(at(8999, across), third);
        }
    }
};

QTEST_GUILESS_MAIN(tst_LongScrollComposer)
#include "tst_LongScrollComposer.moc"
