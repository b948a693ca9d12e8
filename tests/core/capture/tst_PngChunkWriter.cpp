#include "core/capture/PngChunkWriter.h"

#include "CaptureTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using Ostrane::Core::Capture::PngChunkWriter;
using namespace Tamrix::Test;

namespace {

const QString Keyword = u"ScreenCapture.Info"_qs;

QByteArray Signature()
{
    return PngChunkWriter::Signature.toByteArray();
}

QByteArray Iend()
{
    return PngChunkWriter::StandardIend.toByteArray();
}

QByteArray SmallPng()
{
    return Png::EncodePng(Png::Noise(4, 3));
}

bool PngcheckAccepts(const QString& path)
{
    return QProcess::execute(u"pngcheck"_qs, {u"-q"_qs, path}) == 0;
}

int RunChild(const QString& scenario)
{
    if (scenario == u"truncating-write") {
        // The file exists with good content; the rewrite may not grow past 4 KiB.
        const QString path = qEnvironmentVariable("TARGET");
        Png::LimitFileSize(4096);
        const bool written = PngChunkWriter::WriteTextChunk(path, Keyword, u"v=1"_qs);
        EmitLine(written ? u"written"_qs : u"refused"_qs);
        EmitLine(QString::number(CountLogLines(u"WARN"_qs, u"PngChunkWriter: 写入 tEXt chunk 失败（"_qs)));
        return 0;
    }
    return 2;
}

} // namespace

class tst_PngChunkWriter : public QObject
{
    Q_OBJECT

private slots:
    void crc32_data();
    void crc32();
    void textChunkHasTheDocumentedBytes();
    void textChunkEncoding_data();
    void textChunkEncoding();
    void findIend_data();
    void findIend();
    void insertsBeforeIendAndKeepsTrailingBytes_data();
    void insertsBeforeIendAndKeepsTrailingBytes();
    void writingTwiceLeavesTwoChunks();
    void refusesFilesWithoutAPlaceForTheChunk_data();
    void refusesFilesWithoutAPlaceForTheChunk();
    void emptyArgumentsAreRefused_data();
    void emptyArgumentsAreRefused();
    void failedRewriteKeepsTheOriginalFile();

private:
    QString NewPath(const QString& name) { return m_dir.filePath(name); }

    QTemporaryDir m_dir{ScratchPath(u"png-XXXXXX"_qs)};
};

void tst_PngChunkWriter::crc32_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<quint32>("crc");
    QTest::newRow("check value") << QByteArray("123456789") << qsizetype(0) << qsizetype(9) << 0xCBF43926u;
    QTest::newRow("IEND type") << QByteArray("IEND") << qsizetype(0) << qsizetype(4) << 0xAE426082u;
    QTest::newRow("inside a buffer") << QByteArray("xxIENDyy") << qsizetype(2) << qsizetype(4) << 0xAE426082u;
    QTest::newRow("nothing") << QByteArray("abc") << qsizetype(1) << qsizetype(0) << 0u;
}

void tst_PngChunkWriter::crc32()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, offset);
    QFETCH(qsizetype, count);
    QFETCH(quint32, crc);
    QCOMPARE(PngChunkWriter::Crc32(bytes, offset, count), crc);
}

void tst_PngChunkWriter::textChunkHasTheDocumentedBytes()
{
    const QByteArray chunk = PngChunkWriter::BuildTextChunk(Keyword, u"abc"_qs);
    QCOMPARE(chunk.size(), 34);
    QCOMPARE(chunk.left(8), QByteArray("\x00\x00\x00\x16tEXt", 8));
    QCOMPARE(chunk.mid(8, 22), QByteArray("ScreenCapture.Info\0abc", 22));
    const auto crc = static_cast<quint32>(::crc32(0L, reinterpret_cast<const Bytef*>(chunk.constData() + 4), 26));
    QCOMPARE(qFromBigEndian<quint32>(chunk.constData() + 30), crc);
}

void tst_PngChunkWriter::textChunkEncoding_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("latin-1 text kept") << u"K"_qs << u"é"_qs << QByteArray("K\0\xe9", 3);
    QTest::newRow("non-ascii keyword") << u"Ké"_qs << u"a"_qs << QByteArray("K?\0a", 4);
    QTest::newRow("cjk text") << u"K"_qs << u"中文"_qs << QByteArray("K\0??", 4);
    QTest::newRow("surrogate pair is one character") << u"K"_qs << u"😀"_qs << QByteArray("K\0?", 3);
    QTest::newRow("absent text") << u"K"_qs << QString() << QByteArray("K\0", 2);
}

void tst_PngChunkWriter::textChunkEncoding()
{
    QFETCH(QString, keyword);
    QFETCH(QString, text);
    QFETCH(QByteArray, data);
    const QByteArray chunk = PngChunkWriter::BuildTextChunk(keyword, text);
    QCOMPARE(qFromBigEndian<quint32>(chunk.constData()), quint32(data.size()));
    QCOMPARE(chunk.mid(8, data.size()), data);
    QCOMPARE(chunk.size(), data.size() + 12);
}

void tst_PngChunkWriter::findIend_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("index");
    const QByteArray png = SmallPng();
    QTest::newRow("standard end") << png << png.size() - 12;
    QTest::newRow("bytes after IEND") << png + "TRAILER" << png.size() - 12;
    QByteArray badCrc = png;
    badCrc[badCrc.size() - 1] = '\0';
    QTest::newRow("non-standard IEND CRC") << badCrc << qsizetype(-1);
    QTest::newRow("signature only") << Signature() << qsizetype(-1);
    QTest::newRow("IEND right after the signature") << Signature() + Iend() << qsizetype(8);
}

void tst_PngChunkWriter::findIend()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, index);
    QCOMPARE(PngChunkWriter::FindIendIndex(bytes), index);
}

