#include "LayoutOutline.h"
#include "SettingsWindowFixture.h"
#include "support/FileChangeWait.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "themes/OztStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

using namespace SettingsWindowFixture;
using namespace Tamrix::Test;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledPath;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

// The loaded value of each key the two pages edit, as the file writes it.
QString LoadedValue(const AppSettings& s, const QString& key)
{
    const auto flag = [](bool on) { return on ? u"True"_qs : u"False"_qs; };
    const QHash<QString, std::function<QString()>> readers{
        {u"OcrOutputMode"_qs, [&] { return s.OcrOutputMode; }},
        {u"OcrToastPosition"_qs, [&] { return s.OcrToastPosition; }},
        {u"OcrToastSeconds"_qs, [&] { return QString::number(s.OcrToastSeconds); }},
        {u"TranslateProvider"_qs, [&] { return s.TranslateProvider; }},
        {u"BaiduAppId"_qs, [&] { return s.BaiduAppId; }},
        {u"YoudaoAppId"_qs, [&] { return s.YoudaoAppId; }},
        {u"TranslateSourceLanguage"_qs, [&] { return s.TranslateSourceLanguage; }},
        {u"TranslateTargetLanguage"_qs, [&] { return s.TranslateTargetLanguage; }},
        {u"TranslateSecondaryTargetLanguage"_qs, [&] { return s.TranslateSecondaryTargetLanguage; }},
        {u"TranslateMode"_qs, [&] { return s.TranslateMode; }},
        {u"TranslateStreamEnabled"_qs, [&] { return flag(s.TranslateStreamEnabled); }},
        {u"TranslateMiniWindowPosition"_qs, [&] { return s.TranslateMiniWindowPosition; }},
        {u"TranslateMiniWindowAutoClose"_qs, [&] { return flag(s.TranslateMiniWindowAutoClose); }},
        {u"TranslateMiniWindowAutoCopy"_qs, [&] { return flag(s.TranslateMiniWindowAutoCopy); }},
        {u"AiUseDefaultPrompt"_qs, [&] { return flag(s.AiUseDefaultPrompt); }},
        {u"AiPromptWindowPosition"_qs, [&] { return s.AiPromptWindowPosition; }},
        {u"AiSearchEnabled"_qs, [&] { return flag(s.AiSearchEnabled); }},
        {u"AiThinkingEnabled"_qs, [&] { return flag(s.AiThinkingEnabled); }},
    };
    const auto reader = readers.constFind(key);
    return reader == readers.cend() ? u"<unknown key>"_qs : (*reader)();
}

// An outline without what the window switches and fills: states, the
// provider's tooltip and the children of the code-filled containers.
QString Normalised(const QString& outline)
{
    static const QRegularExpression states(u" (checked|disabled|hidden)(?= |$)"_qs,
                                           QRegularExpression::MultilineOption);
    static const QRegularExpression boxText(u" text=\"[^\"]*\""_qs);
    static const QRegularExpression boxFont(u"^(\\s*TextBox .*) size=\\d+"_qs, QRegularExpression::MultilineOption);
    static const QRegularExpression modeHint(u"(#TxtTranslateModeHint \\.fieldHint) \"[^\"]*\""_qs);
    static const QRegularExpression imageTip(u"(#RadTranslateImageToImage .*) tooltip=\"[^\"]*\""_qs);
    // The window fills its lists; the layout leaves them empty.
    static const QRegularExpression listItems(u" items=\\S* index=-?\\d+"_qs);
    static const QRegularExpression filledName(
        u"#(CaptureShortcutGroupPanel|StickerShortcutGroupPanel|RecordShortcutGroupPanel|ActionListPanel|"
        u"AiProvidersPanel|AiPromptPresetsPanel)\\b"_qs);
    static const QRegularExpression element(u"^\\s*[A-Z]\\w*( |$)"_qs);
    QStringList kept;
    qsizetype skipDeeperThan = -1;
    for (QString line : outline.split(u'\n')) {
        const qsizetype depth = line.size() - QStringView(line).trimmed().size();
        // A tooltip of several lines goes on without indentation.
        if (skipDeeperThan >= 0 && (depth > skipDeeperThan || !line.contains(element)))
            continue;
        skipDeeperThan = line.contains(filledName) ? depth : -1;
        line.replace(states, QString());
        line.replace(boxText, QString());
        line.replace(boxFont, u"\\1"_qs);
        line.replace(imageTip, u"\\1"_qs);
        line.replace(modeHint, u"\\1"_qs);
        line.replace(listItems, QString());
        kept << line;
    }
    return kept.join(u'\n');
}

