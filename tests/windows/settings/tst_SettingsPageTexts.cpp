#include "core/recording/RecordPresets.h"
#include "windows/settings/AiProviderTexts.h"
#include "windows/settings/RecPresetFigures.h"
#include "windows/settings/SelectionBorderColors.h"
#include "windows/settings/SettingsBasicTexts.h"

#include <QTest>

using Ostrane::Core::RecordPreset;
using Ostrane::Core::RecordPresets;
using Ostrane::Windows::AiProviderTexts;
using Ostrane::Windows::RecPresetFigures;
using Ostrane::Windows::SelectionBorderColors;
using Ostrane::Windows::SettingsBasicTexts;

// The settings pages' texts and checks that need no window.
class tst_SettingsPageTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void numericFilter_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("first digit") << u""_qs << u"7"_qs << true;
        QTest::newRow("second digit") << u"7"_qs << u"5"_qs << true;
        QTest::newRow("past the limit") << u"75"_qs << u"0"_qs << false;
        QTest::newRow("the limit") << u"10"_qs << u"0"_qs << true;
        QTest::newRow("letter") << u"7"_qs << u"a"_qs << false;
        QTest::newRow("sign") << u""_qs << u"-"_qs << false;
        QTest::newRow("empty") << u"7"_qs << u""_qs << false;
        QTest::newRow("too long for 32 bits") << u""_qs << u"99999999999"_qs << true;
    }
    void numericFilter()
    {
        QFETCH(QString, current);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(SettingsBasicTexts::FilterNumericInput(current, typed, 100), accepted);
    }

    void historyUsage_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << 0 << qint64(0) << u"暂无历史记录 · 上限 200 张 / 800 MB"_qs;
        QTest::newRow("below a mebibyte")
            << 3 << qint64(1048575) << u"共 3 张 · 占用 1024 KB · 上限 200 张 / 800 MB（任一超限从最旧删起）"_qs;
        QTest::newRow("a mebibyte") << 1 << qint64(1048576)
                                    << u"共 1 张 · 占用 1.0 MB · 上限 200 张 / 800 MB（任一超限从最旧删起）"_qs;
        QTest::newRow("no separators") << 1 << qint64(5000) * 1048576
                                       << u"共 1 张 · 占用 5000.0 MB · 上限 200 张 / 800 MB（任一超限从最旧删起）"_qs;
    }
    void historyUsage()
    {
        QFETCH(int, count);
        QFETCH(qint64, bytes);
        QFETCH(QString, line);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(SettingsBasicTexts::HistoryUsageLine(count, bytes, 200, 800), line);
        QLocale::setDefault(QLocale::c());
    }

    void elevationHints()
    {
        QVERIFY(SettingsBasicTexts::ElevationHint(true, true).startsWith(u"当前以管理员身份运行；"));
        QVERIFY(SettingsBasicTexts::ElevationHint(true, false).contains(u"（手动）"));
        QVERIFY(SettingsBasicTexts::ElevationHint(false, true).startsWith(u"管理员模式已开启"));
        QVERIFY(SettingsBasicTexts::ElevationHint(false, false).startsWith(u"开启后软件始终以管理员权限运行"));
    }

    void hexInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("argb"); // -1: refused
        QTest::newRow("lower case") << u"#39ff14"_qs << qint64(0xFF39FF14);
        QTest::newRow("no hash, blanks") << u"  39FF14 "_qs << qint64(0xFF39FF14);
        QTest::newRow("three digits") << u"#abc"_qs << qint64(0xFFAABBCC);
        QTest::newRow("alpha first") << u"#80FF0000"_qs << qint64(0x80FF0000);
        QTest::newRow("five digits") << u"12345"_qs << qint64(-1);
        QTest::newRow("not hex") << u"#12345G"_qs << qint64(-1);
        QTest::newRow("blank") << u"  "_qs << qint64(-1);
        QTest::newRow("two hashes") << u"##123456"_qs << qint64(-1);
    }
    void hexInput()
    {
        QFETCH(QString, text);
        QFETCH(qint64, argb);
        const std::optional<quint32> parsed = SelectionBorderColors::TryParseHexInput(text);
        QCOMPARE(parsed.has_value(), argb >= 0);
        if (parsed)
            QCOMPARE(qint64(*parsed), argb);
    }

    void hexFormat()
    {
        QCOMPARE(SelectionBorderColors::FormatHex(QColor::fromRgba(0xFF39FF14)), u"#39FF14"_qs);
        QCOMPARE(SelectionBorderColors::FormatHex(QColor::fromRgba(0x80FF0000)), u"#80FF0000"_qs);
        // A stored alpha of 0 is shown opaque.
        QCOMPARE(SelectionBorderColors::FormatHex(SelectionBorderColors::ArgbToColor(0x0000FF00)), u"#00FF00"_qs);
    }

    void dashPattern()
    {
        QCOMPARE(SelectionBorderColors::DashPattern(0, true), QVector<qreal>());
        QCOMPARE(SelectionBorderColors::DashPattern(4, true), (QVector<qreal>{3.0, 1.5}));
        QCOMPARE(SelectionBorderColors::DashPattern(4, false), QVector<qreal>());
    }

    void maskApiKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank") << u"  "_qs << u"未配置密钥"_qs;
        QTest::newRow("7 characters") << u"abcdefg"_qs << u"••••••"_qs;
        QTest::newRow("9 characters: last 4 only") << u"abcdefghi"_qs << u"••••••fghi"_qs;
        QTest::newRow("12 characters: last 4 only") << u"sk-123456789"_qs << u"••••••6789"_qs;
        QTest::newRow("20 characters") << u"sk-abcdefghijklmnopq"_qs << u"sk-a••••••nopq"_qs;
        QTest::newRow("trimmed first") << u"  sk-abcdefghijklmnopq  "_qs << u"sk-a••••••nopq"_qs;
    }
    void maskApiKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QCOMPARE(AiProviderTexts::MaskApiKey(key), shown);
    }

    void formatBaseUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank") << u""_qs << u"默认接口地址"_qs;
        QTest::newRow("path kept") << u"https://user:pw@api.example.com:8443/v1/"_qs << u"api.example.com/v1/"_qs;
        QTest::newRow("slash left out") << u"https://api.example.com/"_qs << u"api.example.com"_qs;
        QTest::newRow("query kept") << u"http://host.test/v1?x=1"_qs << u"host.test/v1?x=1"_qs;
        QTest::newRow("short text") << u"my gateway"_qs << u"my gateway"_qs;
        QTest::newRow("40 characters") << u"no uri at all but forty characters long!"_qs
                                       << u"no uri at all but forty c..."_qs;
    }
    void formatBaseUrl()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QCOMPARE(AiProviderTexts::FormatBaseUrl(address), shown);
    }

    void modelText_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("custom");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << u""_qs << QStringList{} << u"未指定模型"_qs;
        QTest::newRow("first custom") << u""_qs << QStringList{u"a"_qs, u"b"_qs, u"c"_qs} << u"a (等 3 个模型)"_qs;
        QTest::newRow("default, one custom") << u"gpt"_qs << QStringList{u"a"_qs} << u"gpt"_qs;
        QTest::newRow("default, two custom") << u"gpt"_qs << QStringList{u"a"_qs, u"b"_qs} << u"gpt (等 2 个模型)"_qs;
    }
    void modelText()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, custom);
        QFETCH(QString, shown);
        QCOMPARE(AiProviderTexts::ModelText(model, custom), shown);
    }

    void presetFigures_data()
    {
        QTest::addColumn<int>("kbps");
        QTest::addColumn<QString>("mbps");
        QTest::addColumn<QString>("perMinute");
        QTest::newRow("8000") << 8000 << u"8"_qs << u"60"_qs;
        QTest::newRow("2500") << 2500 << u"2.5"_qs << u"18.8"_qs;
        QTest::newRow("1234") << 1234 << u"1.23"_qs << u"9.3"_qs;
    }
    void presetFigures()
    {
        QFETCH(int, kbps);
        QFETCH(QString, mbps);
        QFETCH(QString, perMinute);
        QCOMPARE(RecPresetFigures::MbpsText(kbps), mbps);
        QCOMPARE(RecPresetFigures::MbPerMinuteText(kbps), perMinute);
    }

    void presetNamesAndBadges()
    {
        QList<RecordPreset> presets = RecordPresets::FactoryList();
        QCOMPARE(RecPresetFigures::BadgeText(presets.first()), u"内置"_qs);
        RecordPreset changed = presets.first();
        changed.BitrateKbps += 500;
        QCOMPARE(RecPresetFigures::BadgeText(changed), u"内置 · 已修改"_qs);
        RecordPreset own{u"u20260101000000000"_qs, u"自定义1"_qs};
        QCOMPARE(RecPresetFigures::BadgeText(own), u"自定义"_qs);
        presets << own << RecordPreset{u"u20260101000000001"_qs, u"自定义2"_qs};
        QCOMPARE(RecPresetFigures::NextCustomName(presets), u"自定义3"_qs);
        presets.removeAt(presets.size() - 2);
        QCOMPARE(RecPresetFigures::NextCustomName(presets), u"自定义1"_qs);
        QCOMPARE(RecPresetFigures::HeightText(0), u"原生"_qs);
        presets.last().Visible = false;
        QVERIFY(RecPresetFigures::LogLine(presets).endsWith(u"u20260101000000001=自定义2/24fps/1080p/6000k/隐"_qs));
    }
};

QTEST_GUILESS_MAIN(tst_SettingsPageTexts)
#include "tst_SettingsPageTexts.moc"
