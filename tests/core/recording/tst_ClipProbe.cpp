#include "core/recording/ClipProbe.h"

#include "support/FfmpegFixtures.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <QTest>

#include <clocale>

using Ostrane::Core::ClipProbe;
using Ostrane::Platform::ClipInfo;
using Tamrix::Test::RunSystemFfmpeg;
using Tamrix::Test::ScratchPath;
using Tamrix::Test::SystemFfmpeg;
using Tamrix::Test::WriteScript;

namespace {

const QString Header = QStringLiteral("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'clip.mp4':\n");
const QString VideoLine =
    QStringLiteral("  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 1920x1080, "
                   "95 kb/s, %1 tbr, 30k tbn (default)\n");
const QString AudioLine =
    QStringLiteral("  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 2 kb/s\n");

QString Listing(const QString& duration, const QString& rate, bool audio)
{
    return Header + QStringLiteral("  Duration: ") + duration +
           QStringLiteral(", start: 0.000000, bitrate: 97 kb/s\n") + VideoLine.arg(rate) +
           (audio ? AudioLine : QString()) + QStringLiteral("At least one output file must be specified\n");
}

} // namespace

class tst_ClipProbe : public QObject
{
    Q_OBJECT

private slots:
    void listings_data();
    void listings();
    void realClips_data();
    void realClips();
    void numbersIgnoreTheLocale();
    void missingFilesAndLateProbesGiveNone();
};

void tst_ClipProbe::listings_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("audio");

    const QString full = Listing(QStringLiteral("00:00:02.00"), QStringLiteral("29.97 fps, 29.97"), true);
    QTest::newRow("codec tag is not the size, fraction rate") << full << true << 1920 << 1080 << 29.97 << 2.0 << true;
    QTest::newRow("no audio stream") << Listing(QStringLiteral("00:00:02.00"), QStringLiteral("30 fps, 30"), false)
                                     << true << 1920 << 1080 << 30.0 << 2.0 << false;
    QTest::newRow("no rate") << Listing(QStringLiteral("00:00:02.00"), QStringLiteral("30"), true) << true << 1920
                             << 1080 << 25.0 << 2.0 << true;
    QTest::newRow("rate 0.5") << Listing(QStringLiteral("00:00:02.00"), QStringLiteral("0.5 fps, 0.5"), true) << true
                              << 1920 << 1080 << 25.0 << 2.0 << true;
    QTest::newRow("rate 400") << Listing(QStringLiteral("00:00:02.00"), QStringLiteral("400 fps, 400"), true) << true
                              << 1920 << 1080 << 25.0 << 2.0 << true;
    QTest::newRow("hours and minutes") << Listing(QStringLiteral("00:01:02.50"), QStringLiteral("30 fps, 30"), true)
                                       << true << 1920 << 1080 << 30.0 << 62.5 << true;
    QTest::newRow("duration N/A") << Listing(QStringLiteral("N/A"), QStringLiteral("30 fps, 30"), true) << false << 0
                                  << 0 << 0.0 << 0.0 << false;
    QTest::newRow("duration 0.05") << Listing(QStringLiteral("00:00:00.05"), QStringLiteral("30 fps, 30"), true)
                                   << false << 0 << 0 << 0.0 << 0.0 << false;
    QString noVideo = Header + QStringLiteral("  Duration: 00:00:02.00, start: 0.000000\n") + AudioLine;
    QTest::newRow("no video line") << noVideo << false << 0 << 0 << 0.0 << 0.0 << false;
    QString tiny = full;
    tiny.replace(QStringLiteral("1920x1080"), QStringLiteral("8x6"));
    QTest::newRow("one-digit size") << tiny << false << 0 << 0 << 0.0 << 0.0 << false;
    QString zero = full;
    zero.replace(QStringLiteral("1920x1080"), QStringLiteral("0x0"));
    QTest::newRow("zero size") << zero << false << 0 << 0 << 0.0 << 0.0 << false;
    QString split = full;
    split.replace(QStringLiteral("Video: h264"), QStringLiteral("Video:\nh264"));
    QTest::newRow("the size is on the video line") << split << false << 0 << 0 << 0.0 << 0.0 << false;
}

