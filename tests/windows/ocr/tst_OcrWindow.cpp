#include "windows/ocr/OcrWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/ScaledImage.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/StyledEllipse.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <stdexcept>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Core::Capture::OcrResultData;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::OcrLineCard;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;
using Ostrane::Windows::StyledEllipse;

namespace {

QList<OcrResultBox> Regions(const QStringList& texts)
{
    QList<OcrResultBox> regions;
    for (int i = 0; i < texts.size(); ++i) {
        OcrResultBox box;
        box.Text = texts.at(i);
        box.Index = i;
        box.Points = {QPointF(0, i * 20), QPointF(100, i * 20), QPointF(100, i * 20 + 16), QPointF(0, i * 20 + 16)};
        box.Bounds = QRectF(0, i * 20, 100, 16);
        regions.append(box);
    }
    return regions;
}

QImage Picture(int width = 320, int height = 200)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x60, 0x90));
    return image;
}

QStringList CardTexts(const OcrWindow& window)
{
    QStringList texts;
    for (const OcrLineItem* item : window.LineItems())
        texts.append(item->CurrentText());
    return texts;
}

QList<int> BoxIndices(const OcrWindow& window)
{
    QList<int> indices;
    for (const OcrLineItem* item : window.LineItems())
        indices.append(item->BoxIndex());
    return indices;
}

// Sends a key to the window itself, as one that no child handled.
bool KeyHandled(OcrWindow& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    event.ignore();
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

QColor PixelAt(QWidget& widget, const QPoint& at)
{
    return widget.grab().toImage().pixelColor(at * widget.devicePixelRatioF());
}

// Delays that the test lets run out one by one.
struct PendingDelays
{
    struct Pending
    {
        int Ms = 0;
        std::function<void()> Done;
    };
    QList<Pending> Items;
};

} // namespace

class tst_OcrWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowSettingsAndInitialState();
    void namedControlsAreTheirMembers_data();
    void namedControlsAreTheirMembers();
    void layoutTexts_data();
    void layoutTexts();
    void viewModeRadiosAreOneExclusiveGroup();
    void themeSwitchRestylesTheOpenWindow();

    void showResultFromAWorkerOpensOneWindowAndReusesIt();
    void secondFormForwardsTextAndLines();

    void setContentMakesCards_data();
    void setContentMakesCards();
    void elapsedBadge_data();
    void elapsedBadge();
    void imageIsCopiedAndPreviewed();
    void setContentResetsComparisonAndReflow();
    void badInputKeepsTheWindowGoing();

    void keyRouting_data();
    void keyRouting();
    void escapeClosesTheWindow();
    void lineShortcutsActOnTheSelectedCard();

    void newestToastWinsItsOwnTime();
    void statusCountersFollowTheCards();

private:
    OcrWindow& Open(const QString& text, const QImage& image = {}, const OcrWindow::Lines& lines = std::nullopt,
                    double seconds = 0);

    PendingDelays m_delays;
};

void tst_OcrWindow::init()
{
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    m_delays.Items.clear();
    OcrWindow::Environment environment = OcrWindow::DefaultEnvironment();
    environment.Delay = [this](int ms, QObject*, std::function<void()> done) {
        m_delays.Items.append({ms, std::move(done)});
    };
    OcrWindow::SetEnvironment(environment);
}

void tst_OcrWindow::cleanup()
{
    if (OcrWindow* open = OcrWindow::CurrentInstance()) {
        QPointer<OcrWindow> closing = open;
        open->close();
        QTRY_VERIFY(closing.isNull());
    }
    OcrWindow::SetEnvironment(OcrWindow::DefaultEnvironment());
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
}

OcrWindow& tst_OcrWindow::Open(const QString& text, const QImage& image, const OcrWindow::Lines& lines, double seconds)
{
    OcrWindow::ShowResult(text, image, lines, seconds);
    OcrWindow* window = OcrWindow::CurrentInstance();
    Q_ASSERT(window != nullptr);
    return *window;
}

