#include "ClipboardPrograms.h"

#include "platform/clipboard/ClipboardImageCodec.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/clipboard/Win32Clipboard.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QtEndian>

#include <stdexcept>

using Ostrane::Core::ClipboardService;
using Ostrane::Platform::ClipboardImageCodec;
using Ostrane::Platform::Win32Clipboard;
using Tamrix::Test::OffUiThread;
using Tamrix::Test::XclipOwner;
using Tamrix::Test::XclipRead;

namespace {

constexpr int GenerousMs = 10'000;

QImage Filled(QRgb colour, int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The result of an image write; this thread's event loop runs meanwhile (the
// write itself happens on it).
std::optional<bool> Outcome(QFuture<bool> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, GenerousMs))
        return std::nullopt;
    return future.result();
}

QImage PngOnClipboard()
{
    return QImage::fromData(XclipRead("image/png").value_or(QByteArray()), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
}

bool Logged(const Tamrix::Test::LogWatch& log, const QString& messageStart)
{
    if (log.Contains({}, messageStart))
        return true;
    qWarning().noquote() << "not logged:" << messageStart << "log:" << log.Messages().join(u'\n');
    return false;
}

} // namespace

class tst_ClipboardService : public QObject
{
    Q_OBJECT

private slots:
    void opaqueImageOffersBmpAndPng()
    {
        const QImage image = Filled(qRgb(10, 200, 30));
        QCOMPARE(Outcome(ClipboardService::SetImageAsyncCore(image)), true);
        QVERIFY(!ClipboardService::LastImageHadAlpha());
        const QByteArray targets = XclipRead("TARGETS").value_or(QByteArray());
        QVERIFY2(targets.contains("image/bmp") && targets.contains("image/png"), targets.constData());
        const QByteArray bmp = XclipRead("image/bmp").value_or(QByteArray());
        QCOMPARE(qFromLittleEndian<quint32>(bmp.constData() + 14), 40u);
        QCOMPARE(QImage::fromData(bmp, "BMP").pixel(5, 5), qRgb(10, 200, 30));
        QCOMPARE(PngOnClipboard().pixel(5, 5), qRgb(10, 200, 30));
    }

    void transparentImageKeepsAlpha()
    {
        QImage image = Filled(qRgb(1, 2, 3));
        image.setPixel(0, 0, qRgba(200, 100, 50, 60));
        QCOMPARE(Outcome(ClipboardService::SetImageAsyncCore(image)), true);
        QVERIFY(ClipboardService::LastImageHadAlpha());
        const QByteArray bmp = XclipRead("image/bmp").value_or(QByteArray());
        QCOMPARE(qFromLittleEndian<quint32>(bmp.constData() + 14), 124u);
        QCOMPARE(PngOnClipboard().pixel(0, 0), qRgba(200, 100, 50, 60));

        // Forced opaque: no alpha anywhere.
        QCOMPARE(Outcome(ClipboardService::SetImageAsyncCore(image, false)), true);
        QVERIFY(!ClipboardService::LastImageHadAlpha());
        QCOMPARE(qAlpha(PngOnClipboard().pixel(0, 0)), 255);
    }

    void newerRequestSupersedesOlder()
    {
        // Both requests are made before this thread lets any write happen.
        QFuture<bool> first = ClipboardService::SetImageAsyncCore(Filled(qRgb(255, 0, 0)));
        QFuture<bool> second = ClipboardService::SetImageAsyncCore(Filled(qRgb(0, 0, 255)));
        QCOMPARE(Outcome(first), false);
        QCOMPARE(Outcome(second), true);
        QCOMPARE(PngOnClipboard().pixel(1, 1), qRgb(0, 0, 255));
    }

