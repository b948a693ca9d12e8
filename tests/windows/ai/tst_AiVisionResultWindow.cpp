// The AI chat window offscreen: its tree, texts and classes, the theme
// brushes with their fallbacks and a variant switch, the toast on an
// injected clock, Escape and the close button, and the size kept on close.

#include "windows/ai/AiVisionResultWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "core/settings/AppSettings.h"
#include "support/ImageDifference.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <thread>

using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppLogger;
using Ostrane::Core::AppSettings;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::AiVisionResultWindow;
using Ostrane::Windows::ThemeBrushRegistry;

namespace {

// Delays that run when the test moves time on.
class ManualClock
{
public:
    AiVisionResultWindow::Environment Environment()
    {
        AiVisionResultWindow::Environment environment = AiVisionResultWindow::DefaultEnvironment();
        environment.Delay = [this](int ms, QObject* context, std::function<void()> done) {
            m_pending.append({m_now + ms, QPointer<QObject>(context), std::move(done)});
        };
        return environment;
    }

    void Advance(int ms)
    {
        m_now += ms;
        for (qsizetype i = 0; i < m_pending.size();) {
            if (m_pending[i].Due > m_now) {
                ++i;
                continue;
            }
            const Pending due = m_pending.takeAt(i);
            if (due.Context)
                due.Done();
        }
    }

private:
    struct Pending
    {
        qint64 Due;
        QPointer<QObject> Context;
        std::function<void()> Done;
    };
    qint64 m_now = 0;
    QList<Pending> m_pending;
};

int CountLog(const QString& level, const QString& text)
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot())
        count += entry.Level == level && entry.Message == text ? 1 : 0;
    return count;
}

int CountLogStartingWith(const QString& text)
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot())
        count += entry.Message.startsWith(text) ? 1 : 0;
    return count;
}

QList<StyledButton*> ButtonsOfClass(const QWidget* window, const QString& styleClass)
{
    QList<StyledButton*> buttons;
    for (StyledButton* button : window->findChildren<StyledButton*>()) {
        if (StyleClasses::Has(button, styleClass))
            buttons.append(button);
    }
    return buttons;
}

QStringList TextsIn(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

QRgb Rgba(const QBrush& brush)
{
    return brush.color().rgba();
}

} // namespace

class tst_AiVisionResultWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        AppSettings::ResetCurrentForTesting();
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        AiVisionResultWindow::SetEnvironment(AiVisionResultWindow::DefaultEnvironment());
    }

    void windowFrame();
    void namedControls_data();
    void namedControls();
    void texts_data();
    void texts();
    void toolTips_data();
    void toolTips();
    void suggestionCards_data();
    void suggestionCards();
    void suggestionCardsShowWhole_data();
    void suggestionCardsShowWhole();
    void quickPills_data();
    void quickPills();
    void styleClasses_data();
    void styleClasses();
    void themeBrushes_data();
    void themeBrushes();
    void variantSwitchRecolours();
    void copyImageContent_data();
    void copyImageContent();
    void toastHidesAfterTheLatest();
    void toastFromAnotherThread();
    void closes_data();
    void closes();
    void closingSavesTheLastSizeFirst();
    void storedSizeBelowTheMinimumOpensAtTheMinimum();
};

void tst_AiVisionResultWindow::windowFrame()
{
    AiVisionResultWindow window;
    QCOMPARE(window.windowTitle(), u"AI 识图 - Tamrix"_qs);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.size(), QSize(480, 640));
    QCOMPARE(window.minimumSize(), QSize(480, 640));
    QCOMPARE(window.font().families(), QStringList({u"-apple-system"_qs, u"BlinkMacSystemFont"_qs, u"Segoe UI"_qs,
                                                    u"Microsoft YaHei UI"_qs, u"Roboto"_qs, u"sans-serif"_qs}));
    QCOMPARE(window.font().pixelSize(), 14);
    // The status line is hidden from the start; the empty chat shows its
    // empty state instead of the quick pills; the toast is transparent.
    QVERIFY(window.TxtStatus->isHidden());
    QCOMPARE(window.TxtStatus->text(), u"就绪"_qs);
    QVERIFY(!window.EmptyStatePanel->isHidden());
    QVERIFY(window.QuickPillsRow->isHidden());
    QCOMPARE(window.ToastOpacity(), 0.0);
    QCOMPARE(window.ToastText->text(), u"已复制图片到剪贴板"_qs);
    QCOMPARE(window.TxtModelBadge->text(), u"gpt-4o"_qs);
    QCOMPARE(window.TxtPromptInput->placeholderText(), u"输入你的问题…（@ 唤起预设提示词，Enter 发送）"_qs);
    QCOMPARE(window.ThemeBrushCount(), 0);
    // The toast stays above the message list.
    QWidget* host = window.findChild<QWidget*>(u"ToastHost"_qs);
    QVERIFY(host && host->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(host->parentWidget()->children().last(), host);
}

