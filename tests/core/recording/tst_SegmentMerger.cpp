#include "core/recording/SegmentMerger.h"

#include "base/logging/LogPrivacy.h"
#include "base/util/PrivateTempFolder.h"
#include "core/recording/FfmpegProcess.h"

#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using Ostrane::Core::FfmpegProcess;
using Ostrane::Core::LogPrivacy;
using Ostrane::Core::PrivateTempFolder;
using Ostrane::Core::SegmentMerger;
using Ostrane::Platform::ProcessArguments;
using Tamrix::Test::ScratchPath;
using Tamrix::Test::WriteScript;

namespace {

QStringList ListFiles()
{
    return QDir(PrivateTempFolder::Path()).entryList({u"list_*.txt"_qs}, QDir::Files);
}

QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class tst_SegmentMerger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void noSegmentsIsAnError();
    void oneSegmentIsCopiedWithoutAList();
    void segmentsInAnAwkwardFolderJoinIntoOneFile();
    void aVanishedSegmentFailsInTheMergeStage();
    void anEmptyOutputIsAFailure_data();
    void anEmptyOutputIsAFailure();
    void verifyOutput_data();
    void verifyOutput();
    void aHungFfmpegIsKilledAtItsLimit();

private:
    QString m_ffmpeg;
    QString m_argsLog;
    QString m_recordingFfmpeg; // notes its arguments, then runs Debian's ffmpeg
};

void tst_SegmentMerger::initTestCase()
{
    m_ffmpeg = Tamrix::Test::SystemFfmpeg();
    QVERIFY2(!m_ffmpeg.isEmpty(), "Debian's ffmpeg is missing: run scripts/setup");
    m_argsLog = ScratchPath(u"ffmpeg-args"_qs);
    m_recordingFfmpeg = WriteScript(ScratchPath(u"recording-ffmpeg"_qs),
                                    u"printf '%s\\n' \"$@\" >> '"_qs + m_argsLog + u"'\necho ---- >> '"_qs + m_argsLog +
                                        u"'\nexec '"_qs + m_ffmpeg + u"' \"$@\""_qs);
}

void tst_SegmentMerger::init()
{
    QFile::remove(m_argsLog);
}

void tst_SegmentMerger::noSegmentsIsAnError()
{
    QCOMPARE(SegmentMerger::Merge(m_ffmpeg, {}, ScratchPath(u"none.mp4"_qs)),
             u"No recording data generated. FFmpeg process might have failed."_qs);
}

void tst_SegmentMerger::oneSegmentIsCopiedWithoutAList()
{
    const QString segment = ScratchPath(u"segment_0.ts"_qs);
    QVERIFY(Tamrix::Test::MakeTestClip(segment, 1, u"mpegts"_qs));
    const QString output = ScratchPath(u"master.mp4"_qs);
    QCOMPARE(SegmentMerger::Merge(m_recordingFfmpeg, {segment}, output), QString());
    QCOMPARE(ReadLines(m_argsLog), (QStringList{u"-hide_banner"_qs, u"-loglevel"_qs, u"error"_qs, u"-i"_qs, segment,
                                                u"-map"_qs, u"0:v"_qs, u"-map"_qs, u"0:a?"_qs, u"-c"_qs, u"copy"_qs,
                                                u"-movflags"_qs, u"+faststart"_qs, u"-y"_qs, output, u"----"_qs}));
    QVERIFY(qAbs(FfmpegProcess::ProbeMasterInfo(m_ffmpeg, output).DurationSec - 1.0) < 0.15);
    QVERIFY(ListFiles().isEmpty());
}

void tst_SegmentMerger::segmentsInAnAwkwardFolderJoinIntoOneFile()
{
    const QString folder = ScratchPath(uR"(O'Brien's rec\ "take" 1)"_qs);
    QVERIFY(QDir().mkpath(folder));
    QStringList segments;
    for (int i = 0; i < 3; ++i) {
        segments.append(folder + QStringLiteral("/segment_%1.ts").arg(i));
        QVERIFY(Tamrix::Test::MakeTestClip(segments.last(), 1, u"mpegts"_qs));
    }
    // A segment that never came is left out.
    segments.insert(1, folder + u"/segment_missing.ts"_qs);
    const QString output = folder + u"/master.mp4"_qs;
    const Tamrix::Test::LogWatch log;
    QCOMPARE(SegmentMerger::Merge(m_recordingFfmpeg, segments, output), QString());

    const QStringList arguments = ReadLines(m_argsLog);
    QVERIFY(arguments.contains(u"concat"_qs));
    const QString list = arguments.at(arguments.indexOf(u"-i"_qs) + 1);
    QVERIFY(QFileInfo(list).fileName().contains(QRegularExpression(u"^list_[0-9a-f]{32}\\.txt$"_qs)));
    QCOMPARE(QFileInfo(list).path(), PrivateTempFolder::Path());
    QVERIFY(!QFile::exists(list));
    QVERIFY(ListFiles().isEmpty());
    // The log keeps the quoted text form, redacted like every log line.
    QVERIFY(
        log.Contains(u"INFO"_qs, LogPrivacy::Redact(u"SegmentMerger: "_qs + m_recordingFfmpeg +
                                                    u" -hide_banner -loglevel error -f concat -safe 0 -i \""_qs + list +
                                                    u"\" -map 0:v -map 0:a? -c copy -movflags +faststart -y \""_qs +
                                                    output + u"\""_qs)));
    const double duration = FfmpegProcess::ProbeMasterInfo(m_ffmpeg, output).DurationSec;
    QVERIFY2(qAbs(duration - 3.0) < 0.2, qPrintable(QString::number(duration)));
}

