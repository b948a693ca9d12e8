#include "SettingsWindowFixture.h"
#include "support/FileChangeWait.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledRectangle.h"
#include "controls/TextBlock.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "core/translation/providers/YoudaoTranslationProvider.h"
#include "windows/ai/AiPromptPresetEditWindow.h"
#include "windows/ai/AiProviderEditWindow.h"
#include "windows/colorpicker/ColorPickerWindow.h"
#include "windows/settings/SelectionBorderColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace SettingsWindowFixture;
using namespace Tamrix::Test;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledRectangle;
using Ostrane::Core::TranslationConfig;
using Ostrane::Core::TranslationService;
using Ostrane::Windows::AiPromptPresetEditWindow;
using Ostrane::Windows::AiProviderEditWindow;
using Ostrane::Windows::ColorPickerWindow;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

template<class T> T* TopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

QList<QWidget*> ShownChildren(QWidget* panel)
{
    QList<QWidget*> shown;
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            shown << child;
    }
    return shown;
}

} // namespace

// The toolbar page's selection border, the translation page's keys and the
// AI page's lists in the real window on a desktop with a window manager.
class tst_SettingsModelPagesDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init() { SeedSettings(); }
    void cleanup()
    {
        m_window.reset();
        TranslationService::SetProviderFactory({});
    }
    void hexBoxCommitsAndReverts();
    void storedAlphaZeroShowsOpaque();
    void thicknessDrawsThePreview();
    void pickerColourIsSavedCancelChangesNothing();
    void providerCardsFollowTheChoice();
    void languageListsFallBack();
    void emptyKeySendsNothing();
    void keysAreCheckedAgainstTheServices_data();
    void keysAreCheckedAgainstTheServices();
    void providerListDeleteAndEnable();
    void presetsDefaultFollowsDeletes();
    void editorsReplaceTheirEntry();

private:
    bool Open(SettingsPage page);
    bool Click(QWidget* target, int count = 1);
    bool Click(const QString& name) { return Click(m_window->Control(name)); }
    // The page's add buttons carry no name: found by their text.
    QWidget* PageButton(const QString& text) const
    {
        for (QAbstractButton* button : m_window->Control(u"PanelAi"_qs)->findChildren<QAbstractButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    bool Type(QLineEdit* box, const QString& text);
    QString Status() const { return m_window->StatusShown() ? m_window->Ui().TxtStatusBar->text() : QString(); }

    std::unique_ptr<SettingsWindow> m_window;
};

bool tst_SettingsModelPagesDesktop::Open(SettingsPage page)
{
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    environment.SystemMotionEnabled = [] { return false; };
    m_window = std::make_unique<SettingsWindow>(false, page, true, std::move(environment));
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    m_window->activateWindow();
    return QTest::qWaitFor(
        [this] { return QApplication::activeWindow() == m_window.get() && !m_window->ProgrammaticScroll(); }, 10000);
}

bool tst_SettingsModelPagesDesktop::Click(QWidget* target, int count)
{
    // The status bar lies over the page's foot.
    m_window->HideStatus();
    return ClickInWindow(*m_window, target, count);
}

bool tst_SettingsModelPagesDesktop::Type(QLineEdit* box, const QString& text)
{
    if (!Click(box) || !QTest::qWaitFor([box] { return box->hasFocus(); }, 5000))
        return false;
    if (!RunXdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}) ||
        !QTest::qWaitFor([box] { return box->text().isEmpty(); }, 5000))
        return false;
    return RunXdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, text}) &&
           QTest::qWaitFor([box, text] { return box->text() == text; }, 5000);
}

