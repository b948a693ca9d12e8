#include "core/capture/ImageExportService.h"

#include "CaptureTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <sys/stat.h>

using Ostrane::Core::Capture::CaptureMetadata;
using Ostrane::Core::Capture::ImageExportService;
using namespace Tamrix::Test;
using Format = ImageExportService::Format;

Q_DECLARE_METATYPE(ImageExportService::Format)

namespace {

QImage HalfTransparentRed()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 0, 128));
    return image;
}

CaptureMetadata Metadata()
{
    return CaptureMetadata(100, -20, 640, 480, 1.5, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC));
}

Format FormatOfBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return Format::Png;
    if (bytes.startsWith("\xff\xd8\xff"))
        return Format::Jpeg;
    if (bytes.startsWith("BM"))
        return Format::Bmp;
    return Format(-1);
}

int RunChild(const QString& scenario)
{
    if (scenario == u"truncating-save") {
        Png::LimitFileSize(4096);
        try {
            ImageExportService::Save(Png::Noise(64, 64), qEnvironmentVariable("TARGET"));
            EmitLine(u"saved"_qs);
        } catch (const std::runtime_error& error) {
            EmitLine(QString::fromUtf8(error.what()).section(u'：', 0, 0));
        }
        return 0;
    }
    return 2;
}

} // namespace

class tst_ImageExportService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ::umask(022); }
    void formatFollowsTheExtension_data();
    void formatFollowsTheExtension();
    void writesTheChosenFormatInNewFolders_data();
    void writesTheChosenFormatInNewFolders();
    void alphaIsFlattenedOntoWhiteOnlyWithoutTransparency_data();
    void alphaIsFlattenedOntoWhiteOnlyWithoutTransparency();
    void pngOfACaptureCarriesTheMetadataChunk();
    void metadataIsWrittenOnlyIntoPng();
    void replacesAnExistingFileAndKeepsItsMode();
    void replacesTheFileALinkPointsTo();
    void refusesMissingPictureAndEmptyName_data();
    void refusesMissingPictureAndEmptyName();
    void unwritableFolderIsAnError();
    void failedWriteKeepsThePreviousFile();

private:
    QString NewPath(const QString& relative) { return m_dir.filePath(relative); }

    QTemporaryDir m_dir{ScratchPath(u"export-XXXXXX"_qs)};
};

void tst_ImageExportService::formatFollowsTheExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Format>("format");
    QTest::newRow("png") << u"/a/shot.png"_qs << Format::Png;
    QTest::newRow("JPEG") << u"/a/shot.JPEG"_qs << Format::Jpeg;
    QTest::newRow("Jpg") << u"shot.Jpg"_qs << Format::Jpeg;
    QTest::newRow("bmp") << u"shot.bmp"_qs << Format::Bmp;
    QTest::newRow("BMP") << u"shot.BMP"_qs << Format::Bmp;
    QTest::newRow("gif gets png") << u"shot.gif"_qs << Format::Png;
    QTest::newRow("tiff gets png") << u"shot.tiff"_qs << Format::Png;
    QTest::newRow("no extension") << u"shot"_qs << Format::Png;
    QTest::newRow("trailing dot") << u"shot.jpg."_qs << Format::Png;
    QTest::newRow("last extension counts") << u"shot.bmp.jpg"_qs << Format::Jpeg;
    QTest::newRow("folder extension ignored") << u"/a.jpg/shot"_qs << Format::Png;
}

void tst_ImageExportService::formatFollowsTheExtension()
{
    QFETCH(QString, name);
    QFETCH(Format, format);
    QCOMPARE(ImageExportService::GetImageFormat(name), format);
}

void tst_ImageExportService::writesTheChosenFormatInNewFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Format>("format");
    QTest::newRow("PNG two folders down") << u"one/two/shot.PNG"_qs << Format::Png;
    QTest::newRow("jpeg") << u"j/shot.jpeg"_qs << Format::Jpeg;
    QTest::newRow("bmp") << u"b/shot.bmp"_qs << Format::Bmp;
    QTest::newRow("gif name, png data") << u"g/shot.gif"_qs << Format::Png;
}

void tst_ImageExportService::writesTheChosenFormatInNewFolders()
{
    QFETCH(QString, name);
    QFETCH(Format, format);
    const QString path = NewPath(name);
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));

    ImageExportService::Save(image, path);

    QCOMPARE(FormatOfBytes(Png::ReadFile(path)), format);
    const QImage read(path);
    QCOMPARE(read.size(), QSize(5, 4));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(path).fileName()});
    struct stat info
    {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0644u);
}

void tst_ImageExportService::alphaIsFlattenedOntoWhiteOnlyWithoutTransparency_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("bmp") << u"flat.bmp"_qs << QColor(255, 127, 127) << 1;
    QTest::newRow("jpg") << u"flat.jpg"_qs << QColor(255, 127, 127) << 4;
    QTest::newRow("png keeps alpha") << u"alpha.png"_qs << QColor(255, 0, 0, 128) << 0;
}

