#include "core/settings/AppSettings.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using Ostrane::Core::AppSettings;

using Change = std::function<void(AppSettings&)>;
Q_DECLARE_METATYPE(Change)

namespace {

// Lines after which a load has nothing left to migrate, so it writes nothing.
const QString Settled = u"# Tamrix settings\r\nCrosshairMode=开启\r\nToolbarMigrated=True\r\nWatermarkMigrated=True\r\n"
                        u"RecMigrated=True\r\nClearAllAnnotationsMigrated=True\r\nLongScrollStickerMigrated=True\r\n"
                        u"TranslateProviderDefaultVersion=1\r\n"_qs;

QStringList FileLines()
{
    QFile file(AppSettings::SettingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u"\r\n"_qs);
}

void WriteSettings(const QString& lines)
{
    QDir().mkpath(AppSettings::SettingsDirectory());
    QFile file(AppSettings::SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((Settled + lines).toUtf8());
}

void AddRow(const char* name, const QString& lines, const QStringList& written, const QStringList& absent = {})
{
    QTest::newRow(name) << lines << written << absent;
}

} // namespace

class tst_SettingsKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void captureOutputToolbarsStartup_data();
    void captureOutputToolbarsStartup() { readAndWrite(); }
    void stickersTranslationHistoryAi_data();
    void stickersTranslationHistoryAi() { readAndWrite(); }
    void stylesWatermarkRecordingCloud_data();
    void stylesWatermarkRecordingCloud() { readAndWrite(); }
    void writerRules_data();
    void writerRules();
    void copyFromNormalises();
    void keyOrderIsFixed();

private:
    void readAndWrite();
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SettingsKeys::init()
{
    m_dir = std::make_unique<QTemporaryDir>(Tamrix::Test::ScratchPath(u"keys-XXXXXX"_qs));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(u"config"_qs)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(u"data"_qs)));
    AppSettings::ResetCurrentForTesting();
}

// A file with the row's lines is loaded and saved again; the written file
// holds the expected lines and none of the absent ones.
void tst_SettingsKeys::readAndWrite()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, written);
    QFETCH(QStringList, absent);
    WriteSettings(lines);
    QVERIFY(AppSettings::Load()->Save());
    const QStringList file = FileLines();
    for (const QString& line : written)
        QVERIFY2(file.contains(line), qPrintable(line));
    for (const QString& prefix : absent) {
        for (const QString& line : file)
            QVERIFY2(!line.startsWith(prefix), qPrintable(line));
    }
}

