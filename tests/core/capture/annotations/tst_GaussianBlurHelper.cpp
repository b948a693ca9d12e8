#include "core/capture/annotations/BlurIntensityMapper.h"
#include "core/capture/annotations/GaussianBlurHelper.h"

#include <QTest>

#include <cmath>
#include <numeric>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

// Columns alternate black and white every 4 pixels: a blur changes every one.
QImage Stripes(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x / 4) % 2 ? 0xFFFFFFFF : 0xFF000000);
    }
    return image;
}

int ChangedOutside(const QImage& before, const QImage& after, const QRect& rect)
{
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (!rect.contains(x, y) && before.pixel(x, y) != after.pixel(x, y))
                ++changed;
        }
    }
    return changed;
}

} // namespace

class tst_GaussianBlurHelper : public QObject
{
    Q_OBJECT

private slots:
    void kernelFollowsTheLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("radius");
        QTest::newRow("level 1: sigma 0.87") << 1 << 2;
        QTest::newRow("level 15: sigma 13") << 15 << 26;
        QTest::newRow("level 30: sigma 26") << 30 << 52;
    }
    void kernelFollowsTheLevel()
    {
        QFETCH(int, level);
        QFETCH(int, radius);
        const double sigma = BlurIntensityMapper::UiToPhysical(level);
        QCOMPARE(GaussianBlurHelper::KernelRadius(sigma), radius);
        const QList<float> kernel = GaussianBlurHelper::Kernel(sigma);
        QCOMPARE(kernel.size(), 2 * radius + 1);
        QVERIFY(std::abs(std::accumulate(kernel.cbegin(), kernel.cend(), 0.0) - 1.0) < 1e-5);
        QCOMPARE(kernel.front(), kernel.back());
    }

    void blursOnlyTheRectangle_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("changes");
        QTest::newRow("inside") << QRect(20, 10, 40, 20) << true;
        QTest::newRow("at the image edge") << QRect(-10, -10, 30, 30) << true;
        QTest::newRow("one pixel wide") << QRect(30, 10, 1, 20) << false;
        QTest::newRow("outside") << QRect(200, 10, 20, 20) << false;
    }
    void blursOnlyTheRectangle()
    {
        QFETCH(QRect, rect);
        QFETCH(bool, changes);
        const QImage before = Stripes(100, 50);
        QImage after = before;
        GaussianBlurHelper::ApplyGaussianBlur(after, rect, 3);
        QCOMPARE(ChangedOutside(before, after, rect), 0);
        QCOMPARE(after != before, changes);
        QCOMPARE(after.format(), before.format());
    }

    void widenedAreaMatchesTheWholeImageBlur()
    {
        // Context around the rectangle is what a blur of the whole image sees.
        QImage whole = Stripes(120, 60);
        QImage part = whole;
        GaussianBlurHelper::ApplyGaussianBlurDirect(whole, 2);
        const QRect rect(40, 20, 30, 20);
        GaussianBlurHelper::ApplyGaussianBlur(part, rect, 2);
        QCOMPARE(part.copy(rect), whole.copy(rect));
    }

    void edgesRepeatAndUniformAreasStay_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<uint>("fill");
        QTest::newRow("opaque") << int(QImage::Format_RGB32) << 0xFF336699u;
        QTest::newRow("straight, half transparent") << int(QImage::Format_ARGB32) << 0x80336699u;
        QTest::newRow("premultiplied, half transparent") << int(QImage::Format_ARGB32_Premultiplied) << 0x801A334Du;
    }
    void edgesRepeatAndUniformAreasStay()
    {
        QFETCH(int, format);
        QFETCH(uint, fill);
        QImage image(64, 48, QImage::Format(format));
        image.fill(fill);
        GaussianBlurHelper::ApplyGaussianBlurDirect(image, 8);
        GaussianBlurHelper::ApplyGaussianBlur(image, QRect(0, 0, 20, 20), 8);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(uint(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]), fill);
        }
        QCOMPARE(int(image.format()), format);
    }

    void blurredLayerIsSmaller()
    {
        const QImage layer = GaussianBlurHelper::CreateBlurredLayer(Stripes(101, 50), 4, 2);
        QCOMPARE(layer.size(), QSize(51, 25));
        QVERIFY(GaussianBlurHelper::CreateBlurredLayer(QImage(), 4, 2).isNull());
    }
};

QTEST_GUILESS_MAIN(tst_GaussianBlurHelper)
#include "tst_GaussianBlurHelper.moc"