void tst_SettingsModelPagesDesktop::hexBoxCommitsAndReverts()
{
    QVERIFY(Open(SettingsPage::Toolbar));
    const QString file = AppSettings::SettingsPath();
    auto* hex = m_window->Control<QLineEdit>(u"TxtSelectionBorderColorHex"_qs);
    QCOMPARE(hex->text(), u"#FFFFFF"_qs);
    const QList<QAbstractButton*>& chips = m_window->SelectionColorChips();
    QCOMPARE(chips.size(), 5);
    QVERIFY(StyleClasses::Has(chips[0], u"active"_qs));

    QVERIFY(Type(hex, u"#39ff14"_qs));
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
    QTRY_VERIFY(!hex->hasFocus());
    QCOMPARE(hex->text(), u"#39FF14"_qs);
    QVERIFY(StyleClasses::Has(chips[4], u"active"_qs));
    QVERIFY(!StyleClasses::Has(chips[0], u"active"_qs));
    QCOMPARE(AppSettings::Load()->SelectionBorderColorArgb, int(0xFF39FF14));

    // The same colour again saves nothing.
    const QString saved = SettingsText();
    QVERIFY(Type(hex, u"39FF14"_qs));
    QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs}));
    QTRY_VERIFY(!hex->hasFocus());
    QCOMPARE(SettingsText(), saved);

    // Five digits: the box shows the current colour again once left; nothing is saved.
    QVERIFY(Type(hex, u"12345"_qs));
    QVERIFY(Click(u"TxtPageBreadcrumb"_qs));
    QTRY_VERIFY(!hex->hasFocus());
    QCOMPARE(hex->text(),
             Ostrane::Windows::SelectionBorderColors::FormatHex(QColor::fromRgba(m_window->SelectionBorderColor())));
    QCOMPARE(SettingsText(), saved);

    // Alpha first, no chip.
    QVERIFY(Type(hex, u"#80FF0000"_qs));
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
    QCOMPARE(hex->text(), u"#80FF0000"_qs);
    for (QAbstractButton* chip : chips)
        QVERIFY(!StyleClasses::Has(chip, u"active"_qs));
    QCOMPARE(AppSettings::Load()->SelectionBorderColorArgb, int(0x80FF0000));

    // A chip's click saves its colour.
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(chips[1])); }));
    QCOMPARE(hex->text(), u"#00E5FF"_qs);
    QCOMPARE(AppSettings::Load()->SelectionBorderColorArgb, int(0xFF00E5FF));
}

void tst_SettingsModelPagesDesktop::storedAlphaZeroShowsOpaque()
{
    SeedSettings([](AppSettings& settings) { settings.SelectionBorderColorArgb = 0x0039FF14; });
    QVERIFY(Open(SettingsPage::Toolbar));
    QCOMPARE(m_window->Control<QLineEdit>(u"TxtSelectionBorderColorHex"_qs)->text(), u"#39FF14"_qs);
    QVERIFY(StyleClasses::Has(m_window->SelectionColorChips().at(4), u"active"_qs));
    auto* preview = m_window->Control<StyledRectangle>(u"PrevSelectionBorder"_qs);
    QCOMPARE(preview->Stroke().color(), QColor(0x39, 0xFF, 0x14));
}

void tst_SettingsModelPagesDesktop::thicknessDrawsThePreview()
{
    QVERIFY(Open(SettingsPage::Toolbar));
    const QString file = AppSettings::SettingsPath();
    auto* preview = m_window->Control<StyledRectangle>(u"PrevSelectionBorder"_qs);
    QVERIFY(m_window->Control<QAbstractButton>(u"RadSelectionBorderDashed"_qs)->isChecked());
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(u"RadSelectionBorderThickness4"_qs)); }));
    QCOMPARE(preview->StrokeThickness(), 4.0);
    QCOMPARE(preview->StrokeDashArray(), (QList<qreal>{3.0, 1.5}));
    QVERIFY(HasLine(u"SelectionBorderThickness=4"_qs));
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(u"RadSelectionBorderThickness0"_qs)); }));
    QCOMPARE(preview->StrokeThickness(), 0.0);
    QVERIFY(preview->StrokeDashArray().isEmpty());
    QVERIFY(HasLine(u"SelectionBorderThickness=0"_qs));
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(u"RadSelectionBorderThickness2"_qs)); }));
    QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(u"RadSelectionBorderSolid"_qs)); }));
    QTRY_VERIFY(preview->StrokeDashArray().isEmpty());
    QCOMPARE(preview->StrokeThickness(), 2.0);
}