void tst_OcrWindow::windowSettingsAndInitialState()
{
    OcrWindow& window = Open(u"a"_qs);
    QCOMPARE(window.windowTitle(), u"OCR 识别结果"_qs);
    QCOMPARE(window.size(), QSize(1200, 780));
    QCOMPARE(window.minimumSize(), QSize(720, 480));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);

    QVERIFY(window.RadViewLines->isChecked());
    QVERIFY(!window.RadViewMerged->isChecked());
    QVERIFY(window.TglLinkage->isChecked());
    QVERIFY(!window.TglEdit->isChecked());
    QVERIFY(!window.BtnReflowView->isChecked());
    QVERIFY(!window.BtnInitMod->isChecked());
    QVERIFY(!window.BtnInitMod->isEnabled());
    for (QWidget* hidden : {static_cast<QWidget*>(window.PanelMergedEditor), window.PanelReflow, window.ReflowRichHost,
                            window.PanelEditedCount, static_cast<QWidget*>(window.ToastPanel)})
        QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    // A text without an image: the placeholder shows.
    QVERIFY(!window.PanelNoImage->isHidden());
    for (QWidget* floating :
         {static_cast<QWidget*>(window.ToolbarTextTools), static_cast<QWidget*>(window.GrowMenuHost)}) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(floating->graphicsEffect());
        QVERIFY2(effect != nullptr && effect->opacity() == 0, qPrintable(floating->objectName()));
        QVERIFY(floating->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!floating->isHidden());
    }
    QVERIFY(window.ToastPanel->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(StyleClasses::Has(window.ConnLamp, u"lampChecking"_qs));
    QCOMPARE(window.TxtConnState->text(), u"检测中…"_qs);
    QCOMPARE(window.TxtSelectedCount->text(), u"0"_qs);
    QCOMPARE(window.TxtEditedLines->text(), u"0"_qs);
    QCOMPARE(window.TxtTotalLines->text(), u"1"_qs);
    QCOMPARE(window.TxtStartReflow->text(), u"开始排版"_qs);
    QCOMPARE(window.TxtToast->text(), u"已复制全部文本"_qs);
    QVERIFY(window.TxtReflowBox->isReadOnly());
    // One item per text operation entry.
    QCOMPARE(window.MnuCtxClear->actions().size(), OcrWindow::ClearOps().size());
    QCOMPARE(window.MnuCtxProof->actions().size(), OcrWindow::ProofOps().size());
    QVERIFY(window.IsLinkageOn());
    QVERIFY(window.IsFitToView());
    QCOMPARE(window.ZoomScale(), 1.0);
    QCOMPARE(window.SelectedIndex(), -1);
    // The grow menu rests scaled to 0.9 and lifted by 6.
    QCOMPARE(window.GrowMenuTransform().map(QPointF(10, 10)), QPointF(9, 3));

    const QStringList exports = [&] {
        QStringList texts;
        for (const QAction* action : window.findChild<QMenu*>(u"MnuExport"_qs)->actions())
            texts.append(action->text());
        return texts;
    }();
    QCOMPARE(exports, (QStringList{u"纯文本 TXT"_qs, u"Markdown"_qs, u"Word 文档"_qs, u"带原图 PDF"_qs}));
}

