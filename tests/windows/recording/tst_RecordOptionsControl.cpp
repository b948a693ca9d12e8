// The recording options strip (offscreen): its texts, the defaults it
// applies, every choice remembered in settings.ini, the options it builds,
// its two popups and the preset list it follows from any thread.

#include "controls/ContinuousBorder.h"
#include "controls/MenuEntry.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/ToolbarLayoutView.h"
#include "core/recording/RecordPresets.h"
#include "core/settings/AppSettings.h"
#include "support/TestSupport.h"
#include "windows/recording/RecordOptionsControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <thread>

using Ostrane::Controls::MenuEntry;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledCheckBox;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppSettings;
using Ostrane::Core::AudioLayout;
using Ostrane::Core::RecordCaptureSource;
using Ostrane::Core::RecordEngine;
using Ostrane::Core::RecordPreset;
using Ostrane::Core::RecordPresets;
using Ostrane::Core::RecordQuality;
using Ostrane::Windows::RecordOptionsControl;
using Tamrix::Test::LogWatch;

Q_DECLARE_METATYPE(Ostrane::Core::AudioLayout)
Q_DECLARE_METATYPE(Ostrane::Core::RecordQuality)

namespace {

template<class T> T* Child(const QWidget& root, const char* name)
{
    T* child = root.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no child %s", name);
    return child;
}

QString Text(const QWidget& root, const char* name)
{
    return Child<TextBlock>(root, name)->text();
}

QStringList Texts(const QList<MenuEntry*>& items)
{
    QStringList texts;
    for (const MenuEntry* item : items)
        texts << item->Text()->text();
    return texts;
}

QStringList CurrentTexts(const QList<MenuEntry*>& items)
{
    QStringList texts;
    for (MenuEntry* item : items) {
        if (StyleClasses::Has(item, u"current"_qs))
            texts << item->Text()->text();
    }
    return texts;
}

MenuEntry* Item(const QList<MenuEntry*>& items, const QString& text)
{
    for (MenuEntry* item : items) {
        if (item->Text()->text() == text)
            return item;
    }
    qFatal("no menu item %s", qPrintable(text));
}

std::shared_ptr<AppSettings> Saved()
{
    return AppSettings::Load();
}

RecordPreset User(const QString& id, const QString& name)
{
    RecordPreset preset;
    preset.Id = id;
    preset.Name = name;
    return preset;
}

// A window with the strip and a plain area beside it.
struct Host
{
    QWidget Window;
    QWidget* Elsewhere = new QWidget;
    RecordOptionsControl* Strip = new RecordOptionsControl;

    Host()
    {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Strip);
        Elsewhere->setObjectName(u"Elsewhere"_qs);
        Elsewhere->setFixedSize(300, 200);
        layout->addWidget(Elsewhere);
        Window.resize(600, 400);
    }
};

} // namespace