void tst_SegmentMerger::aVanishedSegmentFailsInTheMergeStage()
{
    const QString gone = ScratchPath(u"vanished/segment_0.ts"_qs);
    const QString output = ScratchPath(u"vanished.mp4"_qs);
    const QString error = SegmentMerger::Merge(m_ffmpeg, {gone}, output);
    const QString start = u"FFmpeg merge failed.\n\nFFmpeg: "_qs + m_ffmpeg +
                          u"\nArgs: -hide_banner -loglevel error -f concat -safe 0 -i \""_qs;
    QVERIFY2(error.startsWith(start), qPrintable(error));
    QVERIFY2(
        error.contains(u"\" -map 0:v -map 0:a? -c copy -movflags +faststart -y \""_qs + output + u"\"\n\nExitCode="_qs),
        qPrintable(error));
    QVERIFY(error.contains(u"\n--- stderr ---\n"_qs));
    QVERIFY(ListFiles().isEmpty());
}

void tst_SegmentMerger::anEmptyOutputIsAFailure_data()
{
    QTest::addColumn<int>("segmentCount");
    QTest::addColumn<QString>("stage");
    QTest::newRow("one segment") << 1 << u"single segment copy"_qs;
    QTest::newRow("two segments") << 2 << u"merge"_qs;
}

void tst_SegmentMerger::anEmptyOutputIsAFailure()
{
    QFETCH(int, segmentCount);
    QFETCH(QString, stage);
    // Exits 0 after creating its last argument, the output, empty.
    const QString fake =
        WriteScript(ScratchPath(u"empty-ffmpeg"_qs), u"for a in \"$@\"; do last=$a; done\n: > \"$last\""_qs);
    QStringList segments;
    for (int i = 0; i < segmentCount; ++i) {
        segments.append(ScratchPath(QStringLiteral("empty-%1.ts").arg(i)));
        QFile file(segments.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ts");
    }
    QCOMPARE(SegmentMerger::Merge(fake, segments, ScratchPath(u"empty.mp4"_qs)),
             u"FFmpeg "_qs + stage + u" failed.\n\nOutput file is empty."_qs);
    QVERIFY(ListFiles().isEmpty());
}

void tst_SegmentMerger::verifyOutput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("non-empty file") << u"good.mp4"_qs << QString();
    QTest::newRow("missing") << u"missing.mp4"_qs << u"FFmpeg merge failed.\n\nOutput file was not created."_qs;
    // stat fails with ELOOP: not knowing is no success.
    QTest::newRow("cannot be looked at") << u"loop.mp4"_qs
                                         << u"FFmpeg merge failed.\n\nToo many levels of symbolic links"_qs;
}

void tst_SegmentMerger::verifyOutput()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFile good(ScratchPath(u"good.mp4"_qs));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write("mp4");
    good.close();
    QFile::link(ScratchPath(u"loop.mp4"_qs), ScratchPath(u"loop.mp4"_qs));
    QCOMPARE(SegmentMerger::VerifyOutput(ScratchPath(name), u"merge"_qs), expected);
}

void tst_SegmentMerger::aHungFfmpegIsKilledAtItsLimit()
{
    const QString hang = WriteScript(ScratchPath(u"hung-ffmpeg"_qs), u"echo waiting >&2\nexec sleep 60"_qs);
    const QString error = SegmentMerger::RunAndWait(hang, ProcessArguments().Add(u"-y"_qs), 300);
    QVERIFY2(error.startsWith(u"TimedOut: ffmpeg did not finish within 300 ms and was killed.\n--- stderr ---\n"_qs),
             qPrintable(error));
    QVERIFY(error.endsWith(u"waiting\n"_qs));
    QCOMPARE(SegmentMerger::RunAndWait(ScratchPath(u"no-ffmpeg"_qs), {}, 300), u"Failed to start ffmpeg."_qs);
    // A merge gets a minute and half a minute more per GiB.
    QCOMPARE(SegmentMerger::LimitMsFor(0), 60000);
    QCOMPARE(SegmentMerger::LimitMsFor(qint64(5) << 29), 135000);
}

QTEST_GUILESS_MAIN(tst_SegmentMerger)
#include "tst_SegmentMerger.moc"