void tst_OcrWindow::namedControlsAreTheirMembers_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"ImgAppLogo",       "TxtMetaTime",      "BtnCopy",           "BtnReOcr",       "BtnExport",
          "TglLinkage",       "TglEdit",          "BtnInitMod",        "RadViewLines",   "RadViewMerged",
          "BtnReflowView",    "BodyGrid",         "ImgPane",           "CanvasHost",     "ScrollImg",
          "ImgContainer",     "ImgPreview",       "HighlightOverlay",  "PanelNoImage",   "BodySplitter",
          "TxtPane",          "TxtContentHost",   "ScrollTxt",         "ItemsTextLines", "PanelMergedEditor",
          "TxtAllLines",      "MnuCtxClear",      "MnuCtxProof",       "PanelReflow",    "BtnStartReflow",
          "TxtStartReflow",   "ConnLamp",         "TxtConnState",      "TxtConnSub",     "LampPolish",
          "TxtPolishLabel",   "LampMd",           "ReflowStateHost",   "TxtReflowBox",   "ReflowRichHost",
          "ToolbarTextTools", "BtnTtClear",       "TxtGrowCaretClear", "BtnTtProof",     "TxtGrowCaretProof",
          "GrowMenuHost",     "GrowMenuScroll",   "GrowMenuBody",      "GrowMenuStem",   "TxtTotalLines",
          "TxtSelectedCount", "PanelEditedCount", "TxtEditedLines",    "ToastPanel",     "TxtToast"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_OcrWindow::namedControlsAreTheirMembers()
{
    QFETCH(QString, name);
    OcrWindow& window = Open(u"a"_qs);
    const QList<QObject*> found = window.findChildren<QObject*>(name);
    QCOMPARE(found.size(), 1);
    // The member of the same name holds that very control.
    const QHash<QString, QObject*> members{
        {u"ImgAppLogo"_qs, static_cast<QObject*>(window.ImgAppLogo)},
        {u"TxtMetaTime"_qs, static_cast<QObject*>(window.TxtMetaTime)},
        {u"BtnCopy"_qs, static_cast<QObject*>(window.BtnCopy)},
        {u"BtnReOcr"_qs, static_cast<QObject*>(window.BtnReOcr)},
        {u"BtnExport"_qs, static_cast<QObject*>(window.BtnExport)},
        {u"TglLinkage"_qs, static_cast<QObject*>(window.TglLinkage)},
        {u"TglEdit"_qs, static_cast<QObject*>(window.TglEdit)},
        {u"BtnInitMod"_qs, static_cast<QObject*>(window.BtnInitMod)},
        {u"RadViewLines"_qs, static_cast<QObject*>(window.RadViewLines)},
        {u"RadViewMerged"_qs, static_cast<QObject*>(window.RadViewMerged)},
        {u"BtnReflowView"_qs, static_cast<QObject*>(window.BtnReflowView)},
        {u"BodyGrid"_qs, static_cast<QObject*>(window.BodyGrid)},
        {u"ImgPane"_qs, static_cast<QObject*>(window.ImgPane)},
        {u"CanvasHost"_qs, static_cast<QObject*>(window.CanvasHost)},
        {u"ScrollImg"_qs, static_cast<QObject*>(window.ScrollImg)},
        {u"ImgContainer"_qs, static_cast<QObject*>(window.ImgContainer)},
        {u"ImgPreview"_qs, static_cast<QObject*>(window.ImgPreview)},
        {u"HighlightOverlay"_qs, static_cast<QObject*>(window.HighlightOverlay)},
        {u"PanelNoImage"_qs, static_cast<QObject*>(window.PanelNoImage)},
        {u"BodySplitter"_qs, static_cast<QObject*>(window.BodySplitter)},
        {u"TxtPane"_qs, static_cast<QObject*>(window.TxtPane)},
        {u"TxtContentHost"_qs, static_cast<QObject*>(window.TxtContentHost)},
        {u"ScrollTxt"_qs, static_cast<QObject*>(window.ScrollTxt)},
        {u"ItemsTextLines"_qs, static_cast<QObject*>(window.ItemsTextLines)},
        {u"PanelMergedEditor"_qs, static_cast<QObject*>(window.PanelMergedEditor)},
        {u"TxtAllLines"_qs, static_cast<QObject*>(window.TxtAllLines)},
        {u"MnuCtxClear"_qs, static_cast<QObject*>(window.MnuCtxClear)},
        {u"MnuCtxProof"_qs, static_cast<QObject*>(window.MnuCtxProof)},
        {u"PanelReflow"_qs, static_cast<QObject*>(window.PanelReflow)},
        {u"BtnStartReflow"_qs, static_cast<QObject*>(window.BtnStartReflow)},
        {u"TxtStartReflow"_qs, static_cast<QObject*>(window.TxtStartReflow)},
        {u"ConnLamp"_qs, static_cast<QObject*>(window.ConnLamp)},
        {u"TxtConnState"_qs, static_cast<QObject*>(window.TxtConnState)},
        {u"TxtConnSub"_qs, static_cast<QObject*>(window.TxtConnSub)},
        {u"LampPolish"_qs, static_cast<QObject*>(window.LampPolish)},
        {u"TxtPolishLabel"_qs, static_cast<QObject*>(window.TxtPolishLabel)},
        {u"LampMd"_qs, static_cast<QObject*>(window.LampMd)},
        {u"ReflowStateHost"_qs, static_cast<QObject*>(window.ReflowStateHost)},
        {u"TxtReflowBox"_qs, static_cast<QObject*>(window.TxtReflowBox)},
        {u"ReflowRichHost"_qs, static_cast<QObject*>(window.ReflowRichHost)},
        {u"ToolbarTextTools"_qs, static_cast<QObject*>(window.ToolbarTextTools)},
        {u"BtnTtClear"_qs, static_cast<QObject*>(window.BtnTtClear)},
        {u"TxtGrowCaretClear"_qs, static_cast<QObject*>(window.TxtGrowCaretClear)},
        {u"BtnTtProof"_qs, static_cast<QObject*>(window.BtnTtProof)},
        {u"TxtGrowCaretProof"_qs, static_cast<QObject*>(window.TxtGrowCaretProof)},
        {u"GrowMenuHost"_qs, static_cast<QObject*>(window.GrowMenuHost)},
        {u"GrowMenuScroll"_qs, static_cast<QObject*>(window.GrowMenuScroll)},
        {u"GrowMenuBody"_qs, static_cast<QObject*>(window.GrowMenuBody)},
        {u"GrowMenuStem"_qs, static_cast<QObject*>(window.GrowMenuStem)},
        {u"TxtTotalLines"_qs, static_cast<QObject*>(window.TxtTotalLines)},
        {u"TxtSelectedCount"_qs, static_cast<QObject*>(window.TxtSelectedCount)},
        {u"PanelEditedCount"_qs, static_cast<QObject*>(window.PanelEditedCount)},
        {u"TxtEditedLines"_qs, static_cast<QObject*>(window.TxtEditedLines)},
        {u"ToastPanel"_qs, static_cast<QObject*>(window.ToastPanel)},
        {u"TxtToast"_qs, static_cast<QObject*>(window.TxtToast)},
    };
    QCOMPARE(members.value(name), found.constFirst());
}