void tst_SettingsKeys::captureOutputToolbarsStartup_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("absent");
    AddRow("any image format is PNG", u"ImageFormat=JPEG\r\n"_qs, {u"ImageFormat=PNG"_qs});
    AddRow("jpeg quality 0", u"JpegQuality=0\r\n"_qs, {u"JpegQuality=1"_qs});
    AddRow("jpeg quality 101", u"JpegQuality=101\r\n"_qs, {u"JpegQuality=100"_qs});
    AddRow("jpeg quality abc", u"JpegQuality=abc\r\n"_qs, {u"JpegQuality=92"_qs});
    AddRow("colour out of int range", u"SelectionBorderColorArgb=4294967295\r\n"_qs,
           {u"SelectionBorderColorArgb=-1"_qs});
    AddRow("opaque black", u"CaptureStrokeColor=-16777216\r\n"_qs, {u"CaptureStrokeColor=-16777216"_qs});
    AddRow("dwell clamps", u"ElementDwellMs=500\r\nElementDwellDeadbandPx=-3\r\n"_qs,
           {u"ElementDwellMs=100"_qs, u"ElementDwellDeadbandPx=0"_qs});
    AddRow("effect clamps", u"CaptureCornerRadius=80\r\nCaptureStrokeWidth=21\r\nSelectionBorderThickness=9\r\n"_qs,
           {u"CaptureCornerRadius=50"_qs, u"CaptureStrokeWidth=20"_qs, u"SelectionBorderThickness=5"_qs});
    AddRow("older auto-detect value", u"AutoDetectMode=element\r\nGuidelineMode=Always\r\n"_qs,
           {u"AutoDetectMode=检测元素"_qs, u"GuidelineMode=始终显示"_qs});
    AddRow("older matting values", u"MattingDefaultModel=人像\r\nMattingResultDestination=剪贴板\r\n"_qs,
           {u"MattingDefaultModel=Portrait"_qs, u"MattingResultDestination=Clipboard"_qs});
    AddRow("save folder may be empty", u"SaveDirectory=\r\n"_qs, {u"SaveDirectory="_qs});
    AddRow("unsigned hotkey", u"HotKeyModifiers=4294967295\r\nHotKeyVirtualKey=-1\r\n"_qs,
           {u"HotKeyModifiers=4294967295"_qs, u"HotKeyVirtualKey=65"_qs});
    AddRow("capture layout normalised", u"ToolbarLayout=ocr, Translate ,|,|,save,SAVE\r\n"_qs,
           {u"ToolbarLayout=ocr,translate,|,quicksave"_qs});
    AddRow("capture groups normalised", u"ToolbarGroups=[ocr+translate],junk,[saveas+brush]\r\n"_qs,
           {u"ToolbarGroups=[ocr+translate]"_qs});
    AddRow("scene layout through its rules", u"StickerAnnotationToolbarLayout=undo,clearall\r\n"_qs,
           {u"StickerAnnotationToolbarLayout=brush,undo,clearall"_qs});
    AddRow("scene groups against the bar",
           u"VideoPreviewToolbarLayout=copy,playback,close\r\n"
           u"VideoPreviewToolbarGroups=[copy+close+quicksave],[export+saveas]\r\n"_qs,
           {u"VideoPreviewToolbarLayout=copy,playback,close"_qs, u"VideoPreviewToolbarGroups=[export+saveas]"_qs});
}

void tst_SettingsKeys::stickersTranslationHistoryAi_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("absent");
    AddRow("later shadow flag wins", u"StickerShadowMode=Off\r\nStickerDefaultShadow=True\r\n"_qs,
           {u"StickerDefaultShadow=True"_qs, u"StickerShadowMode=On"_qs});
    AddRow("mode after flag stands", u"StickerDefaultShadow=False\r\nStickerShadowMode=Auto\r\n"_qs,
           {u"StickerDefaultShadow=True"_qs, u"StickerShadowMode=Auto"_qs});
    AddRow("older sticker values", u"StickerDoubleClickAction=复制图像\r\nStickerRestoreSortMode=created\r\n"_qs,
           {u"StickerDoubleClickAction=Copy"_qs, u"StickerRestoreSortMode=Created"_qs});
    AddRow("provider default settled again (0)", u"TranslateProvider=None\r\nTranslateProviderDefaultVersion=0\r\n"_qs,
           {u"TranslateProvider=BilibiliIndex"_qs, u"TranslateProviderDefaultVersion=1"_qs});
    AddRow("provider default settled again (x)", u"TranslateProvider=None\r\nTranslateProviderDefaultVersion=x\r\n"_qs,
           {u"TranslateProvider=BilibiliIndex"_qs});
    AddRow("provider kept once settled", u"TranslateProvider=None\r\n"_qs, {u"TranslateProvider=None"_qs});
    AddRow("blank languages", u"TranslateSourceLanguage=\r\nTranslateTargetLanguage=  \r\n"_qs,
           {u"TranslateSourceLanguage=auto"_qs, u"TranslateTargetLanguage=zh"_qs});
    AddRow("window size nan or inf ignored",
           u"TranslationEditWindowWidth=nan\r\nTranslationEditWindowHeight=1e999\r\n"_qs,
           {u"TranslationEditWindowWidth=760"_qs, u"TranslationEditWindowHeight=520"_qs});
    AddRow("window size fraction", u"TranslationEditDrawerWidth=212.5\r\n"_qs,
           {u"TranslationEditDrawerWidth=212.5"_qs});
    AddRow("toast 4", u"OcrToastSeconds=4\r\n"_qs, {u"OcrToastSeconds=3"_qs});
    AddRow("toast 7", u"OcrToastSeconds=7\r\n"_qs, {u"OcrToastSeconds=5"_qs});
    AddRow("toast 30", u"OcrToastSeconds=30\r\n"_qs, {u"OcrToastSeconds=10"_qs});
    AddRow("history count 0", u"CaptureHistoryMaxCount=0\r\n"_qs, {u"CaptureHistoryMaxCount=200"_qs});
    AddRow("history count 5", u"CaptureHistoryMaxCount=5\r\n"_qs, {u"CaptureHistoryMaxCount=20"_qs});
    AddRow("history count 5000", u"CaptureHistoryMaxCount=5000\r\n"_qs, {u"CaptureHistoryMaxCount=2000"_qs});
    AddRow("history megabytes", u"CaptureHistoryMaxMegabytes=50\r\n"_qs, {u"CaptureHistoryMaxMegabytes=100"_qs});
    AddRow("history mode label", u"CaptureHistoryMode=仅贴图\r\n"_qs, {u"CaptureHistoryMode=On"_qs});
    AddRow("blank AI endpoint and protocol", u"AiSearchEndpoint=\r\nAiProtocol=\r\n"_qs,
           {u"AiSearchEndpoint="_qs + AppSettings::DefaultAiSearchEndpoint(), u"AiProtocol=OpenAI"_qs});
    AddRow("count keys do not decide", u"AiConfigsCount=3\r\nAiProfile_0_Id=p0\r\nAiProfile_1_Id=p1\r\n"_qs,
           {u"AiConfigsCount=2"_qs, u"AiProfile_1_Id=p1"_qs, u"AiActiveConfigId=p0"_qs}, {u"AiProfile_2_"_qs});
}