SettingsWindow::Environment DesktopEnvironment()
{
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    return environment;
}

QWidget* EyeOf(const QLineEdit* box)
{
    for (QWidget* child : box->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (StyleClasses::Has(child, u"eyeToggle"_qs))
            return child;
    }
    return nullptr;
}

bool IconShown(QWidget* eye, const QString& styleClass)
{
    for (StyledPath* icon : eye->findChildren<StyledPath*>()) {
        if (StyleClasses::Has(icon, styleClass))
            return !icon->isHidden();
    }
    return false;
}

} // namespace

// The actions, translation and AI pages in the real window on a desktop
// with a window manager, driven by the X pointer and keyboard.
class tst_SettingsTranslateAiDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_window.reset(); }
    void sidebarShowsThePagesAsBuilt();
    void actionTabsShowOneViewEach();
    void textOnlyRowsFollowTheMode();
    void realInputLandsInTheFile_data();
    void realInputLandsInTheFile();
    void eyeUnmasksItsOwnBoxOnly();

private:
    void Open(const QString& page, const QString& tab);
    bool Click(const QString& name);
    QWidget* Named(const QString& name) const { return m_window->Control(name); }

    std::unique_ptr<SettingsWindow> m_window;
};

void tst_SettingsTranslateAiDesktop::initTestCase()
{
    // The program's style, which gives the secret boxes their mask.
    QApplication::setStyle(new Ostrane::Themes::OztStyle);
    SeedSettings();
    m_window = std::make_unique<SettingsWindow>(false, std::nullopt, true, DesktopEnvironment());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
    QTRY_VERIFY(!m_window->ProgrammaticScroll());
}

bool tst_SettingsTranslateAiDesktop::Click(const QString& name)
{
    return ClickControl(*m_window, name);
}

void tst_SettingsTranslateAiDesktop::Open(const QString& page, const QString& tab)
{
    OpenPage(*m_window, page, tab);
}