void tst_OcrWindow::layoutTexts_data()
{
    QTest::addColumn<QString>("text");
    for (const char* text : {"OCR 识别结果",
                             "引擎",
                             "PP-OCRv6",
                             "耗时",
                             "复制",
                             "重新识别",
                             "导出 ▾",
                             "联动高亮",
                             "文本编辑",
                             "对照查看",
                             "分行",
                             "合并",
                             "智能排版",
                             "原图预览",
                             "截图预览",
                             "识别文本",
                             "开始排版",
                             "检测中…",
                             "AI 智能排版服务",
                             "润色",
                             "Markdown排版",
                             "清除",
                             "校对",
                             "共",
                             "行",
                             "已选择",
                             "区域",
                             "已修改",
                             "识别完成",
                             "已复制全部文本",
                             "关闭",
                             "基于原图重新进行文字识别",
                             "原图-文本双向联动高亮（仅分行视图可用）",
                             "全局文本编辑模式（仅分行视图可用）",
                             "对照查看：初始识别 ⇄ 修改后结果（初始态为只读）",
                             "AI 结构化排版：标题/列表/代码/引用",
                             "AI 治理断句 / 空格 / 符号 / 段落结构，零改写保留原文",
                             "实时检测大模型连通性 · 点击重新检测",
                             "润色级别：轻度 仅修错字 · 中度 错字+补全 · 深度 全面治理（切换后重新排版生效）",
                             "开启后完成态显示并复制 Markdown 源码（# / - / ``` 语法）",
                             "剪切 (Ctrl+X)",
                             "复制 (Ctrl+C)",
                             "粘贴 (Ctrl+V)",
                             "全选",
                             "粘贴"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

void tst_OcrWindow::layoutTexts()
{
    QFETCH(QString, text);
    OcrWindow& window = Open(u"a"_qs);
    QStringList shown;
    for (const QLabel* label : window.findChildren<QLabel*>())
        shown << label->text();
    for (const QWidget* widget : window.findChildren<QWidget*>())
        shown << widget->toolTip();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        shown << button->text();
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        shown << menu->title();
        for (const QAction* action : menu->actions())
            shown << action->text();
    }
    QVERIFY2(shown.contains(text), qPrintable(text));
}

void tst_OcrWindow::viewModeRadiosAreOneExclusiveGroup()
{
    OcrWindow& window = Open(u"a\nb"_qs);
    auto* group = window.findChild<QButtonGroup*>(u"GrpOcrViewMode"_qs);
    QVERIFY(group != nullptr);
    QVERIFY(group->exclusive());
    QCOMPARE(group->buttons().size(), 2);

    window.RadViewMerged->click();
    QVERIFY(!window.RadViewLines->isChecked());
    QVERIFY(window.IsMergedView());
    QVERIFY(!window.PanelMergedEditor->isHidden());
    QVERIFY(window.ScrollTxt->isHidden());
    QCOMPARE(window.TxtAllLines->toPlainText(), u"a\nb"_qs);

    window.RadViewLines->click();
    QVERIFY(!window.RadViewMerged->isChecked());
    QVERIFY(!window.IsMergedView());
    QVERIFY(window.PanelMergedEditor->isHidden());
    QVERIFY(!window.ScrollTxt->isHidden());
}

void tst_OcrWindow::themeSwitchRestylesTheOpenWindow()
{
    OcrWindow& window = Open(u"a"_qs);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    struct Sample
    {
        QWidget* Widget;
        QPoint At;
        QRgb Light;
        QRgb Dark;
    };
    const QList<Sample> samples{
        // Title bar and tool bar away from their controls: the workspace canvas.
        {static_cast<QWidget*>(&window), QPoint(600, 10), 0xFFF8F7FB, 0xFF1C1A23},
        {static_cast<QWidget*>(&window), QPoint(600, 56), 0xFFF8F7FB, 0xFF1C1A23},
        // The checked selection toggle: the chosen-choice fill.
        {static_cast<QWidget*>(window.TglLinkage), QPoint(window.TglLinkage->width() / 2, 4), 0xFFFFFFFF, 0xFF36313F},
        // The line list's background.
        {static_cast<QWidget*>(window.ScrollTxt->viewport()), QPoint(window.ScrollTxt->viewport()->width() - 4, 200),
         0xFFF8F7FB, 0xFF1C1A23},
    };
    for (const Sample& sample : samples)
        QCOMPARE(PixelAt(*sample.Widget, sample.At).rgba(), sample.Light);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    for (const Sample& sample : samples)
        QCOMPARE(PixelAt(*sample.Widget, sample.At).rgba(), sample.Dark);
    QCOMPARE(window.ConnLamp->Fill().color().rgba(), 0xFFAAA1BAu);
}

void tst_OcrWindow::showResultFromAWorkerOpensOneWindowAndReusesIt()
{
    QVERIFY(OcrWindow::CurrentInstance() == nullptr);
    const QImage image = Picture();
    std::unique_ptr<QThread> first(QThread::create([image] { OcrWindow::ShowResult(u"a\nb"_qs, image, {}, 0.5); }));
    first->start();
    QVERIFY(first->wait(10000));
    QTRY_VERIFY(OcrWindow::CurrentInstance() != nullptr);
    QPointer<OcrWindow> opened = OcrWindow::CurrentInstance();
    QVERIFY(opened->isVisible());
    QCOMPARE(CardTexts(*opened), (QStringList{u"a"_qs, u"b"_qs}));

    std::unique_ptr<QThread> second(QThread::create([] {
        OcrWindow::ShowResult(u"x"_qs, QImage(), {}, 0);
        OcrWindow::ShowResult(u"y\nz"_qs, QImage(), {}, 2);
    }));
    second->start();
    QVERIFY(second->wait(10000));
    QTRY_COMPARE(opened->TxtMetaTime->text(), u"2.00s"_qs);
    QCOMPARE(OcrWindow::CurrentInstance(), opened.data());
    QCOMPARE(CardTexts(*opened), (QStringList{u"y"_qs, u"z"_qs}));
    const QWidgetList tops = QApplication::topLevelWidgets();
    QCOMPARE(
        std::count_if(tops.cbegin(), tops.cend(), [](QWidget* w) { return qobject_cast<OcrWindow*>(w) != nullptr; }),
        1);

    opened->close();
    QVERIFY(OcrWindow::CurrentInstance() == nullptr);
    QTRY_VERIFY(opened.isNull());
    std::unique_ptr<QThread> third(QThread::create([] { OcrWindow::ShowResult(u"next"_qs, QImage(), {}, 0); }));
    third->start();
    QVERIFY(third->wait(10000));
    QTRY_VERIFY(OcrWindow::CurrentInstance() != nullptr);
    QCOMPARE(CardTexts(*OcrWindow::CurrentInstance()), QStringList{u"next"_qs});
}

void tst_OcrWindow::secondFormForwardsTextAndLines()
{
    OcrResultData result;
    result.Text = u"ignored"_qs;
    result.Lines = Regions({u"one"_qs, u"two"_qs});
    OcrWindow::ShowResult(result, Picture(), 1.0);
    OcrWindow* window = OcrWindow::CurrentInstance();
    QVERIFY(window != nullptr);
    QCOMPARE(CardTexts(*window), (QStringList{u"one"_qs, u"two"_qs}));
    QCOMPARE(window->InitialRegions()->size(), 2);

    result.Text = u"p\nq\nr"_qs;
    result.Lines.clear();
    OcrWindow::ShowResult(result, Picture(), 1.0);
    QCOMPARE(OcrWindow::CurrentInstance(), window);
    QCOMPARE(CardTexts(*window), (QStringList{u"p"_qs, u"q"_qs, u"r"_qs}));
}

void tst_OcrWindow::setContentMakesCards_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("regions");
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QList<int>>("boxes");

    QTest::newRow("text with CR LF, LF and an empty line")
        << u"a\r\nb\n\nc"_qs << QStringList{} << false << QStringList{u"a"_qs, u"b"_qs, u""_qs, u"c"_qs}
        << QList<int>{-1, -1, -1, -1};
    QTest::newRow("three regions win over the text")
        << u"ignored\ntext"_qs << QStringList{u"r0"_qs, u"r1"_qs, u"r2"_qs} << true
        << QStringList{u"r0"_qs, u"r1"_qs, u"r2"_qs} << QList<int>{0, 1, 2};
    QTest::newRow("no text, no lines") << QString() << QStringList{} << false << QStringList{u""_qs} << QList<int>{-1};
    QTest::newRow("empty text") << u""_qs << QStringList{} << false << QStringList{u""_qs} << QList<int>{-1};
    QTest::newRow("an empty line list falls back to the text")
        << u"x\ny"_qs << QStringList{} << true << QStringList{u"x"_qs, u"y"_qs} << QList<int>{-1, -1};
    QTest::newRow("a lone CR stays in its line")
        << u"a\rb"_qs << QStringList{} << false << QStringList{u"a\rb"_qs} << QList<int>{-1};
}

void tst_OcrWindow::setContentMakesCards()
{
    QFETCH(QString, text);
    QFETCH(QStringList, regions);
    QFETCH(bool, withLines);
    QFETCH(QStringList, cards);
    QFETCH(QList<int>, boxes);
    OcrWindow& window = Open(u"old\nold"_qs);
    window.SetContent(text, QImage(), withLines ? OcrWindow::Lines(Regions(regions)) : std::nullopt, 0);
    QCOMPARE(CardTexts(window), cards);
    QCOMPARE(BoxIndices(window), boxes);
    QCOMPARE(window.InitialTexts(), cards);
    QCOMPARE(window.TxtTotalLines->text(), QString::number(cards.size()));
    for (int i = 0; i < window.LineItems().size(); ++i) {
        const OcrLineItem* item = window.LineItems().at(i);
        QCOMPARE(item->Index(), i);
        QCOMPARE(item->Original(), cards.at(i));
        QCOMPARE(item->BoxIndices(), QList<int>{boxes.at(i)});
        QCOMPARE(item->Owner(), &window);
    }
    // Each card shows its number and its text, in list order.
    QStringList rows;
    QStringList numbers;
    for (const OcrLineItem* item : window.LineItems()) {
        const OcrLineCard* card = window.CardOf(item);
        QVERIFY(card != nullptr);
        rows.append(card->DisplayText()->text());
        numbers.append(card->Badge()->text());
    }
    QCOMPARE(rows, cards);
    QCOMPARE(numbers.size(), cards.size());
    QCOMPARE(numbers.constLast(), QString::number(cards.size()));
    QCOMPARE(window.findChildren<OcrLineCard*>().size(), cards.size());
}

void tst_OcrWindow::elapsedBadge_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("badge");
    QTest::newRow("zero") << 0.0 << u"0.32s"_qs;
    QTest::newRow("negative") << -1.0 << u"0.32s"_qs;
    QTest::newRow("two decimals") << 1.234 << u"1.23s"_qs;
    QTest::newRow("padded") << 2.5 << u"2.50s"_qs;
    QTest::newRow("rounded up") << 0.005 << u"0.01s"_qs;
}

