#include "longscroll/StitchedStrip.h"

#include "base/util/ObjectDisposedError.h"
#include "longscroll/LongScrollErrors.h"

#include <QTest>

#include <limits>

using namespace Ostrane::LongScroll;

namespace {

StripBitmap Bitmap(int width, int height, QRgb colour = qRgb(40, 90, 200))
{
    auto bitmap = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    bitmap->fill(colour);
    return bitmap;
}

struct StripArgs
{
    StripBitmap Image;
    int AlongOffset = 0;
    int Cross = 100;
    int Along = 50;
    int Overlap = 0;
    int Axis = 0;
};

} // namespace

Q_DECLARE_METATYPE(StripArgs)

class tst_StitchedStrip : public QObject
{
    Q_OBJECT

private slots:
    void constructorChecksInOrder_data()
    {
        QTest::addColumn<StripArgs>("args");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("Specified argument was out of the range of valid values.");
        QTest::newRow("axis before bitmap") << StripArgs{nullptr, 0, 100, 50, 0, 5} << "axis"
                                            << "Unsupported scroll axis.";
        QTest::newRow("bitmap") << StripArgs{nullptr, 0, 0, 0, 0, 0} << "bitmap"
                                << "Value cannot be null.";
        QTest::newRow("cross") << StripArgs{Bitmap(100, 50), 0, 0, 0, 0, 0} << "crossLength" << range;
        QTest::newRow("along") << StripArgs{Bitmap(100, 50), 0, 100, 0, -1, 0} << "alongLength" << range;
        QTest::newRow("overlap negative") << StripArgs{Bitmap(100, 50), 0, 100, 50, -1, 0} << "overlapLength" << range;
        QTest::newRow("overlap beyond") << StripArgs{Bitmap(100, 50), 0, 100, 50, 51, 0} << "overlapLength" << range;
        QTest::newRow("cross beyond bitmap") << StripArgs{Bitmap(100, 50), 0, 101, 60, 0, 0} << "crossLength"
                                             << "Declared cross length exceeds the bitmap.";
        QTest::newRow("along beyond bitmap") << StripArgs{Bitmap(100, 50), 0, 100, 51, 0, 0} << "alongLength"
                                             << "Declared along length exceeds the bitmap.";
        QTest::newRow("horizontal along is the width") << StripArgs{Bitmap(100, 50), 0, 50, 101, 0, 1} << "alongLength"
                                                       << "Declared along length exceeds the bitmap.";
    }
    void constructorChecksInOrder()
    {
        QFETCH(StripArgs, args);
        QFETCH(QString, parameter);
        QFETCH(QString, message);
        try {
            StitchedStrip strip(args.Image, args.AlongOffset, args.Cross, args.Along, args.Overlap,
                                static_cast<ScrollAxis>(args.Axis), true);
            QFAIL("no error");
        } catch (const ArgumentError& error) {
            QCOMPARE(error.ParamName(), parameter);
            QCOMPARE(error.Message(), message);
        }
    }

    void endBeyondThirtyTwoBits()
    {
        QVERIFY_THROWS_EXCEPTION(
            ArithmeticOverflowError,
            StitchedStrip(Bitmap(10, 10), std::numeric_limits<int>::max() - 5, 10, 10, 0, ScrollAxis::Vertical, true));
    }

    void sizesFollowTheAxis()
    {
        const StitchedStrip vertical(Bitmap(100, 60), 30, 100, 50, 10, ScrollAxis::Vertical, true);
        QCOMPARE(QSize(vertical.Width(), vertical.Height()), QSize(100, 50));
        const StitchedStrip horizontal(Bitmap(60, 100), 30, 100, 50, 10, ScrollAxis::Horizontal, true);
        QCOMPARE(QSize(horizontal.Width(), horizontal.Height()), QSize(50, 100));
    }

    void previewReferenceOfACutBitmapFitsTheBitmap()
    {
        StitchedStrip strip(Bitmap(100, 80), 40, 100, 80, 30, ScrollAxis::Vertical, true);
        // A cross cut leaves the bitmap narrower and shorter than the strip says.
        *strip.Bitmap() = strip.Bitmap()->copy(0, 0, 70, 20);

        const std::unique_ptr<StitchedStrip> reference = strip.CreatePreviewReference(ScrollAxis::Vertical);

        QCOMPARE(reference->CrossLength(), 70);
        QCOMPARE(reference->AlongLength(), 20);
        QCOMPARE(reference->OverlapLength(), 20);
        QCOMPARE(reference->AlongOffset(), 40);
        QVERIFY(!reference->OwnsBitmap());
        QCOMPARE(reference->Bitmap(), strip.Bitmap());
    }

    void disposingAReferenceLeavesTheOwnersBitmap()
    {
        StitchedStrip strip(Bitmap(100, 80), 0, 100, 80, 0, ScrollAxis::Vertical, true);
        std::unique_ptr<StitchedStrip> reference = strip.CreatePreviewReference(ScrollAxis::Vertical);
        reference->Dispose();
        reference->Dispose();
        QVERIFY(reference->IsDisposed());
        QVERIFY(!strip.Bitmap()->isNull());
        QCOMPARE(strip.Bitmap()->pixel(5, 5), qRgb(40, 90, 200));

        strip.Dispose();
        QVERIFY(strip.Bitmap()->isNull());
        QVERIFY_THROWS_EXCEPTION(Ostrane::Core::ObjectDisposedError,
                                 strip.CreatePreviewReference(ScrollAxis::Vertical));
    }

    void thumbnailAtOrAboveTheAcrossLengthIsTheBitmapItself_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("equal") << 100;
        QTest::newRow("above") << 400;
    }
    void thumbnailAtOrAboveTheAcrossLengthIsTheBitmapItself()
    {
        QFETCH(int, size);
        const StitchedStrip strip(Bitmap(100, 80), 0, 100, 80, 0, ScrollAxis::Vertical, true);
        const StripBitmap first = strip.GetThumbnailBitmap(size);
        QCOMPARE(first, strip.Bitmap());
        QCOMPARE(strip.GetThumbnailBitmap(size), first);
    }

    void smallerThumbnailsAreScaledAndShared()
    {
        const StitchedStrip strip(Bitmap(100, 80), 0, 100, 80, 0, ScrollAxis::Vertical, true);
        const StripBitmap thumbnail = strip.GetThumbnailBitmap(25);
        QCOMPARE(thumbnail->size(), QSize(25, 20));
        QCOMPARE(thumbnail->format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(QColor(thumbnail->pixel(10, 10)), QColor(40, 90, 200));
        // A reference on the same bitmap finds the same thumbnail.
        const std::unique_ptr<StitchedStrip> reference = strip.CreatePreviewReference(ScrollAxis::Vertical);
        QCOMPARE(reference->GetThumbnailBitmap(25), thumbnail);
    }

    void companionGoesWithItsBitmap()
    {
        const int before = StripBitmapCompanion::Count();
        {
            const StitchedStrip strip(Bitmap(10, 10), 0, 10, 10, 0, ScrollAxis::Vertical, true);
            QCOMPARE(StripBitmapCompanion::Count(), before + 1);
        }
        QCOMPARE(StripBitmapCompanion::Count(), before);
    }
};

QTEST_GUILESS_MAIN(tst_StitchedStrip)
#include "tst_StitchedStrip.moc"