void tst_SettingsTranslateAiDesktop::sidebarShowsThePagesAsBuilt()
{
    for (const auto& [button, page, panel] : {std::tuple{"BtnNavActions", SettingsPage::Actions, "PanelActions"},
                                              std::tuple{"BtnNavTranslate", SettingsPage::Translate, "PanelTranslate"},
                                              std::tuple{"BtnNavAi", SettingsPage::Ai, "PanelAi"}}) {
        QVERIFY(Click(QString::fromLatin1(button)));
        QTRY_COMPARE(m_window->CurrentPage(), page);
        QTRY_VERIFY(!m_window->ProgrammaticScroll());
        const QString expected = Normalised(LayoutOutline::Fixture(QString::fromLatin1(panel) + u".outline"_qs));
        QVERIFY(!expected.isEmpty());
        const QString diff =
            LayoutOutline::Diff(expected, Normalised(LayoutOutline::PrintPage(Named(QString::fromLatin1(panel)))));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // The breadcrumb keeps its space; the page title has none.
    QCOMPARE(m_window->Ui().TxtPageBreadcrumb->text(), u"AI 模型"_qs);
}

void tst_SettingsTranslateAiDesktop::actionTabsShowOneViewEach()
{
    Open(u"BtnNavActions"_qs, QString());
    const QByteArray before = SettingsText().toUtf8();
    const std::pair<const char*, const char*> tabs[] = {{"RadActionTabSticker", "PnlViewSticker"},
                                                        {"RadActionTabRecord", "PnlViewRecord"},
                                                        {"RadActionTabGlobal", "PnlViewGlobalActions"},
                                                        {"RadActionTabGuide", "PnlViewGuide"},
                                                        {"RadActionTabCapture", "PnlViewCapture"}};
    for (const auto& [tab, panel] : tabs) {
        QVERIFY(Click(QString::fromLatin1(tab)));
        QTRY_VERIFY2(!Named(QString::fromLatin1(panel))->isHidden(), tab);
        int shown = 0;
        for (const auto& [otherTab, other] : tabs)
            shown += Named(QString::fromLatin1(other))->isHidden() ? 0 : 1;
        QCOMPARE(shown, 1);
        const QString name = QString::fromLatin1(tab);
        QCOMPARE(Named(u"BtnAddAction"_qs)->isHidden(), name != u"RadActionTabGlobal");
        QCOMPARE(Named(u"BtnResetAllDefaults"_qs)->isHidden(), name == u"RadActionTabGuide");
    }
    // The tab is no setting.
    QCOMPARE(SettingsText().toUtf8(), before);
}

void tst_SettingsTranslateAiDesktop::textOnlyRowsFollowTheMode()
{
    Open(u"BtnNavTranslate"_qs, u"RadTranslateIndex"_qs);
    QWidget* rows = Named(u"PnlTranslateTextOnly"_qs);
    QVERIFY(Click(u"RadTranslateImageToImage"_qs));
    QTRY_VERIFY(rows->isHidden());
    QVERIFY(Click(u"RadTranslateImageToText"_qs));
    QTRY_VERIFY(!rows->isHidden());
}

void tst_SettingsTranslateAiDesktop::realInputLandsInTheFile_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("line");

    const auto radios = [](const char* page, const char* tab,
                           std::initializer_list<std::pair<const char*, const char*>> rows) {
        for (const auto& [radio, line] : rows)
            QTest::newRow(radio) << QString::fromLatin1(page) << QString::fromLatin1(tab) << u"click"_qs
                                 << QString::fromLatin1(radio) << QString::fromUtf8(line);
    };
    radios("BtnNavTranslate", "",
           {{"RadOcrOutputClipboard", "OcrOutputMode=Clipboard"},
            {"RadOcrOutputWindow", "OcrOutputMode=Window"},
            {"RadOcrToastPosBottomCenter", "OcrToastPosition=BottomCenter"},
            {"RadOcrToastPosTopRight", "OcrToastPosition=TopRight"},
            {"RadOcrToastPosBottomRight", "OcrToastPosition=BottomRight"},
            {"RadOcrToastPosNone", "OcrToastPosition=None"},
            {"RadOcrToastPosTopCenter", "OcrToastPosition=TopCenter"},
            {"RadOcrToastSec10", "OcrToastSeconds=10"},
            {"RadOcrToastSec3", "OcrToastSeconds=3"},
            {"RadOcrToastSec5", "OcrToastSeconds=5"},
            {"RadTranslateNone", "TranslateProvider=None"},
            {"RadTranslateYoudao", "TranslateProvider=Youdao"},
            {"RadTranslateBaidu", "TranslateProvider=Baidu"},
            {"RadTranslateIndex", "TranslateProvider=BilibiliIndex"}});
    // Typed ids are stored trimmed; the secret never as typed.
    QTest::newRow("TxtBaiduAppId") << u"BtnNavTranslate"_qs << u"RadTranslateBaidu"_qs << u"type:  abc  "_qs
                                   << u"TxtBaiduAppId"_qs << u"BaiduAppId=abc"_qs;
    QTest::newRow("TxtBaiduSecretKey") << u"BtnNavTranslate"_qs << u"RadTranslateBaidu"_qs << u"secret:s3cr3tKey"_qs
                                       << u"TxtBaiduSecretKey"_qs << u"BaiduSecretKey="_qs;
    QTest::newRow("TxtYoudaoAppId") << u"BtnNavTranslate"_qs << u"RadTranslateYoudao"_qs << u"type:yd-id"_qs
                                    << u"TxtYoudaoAppId"_qs << u"YoudaoAppId=yd-id"_qs;
    QTest::newRow("TxtYoudaoSecretKey") << u"BtnNavTranslate"_qs << u"RadTranslateYoudao"_qs << u"secret:ydKey42"_qs
                                        << u"TxtYoudaoSecretKey"_qs << u"YoudaoSecretKey="_qs;
    radios("BtnNavTranslate", "RadTranslateIndex",
           {{"RadTranslateImageToImage", "TranslateMode=ImageToImage"},
            {"RadTranslateImageToText", "TranslateMode=ImageToText"}});
    radios("BtnNavTranslate", "RadTranslateImageToText",
           {{"RadTranslateStreamOn", "TranslateStreamEnabled=True"},
            {"RadTranslateStreamOff", "TranslateStreamEnabled=False"},
            {"RadTranslateMiniPosCenter", "TranslateMiniWindowPosition=CenterScreen"},
            {"RadTranslateMiniPosBottomCenter", "TranslateMiniWindowPosition=BottomCenter"},
            {"RadTranslateMiniPosFollow", "TranslateMiniWindowPosition=FollowSelection"},
            {"RadTranslateMiniAutoCloseOff", "TranslateMiniWindowAutoClose=False"},
            {"RadTranslateMiniAutoCloseOn", "TranslateMiniWindowAutoClose=True"},
            {"RadTranslateMiniCopyOn", "TranslateMiniWindowAutoCopy=True"},
            {"RadTranslateMiniCopyOff", "TranslateMiniWindowAutoCopy=False"}});
    // Two steps down from the stored language, chosen in the open list.
    QTest::newRow("CmbTranslateSourceLang") << u"BtnNavTranslate"_qs << u"RadTranslateIndex"_qs << u"list"_qs
                                            << u"CmbTranslateSourceLang"_qs << u"TranslateSourceLanguage="_qs;
    QTest::newRow("CmbTranslateTargetLang") << u"BtnNavTranslate"_qs << u"RadTranslateIndex"_qs << u"list"_qs
                                            << u"CmbTranslateTargetLang"_qs << u"TranslateTargetLanguage="_qs;
    QTest::newRow("CmbTranslateSecondaryTargetLang")
        << u"BtnNavTranslate"_qs << u"RadTranslateIndex"_qs << u"list"_qs << u"CmbTranslateSecondaryTargetLang"_qs
        << u"TranslateSecondaryTargetLanguage="_qs;
    radios("BtnNavAi", "",
           {{"RadAiUseDefaultPromptOff", "AiUseDefaultPrompt=False"},
            {"RadAiUseDefaultPromptOn", "AiUseDefaultPrompt=True"},
            {"RadAiPromptPosCenterScreen", "AiPromptWindowPosition=CenterScreen"},
            {"RadAiPromptPosFollowMouse", "AiPromptWindowPosition=FollowMouse"},
            {"RadAiSearchOn", "AiSearchEnabled=True"},
            {"RadAiSearchOff", "AiSearchEnabled=False"},
            {"RadAiThinkingOff", "AiThinkingEnabled=False"},
            {"RadAiThinkingOn", "AiThinkingEnabled=True"}});
}