void tst_SettingsModelPagesDesktop::pickerColourIsSavedCancelChangesNothing()
{
    QVERIFY(Open(SettingsPage::Toolbar));
    const QString before = SettingsText();
    QVERIFY(Click(u"BtnSelectionBorderColor"_qs));
    ColorPickerWindow* picker = nullptr;
    QTRY_VERIFY((picker = TopLevel<ColorPickerWindow>()) != nullptr);
    QTRY_VERIFY(picker->isActiveWindow());
    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!TopLevel<ColorPickerWindow>());
    QCOMPARE(SettingsText(), before);
    QCOMPARE(m_window->SelectionBorderColor(), 0xFFFFFFFFu);

    QVERIFY(Click(u"BtnSelectionBorderColor"_qs));
    QTRY_VERIFY((picker = TopLevel<ColorPickerWindow>()) != nullptr);
    QTRY_VERIFY(picker->isActiveWindow());
    picker->SetColor(QColor(0x12, 0x34, 0x56));
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(), [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
    QCOMPARE(m_window->Control<QLineEdit>(u"TxtSelectionBorderColorHex"_qs)->text(), u"#123456"_qs);
    QCOMPARE(AppSettings::Load()->SelectionBorderColorArgb, int(0xFF123456));
}

void tst_SettingsModelPagesDesktop::providerCardsFollowTheChoice()
{
    QVERIFY(Open(SettingsPage::Translate));
    QWidget* baidu = m_window->Control(u"BaiduKeyCard"_qs);
    QWidget* youdao = m_window->Control(u"YoudaoKeyCard"_qs);
    QWidget* options = m_window->Control(u"TranslateOptionsCard"_qs);
    auto* image = m_window->Control<QAbstractButton>(u"RadTranslateImageToImage"_qs);
    auto* hint = m_window->Control<QLabel>(u"TxtTranslateModeHint"_qs);
    struct Row
    {
        QString Radio;
        bool Baidu, Youdao, Options;
        QString Value;
    };
    const QList<Row> rows{{u"RadTranslateNone"_qs, false, false, false, u"None"_qs},
                          {u"RadTranslateIndex"_qs, false, false, true, u"BilibiliIndex"_qs},
                          {u"RadTranslateBaidu"_qs, true, false, true, u"Baidu"_qs},
                          {u"RadTranslateYoudao"_qs, false, true, true, u"Youdao"_qs}};
    for (const Row& row : rows) {
        if (row.Radio == u"RadTranslateYoudao") {
            // An earlier check's result goes with the provider change.
            m_window->Control<QLineEdit>(u"TxtBaiduAppId"_qs)->clear();
            QVERIFY(Click(u"BtnTranslateBaiduValidate"_qs));
            QTRY_VERIFY(m_window->Control(u"BaiduValidateStatus"_qs)->isVisible());
        }
        QVERIFY(WaitForFileChange(AppSettings::SettingsPath(), [&] { QVERIFY(Click(row.Radio)); }));
        QTRY_COMPARE(baidu->isVisible(), row.Baidu);
        QCOMPARE(youdao->isVisible(), row.Youdao);
        QCOMPARE(options->isVisible(), row.Options);
        QVERIFY(!m_window->Control(u"BaiduValidateStatus"_qs)->isVisible());
        QVERIFY(HasLine(u"TranslateProvider="_qs + row.Value));
        const bool index = row.Radio == u"RadTranslateIndex";
        QCOMPARE(hint->text().contains(u"本机识别横排文字"), index);
        QCOMPARE(image->toolTip().isEmpty(), !index);
        QVERIFY(image->isEnabled());
    }
}

void tst_SettingsModelPagesDesktop::languageListsFallBack()
{
    SeedSettings([](AppSettings& settings) {
        settings.TranslateTargetLanguage = u"EN"_qs;
        settings.TranslateSecondaryTargetLanguage = u"xx"_qs;
        settings.TranslateSourceLanguage = u"yy"_qs;
    });
    QVERIFY(Open(SettingsPage::Translate));
    QCOMPARE(m_window->Control<QComboBox>(u"CmbTranslateTargetLang"_qs)->currentText(), u"英语"_qs);
    QCOMPARE(m_window->Control<QComboBox>(u"CmbTranslateSecondaryTargetLang"_qs)->currentText(), u"英语"_qs);
    QCOMPARE(m_window->Control<QComboBox>(u"CmbTranslateSourceLang"_qs)->currentText(), u"自动检测"_qs);
}