void tst_ImageExportService::alphaIsFlattenedOntoWhiteOnlyWithoutTransparency()
{
    QFETCH(QString, name);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);
    const QString path = NewPath(name);
    ImageExportService::Save(HalfTransparentRed(), path);
    const QColor pixel = QImage(path).pixelColor(4, 4);
    QVERIFY2(qAbs(pixel.red() - expected.red()) <= tolerance && qAbs(pixel.green() - expected.green()) <= tolerance &&
                 qAbs(pixel.blue() - expected.blue()) <= tolerance && pixel.alpha() == expected.alpha(),
             qPrintable(pixel.name(QColor::HexArgb)));
}

void tst_ImageExportService::pngOfACaptureCarriesTheMetadataChunk()
{
    const QString path = NewPath(u"capture.png"_qs);
    ImageExportService::Save(Png::Noise(6, 6), path, Metadata());

    const QList<Png::Chunk> chunks = Png::ReadChunks(Png::ReadFile(path));
    QVERIFY(chunks.size() >= 4);
    QCOMPARE(chunks.last().Type, QByteArray("IEND"));
    const Png::Chunk& text = chunks.at(chunks.size() - 2);
    QCOMPARE(text.Type, QByteArray("tEXt"));
    QCOMPARE(text.Data,
             QByteArray("ScreenCapture.Info\0v=1;x=100;y=-20;w=640;h=480;dpi=1.5;ts=2025-03-04T05:06:07Z", 78));
    QVERIFY(text.CrcMatches);
    QCOMPARE(QProcess::execute(u"pngcheck"_qs, {u"-q"_qs, path}), 0);
}

void tst_ImageExportService::metadataIsWrittenOnlyIntoPng()
{
    const QString path = NewPath(u"capture.jpg"_qs);
    ImageExportService::Save(Png::Noise(6, 6), path, Metadata());
    const QByteArray bytes = Png::ReadFile(path);
    QCOMPARE(FormatOfBytes(bytes), Format::Jpeg);
    QVERIFY(!bytes.contains("ScreenCapture.Info"));
}

void tst_ImageExportService::replacesAnExistingFileAndKeepsItsMode()
{
    const QString path = NewPath(u"replace/old.png"_qs);
    QDir().mkpath(QFileInfo(path).path());
    Png::WriteFile(path, "old content");
    ::chmod(QFile::encodeName(path).constData(), 0600);

    ImageExportService::Save(Png::Noise(3, 3), path);

    QCOMPARE(QImage(path).size(), QSize(3, 3));
    struct stat info
    {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"old.png"_qs});
}

void tst_ImageExportService::replacesTheFileALinkPointsTo()
{
    const QString folder = NewPath(u"linked"_qs);
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + u"/real.png"_qs;
    const QString link = folder + u"/link.png"_qs;
    Png::WriteFile(target, "old content");
    QVERIFY(QFile::link(target, link));

    ImageExportService::Save(Png::Noise(3, 3), link);

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QImage(target).size(), QSize(3, 3));
}

void tst_ImageExportService::refusesMissingPictureAndEmptyName_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("no picture") << QImage() << NewPath(u"x.png"_qs) << u"bitmap"_qs;
    QTest::newRow("empty name") << Png::Noise(2, 2) << QString() << u"File name is empty."_qs;
    QTest::newRow("spaces only") << Png::Noise(2, 2) << u"   "_qs << u"File name is empty."_qs;
}

void tst_ImageExportService::refusesMissingPictureAndEmptyName()
{
    QFETCH(QImage, image);
    QFETCH(QString, name);
    QFETCH(QString, message);
    try {
        ImageExportService::Save(image, name);
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

void tst_ImageExportService::unwritableFolderIsAnError()
{
    const QString blocker = NewPath(u"blocker"_qs);
    Png::WriteFile(blocker, "a file where a folder should be");
    try {
        ImageExportService::Save(Png::Noise(2, 2), blocker + u"/sub/x.png"_qs);
        QFAIL("no error");
    } catch (const std::runtime_error& error) {
        QVERIFY(QString::fromUtf8(error.what()).startsWith(u"无法创建文件夹："_qs));
    }
}

void tst_ImageExportService::failedWriteKeepsThePreviousFile()
{
    const QString folder = NewPath(u"full"_qs);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/good.png"_qs;
    const QByteArray original = Png::EncodePng(Png::Noise(80, 80));
    Png::WriteFile(path, original);

    const ChildResult child = RunScenario(u"truncating-save"_qs, {{u"TARGET"_qs, path}});

    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines, QStringList{u"无法写入文件"_qs});
    QCOMPARE(Png::ReadFile(path), original);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"good.png"_qs});
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_ImageExportService, RunChild)
#include "tst_ImageExportService.moc"