void tst_SettingsTranslateAiDesktop::realInputLandsInTheFile()
{
    QFETCH(QString, page);
    QFETCH(QString, tab);
    QFETCH(QString, input);
    QFETCH(QString, element);
    QFETCH(QString, line);
    Open(page, tab);
    const QString file = AppSettings::SettingsPath();
    QString expected = line;

    if (input == u"click") {
        auto* radio = m_window->Control<QAbstractButton>(element);
        QVERIFY(radio && radio->isEnabled());
        if (radio->isChecked()) {
            // Another choice of the row first, so that the click changes something.
            QAbstractButton* other = nullptr;
            for (QAbstractButton* sibling : radio->group()->buttons())
                other = sibling != radio ? sibling : other;
            QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(other->objectName())); }));
        }
        QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(element)); }));
        QVERIFY(radio->isChecked());
    } else if (input.startsWith(u"type:") || input.startsWith(u"secret:")) {
        auto* box = m_window->Control<QLineEdit>(element);
        const QString typed = input.section(u':', 1);
        QVERIFY(Click(element));
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(RunXdotool({u"key"_qs, u"ctrl+a"_qs, u"BackSpace"_qs}));
        QTRY_COMPARE(box->text(), QString());
        QVERIFY(RunXdotool({u"type"_qs, u"--delay"_qs, u"30"_qs, typed}));
        QTRY_COMPARE(box->text(), typed);
        // A press elsewhere takes the focus and commits.
        QVERIFY(WaitForFileChange(file, [&] { QVERIFY(Click(u"TxtPageBreadcrumb"_qs)); }));
        QTRY_VERIFY(!box->hasFocus());
    } else if (input == u"list") {
        auto* list = m_window->Control<QComboBox>(element);
        const int start = list->currentIndex();
        QVERIFY(start >= 0 && start + 2 < list->count());
        QVERIFY(Click(element));
        QTRY_VERIFY(list->view()->isVisible());
        QVERIFY(RunXdotool({u"key"_qs, u"Down"_qs, u"Down"_qs}));
        QVERIFY(WaitForFileChange(file, [&] { QVERIFY(RunXdotool({u"key"_qs, u"Return"_qs})); }));
        QTRY_VERIFY(!list->view()->isVisible());
        QCOMPARE(list->currentIndex(), start + 2);
        expected += list->currentData().toString();
    }

    const std::shared_ptr<AppSettings> loaded = AppSettings::Load();
    if (input.startsWith(u"secret:")) {
        const QString typed = input.section(u':', 1);
        QVERIFY2(!SettingsText().contains(typed), qPrintable(SettingsText()));
        QVERIFY(SettingsText().contains(line));
        QCOMPARE(element == u"TxtBaiduSecretKey" ? loaded->BaiduSecretKey : loaded->YoudaoSecretKey, typed);
        return;
    }
    QVERIFY2(HasLine(expected), qPrintable(expected + u" in\n"_qs + SettingsText()));
    QCOMPARE(LoadedValue(*loaded, expected.section(u'=', 0, 0)), expected.section(u'=', 1));
}