void tst_AiVisionResultWindow::namedControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    for (const auto& [name, type] :
         QList<QPair<const char*, const char*>>{{"TxtModelBadge", "Ostrane::Controls::TextBlock"},
                                                {"ToastPanel", "Ostrane::Controls::ContinuousBorder"},
                                                {"ToastIcon", "Ostrane::Controls::StyledPath"},
                                                {"ToastText", "Ostrane::Controls::TextBlock"},
                                                {"ChatScrollViewer", "QScrollArea"},
                                                {"ChatMessagesContainer", "QWidget"},
                                                {"EmptyStatePanel", "QWidget"},
                                                {"QuickPillsRow", "QWidget"},
                                                {"TxtPromptInput", "Ostrane::Controls::StyledTextBox"},
                                                {"CmbModelSelect", "Ostrane::Windows::AiModelPill"},
                                                {"BtnToggleSearch", "Ostrane::Controls::StyledButton"},
                                                {"BtnToggleThinking", "Ostrane::Controls::StyledButton"},
                                                {"TxtStatus", "Ostrane::Controls::TextBlock"},
                                                {"BtnSendPrompt", "Ostrane::Controls::StyledButton"}})
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(type);
}

void tst_AiVisionResultWindow::namedControls()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    AiVisionResultWindow window;
    const QWidget* found = window.findChild<QWidget*>(name);
    QVERIFY(found);
    QCOMPARE(QString::fromLatin1(found->metaObject()->className()), type);
    const QWidget* fields[] = {window.TxtModelBadge,   window.ToastPanel,       window.ToastIcon,
                               window.ToastText,       window.ChatScrollViewer, window.ChatMessagesContainer,
                               window.EmptyStatePanel, window.QuickPillsRow,    window.TxtPromptInput,
                               window.CmbModelSelect,  window.BtnToggleSearch,  window.BtnToggleThinking,
                               window.TxtStatus,       window.BtnSendPrompt};
    QVERIFY(std::find(std::begin(fields), std::end(fields), found) != std::end(fields));
}

void tst_AiVisionResultWindow::texts_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"AI 识图", "gpt-4o", "有什么想问的？", "截图已就绪，直接提问，或试试下面的快捷指令",
                             "联网搜索", "深度思考", "AI 生成内容 · 仅供参考", "就绪", "已复制图片到剪贴板"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void tst_AiVisionResultWindow::texts()
{
    QFETCH(QString, text);
    AiVisionResultWindow window;
    QCOMPARE(TextsIn(&window).count(text), 1);
}

void tst_AiVisionResultWindow::toolTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("minimise") << u"BtnMinimize"_qs << u"—"_qs << u"最小化"_qs;
    QTest::newRow("close") << u"BtnClose"_qs << u"✕"_qs << u"关闭 (Esc)"_qs;
    QTest::newRow("search") << u"BtnToggleSearch"_qs << QString()
                            << u"联网搜索：识图后自动检索相关网页，展示参考来源并基于来源生成补充回答"_qs;
    QTest::newRow("thinking") << u"BtnToggleThinking"_qs << QString()
                              << u"深度思考：推理模型先思考再作答，更稳但更慢；关掉即请求上游直接快答"_qs;
    QTest::newRow("send") << u"BtnSendPrompt"_qs << QString() << u"发送 (Enter)"_qs;
}

void tst_AiVisionResultWindow::toolTips()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, toolTip);
    AiVisionResultWindow window;
    const auto* button = window.findChild<StyledButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), toolTip);
    QCOMPARE(button->text(), content);
}