void tst_SettingsKeys::stylesWatermarkRecordingCloud_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("absent");
    AddRow("styles kept as read", u"BrushLineStyle=DashLarge\r\nArrowStyle=Unheard\r\nBlurUiLevel=99\r\n"_qs,
           {u"BrushLineStyle=DashLarge"_qs, u"ArrowStyle=Unheard"_qs, u"BlurUiLevel=99"_qs});
    AddRow("blank watermark position", u"WatermarkPosition=\r\n"_qs, {u"WatermarkPosition=Tile"_qs});
    AddRow("mic volume 5", u"RecMicVolume=5\r\n"_qs, {u"RecMicVolume=20"_qs});
    AddRow("mic volume 150", u"RecMicVolume=150\r\n"_qs, {u"RecMicVolume=100"_qs});
    AddRow("countdown 4", u"RecCountdownSec=4\r\n"_qs, {u"RecCountdownSec=3"_qs});
    AddRow("countdown 10", u"RecCountdownSec=10\r\n"_qs, {u"RecCountdownSec=10"_qs});
    AddRow("engine in lower case", u"RecEngine=ffmpeg\r\n"_qs, {u"RecEngine=Auto"_qs});
    AddRow("engine exact name", u"RecEngine=Ffmpeg\r\n"_qs, {u"RecEngine=Ffmpeg"_qs});
    AddRow("engine number", u"RecEngine=2\r\n"_qs, {u"RecEngine=Ffmpeg"_qs});
    AddRow("engine undefined number", u"RecEngine=7\r\n"_qs, {u"RecEngine=Auto"_qs});
    AddRow("capture source number", u"RecCaptureSource=1\r\n"_qs, {u"RecCaptureSource=GdiOnly"_qs});
    AddRow("capture source lower case", u"RecCaptureSource=gdionly\r\n"_qs, {u"RecCaptureSource=Auto"_qs});
    AddRow("blank quality ignored", u"RecQuality=\r\nRecAudioMix=\r\n"_qs,
           {u"RecQuality=Standard"_qs, u"RecAudioMix=Mixed"_qs});
    AddRow("unset last options not written", QString(), {},
           {u"RecLastQuality="_qs, u"RecLastCountdownSec="_qs, u"RecLastSystemAudio="_qs, u"RecLastVisRipple="_qs});
    AddRow("last options when set",
           u"RecLastQuality=HighFps\r\nRecLastCountdownSec=4\r\nRecLastMicAudio=false\r\nRecLastVisKeycap=maybe\r\n"_qs,
           {u"RecLastQuality=HighFps"_qs, u"RecLastCountdownSec=3"_qs, u"RecLastMicAudio=False"_qs},
           {u"RecLastVisKeycap="_qs});
    AddRow("token expiry not whole", u"GoogleDriveTokenExpiry=17\r\nGoogleDriveTokenExpiry=1.5\r\n"_qs,
           {u"GoogleDriveTokenExpiry=17"_qs});
    AddRow("last sync long", u"GoogleDriveLastSync=1765843200123\r\n"_qs, {u"GoogleDriveLastSync=1765843200123"_qs});
    AddRow("blank cloud texts", u"CloudSyncProvider=\r\nWebDavFileName=\r\n"_qs,
           {u"CloudSyncProvider=none"_qs, u"WebDavFileName=Tamrix-config-v1.json"_qs});
}