void tst_SettingsTranslateAiDesktop::eyeUnmasksItsOwnBoxOnly()
{
    Open(u"BtnNavTranslate"_qs, u"RadTranslateBaidu"_qs);
    auto* baidu = m_window->Control<QLineEdit>(u"TxtBaiduSecretKey"_qs);
    auto* youdao = m_window->Control<QLineEdit>(u"TxtYoudaoSecretKey"_qs);
    baidu->setText(u"one"_qs);
    youdao->setText(u"two"_qs);
    QWidget* eye = EyeOf(baidu);
    QVERIFY(eye);
    QCOMPARE(baidu->displayText(), u"***"_qs);
    QVERIFY(ClickAt(ScreenCentre(eye)));
    QTRY_COMPARE(baidu->displayText(), u"one"_qs);
    QCOMPARE(youdao->displayText(), u"***"_qs);
    QVERIFY(IconShown(eye, u"eyeIcon"_qs) && !IconShown(eye, u"eyeOffIcon"_qs));
    QVERIFY(ClickAt(ScreenCentre(eye) + QPoint(1, 0)));
    QTRY_COMPARE(baidu->displayText(), u"***"_qs);
    QVERIFY(!IconShown(eye, u"eyeIcon"_qs) && IconShown(eye, u"eyeOffIcon"_qs));
    QCOMPARE(youdao->displayText(), u"***"_qs);
    QCOMPARE(youdao->echoMode(), QLineEdit::Password);
}

QTEST_MAIN(tst_SettingsTranslateAiDesktop)
#include "tst_SettingsTranslateAiDesktop.moc"