void tst_OcrWindow::elapsedBadge()
{
    QFETCH(double, seconds);
    QFETCH(QString, badge);
    // A German decimal comma must not reach the badge.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    OcrWindow& window = Open(u"a"_qs, {}, {}, seconds);
    QLocale::setDefault(previous);
    QCOMPARE(window.TxtMetaTime->text(), badge);
}

void tst_OcrWindow::imageIsCopiedAndPreviewed()
{
    QImage image = Picture(1280, 720);
    OcrWindow& window = Open(u"a"_qs, image);
    QVERIFY(window.PanelNoImage->isHidden());
    QCOMPARE(window.ImagePixelWidth(), 1280);
    QCOMPARE(window.ImagePixelHeight(), 720);
    QCOMPARE(window.PreviewBitmap().size(), QSize(1280, 720));
    QCOMPARE(window.SourceBitmap().size(), QSize(1280, 720));
    QVERIFY(window.SourceBitmap().constBits() != image.constBits());
    QCOMPARE(window.ImgPreview->Image().size(), QSize(1280, 720));
    // The caller's picture stays its own: changing it leaves the window's copy.
    image.fill(Qt::red);
    QCOMPARE(window.SourceBitmap().pixelColor(5, 5), QColor(0x30, 0x60, 0x90));

    window.SetContent(u"b"_qs, QImage(), {}, 0);
    QVERIFY(!window.PanelNoImage->isHidden());
    QVERIFY(window.PreviewBitmap().isNull());
    QVERIFY(window.SourceBitmap().isNull());
    QCOMPARE(window.ImagePixelWidth(), 0);
    QVERIFY(window.ImgPreview->Image().isNull());
}