void tst_AiVisionResultWindow::suggestionCards_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("tag");
    QTest::newRow("row 0, column 0") << 0 << QStringList{u"总"_qs, u"总结核心"_qs, u"一句话看懂图片重点"_qs}
                                     << u"请总结图片中的核心内容、关键要点与结论。"_qs;
    QTest::newRow("row 0, column 1") << 1 << QStringList{u"字"_qs, u"提取文字"_qs, u"原文完整提取排版"_qs}
                                     << u"请完整准确地提取图片中的所有文字内容并排版整理。"_qs;
    QTest::newRow("row 1, column 0") << 2 << QStringList{u"码"_qs, u"解析代码"_qs, u"语言逻辑与优化建议"_qs}
                                     << u"请解析图片中的代码逻辑，指出关键算法、实现原理与优化建议。"_qs;
    QTest::newRow("row 1, column 1") << 3 << QStringList{u"译"_qs, u"翻译中文"_qs, u"外文内容流畅中文化"_qs}
                                     << u"请将图片中的文本完整翻译为流畅自然的中文。"_qs;
}

void tst_AiVisionResultWindow::suggestionCards()
{
    QFETCH(int, index);
    QFETCH(QStringList, texts);
    QFETCH(QString, tag);
    AiVisionResultWindow window;
    const QList<StyledButton*> cards = ButtonsOfClass(&window, u"sugCard"_qs);
    QCOMPARE(cards.size(), 4);
    // In the grid by row, then column.
    const QWidget* grid = cards.first()->parentWidget();
    const auto* layout = qobject_cast<QGridLayout*>(grid->layout());
    QVERIFY(layout);
    QLayoutItem* item = layout->itemAtPosition(index / 2, index % 2);
    QVERIFY(item);
    auto* card = qobject_cast<StyledButton*>(item->widget());
    QVERIFY(card && cards.contains(card));
    QCOMPARE(card->property("Tag").toString(), tag);
    QCOMPARE(TextsIn(card), texts);
    QVERIFY(window.EmptyStatePanel->isAncestorOf(card));
}

void tst_AiVisionResultWindow::suggestionCardsShowWhole_data()
{
    QTest::addColumn<ThemeVariant>("variant");
    QTest::newRow("light") << ThemeVariant::Light;
    QTest::newRow("dark") << ThemeVariant::Dark;
}

// The shared button height must not cap a card below its glyph, title and
// subtitle, while the quick pills keep it.
void tst_AiVisionResultWindow::suggestionCardsShowWhole()
{
    QFETCH(ThemeVariant, variant);
    ThemeResolver::Instance().SetActualVariant(variant);
    AiVisionResultWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<StyledButton*> cards = ButtonsOfClass(&window, u"sugCard"_qs);
    QCOMPARE(cards.size(), 4);
    for (const StyledButton* card : cards) {
        QVERIFY2(card->height() >= card->sizeHint().height(),
                 qPrintable(u"%1 tall, asks for %2"_qs.arg(card->height()).arg(card->sizeHint().height())));
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            const QRect shown(label->mapTo(card, QPoint(0, 0)), label->size());
            QVERIFY2(card->rect().contains(shown), qPrintable(label->text()));
            QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(label->text()));
        }
        // The subtitle keeps its muted colour over the card's text colour.
        QLabel* subtitle = card->findChildren<QLabel*>().at(2);
        const QColor muted = ThemeResolver::Instance().BrushColorOr(subtitle, u"OztTextMutedBrush"_qs, Qt::black);
        QVERIFY2(Tamrix::Test::ShowsColour(subtitle->grab().toImage(), muted), qPrintable(subtitle->text()));
    }
    for (const StyledButton* pill : ButtonsOfClass(&window, u"quickPill"_qs)) {
        QCOMPARE(pill->minimumHeight(), 32);
        QCOMPARE(pill->maximumHeight(), 32);
    }
}

void tst_AiVisionResultWindow::quickPills_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::newRow("1") << 0 << u"总结核心"_qs << u"请总结图片中的核心内容、关键要点与结论。"_qs;
    QTest::newRow("2") << 1 << u"提取文字"_qs << u"请完整准确地提取图片中的所有文字内容并排版整理。"_qs;
    QTest::newRow("3") << 2 << u"解答问题"_qs << u"请详细解答图片中提出的问题，给出步骤与答案。"_qs;
    QTest::newRow("4") << 3 << u"解析代码"_qs << u"请解析图片中的代码逻辑，指出关键算法、实现原理与优化建议。"_qs;
    QTest::newRow("5") << 4 << u"翻译中文"_qs << u"请将图片中的文本完整翻译为流畅自然的中文。"_qs;
}