void tst_SettingsModelPagesDesktop::emptyKeySendsNothing()
{
    SeedSettings([](AppSettings& settings) { settings.TranslateProvider = u"Baidu"_qs; });
    LoopbackHttpServer server;
    TranslationService::SetProviderFactory([&server](const TranslationConfig& config) {
        return std::make_shared<Ostrane::Core::BaiduTranslationProvider>(config.AppId, config.SecretKey, nullptr,
                                                                         config.TimeoutMs, server.Url(QString()));
    });
    QVERIFY(Open(SettingsPage::Translate));
    QVERIFY(Type(m_window->Control<QLineEdit>(u"TxtBaiduAppId"_qs), u"app"_qs));
    QVERIFY(Click(u"BtnTranslateBaiduValidate"_qs));
    QTRY_VERIFY(m_window->Control(u"BaiduValidateStatus"_qs)->isVisible());
    QCOMPARE(m_window->Control<QLabel>(u"BaiduValidateStatusText"_qs)->text(), u"请先填写 APP ID 和 API Key/密钥。"_qs);
    QVERIFY(m_window->Control(u"BaiduValidateStatusErrIcon"_qs)->isVisible());
    QVERIFY(StyleClasses::Has(m_window->Control(u"BaiduValidateStatus"_qs), u"err"_qs));
    QVERIFY(server.Requests().isEmpty());
}

void tst_SettingsModelPagesDesktop::keysAreCheckedAgainstTheServices_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("success");
    QTest::newRow("baidu ok") << u"Baidu"_qs << QByteArray(R"({"trans_result":[{"src":"Hello","dst":"你好"}]})")
                              << u"验证成功！API 凭证可用。"_qs << true;
    QTest::newRow("baidu refused") << u"Baidu"_qs
                                   << QByteArray(R"({"error_code":"52003","error_msg":"UNAUTHORIZED USER"})")
                                   << u"验证失败：未授权用户"_qs << false;
    QTest::newRow("youdao ok") << u"Youdao"_qs << QByteArray(R"({"errorCode":"0","translation":["你好"]})")
                               << u"验证成功！API 凭证可用。"_qs << true;
    QTest::newRow("youdao refused") << u"Youdao"_qs << QByteArray(R"({"errorCode":"108"})") << u"验证失败："_qs
                                    << false;
}

void tst_SettingsModelPagesDesktop::keysAreCheckedAgainstTheServices()
{
    QFETCH(QString, provider);
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    QFETCH(bool, success);
    SeedSettings([&](AppSettings& settings) { settings.TranslateProvider = provider; });
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply reply = LoopbackHttpServer::Reply::Body(200, answer);
    // Held until the test has seen the button busy.
    reply.Chunks.first().WaitForGate = true;
    server.Enqueue(reply);
    TranslationService::SetProviderFactory(
        [&server](const TranslationConfig& config) -> std::shared_ptr<Ostrane::Core::ITranslationProvider> {
            if (config.Provider == Ostrane::Core::TranslationProvider::Baidu)
                return std::make_shared<Ostrane::Core::BaiduTranslationProvider>(
                    config.AppId, config.SecretKey, nullptr, config.TimeoutMs, server.Url(QString()));
            return std::make_shared<Ostrane::Core::YoudaoTranslationProvider>(config.AppId, config.SecretKey, nullptr,
                                                                              config.TimeoutMs, server.Url(QString()));
        });
    QVERIFY(Open(SettingsPage::Translate));
    QVERIFY(Type(m_window->Control<QLineEdit>(u"Txt"_qs + provider + u"AppId"_qs), u"app"_qs));
    QVERIFY(Type(m_window->Control<QLineEdit>(u"Txt"_qs + provider + u"SecretKey"_qs), u"secret"_qs));
    auto* check = m_window->Control<QAbstractButton>(u"BtnTranslate"_qs + provider + u"Validate"_qs);
    const QString caption = check->text();
    QVERIFY(Click(check));
    QTRY_COMPARE(check->text(), u"验证中…"_qs);
    QVERIFY(!check->isEnabled());
    QTRY_COMPARE(server.Requests().size(), 1);
    server.OpenGate();
    QWidget* row = m_window->Control(provider + u"ValidateStatus"_qs);
    QTRY_VERIFY(row->isVisible());
    QCOMPARE(check->text(), caption);
    QVERIFY(check->isEnabled());
    const QString text = m_window->Control<QLabel>(provider + u"ValidateStatusText"_qs)->text();
    QVERIFY2(text.startsWith(shown), qPrintable(text));
    QCOMPARE(StyleClasses::Has(row, u"ok"_qs), success);
    QCOMPARE(m_window->Control(provider + u"ValidateStatusOkIcon"_qs)->isVisible(), success);
}