void tst_OcrWindow::setContentResetsComparisonAndReflow()
{
    OcrWindow& window = Open(u"a"_qs);
    StyleClasses::Set(window.LampMd, u"on"_qs);
    window.TxtStartReflow->setText(u"重新排版"_qs);
    window.BtnInitMod->setEnabled(true);
    window.BtnInitMod->setChecked(true);
    window.TxtAllLines->setReadOnly(true);
    window.TglLinkage->setChecked(false);
    window.RadViewMerged->click();

    window.SetContent(u"n1\nn2"_qs, QImage(), {}, 0);
    QVERIFY(!StyleClasses::Has(window.LampMd, u"on"_qs));
    QVERIFY(!window.IsMarkdownLampOn());
    QCOMPARE(window.TxtStartReflow->text(), u"开始排版"_qs);
    QCOMPARE(window.ReflowStage(), 0);
    QCOMPARE(window.PolishLevel(), 0);
    QVERIFY(!window.BtnStartReflow->isEnabled()); // no AI connection yet
    QVERIFY(!window.BtnInitMod->isEnabled());
    QVERIFY(!window.BtnInitMod->isChecked());
    QVERIFY(!window.IsInitialViewShown());
    QVERIFY(!window.TxtAllLines->isReadOnly());
    // The window-wide switches stay; the merged view is refilled.
    QVERIFY(!window.IsLinkageOn());
    QVERIFY(window.IsMergedView());
    QCOMPARE(window.TxtAllLines->toPlainText(), u"n1\nn2"_qs);
    QVERIFY(window.IsFitToView());
    QCOMPARE(window.SelectedIndex(), -1);
}