void tst_AiVisionResultWindow::quickPills()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, tag);
    AiVisionResultWindow window;
    const QLayout* row = window.QuickPillsRow->layout();
    QList<StyledButton*> pills;
    for (int i = 0; i < row->count(); ++i) {
        if (auto* pill = qobject_cast<StyledButton*>(row->itemAt(i)->widget()))
            pills.append(pill);
    }
    QCOMPARE(pills.size(), 5);
    QVERIFY(StyleClasses::Has(pills[index], u"quickPill"_qs));
    QCOMPARE(pills[index]->text(), text);
    QCOMPARE(pills[index]->property("Tag").toString(), tag);
}

void tst_AiVisionResultWindow::styleClasses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("classes");
    QTest::newRow("minimise") << u"BtnMinimize"_qs << QStringList{u"titleIcon"_qs, u"titleBarBtn"_qs};
    QTest::newRow("close") << u"BtnClose"_qs << QStringList{u"titleIcon"_qs, u"titleBarBtn"_qs, u"closeBtn"_qs};
    QTest::newRow("prompt") << u"TxtPromptInput"_qs << QStringList{u"flatPromptInput"_qs};
    QTest::newRow("models") << u"CmbModelSelect"_qs << QStringList{u"modelPillSelect"_qs};
    QTest::newRow("search") << u"BtnToggleSearch"_qs << QStringList{u"webChip"_qs, u"workspaceToggle"_qs};
    QTest::newRow("thinking") << u"BtnToggleThinking"_qs << QStringList{u"webChip"_qs, u"workspaceToggle"_qs};
    QTest::newRow("send") << u"BtnSendPrompt"_qs << QStringList{u"sendRound"_qs, u"workspaceCircle"_qs};
}

void tst_AiVisionResultWindow::styleClasses()
{
    QFETCH(QString, name);
    QFETCH(QStringList, classes);
    AiVisionResultWindow window;
    const QWidget* widget = window.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(StyleClasses::Of(widget), classes);
}

void tst_AiVisionResultWindow::themeBrushes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QRgb>("plainLight");
    QTest::addColumn<QRgb>("plainDark");
    QTest::addColumn<QRgb>("windowLight");
    QTest::addColumn<QRgb>("windowDark");
    // Outside the window the AI keys are not found and the fallbacks show;
    // inside they are the workspace AI look.
    const auto row = [](const char* key, QRgb plainLight, QRgb plainDark, QRgb windowLight, QRgb windowDark) {
        QTest::newRow(key) << QString::fromLatin1(key) << plainLight << plainDark << windowLight << windowDark;
    };
    row("OztChatBubbleAiBg", 0xFFEAEAEA, 0xFF333333, 0xFFFFFFFF, 0xFF292632);
    row("OztChatBubbleUserBg", 0x1F797EFE, 0x40797EFE, 0xFFE9E7FF, 0xFF37334F);
    row("OztChatBubbleUserBorder", 0x33797EFE, 0x59797EFE, 0xFFE3DFED, 0xFF403A4E);
    row("OztChatBubbleUserText", 0xFF222222, 0xFFFFFFFF, 0xFF282533, 0xFFF3F0FA);
    row("OztImagePreviewBg", 0xFFF5F5F5, 0xFF2B2B2B, 0xFFF9F8FC, 0xFF211E2A);
    row("OztInputBg", 0xFFF5F5F5, 0xFF2B2B2B, 0xFFF9F8FC, 0xFF211E2A);
    // Found everywhere: the application's value outside, the workspace's in.
    row("OztCardTitleBrush", 0xFF222222, 0xFFFFFFFF, 0xFF282533, 0xFFF3F0FA);
    row("OztSoftBorderBrush", 0xFFDCDCDC, 0xFF444444, 0xFFEDEAF3, 0xFF383242);
}

void tst_AiVisionResultWindow::themeBrushes()
{
    QFETCH(QString, key);
    QFETCH(QRgb, plainLight);
    QFETCH(QRgb, plainDark);
    QFETCH(QRgb, windowLight);
    QFETCH(QRgb, windowDark);
    QWidget plain;
    const ThemeBrushRegistry outside(&plain);
    AiVisionResultWindow window;
    const auto fallback = ThemeBrushRegistry::FallbackOf(key);
    QVERIFY(fallback);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCOMPARE(Rgba(outside.Brush(key, fallback->Light, fallback->Dark)), plainLight);
    QCOMPARE(Rgba(window.ThemeBrush(key)), windowLight);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(Rgba(outside.Brush(key, fallback->Light, fallback->Dark)), plainDark);
    QCOMPARE(Rgba(window.ThemeBrush(key)), windowDark);
    // A key nothing defines takes the colours given, alpha first.
    QCOMPARE(Rgba(window.ThemeBrush(u"OztNoSuchBrush"_qs, u"#123456"_qs, u"#80ABCDEF"_qs)), 0x80ABCDEFu);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCOMPARE(Rgba(window.ThemeBrush(u"OztNoSuchBrush"_qs, u"#123456"_qs, u"#80ABCDEF"_qs)), 0xFF123456u);
}