void tst_PngChunkWriter::insertsBeforeIendAndKeepsTrailingBytes_data()
{
    QTest::addColumn<QByteArray>("trailer");
    QTest::newRow("IEND last") << QByteArray();
    QTest::newRow("bytes after IEND") << QByteArray("TRAILER");
}

void tst_PngChunkWriter::insertsBeforeIendAndKeepsTrailingBytes()
{
    QFETCH(QByteArray, trailer);
    const QString path = NewPath(u"shot.png"_qs);
    const QByteArray original = SmallPng() + trailer;
    Png::WriteFile(path, original);
    const QString text = u"v=1;x=0;y=0;w=4;h=3;dpi=1;ts=2025-03-04T05:06:07Z"_qs;

    QVERIFY(PngChunkWriter::WriteTextChunk(path, Keyword, text));

    const QByteArray bytes = Png::ReadFile(path);
    const qsizetype n = Keyword.size() + 1 + text.size();
    QCOMPARE(bytes.size(), original.size() + 12 + n);
    QVERIFY(bytes.endsWith(QByteArray(Iend() + trailer)));
    const QList<Png::Chunk> chunks = Png::ReadChunks(bytes);
    QVERIFY(chunks.size() >= 3);
    const Png::Chunk& inserted = chunks.at(chunks.size() - 2);
    QCOMPARE(inserted.Type, QByteArray("tEXt"));
    QCOMPARE(inserted.Data, Keyword.toLatin1() + '\0' + text.toLatin1());
    QVERIFY(inserted.CrcMatches);
    QCOMPARE(bytes.left(inserted.Offset), original.left(original.size() - 12 - trailer.size()));
    if (trailer.isEmpty())
        QVERIFY(PngcheckAccepts(path));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"shot.png"_qs});
    QCOMPARE(CountLogLines(u"INFO"_qs, u"PngChunkWriter: 已写入 tEXt chunk（keyword=ScreenCapture.Info）→ "_qs) > 0,
             true);
}

void tst_PngChunkWriter::writingTwiceLeavesTwoChunks()
{
    const QString path = NewPath(u"twice.png"_qs);
    Png::WriteFile(path, SmallPng());
    QVERIFY(PngChunkWriter::WriteTextChunk(path, Keyword, u"first"_qs));
    QVERIFY(PngChunkWriter::WriteTextChunk(path, Keyword, u"second"_qs));
    QStringList texts;
    for (const Png::Chunk& chunk : Png::ReadChunks(Png::ReadFile(path))) {
        if (chunk.Type == "tEXt")
            texts << QString::fromLatin1(chunk.Data.mid(chunk.Data.indexOf('\0') + 1));
    }
    QCOMPARE(texts, (QStringList{u"first"_qs, u"second"_qs}));
    QVERIFY(PngcheckAccepts(path));
}

void tst_PngChunkWriter::refusesFilesWithoutAPlaceForTheChunk_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("warning");
    const QString notPng = u"PngChunkWriter: 目标文件不是有效 PNG，跳过写入 tEXt chunk： "_qs;
    const QString noIend = u"PngChunkWriter: 未找到 IEND chunk，跳过写入 tEXt chunk："_qs;
    QByteArray badCrc = SmallPng();
    badCrc[badCrc.size() - 1] = '\0';
    QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) << true << notPng;
    QTest::newRow("seven bytes of signature") << Signature().left(7) << true << notPng;
    QTest::newRow("signature only") << Signature() << true << noIend;
    QTest::newRow("IEND with another CRC") << badCrc << true << noIend;
    QTest::newRow("missing file") << QByteArray() << false << u"PngChunkWriter: 写入 tEXt chunk 失败（"_qs;
}

void tst_PngChunkWriter::refusesFilesWithoutAPlaceForTheChunk()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(QString, warning);
    const QString path = NewPath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    if (exists)
        Png::WriteFile(path, content);
    const int before = CountLogLines(u"WARN"_qs, warning);

    QVERIFY(!PngChunkWriter::WriteTextChunk(path, Keyword, u"abc"_qs));

    QCOMPARE(CountLogLines(u"WARN"_qs, warning), before + 1);
    QCOMPARE(QFileInfo::exists(path), exists);
    if (exists)
        QCOMPARE(Png::ReadFile(path), content);
}

void tst_PngChunkWriter::emptyArgumentsAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty path") << QString() << Keyword << u"文件路径为空。"_qs;
    QTest::newRow("blank path") << u" \t "_qs << Keyword << u"文件路径为空。"_qs;
    QTest::newRow("empty keyword") << u"x.png"_qs << QString() << u"keyword 为空。"_qs;
}

void tst_PngChunkWriter::emptyArgumentsAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QString, keyword);
    QFETCH(QString, message);
    try {
        PngChunkWriter::WriteTextChunk(path, keyword, u"abc"_qs);
        QFAIL("no error");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
}

void tst_PngChunkWriter::failedRewriteKeepsTheOriginalFile()
{
    const QString folder = NewPath(u"full"_qs);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/large.png"_qs;
    const QByteArray original = Png::EncodePng(Png::Noise(64, 64));
    QVERIFY(original.size() > 8192);
    Png::WriteFile(path, original);

    const ChildResult child = RunScenario(u"truncating-write"_qs, {{u"TARGET"_qs, path}});

    QCOMPARE(child.ExitCode, 0);
    QCOMPARE(child.Lines, (QStringList{u"refused"_qs, u"1"_qs}));
    QCOMPARE(Png::ReadFile(path), original);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"large.png"_qs});
}

TAMRIX_TEST_MAIN_WITH_SCENARIOS(tst_PngChunkWriter, RunChild)
#include "tst_PngChunkWriter.moc"