void tst_OcrWindow::badInputKeepsTheWindowGoing()
{
    {
        Tamrix::Test::LogWatch log;
        OcrWindow& window = Open(QString(), QImage());
        QCOMPARE(CardTexts(window), QStringList{u""_qs});
        QVERIFY(!window.PanelNoImage->isHidden());
        QVERIFY(window.PreviewBitmap().isNull());
        QVERIFY(!log.Contains(u"WARN"_qs, u"OcrWindow"_qs));
    }
    OcrWindow::Environment failing = OcrWindow::DefaultEnvironment();
    failing.ToUiBitmap = [](const QImage&) -> QImage { throw std::runtime_error("pixels unreadable"); };
    failing.AppIcon = [](bool) -> QIcon { throw std::runtime_error("icon unreadable"); };
    failing.Delay = [](int, QObject*, std::function<void()>) {};
    OcrWindow::SetEnvironment(failing);
    Tamrix::Test::LogWatch log;
    OcrWindow* window = OcrWindow::CurrentInstance();
    window->SetContent(u"still\nhere"_qs, Picture(), {}, 1);
    QVERIFY(log.Contains(u"WARN"_qs, u"OcrWindow.SetContent 转换图片异常: pixels unreadable"_qs));
    QVERIFY(log.Contains(u"WARN"_qs, u"OcrWindow.UpdateAppIcons 失败：icon unreadable"_qs));
    QCOMPARE(CardTexts(*window), (QStringList{u"still"_qs, u"here"_qs}));
    QVERIFY(!window->PanelNoImage->isHidden());
    QVERIFY(window->PreviewBitmap().isNull());
    // The recognised picture is still kept for recognising again.
    QCOMPARE(window->SourceBitmap().size(), QSize(320, 200));
    QCOMPARE(window->TxtMetaTime->text(), u"1.00s"_qs);
}

void tst_OcrWindow::keyRouting_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("focusInTextBox");
    QTest::addColumn<bool>("handled");
    QTest::newRow("Enter outside a text box") << int(Qt::Key_Return) << 0 << false << true;
    QTest::newRow("keypad Enter outside a text box") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << true;
    QTest::newRow("Enter in a text box") << int(Qt::Key_Return) << 0 << true << false;
    QTest::newRow("Ctrl+Enter in a text box") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << true;
    QTest::newRow("Delete without a selection") << int(Qt::Key_Delete) << 0 << false << false;
    QTest::newRow("F2 without a selection") << int(Qt::Key_F2) << 0 << false << false;
    QTest::newRow("another key") << int(Qt::Key_A) << 0 << false << false;
}