void tst_AiVisionResultWindow::variantSwitchRecolours()
{
    AiVisionResultWindow window;
    auto* bubble = new Ostrane::Controls::ContinuousBorder(window.ChatMessagesContainer);
    auto* text = new TextBlock(u"答案"_qs, bubble);
    auto* gone = new TextBlock(u"旧的"_qs, window.ChatMessagesContainer);
    window.SetThemeBrush(bubble, "Background", u"OztChatBubbleAiBg"_qs, u"#EAEAEA"_qs, u"#333333"_qs);
    window.SetThemeBrush(text, "Foreground", u"OztTextPrimaryBrush"_qs, u"#222222"_qs, u"#FFFFFF"_qs);
    window.SetThemeBrush(gone, "Foreground", u"OztTextMutedBrush"_qs, u"#6E6E73"_qs, u"#9F9FA1"_qs);
    QCOMPARE(bubble->Background().color().rgba(), 0xFFFFFFFFu);
    QCOMPARE(text->Foreground().rgba(), 0xFF282533u);
    delete gone;

    const QString line = u"[AiVisionWindow] 主题切换为 Dark，重刷 3 处代码取色"_qs;
    const int before = CountLog(u"INFO"_qs, line);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(CountLog(u"INFO"_qs, line), before + 1);
    QCOMPARE(bubble->Background().color().rgba(), 0xFF292632u);
    QCOMPARE(text->Foreground().rgba(), 0xFFF3F0FAu);
    // The same variant again is no change.
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(CountLog(u"INFO"_qs, line), before + 1);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCOMPARE(CountLog(u"INFO"_qs, u"[AiVisionWindow] 主题切换为 Light，重刷 3 处代码取色"_qs) > 0, true);
    QCOMPARE(bubble->Background().color().rgba(), 0xFFFFFFFFu);
    window.ClearThemeBrushes();
    QCOMPARE(window.ThemeBrushCount(), 0);
}

void tst_AiVisionResultWindow::copyImageContent_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("weight");
    QTest::newRow("bold") << true << 600;
    QTest::newRow("regular") << false << 400;
}

void tst_AiVisionResultWindow::copyImageContent()
{
    QFETCH(bool, bold);
    QFETCH(int, weight);
    AiVisionResultWindow window;
    std::unique_ptr<QWidget> content(window.CreateCopyImgButtonContent(u"复制图片"_qs, bold));
    const auto* icon = content->findChild<Ostrane::Controls::StyledPath*>();
    const auto* label = content->findChild<TextBlock*>();
    QVERIFY(icon && label);
    QCOMPARE(icon->size(), QSize(12, 12));
    QCOMPARE(label->text(), u"复制图片"_qs);
    QCOMPARE(label->font().weight(), QFont::Weight(weight));
    QCOMPARE(label->FontSize(), 11.5); // the fraction is kept
    QCOMPARE(label->font().pointSizeF() * label->logicalDpiY() / 72.0, 11.5);
    QCOMPARE(window.ThemeBrushCount(), 2);
    QCOMPARE(icon->Fill().color().rgba(), 0xFF282533u);
    QCOMPARE(label->Foreground().rgba(), 0xFF282533u);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCOMPARE(icon->Fill().color().rgba(), 0xFFF3F0FAu);
    QCOMPARE(label->Foreground().rgba(), 0xFFF3F0FAu);
}