void tst_SettingsModelPagesDesktop::providerListDeleteAndEnable()
{
    QVERIFY(Open(SettingsPage::Ai));
    QWidget* panel = m_window->Control(u"AiProvidersPanel"_qs);
    QTRY_COMPARE(ShownChildren(panel).size(), 1);
    QVERIFY(!ShownChildren(panel).first()->findChild<QAbstractButton*>(u"AiProviderDelete"_qs));

    // A cancelled editor adds nothing.
    QVERIFY(Click(PageButton(u"＋ 添加服务商"_qs)));
    AiProviderEditWindow* editor = nullptr;
    QTRY_VERIFY((editor = TopLevel<AiProviderEditWindow>()) != nullptr);
    QVERIFY(Click(editor->findChild<QWidget*>(u"BtnCancel"_qs)));
    QTRY_VERIFY(!TopLevel<AiProviderEditWindow>());
    QCOMPARE(m_window->ProvidersDraft().size(), 1);

    QVERIFY(Click(PageButton(u"＋ 添加服务商"_qs)));
    QTRY_VERIFY((editor = TopLevel<AiProviderEditWindow>()) != nullptr);
    auto* name = editor->findChild<QLineEdit*>(u"TxtName"_qs);
    QVERIFY(Type(name, u"Local"_qs));
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(),
                              [&] { QVERIFY(Click(editor->findChild<QWidget*>(u"BtnSave"_qs))); }));
    QTRY_COMPARE(Status(), u"已添加服务商「Local」"_qs);
    QTRY_COMPARE(ShownChildren(panel).size(), 2);
    for (QWidget* card : ShownChildren(panel))
        QVERIFY(card->findChild<QAbstractButton*>(u"AiProviderDelete"_qs));
    QCOMPARE(AppSettings::Load()->AiConfigs.size(), 2);

    // "停用" greys the dot and saves; the cards stay as they are.
    QWidget* second = ShownChildren(panel).at(1);
    auto* dot = second->findChild<StyledRectangle*>(u"AiProviderDot"_qs);
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(),
                              [&] { QVERIFY(Click(second->findChild<QWidget*>(u"AiProviderOff"_qs))); }));
    QCOMPARE(dot->Fill().color(), QColor(0x8A, 0x8A, 0x8A));
    QCOMPARE(ShownChildren(panel).at(1), second);
    QVERIFY(!AppSettings::Load()->AiConfigs.at(1).IsEnabled);

    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(),
                              [&] { QVERIFY(Click(second->findChild<QWidget*>(u"AiProviderDelete"_qs))); }));
    QTRY_COMPARE(ShownChildren(panel).size(), 1);
    QCOMPARE(Status(), u"已删除服务商「Local」"_qs);
    QCOMPARE(AppSettings::Load()->AiConfigs.size(), 1);
}

