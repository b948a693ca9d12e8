#include "longscroll/LongScrollOptions.h"

#include "longscroll/LongScrollBudget.h"
#include "longscroll/LongScrollErrors.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace Ostrane::LongScroll;

namespace {

constexpr qint64 GiB = qint64(1024) * 1024 * 1024;

class AvailableMemory
{
public:
    explicit AvailableMemory(qint64 bytes)
    {
        LongScrollBudget::SetAvailableBytesSource([bytes] { return bytes; });
    }
    ~AvailableMemory() { LongScrollBudget::SetAvailableBytesSource({}); }
};

using Change = std::function<void(LongScrollOptions&)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class tst_LongScrollOptions : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        const LongScrollOptions options(QRect(10, 20, 300, 400));
        QCOMPARE(options.CaptureRegion, QRect(10, 20, 300, 400));
        QCOMPARE(options.Axis, ScrollAxis::Vertical);
        QCOMPARE(options.FixedLeadingRatio, 0.12);
        QCOMPARE(options.MaxFixedLayerAlongLengthPx, 120);
        QCOMPARE(options.MaxEstimatedOutputBytes, qint64(536870912));
        QCOMPARE(options.CaptureIntervalMs, 16);
        QVERIFY(!options.EnableFixedLayers);
        QVERIFY(!options.UseDarkTheme);
        QCOMPARE(options.CancelKey.DisplayText, QStringLiteral("Esc"));
        QCOMPARE(options.CancelKey.VirtualKey, 0x1Bu);
        QCOMPARE(options.FinishKey.DisplayText, QStringLiteral("Enter"));
        QCOMPARE(options.FinishKey.VirtualKey, 0x0Du);
    }

    void maxAlongLengthSettlesAtTheFirstRead()
    {
        LongScrollOptions options(QRect(0, 0, 1920, 1080));
        {
            const AvailableMemory memory(8 * GiB);
            QCOMPARE(options.MaxAlongLengthPx(), 69665);
        }
        // The machine's memory changed: the run keeps its limit.
        const AvailableMemory less(0);
        QCOMPARE(options.MaxAlongLengthPx(), 69665);
        const LongScrollOptions copy = options;
        QCOMPARE(copy.MaxAlongLengthPx(), 69665);
    }

    void doubledFixedLayerOverflowing()
    {
        LongScrollOptions options(QRect(0, 0, 100, 100));
        options.MaxFixedLayerAlongLengthPx = std::numeric_limits<int>::max() / 2 + 1;
        QVERIFY_THROWS_EXCEPTION(ArithmeticOverflowError, options.MaxAlongLengthPx());
    }

    void validateNamesTheFirstBadProperty_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("Specified argument was out of the range of valid values.");
        QTest::newRow("axis first") << Change([](LongScrollOptions& o) {
            o.Axis = static_cast<ScrollAxis>(2);
            o.CaptureRegion = QRect(0, 0, 1, 1);
        }) << "Axis"
                                    << "Unsupported scroll axis.";
        QTest::newRow("region narrow") << Change([](LongScrollOptions& o) { o.CaptureRegion = QRect(0, 0, 1, 50); })
                                       << "CaptureRegion"
                                       << "Capture region must be at least 2x2 pixels.";
        QTest::newRow("region low") << Change([](LongScrollOptions& o) { o.CaptureRegion = QRect(0, 0, 50, 1); })
                                    << "CaptureRegion"
                                    << "Capture region must be at least 2x2 pixels.";
        QTest::newRow("output bytes") << Change([](LongScrollOptions& o) { o.MaxEstimatedOutputBytes = 3; })
                                      << "MaxEstimatedOutputBytes" << range;
        QTest::newRow("interval") << Change([](LongScrollOptions& o) { o.CaptureIntervalMs = 0; })
                                  << "CaptureIntervalMs" << range;
        QTest::newRow("auto finish") << Change([](LongScrollOptions& o) { o.VerificationAutoFinishAfterMs = -1; })
                                     << "VerificationAutoFinishAfterMs" << range;
        QTest::newRow("leading ratio not finite")
            << Change([](LongScrollOptions& o) { o.FixedLeadingRatio = std::nan(""); }) << "FixedLeadingRatio" << range;
        QTest::newRow("trailing ratio negative")
            << Change([](LongScrollOptions& o) { o.FixedTrailingRatio = -0.1; }) << "FixedTrailingRatio" << range;
        QTest::newRow("fixed layer negative") << Change([](LongScrollOptions& o) { o.MaxFixedLayerAlongLengthPx = -1; })
                                              << "MaxFixedLayerAlongLengthPx" << range;
        QTest::newRow("ratios have no upper bound")
            << Change([](LongScrollOptions& o) { o.FixedLeadingRatio = 40; }) << QString() << QString();
    }
    void validateNamesTheFirstBadProperty()
    {
        QFETCH(Change, change);
        QFETCH(QString, parameter);
        QFETCH(QString, message);
        LongScrollOptions options(QRect(0, 0, 200, 300));
        change(options);
        try {
            options.Validate();
            QVERIFY2(parameter.isEmpty(), "no error");
        } catch (const ArgumentError& error) {
            QCOMPARE(error.ParamName(), parameter);
            QCOMPARE(error.Message(), message);
        }
    }

    void isValid_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<qint64>("outputBytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QRect(0, 0, 2, 2) << qint64(4) << true;
        QTest::newRow("one wide") << QRect(0, 0, 1, 200) << qint64(4) << false;
        QTest::newRow("no output room") << QRect(0, 0, 200, 200) << qint64(3) << false;
    }
    void isValid()
    {
        QFETCH(QRect, region);
        QFETCH(qint64, outputBytes);
        LongScrollOptions options(region);
        options.MaxEstimatedOutputBytes = outputBytes;
        QTEST(options.IsValid(), "valid");
    }
};

QTEST_GUILESS_MAIN(tst_LongScrollOptions)
#include "tst_LongScrollOptions.moc"