    void textWriteWinsOverPendingImage()
    {
        QFuture<bool> image = ClipboardService::SetImageAsyncCore(Filled(qRgb(255, 0, 0)));
        ClipboardService::SetText(u"text wins"_qs);
        QCOMPARE(Outcome(image), false);
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("text wins"));
        QCOMPARE(ClipboardService::TryGetText(), u"text wins"_qs);
    }

    void otherProgramsCopyIsNotOverwritten()
    {
        QFuture<bool> image = ClipboardService::SetImageAsyncCore(Filled(qRgb(255, 0, 0)));
        XclipOwner other("UTF8_STRING", "copied meanwhile");
        QVERIFY(other.WaitUntilOwner(false));
        QCOMPARE(Outcome(image), false);
        QCOMPARE(XclipRead("UTF8_STRING"), QByteArray("copied meanwhile"));
    }

    void argumentErrors()
    {
        QFuture<bool> missing = ClipboardService::SetImageAsyncCore(QImage());
        QVERIFY(missing.isFinished());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, missing.result());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClipboardService::SetText(QString()));
    }

    void readsImagesOfOtherPrograms_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QRgb>("expected");
        QImage image = Filled(qRgb(9, 8, 7), 4, 3);
        image.setPixel(0, 0, qRgba(100, 150, 200, 90));
        QTest::newRow("png") << QByteArray("image/png") << ClipboardImageCodec::EncodePng(image)
                             << qRgba(100, 150, 200, 90);
        const QByteArray v5 = ClipboardImageCodec::BuildBmpFile(image, true);
        QTest::newRow("bmp with alpha") << QByteArray("image/bmp") << v5 << qRgba(100, 150, 200, 90);
        QByteArray noAlphaMask = v5;
        qToLittleEndian<quint32>(0, noAlphaMask.data() + 14 + 52);
        QTest::newRow("bmp with alpha mask 0") << QByteArray("image/bmp") << noAlphaMask << qRgb(100, 150, 200);
        QTest::newRow("opaque bmp") << QByteArray("image/bmp") << ClipboardImageCodec::BuildBmpFile(image, false)
                                    << qRgb(100, 150, 200);
    }
    void readsImagesOfOtherPrograms()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, bytes);
        QFETCH(QRgb, expected);
        XclipOwner owner(target, bytes);
        QVERIFY(owner.WaitUntilOwner());
        const QImage image = ClipboardService::TryGetImage();
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(4, 3));
        QCOMPARE(image.pixel(0, 0), expected);
        QCOMPARE(image.pixel(3, 2), qRgb(9, 8, 7));
    }

    void hostileBmpOfOtherProgramGivesNothing()
    {
        const Tamrix::Test::LogWatch log;
        QByteArray bmp = ClipboardImageCodec::BuildBmpFile(Filled(qRgb(1, 1, 1), 4, 4), false);
        qToLittleEndian<quint32>(0x7FFFFFFF, bmp.data() + 14 + 4);
        XclipOwner owner("image/bmp", bmp);
        QVERIFY(owner.WaitUntilOwner());
        QVERIFY(ClipboardService::TryGetImage().isNull());
        QVERIFY(Logged(log, u"ClipboardService.TryGetImage: DIB → Bitmap 失败：图像尺寸超出上限"_qs));
    }

    void imageFromCopiedFiles()
    {
        const Tamrix::Test::LogWatch log;
        const QString text = Tamrix::Test::ScratchPath(u"notes.txt"_qs);
        const QString picture = Tamrix::Test::ScratchPath(u"shot.PNG"_qs);
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not an image");
        notes.close();
        QVERIFY(Filled(qRgb(5, 6, 7), 6, 5).save(picture, "PNG"));
        const QStringList files{text, Tamrix::Test::ScratchPath(u"missing.png"_qs), picture};
        OffUiThread([&] { Win32Clipboard::WriteFileDrop(files); });

        const QImage image = ClipboardService::TryGetImageFromClipboardFile();
        QCOMPARE(image.size(), QSize(6, 5));
        QCOMPARE(image.pixel(2, 2), qRgb(5, 6, 7));
        QVERIFY(QFile::remove(picture)); // nothing keeps the file open
        // The log redacts the path itself.
        QVERIFY(Logged(log, u"ClipboardService.TryGetImageFromClipboardFile: 文件贴图 "_qs));
    }

    void semiTransparencySample_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("expected");
        QTest::newRow("opaque") << Filled(qRgb(1, 2, 3), 640, 640) << false;
        QImage onGrid = Filled(qRgb(1, 2, 3), 640, 640);
        onGrid.setPixel(20, 30, qRgba(1, 2, 3, 249));
        QTest::newRow("on a grid point") << onGrid << true;
        QImage between = Filled(qRgb(1, 2, 3), 640, 640);
        between.setPixel(15, 25, qRgba(0, 0, 0, 0));
        QTest::newRow("between the grid points") << between << false;
        QImage border = Filled(qRgb(1, 2, 3), 640, 640);
        border.setPixel(639, 639, qRgba(0, 0, 0, 0));
        QTest::newRow("last pixel of the border") << border << true;
        QImage narrow = Filled(qRgb(1, 2, 3), 100, 3);
        narrow.setPixel(77, 1, qRgba(0, 0, 0, 100));
        QTest::newRow("narrow image, every pixel") << narrow << true;
        QImage noAlpha(8, 8, QImage::Format_RGB32);
        noAlpha.fill(Qt::black);
        QTest::newRow("format without alpha") << noAlpha << false;
        QTest::newRow("alpha 250 counts as opaque") << Filled(qRgba(1, 2, 3, 250), 8, 8) << false;
    }
    void semiTransparencySample()
    {
        QFETCH(QImage, image);
        QFETCH(bool, expected);
        QCOMPARE(ClipboardService::HasSemiTransparentPixels(image), expected);
    }

    void detachPixelsCopies()
    {
        QImage source = Filled(qRgb(3, 3, 3), 4, 4).convertToFormat(QImage::Format_ARGB32);
        const QImage copy = ClipboardService::DetachPixels(source);
        source.setPixel(0, 0, qRgb(9, 9, 9));
        QCOMPARE(copy.pixel(0, 0), qRgb(3, 3, 3));
        QCOMPARE(copy.format(), QImage::Format_ARGB32);
    }
};

TAMRIX_CLIPBOARD_TEST_MAIN(tst_ClipboardService)
#include "tst_ClipboardService.moc"