void tst_AiVisionResultWindow::toastHidesAfterTheLatest()
{
    ManualClock clock;
    AiVisionResultWindow::SetEnvironment(clock.Environment());
    AiVisionResultWindow window;
    window.show();

    window.ShowToast(u"已复制"_qs, true);
    QTRY_COMPARE(window.ToastText->text(), u"已复制"_qs);
    QCOMPARE(window.ToastIcon->Fill().color().rgba(), 0xFF4ADE80u);
    QTRY_COMPARE(window.ToastOpacity(), 1.0);
    QCOMPARE(window.ToastTopMargin(), 16);

    clock.Advance(1000);
    window.ShowToast(u"内容为空，无法生成图片"_qs, false);
    QTRY_COMPARE(window.ToastText->text(), u"内容为空，无法生成图片"_qs);
    QCOMPARE(window.ToastIcon->Fill().color().rgba(), 0xFFF87171u);
    const QPainterPath exclamation = window.ToastIcon->Data();

    // 2.2 s after the first toast the second keeps it up.
    clock.Advance(1200);
    QCoreApplication::processEvents();
    QCOMPARE(window.ToastOpacity(), 1.0);
    QCOMPARE(window.ToastTopMargin(), 16);
    // 2.2 s after the second it fades out while sliding up.
    clock.Advance(1000);
    QTRY_COMPARE(window.ToastOpacity(), 0.0);
    QCOMPARE(window.ToastTopMargin(), 8);

    window.ShowToast(u"已生成图片，粘贴即可使用"_qs, true);
    QTRY_COMPARE(window.ToastIcon->Fill().color().rgba(), 0xFF4ADE80u);
    QVERIFY(window.ToastIcon->Data() != exclamation);
}

void tst_AiVisionResultWindow::toastFromAnotherThread()
{
    ManualClock clock;
    AiVisionResultWindow::SetEnvironment(clock.Environment());
    AiVisionResultWindow window;
    std::thread worker([&window] { window.ShowToast(u"来自后台"_qs, true); });
    worker.join();
    QTRY_COMPARE(window.ToastText->text(), u"来自后台"_qs);
    QTRY_COMPARE(window.ToastOpacity(), 1.0);
}

void tst_AiVisionResultWindow::closes_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("fromPrompt");
    QTest::newRow("Escape in the window") << true << false;
    QTest::newRow("Escape in the prompt box") << true << true;
    QTest::newRow("close button") << false << false;
}

void tst_AiVisionResultWindow::closes()
{
    QFETCH(bool, escape);
    QFETCH(bool, fromPrompt);
    QPointer<AiVisionResultWindow> window = new AiVisionResultWindow;
    std::stop_source question;
    window->SetCurrentCancellation(question);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy closed(window.data(), &AiVisionResultWindow::Closed);
    if (escape) {
        QWidget* target = fromPrompt ? static_cast<QWidget*>(window->TxtPromptInput) : window.data();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
    } else {
        auto* close = window->findChild<StyledButton*>(u"BtnClose"_qs);
        QTest::mouseClick(close, Qt::LeftButton);
    }
    QCOMPARE(closed.size(), 1);
    QVERIFY(question.stop_requested());
    QTRY_VERIFY(window.isNull());
}

void tst_AiVisionResultWindow::closingSavesTheLastSizeFirst()
{
    auto* window = new AiVisionResultWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(701, 812);
    std::stop_source question;
    window->SetCurrentCancellation(question);
    bool checked = false;
    // The closed listeners see the flags and the saved size, and the question
    // is cancelled only after them.
    connect(window, &AiVisionResultWindow::Closed, this, [&] {
        QVERIFY(window->IsClosed());
        QCOMPARE(window->PreparationGeneration(), 1);
        QVERIFY(!window->StreamFlushTimer()->isActive());
        QCOMPARE(AppSettings::Load()->AiVisionWindowWidth, 701.0);
        QCOMPARE(AppSettings::Load()->AiVisionWindowHeight, 812.0);
        QVERIFY(!question.stop_requested());
        checked = true;
    });
    const int saved = CountLog(u"INFO"_qs, u"[AiVisionWindow] Saved window size: 701x812"_qs);
    window->close();
    QVERIFY(checked);
    QVERIFY(question.stop_requested());
    QCOMPARE(CountLog(u"INFO"_qs, u"[AiVisionWindow] Saved window size: 701x812"_qs), saved + 1);
    QCOMPARE(CountLogStartingWith(u"[AiVisionWindow] SaveCurrentWindowSize error"_qs), 0);
}

void tst_AiVisionResultWindow::storedSizeBelowTheMinimumOpensAtTheMinimum()
{
    AppSettings::Current()->AiVisionWindowWidth = 300;
    AppSettings::Current()->AiVisionWindowHeight = 200;
    AiVisionResultWindow small;
    QCOMPARE(small.size(), QSize(480, 640));
    AppSettings::Current()->AiVisionWindowWidth = 900;
    AppSettings::Current()->AiVisionWindowHeight = 700.4;
    AiVisionResultWindow stored;
    QCOMPARE(stored.size(), QSize(900, 700));
}

QTEST_MAIN(tst_AiVisionResultWindow)
#include "tst_AiVisionResultWindow.moc"