void tst_OcrWindow::keyRouting()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, focusInTextBox);
    QFETCH(bool, handled);
    OcrWindow& window = Open(u"a\nb"_qs);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (focusInTextBox) {
        window.RadViewMerged->click();
        window.TxtAllLines->setFocus();
        QCOMPARE(window.focusWidget(), window.TxtAllLines);
    } else {
        window.BtnCopy->setFocus();
    }
    QCOMPARE(KeyHandled(window, key, Qt::KeyboardModifiers(modifiers)), handled);
    QCOMPARE(OcrWindow::CurrentInstance(), &window);
}

void tst_OcrWindow::escapeClosesTheWindow()
{
    QPointer<OcrWindow> window = &Open(u"a"_qs);
    QVERIFY(KeyHandled(*window, Qt::Key_Escape));
    QVERIFY(OcrWindow::CurrentInstance() == nullptr);
    QTRY_VERIFY(window.isNull());
}

void tst_OcrWindow::lineShortcutsActOnTheSelectedCard()
{
    OcrWindow& window = Open(u"a\nb\nc"_qs);
    window.SetSelectedIndex(1);
    // F2 starts editing the selected card; a second F2 is refused while it edits.
    QVERIFY(KeyHandled(window, Qt::Key_F2));
    QVERIFY(window.LineItems().at(1)->IsSingleEditing());
    QVERIFY(!KeyHandled(window, Qt::Key_F2));
    QVERIFY(!KeyHandled(window, Qt::Key_Delete));
    window.LineItems().at(1)->SetSingleEdit(false);

    // Delete is refused in global edit mode and in the merged view.
    window.TglEdit->click();
    QVERIFY(window.IsGlobalEditMode());
    QVERIFY(!KeyHandled(window, Qt::Key_Delete));
    window.TglEdit->click();
    window.RadViewMerged->click();
    QVERIFY(!KeyHandled(window, Qt::Key_Delete));
    window.RadViewLines->click();

    window.SetSelectedIndex(1);
    QVERIFY(KeyHandled(window, Qt::Key_Delete));
    QCOMPARE(CardTexts(window), (QStringList{u"a"_qs, u"c"_qs}));
    QCOMPARE(window.LineItems().at(1)->Index(), 1);
    QCOMPARE(window.TxtTotalLines->text(), u"2"_qs);
    QCOMPARE(window.SelectedIndex(), -1);
    QVERIFY(!window.TryHandleLineShortcut(Qt::Key_Delete));
}

void tst_OcrWindow::newestToastWinsItsOwnTime()
{
    OcrWindow& window = Open(u"a"_qs);
    window.ShowToast(u"first"_qs);
    QVERIFY(!window.ToastPanel->isHidden());
    QCOMPARE(window.TxtToast->text(), u"first"_qs);
    window.ShowToast(u"second"_qs);
    QCOMPARE(window.TxtToast->text(), u"second"_qs);
    QCOMPARE(m_delays.Items.size(), 2);
    QCOMPARE(m_delays.Items.at(0).Ms, OcrWindow::ToastMilliseconds);
    QCOMPARE(m_delays.Items.at(1).Ms, 1800);
    // The first message's time runs out while the second still shows.
    m_delays.Items.at(0).Done();
    QVERIFY(!window.ToastPanel->isHidden());
    m_delays.Items.at(1).Done();
    QVERIFY(window.ToastPanel->isHidden());
}

void tst_OcrWindow::statusCountersFollowTheCards()
{
    OcrWindow& window = Open(QString(), QImage(), Regions({u"p"_qs, u"q"_qs, u"r"_qs}));
    QCOMPARE(window.TxtTotalLines->text(), u"3"_qs);
    QCOMPARE(window.TxtEditedLines->text(), u"0"_qs);
    QVERIFY(window.PanelEditedCount->isHidden());

    window.LineItems().at(2)->SetCurrentText(u"R"_qs);
    QCOMPARE(window.TxtEditedLines->text(), u"1"_qs);
    QVERIFY(!window.PanelEditedCount->isHidden());
    window.LineItems().at(0)->SetCurrentText(u"P"_qs);
    QCOMPARE(window.TxtEditedLines->text(), u"2"_qs);

    window.LineItems().at(2)->SetCurrentText(u"r"_qs);
    window.LineItems().at(0)->SetCurrentText(u"p"_qs);
    QCOMPARE(window.TxtEditedLines->text(), u"0"_qs);
    QVERIFY(window.PanelEditedCount->isHidden());
}

QTEST_MAIN(tst_OcrWindow)
#include "tst_OcrWindow.moc"