void tst_ClipProbe::listings()
{
    QFETCH(QString, listing);
    QFETCH(bool, found);
    const std::optional<ClipInfo> info = ClipProbe::Parse(listing);
    QCOMPARE(info.has_value(), found);
    if (!found)
        return;
    QTEST(info->Width, "width");
    QTEST(info->Height, "height");
    QTEST(info->Fps, "fps");
    QTEST(info->DurationSec, "duration");
    QTEST(info->HasAudio, "audio");
}

void tst_ClipProbe::realClips_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<double>("fps");
    QTest::addColumn<bool>("audio");
    QTest::newRow("ntsc rate with sound")
        << QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"),
                       QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x240:rate=30000/1001:duration=2"),
                       QStringLiteral("-f"), QStringLiteral("lavfi"),
                       QStringLiteral("-i"), QStringLiteral("sine=frequency=440:sample_rate=48000:duration=2")}
        << 29.97 << true;
    QTest::newRow("25 without sound") << QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"),
                                                     QStringLiteral("-i"),
                                                     QStringLiteral("testsrc2=size=320x240:rate=25:duration=2")}
                                      << 25.0 << false;
}

void tst_ClipProbe::realClips()
{
    QFETCH(QStringList, inputs);
    const QString ffmpeg = SystemFfmpeg();
    QVERIFY(!ffmpeg.isEmpty());
    const QString clip = ScratchPath(
        QStringLiteral("probe-%1.mp4").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    QVERIFY(RunSystemFfmpeg(inputs + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                                 QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                                 QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                                 QStringLiteral("-shortest"), clip}));
    const std::optional<ClipInfo> info = ClipProbe::Probe(ffmpeg, clip);
    QVERIFY(info);
    QCOMPARE(info->Width, 320);
    QCOMPARE(info->Height, 240);
    QTEST(info->Fps, "fps");
    QTEST(info->HasAudio, "audio");
    QVERIFY2(qAbs(info->DurationSec - 2.0) < 0.1, qPrintable(QString::number(info->DurationSec)));
}

void tst_ClipProbe::numbersIgnoreTheLocale()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* cLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::optional<ClipInfo> info =
        ClipProbe::Parse(Listing(QStringLiteral("00:01:02.50"), QStringLiteral("29.97 fps, 29.97"), false));
    QLocale::setDefault(before);
    if (cLocale)
        std::setlocale(LC_NUMERIC, "C");
    QVERIFY(info);
    QCOMPARE(info->Fps, 29.97);
    QCOMPARE(info->DurationSec, 62.5);
}

void tst_ClipProbe::missingFilesAndLateProbesGiveNone()
{
    const QString ffmpeg = SystemFfmpeg();
    QVERIFY(!ffmpeg.isEmpty());
    QVERIFY(!ClipProbe::Probe(ffmpeg, ScratchPath(QStringLiteral("absent.mp4"))));
    const QString clip = ScratchPath(QStringLiteral("late.mp4"));
    QVERIFY(Tamrix::Test::MakeTestClip(clip, 1.0));
    QVERIFY(!ClipProbe::Probe(ScratchPath(QStringLiteral("no-ffmpeg")), clip));
    // The same good listing, at once and only after the limit.
    const QString listing =
        Listing(QStringLiteral("00:00:02.00"), QStringLiteral("30 fps, 30"), false).replace(u'\n', u' ');
    const QString quick = WriteScript(ScratchPath(QStringLiteral("quick-ffmpeg")),
                                      QStringLiteral("echo '") + listing + QStringLiteral("' >&2\n"));
    QVERIFY(ClipProbe::Probe(quick, clip));
    const QString late = WriteScript(ScratchPath(QStringLiteral("late-ffmpeg")),
                                     QStringLiteral("sleep 7\necho '") + listing + QStringLiteral("' >&2\n"));
    QVERIFY(!ClipProbe::Probe(late, clip));
}

QTEST_GUILESS_MAIN(tst_ClipProbe)
#include "tst_ClipProbe.moc"