class tst_RecordOptionsControl : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(AppSettings::SettingsPath());
        QDir(AppSettings::SettingsPath()).removeRecursively();
        QFile::remove(RecordPresets::FilePath());
        RecordPresets::Reload();
        AppSettings::Reload();
    }

    void textsAtConstruction()
    {
        RecordOptionsControl strip;
        QCOMPARE(Text(strip, "TxtQuality"), u"标准"_qs);
        QCOMPARE(Text(strip, "TxtCountdown"), u"3 秒"_qs);
        QCOMPARE(Child<StyledButton>(strip, "BtnQuality")->toolTip(),
                 u"录制画质（当前：标准）\n24 FPS · 最高 1080P · 码率 6 Mbps\n"
                 u"点击切换画质档位；档位可在「设置 → 交互与行为 → 录屏」里编辑与新建"_qs);
        QCOMPARE(Child<StyledButton>(strip, "BtnCountdown")->toolTip(), u"点「开始录制」后留几秒准备时间"_qs);
        QCOMPARE(Child<StyledButton>(strip, "BtnAudio")->toolTip(), u"声音（系统声音 / 麦克风）"_qs);
        QCOMPARE(Child<StyledButton>(strip, "BtnKeyMouse")->toolTip(), u"键鼠操作"_qs);
        QCOMPARE(qobject_cast<TextBlock*>(Child<StyledButton>(strip, "BtnStart")->Content())->text(), u"开始录制"_qs);
        QVERIFY(StyleClasses::Has(Child<StyledButton>(strip, "BtnStart"), u"primary"_qs));
        const QList<std::pair<const char*, QString>> checks{{"ChkSystemAudio", u"系统声音"_qs},
                                                            {"ChkMicAudio", u"麦克风"_qs},
                                                            {"ChkKeycapPre", u"记录键盘操作"_qs},
                                                            {"ChkRipplePre", u"记录鼠标操作"_qs}};
        for (const auto& [name, text] : checks) {
            const QWidget& panel =
                QByteArray(name).contains("Audio") ? *strip.AudioPopup()->Child() : *strip.KeyMousePopup()->Child();
            QCOMPARE(Child<StyledCheckBox>(panel, name)->text(), text);
        }
        QCOMPARE(strip.AudioPopup()->Child()->objectName(), u"AudioPanel"_qs);
        QCOMPARE(strip.KeyMousePopup()->Child()->objectName(), u"KeyMousePanel"_qs);

        QCOMPARE(Texts(strip.CountdownItems()),
                 (QStringList{u"无延迟"_qs, u"1 秒"_qs, u"2 秒"_qs, u"3 秒"_qs, u"5 秒"_qs, u"10 秒"_qs}));
        QCOMPARE(CurrentTexts(strip.CountdownItems()), QStringList{u"3 秒"_qs});
        QCOMPARE(Texts(strip.QualityItems()), (QStringList{u"省流"_qs, u"标准"_qs, u"高帧"_qs, u"原画"_qs}));
        QCOMPARE(CurrentTexts(strip.QualityItems()), QStringList{u"标准"_qs});
        QCOMPARE(strip.QualityItems()[3]->toolTip(), u"原画：30 FPS · 原生分辨率 · 码率 20 Mbps"_qs);
        QCOMPARE(strip.LayoutView()->ContainsVisibleId(u"keymouse"_qs), true);
    }

    void applyDefaultsWithoutLastValues()
    {
        const auto settings = AppSettings::Current();
        settings->RecQuality = u"HighFps"_qs;
        settings->RecCountdownSec = 5;
        settings->RecSystemAudio = true;
        settings->RecMicAudio = false;
        RecordOptionsControl strip;
        const LogWatch log;
        strip.ApplyDefaults();
        QCOMPARE(log.Messages(u"INFO"_qs),
                 QStringList{u"录制参数条：上次使用 画质=|HighFps 延迟=未记录|5 系统声=未记录|True 麦克风=未记录|False "
                             u"键帽=未记录|False 涟漪=未记录|False → 铺上 延迟=5 秒"_qs});
        QCOMPARE(Text(strip, "TxtQuality"), u"高帧"_qs);
        QCOMPARE(Text(strip, "TxtCountdown"), u"5 秒"_qs);
        QCOMPARE(CurrentTexts(strip.QualityItems()), QStringList{u"高帧"_qs});
        QCOMPARE(CurrentTexts(strip.CountdownItems()), QStringList{u"5 秒"_qs});
        const QWidget& panels = *strip.AudioPopup()->Child();
        QVERIFY(Child<StyledCheckBox>(panels, "ChkSystemAudio")->isChecked());
        QVERIFY(!Child<StyledCheckBox>(panels, "ChkMicAudio")->isChecked());
        // Only the microphone changed from its initial state: it alone is remembered.
        const auto saved = Saved();
        QCOMPARE(saved->RecLastMicAudio, std::optional<bool>(false));
        QCOMPARE(saved->RecLastSystemAudio, std::nullopt);
        QCOMPARE(saved->RecLastVisKeycap, std::nullopt);
    }

    void applyDefaultsPrefersLastValues()
    {
        const auto settings = AppSettings::Current();
        settings->RecLastQuality = u"Saver"_qs;
        settings->RecLastCountdownSec = 10;
        settings->RecLastSystemAudio = false;
        settings->RecLastVisKeycap = true;
        settings->RecLastVisRipple = false;
        RecordOptionsControl strip;
        const LogWatch log;
        strip.ApplyDefaults();
        QCOMPARE(log.Messages(u"INFO"_qs),
                 QStringList{u"录制参数条：上次使用 画质=Saver|Standard 延迟=10|3 系统声=False|True 麦克风=未记录|True "
                             u"键帽=True|False 涟漪=False|False → 铺上 延迟=10 秒"_qs});
        QCOMPARE(strip.CurrentPresetId(), u"Saver"_qs);
        QCOMPARE(strip.CurrentCountdown(), 10);
        QVERIFY(!Child<StyledCheckBox>(*strip.AudioPopup()->Child(), "ChkSystemAudio")->isChecked());
        QVERIFY(Child<StyledCheckBox>(*strip.KeyMousePopup()->Child(), "ChkKeycapPre")->isChecked());
    }

    void qualityById_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("shown");
        QTest::newRow("case ignored") << u"highfps"_qs << QStringList() << u"HighFps"_qs << u"高帧"_qs;
        QTest::newRow("a vanished id falls back to Standard")
            << u"u20240101000000000"_qs << QStringList() << u"Standard"_qs << u"标准"_qs;
        QTest::newRow("a hidden preset is not chosen")
            << u"Native"_qs << QStringList{u"Native"_qs} << u"Standard"_qs << u"标准"_qs;
        QTest::newRow("Standard hidden: the first visible")
            << u"gone"_qs << QStringList{u"Saver"_qs, u"Standard"_qs} << u"HighFps"_qs << u"高帧"_qs;
    }

    void qualityById()
    {
        QFETCH(QString, last);
        QFETCH(QStringList, hidden);
        QFETCH(QString, current);
        QFETCH(QString, shown);
        QList<RecordPreset> presets = RecordPresets::FactoryList();
        for (RecordPreset& preset : presets)
            preset.Visible = !hidden.contains(preset.Id);
        RecordPresets::Save(presets);
        AppSettings::Current()->RecLastQuality = last;
        RecordOptionsControl strip;
        strip.ApplyDefaults();
        QCOMPARE(strip.CurrentPresetId(), current);
        QCOMPARE(Text(strip, "TxtQuality"), shown);
        QCOMPARE(CurrentTexts(strip.QualityItems()), QStringList{shown});
    }

    void menuChoicesAreRememberedAtOnce()
    {
        RecordOptionsControl strip;
        Item(strip.CountdownItems(), u"无延迟"_qs)->Click();
        QCOMPARE(Text(strip, "TxtCountdown"), u"无延迟"_qs);
        QCOMPARE(CurrentTexts(strip.CountdownItems()), QStringList{u"无延迟"_qs});
        QCOMPARE(Saved()->RecLastCountdownSec, std::optional<int>(0));

        Item(strip.QualityItems(), u"原画"_qs)->Click();
        QCOMPARE(Text(strip, "TxtQuality"), u"原画"_qs);
        QCOMPARE(Saved()->RecLastQuality, u"Native"_qs);

        auto* keycap = Child<StyledCheckBox>(*strip.KeyMousePopup()->Child(), "ChkKeycapPre");
        keycap->click();
        QCOMPARE(Saved()->RecLastVisKeycap, std::optional<bool>(true));
        keycap->click();
        QCOMPARE(Saved()->RecLastVisKeycap, std::optional<bool>(false));
    }

    void anUnchangedChoiceWritesNothing()
    {
        AppSettings::Current()->RecLastCountdownSec = 5;
        RecordOptionsControl strip;
        QFile::remove(AppSettings::SettingsPath());
        Item(strip.CountdownItems(), u"5 秒"_qs)->Click();
        QVERIFY(!QFile::exists(AppSettings::SettingsPath()));
        Item(strip.CountdownItems(), u"2 秒"_qs)->Click();
        QVERIFY(QFile::exists(AppSettings::SettingsPath()));
    }

    void aFailedSaveIsLoggedAndTheChoiceStays()
    {
        QFile::remove(AppSettings::SettingsPath());
        QVERIFY(QDir().mkpath(AppSettings::SettingsPath()));
        RecordOptionsControl strip;
        const LogWatch log;
        Item(strip.CountdownItems(), u"1 秒"_qs)->Click();
        QCOMPARE(log.Messages(u"WARN"_qs), QStringList{u"录制参数条：保存参数选择失败：settings.ini 未能写入"_qs});
        QCOMPARE(strip.CurrentCountdown(), 1);
        QCOMPARE(AppSettings::Current()->RecLastCountdownSec, std::optional<int>(1));
    }

    void buildOptions_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("mic");
        QTest::addColumn<QString>("mix");
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<AudioLayout>("audio");
        QTest::addColumn<float>("gain");
        QTest::addColumn<RecordQuality>("quality");
        QTest::newRow("both, mixed") << true << true << u"Mixed"_qs << 40 << u"Standard"_qs << AudioLayout::Mixed
                                     << 0.4f << RecordQuality::Standard;
        QTest::newRow("split in lower case mixes") << true << true << u"split"_qs << 40 << u"Standard"_qs
                                                   << AudioLayout::Mixed << 0.4f << RecordQuality::Standard;
        QTest::newRow("Split") << true << true << u"Split"_qs << 40 << u"HighFps"_qs << AudioLayout::Split << 0.4f
                               << RecordQuality::HighFps;
        QTest::newRow("system only, gain at least 0.2") << true << false << u"Split"_qs << 5 << u"Saver"_qs
                                                        << AudioLayout::SystemOnly << 0.2f << RecordQuality::Saver;
        QTest::newRow("mic only, gain at most 1") << false << true << u"Mixed"_qs << 150 << u"Native"_qs
                                                  << AudioLayout::MicOnly << 1.0f << RecordQuality::Native;
        QTest::newRow("no sound, a user preset is Standard")
            << false << false << u"Mixed"_qs << 40 << u"u1"_qs << AudioLayout::None << 0.4f << RecordQuality::Standard;
    }

    void buildOptions()
    {
        QFETCH(bool, system);
        QFETCH(bool, mic);
        QFETCH(QString, mix);
        QFETCH(int, volume);
        QFETCH(QString, preset);
        QFETCH(AudioLayout, audio);
        QFETCH(float, gain);
        QFETCH(RecordQuality, quality);
        RecordPresets::Save({User(u"u1"_qs, u"我的"_qs)});
        const auto settings = AppSettings::Current();
        settings->RecLastQuality = preset;
        settings->RecLastSystemAudio = system;
        settings->RecLastMicAudio = mic;
        settings->RecLastCountdownSec = 2;
        settings->RecAudioMix = mix;
        settings->RecMicVolume = volume;
        settings->RecEngine = u"Ffmpeg"_qs;
        settings->RecCaptureSource = u"GdiOnly"_qs;
        settings->RecVisCursor = false;
        settings->RecFfmpegPath = u"  "_qs;
        RecordOptionsControl strip;
        strip.ApplyDefaults();
        const Ostrane::Core::RecordingOptions options = strip.BuildOptions();
        QCOMPARE(options.Audio, audio);
        QCOMPARE(options.MicGain, gain);
        QCOMPARE(options.PresetId, preset);
        QCOMPARE(options.Quality, quality);
        QCOMPARE(options.EffectivePresetId(), preset);
        QCOMPARE(options.Engine, RecordEngine::Ffmpeg);
        QCOMPARE(options.CaptureSource, RecordCaptureSource::GdiOnly);
        QCOMPARE(options.DrawMouse, false);
        QCOMPARE(options.CountdownSec, 2);
        QCOMPARE(options.FfmpegPath, std::nullopt);
        QCOMPARE(options.Region, QRect(0, 0, 0, 0));
        QVERIFY(strip.LastBuiltOptions().has_value());

        settings->RecFfmpegPath = u"/opt/ffmpeg/bin/ffmpeg"_qs;
        QCOMPARE(strip.BuildOptions().FfmpegPath, std::optional<QString>(u"/opt/ffmpeg/bin/ffmpeg"_qs));
    }

    void popupsAreExclusiveAndDismissedByAPressElsewhere()
    {
        Host host;
        host.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.Window));
        RecordOptionsControl& strip = *host.Strip;
        auto* audio = Child<StyledButton>(strip, "BtnAudio");
        auto* keyMouse = Child<StyledButton>(strip, "BtnKeyMouse");
        QTest::mouseClick(audio, Qt::LeftButton);
        QVERIFY(strip.AudioPopup()->IsOpen());
        QVERIFY(!strip.KeyMousePopup()->IsOpen());
        QTest::mouseClick(keyMouse, Qt::LeftButton);
        QVERIFY(!strip.AudioPopup()->IsOpen());
        QVERIFY(strip.KeyMousePopup()->IsOpen());
        // A press inside the open panel keeps it open.
        QWidget* panel = strip.KeyMousePopup()->Child();
        QVERIFY(panel->isVisible());
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(strip.KeyMousePopup()->IsOpen());
        // A press anywhere else closes it, and is not taken from its target.
        QSignalSpy pressed(&strip, &RecordOptionsControl::StartRequested);
        QTest::mousePress(host.Elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseRelease(host.Elsewhere, Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(!strip.KeyMousePopup()->IsOpen());
        // The audio button toggles its popup.
        QTest::mouseClick(audio, Qt::LeftButton);
        QVERIFY(strip.AudioPopup()->IsOpen());
        QTest::mouseClick(audio, Qt::LeftButton);
        QVERIFY(!strip.AudioPopup()->IsOpen());
        // Starting closes what is open.
        QTest::mouseClick(audio, Qt::LeftButton);
        QTest::mouseClick(Child<StyledButton>(strip, "BtnStart"), Qt::LeftButton);
        QVERIFY(!strip.AudioPopup()->IsOpen());
        QCOMPARE(pressed.size(), 1);
    }

    void keyboardStartOnlyWhenVisible()
    {
        Host host;
        QSignalSpy started(host.Strip, &RecordOptionsControl::StartRequested);
        QVERIFY(!host.Strip->TryStartByKeyboard());
        QCOMPARE(started.size(), 0);
        QVERIFY(!host.Strip->LastBuiltOptions());
        host.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.Window));
        host.Strip->hide();
        QVERIFY(!host.Strip->TryStartByKeyboard());
        host.Strip->show();
        QVERIFY(host.Strip->TryStartByKeyboard());
        QCOMPARE(started.size(), 1);
        QVERIFY(host.Strip->LastBuiltOptions());
    }

    void presetChangesFromAWorkerRebuildTheMenu()
    {
        RecordPresets::Save({User(u"u1"_qs, u"我的"_qs)});
        RecordOptionsControl strip;
        Item(strip.QualityItems(), u"我的"_qs)->Click();
        QCOMPARE(strip.CurrentPresetId(), u"u1"_qs);

        QList<RecordPreset> presets = RecordPresets::FactoryList();
        presets[0].Visible = false;
        presets << User(u"u2"_qs, u"课堂"_qs);
        std::thread worker([&] { RecordPresets::Save(presets); });
        worker.join();
        // Posted to this thread: nothing changes before its event loop runs.
        QCOMPARE(Texts(strip.QualityItems()),
                 (QStringList{u"省流"_qs, u"标准"_qs, u"高帧"_qs, u"原画"_qs, u"我的"_qs}));
        QTRY_COMPARE(Texts(strip.QualityItems()), (QStringList{u"标准"_qs, u"高帧"_qs, u"原画"_qs, u"课堂"_qs}));
        for (const MenuEntry* item : strip.QualityItems())
            QCOMPARE(item->thread(), QThread::currentThread());
        // The chosen preset went away: Standard.
        QCOMPARE(strip.CurrentPresetId(), u"Standard"_qs);
        QCOMPARE(Text(strip, "TxtQuality"), u"标准"_qs);

        strip.StopPresetUpdates();
        RecordPresets::Save(RecordPresets::FactoryList());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(Texts(strip.QualityItems()), (QStringList{u"标准"_qs, u"高帧"_qs, u"原画"_qs, u"课堂"_qs}));
    }
};

QTEST_MAIN(tst_RecordOptionsControl)
#include "tst_RecordOptionsControl.moc"