void tst_SettingsKeys::writerRules_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("line");
    QTest::newRow("corner radius clamped on write")
        << Change([](AppSettings& s) { s.CaptureCornerRadius = 80; }) << u"CaptureCornerRadius=50"_qs;
    QTest::newRow("history width not positive")
        << Change([](AppSettings& s) { s.CaptureHistoryWindowWidth = -1; }) << u"CaptureHistoryWindowWidth=1000"_qs;
    QTest::newRow("AI window not positive")
        << Change([](AppSettings& s) { s.AiVisionWindowHeight = 0; }) << u"AiVisionWindowHeight=640"_qs;
    QTest::newRow("empty watermark position")
        << Change([](AppSettings& s) { s.WatermarkPosition = u""_qs; }) << u"WatermarkPosition=Tile"_qs;
    QTest::newRow("absent language") << Change([](AppSettings& s) { s.TranslateSourceLanguage = QString(); })
                                     << u"TranslateSourceLanguage=auto"_qs;
    QTest::newRow("absent brush line style")
        << Change([](AppSettings& s) { s.BrushLineStyle = QString(); }) << u"BrushLineStyle=Solid"_qs;
    QTest::newRow("absent shape line style")
        << Change([](AppSettings& s) { s.ShapeLineStyle = QString(); }) << u"ShapeLineStyle="_qs;
    QTest::newRow("choice normalised on write")
        << Change([](AppSettings& s) { s.SelectionBorderStyle = u"实线"_qs; }) << u"SelectionBorderStyle=Solid"_qs;
    QTest::newRow("toast seconds on write")
        << Change([](AppSettings& s) { s.OcrToastSeconds = 9; }) << u"OcrToastSeconds=10"_qs;
    QTest::newRow("line break never splits a line")
        << Change([](AppSettings& s) { s.WatermarkText = u"a\r\nRunAsAdmin=True"_qs; })
        << u"WatermarkText=a  RunAsAdmin=True"_qs;
    QTest::newRow("legacy fields written empty")
        << Change([](AppSettings& s) { s.LegacyTranslateAppId = u"12345"_qs; }) << u"TranslateAppId="_qs;
    QTest::newRow("shortest number") << Change([](AppSettings& s) { s.StrokeThickness = 0.1 + 0.2; })
                                     << u"StrokeThickness=0.30000000000000004"_qs;
}

void tst_SettingsKeys::writerRules()
{
    QFETCH(Change, change);
    QFETCH(QString, line);
    AppSettings settings;
    change(settings);
    QVERIFY(settings.Save());
    const QStringList file = FileLines();
    QVERIFY2(file.contains(line), qPrintable(line));
    QVERIFY(!file.contains(u"RunAsAdmin=True"_qs));
}