void tst_SettingsModelPagesDesktop::presetsDefaultFollowsDeletes()
{
    QVERIFY(Open(SettingsPage::Ai));
    QWidget* panel = m_window->Control(u"AiPromptPresetsPanel"_qs);
    const int start = m_window->PromptPresetsDraft().size();
    QVERIFY(start >= 1);
    QVERIFY(Click(PageButton(u"＋ 添加提示词"_qs)));
    AiPromptPresetEditWindow* editor = nullptr;
    QTRY_VERIFY((editor = TopLevel<AiPromptPresetEditWindow>()) != nullptr);
    QVERIFY(Type(editor->findChild<QLineEdit*>(u"TxtName"_qs), u"Sum"_qs));
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(),
                              [&] { QVERIFY(Click(editor->findChild<QWidget*>(u"BtnSave"_qs))); }));
    QTRY_COMPARE(ShownChildren(panel).size(), start + 1);
    QCOMPARE(m_window->PromptPresetsDraft().last().Name, u"Sum"_qs);

    // Deleting the default makes the first one left the default.
    QWidget* first = ShownChildren(panel).first();
    QVERIFY(first->findChild<QLabel*>(u"AiPromptPresetDefault"_qs));
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(),
                              [&] { QVERIFY(Click(first->findChild<QWidget*>(u"AiPromptPresetDelete"_qs))); }));
    QTRY_COMPARE(ShownChildren(panel).size(), start);
    QVERIFY(m_window->PromptPresetsDraft().first().IsDefault);
    QVERIFY(ShownChildren(panel).first()->findChild<QLabel*>(u"AiPromptPresetDefault"_qs));
    const auto loaded = AppSettings::Load();
    QVERIFY(loaded->AiPromptPresets.first().IsDefault);
}

void tst_SettingsModelPagesDesktop::editorsReplaceTheirEntry()
{
    QVERIFY(Open(SettingsPage::Ai));
    // A double-click on the provider card opens its editor.
    QWidget* providers = m_window->Control(u"AiProvidersPanel"_qs);
    QTRY_COMPARE(ShownChildren(providers).size(), 1);
    QVERIFY(Click(ShownChildren(providers).first()->findChild<QLabel*>(u"AiProviderName"_qs), 2));
    AiProviderEditWindow* provider = nullptr;
    QTRY_VERIFY((provider = TopLevel<AiProviderEditWindow>()) != nullptr);
    QVERIFY(Type(provider->findChild<QLineEdit*>(u"TxtName"_qs), u"Renamed"_qs));
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(),
                              [&] { QVERIFY(Click(provider->findChild<QWidget*>(u"BtnSave"_qs))); }));
    QTRY_COMPARE(Status(), u"已更新服务商「Renamed」"_qs);
    QCOMPARE(AppSettings::Load()->AiConfigs.first().Name, u"Renamed"_qs);
    QTRY_COMPARE(ShownChildren(providers).first()->findChild<QLabel*>(u"AiProviderName"_qs)->text(), u"Renamed"_qs);

    // The preset's edit button; a cancelled editor leaves it.
    QWidget* presets = m_window->Control(u"AiPromptPresetsPanel"_qs);
    const QString before = m_window->PromptPresetsDraft().first().Name;
    QVERIFY(Click(ShownChildren(presets).first()->findChild<QWidget*>(u"AiPromptPresetEdit"_qs)));
    AiPromptPresetEditWindow* preset = nullptr;
    QTRY_VERIFY((preset = TopLevel<AiPromptPresetEditWindow>()) != nullptr);
    QVERIFY(Click(preset->findChild<QWidget*>(u"BtnCancel"_qs)));
    QTRY_VERIFY(!TopLevel<AiPromptPresetEditWindow>());
    QCOMPARE(m_window->PromptPresetsDraft().first().Name, before);
    QVERIFY(Click(ShownChildren(presets).first()->findChild<QWidget*>(u"AiPromptPresetEdit"_qs)));
    QTRY_VERIFY((preset = TopLevel<AiPromptPresetEditWindow>()) != nullptr);
    QVERIFY(Type(preset->findChild<QLineEdit*>(u"TxtName"_qs), u"Ocr"_qs));
    QVERIFY(WaitForFileChange(AppSettings::SettingsPath(),
                              [&] { QVERIFY(Click(preset->findChild<QWidget*>(u"BtnSave"_qs))); }));
    QTRY_COMPARE(Status(), u"已更新提示词「Ocr」"_qs);
    QCOMPARE(AppSettings::Load()->AiPromptPresets.first().Name, u"Ocr"_qs);
}

QTEST_MAIN(tst_SettingsModelPagesDesktop)
#include "tst_SettingsModelPagesDesktop.moc"