void tst_SettingsKeys::copyFromNormalises()
{
    AppSettings source;
    source.ElementDwellMs = 500;
    source.SelectionBorderThickness = 9;
    source.OcrToastSeconds = 4;
    source.CaptureHistoryMaxCount = 0;
    source.TranslationEditWindowWidth = -5;
    source.AiTimeoutSeconds = 0;
    source.FileNameTemplate = QString();
    source.AutoDetectMode = u"element"_qs;
    source.RecEngine = u"2"_qs;
    source.ToolbarLayout = u"ocr,bogus"_qs;
    source.StickerAnnotationToolbarLayout = u"undo,clearall"_qs;
    source.LegacyTranslateAppId = u"legacy"_qs;
    source.CrosshairModePresent = true;
    source.JpegQuality = 50;
    source.AiConfigs = {Ostrane::Core::AiApiConfig()};
    source.AiConfigs[0].Protocol = QString();
    source.AiConfigs[0].TimeoutSeconds = -1;

    AppSettings target;
    target.CopyFrom(&source);
    QCOMPARE(target.ElementDwellMs, 100);
    QCOMPARE(target.SelectionBorderThickness, 5);
    QCOMPARE(target.OcrToastSeconds, 3);
    QCOMPARE(target.CaptureHistoryMaxCount, 200);
    QCOMPARE(target.TranslationEditWindowWidth, 760.0);
    QCOMPARE(target.AiTimeoutSeconds, 60);
    QCOMPARE(target.FileNameTemplate, u"Screenshot_{yyyyMMdd_HHmmss}"_qs);
    QCOMPARE(target.AutoDetectMode, u"检测元素"_qs);
    QCOMPARE(target.RecEngine, u"Ffmpeg"_qs);
    QCOMPARE(target.ToolbarLayout, u"ocr,bogus"_qs); // the main layout is copied unchanged
    QCOMPARE(target.StickerAnnotationToolbarLayout, u"brush,undo,clearall"_qs);
    QCOMPARE(target.LegacyTranslateAppId, QString());
    QVERIFY(!target.CrosshairModePresent);
    QCOMPARE(target.JpegQuality, 50);
    QCOMPARE(target.AiConfigs.size(), 1);
    QCOMPARE(target.AiConfigs[0].Protocol, u"OpenAI"_qs);
    QCOMPARE(target.AiConfigs[0].TimeoutSeconds, 60);
    target.CopyFrom(nullptr); // nothing happens
    QCOMPARE(target.JpegQuality, 50);
}

void tst_SettingsKeys::keyOrderIsFixed()
{
    AppSettings settings;
    settings.RecLastCountdownSec = 5;
    QVERIFY(settings.Save());
    QStringList keys;
    for (const QString& line : FileLines().mid(1)) {
        if (!line.isEmpty())
            keys.append(line.section(u'=', 0, 0));
    }
    const QStringList expectedStart{u"SaveDirectory"_qs, u"FileNameTemplate"_qs, u"ImageFormat"_qs, u"JpegQuality"_qs};
    QCOMPARE(keys.mid(0, 4), expectedStart);
    const auto before = [&](const char16_t* a, const char16_t* b) {
        return keys.indexOf(QString::fromUtf16(a)) >= 0 &&
               keys.indexOf(QString::fromUtf16(a)) < keys.indexOf(QString::fromUtf16(b));
    };
    QVERIFY(before(u"ThemeMode", u"ToolbarLayout"));
    QVERIFY(before(u"LongScrollStickerMigrated", u"RunOnStartup"));
    QVERIFY(before(u"StickerDefaultShadow", u"StickerShadowMode"));
    QVERIFY(before(u"AiConfigsCount", u"AiProtocol"));
    QVERIFY(before(u"RecLastVisKeycap", u"RecSaveDirectory") || !keys.contains(u"RecLastVisKeycap"_qs));
    QVERIFY(before(u"RecEngine", u"RecLastCountdownSec"));
    QCOMPARE(keys.constLast(), u"GoogleDriveLastSync"_qs);
    QCOMPARE(keys.removeDuplicates(), 0);
}

QTEST_GUILESS_MAIN(tst_SettingsKeys)
#include "tst_SettingsKeys.moc"
