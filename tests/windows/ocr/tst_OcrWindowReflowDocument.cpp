// The finished reflow as a document, its polish fixes as orange words and
// their pop-ups, through a real run against an AI provider on a loopback
// server and input on the window.

#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"
#include "ReflowTestSupport.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "controls/text/CrossBlockSelectionController.h"
#include "windows/ocr/OcrLineItem.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::SelectableDocumentBlock;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::TextBlock;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;

namespace {

const QStringList Lines{
    u"文档标题"_qs,       u"1. 第一步"_qs, u"2. 第二步"_qs,  u"3. 第三步"_qs, u"中间的段落有错字呢"_qs,
    u"紧随的第二段落"_qs, u"1. 再一步"_qs, u"2. 子项"_qs,    u"3. 孙项"_qs,   u"· 圆点项"_qs,
    u"x = 1"_qs,          u"引用的话"_qs,  u"独立的一行"_qs,
};

// Converted blocks: 0 title, 1 list, 2 and 3 paragraphs, 4 list (three
// depths), 5 bulleted list, 6 code, 7 quote, 8 line. Two of the four edits
// find no place.
const QString Layout = uR"({"blocks":[{"type":"title","level":1,"lines":[0]},)"
                       uR"({"type":"list","ordered":true,"lines":[1,2,3]},{"type":"para","lines":[4]},)"
                       uR"({"type":"para","lines":[5]},{"type":"list","ordered":true,"depth":0,"lines":[6]},)"
                       uR"({"type":"list","ordered":true,"depth":1,"lines":[7]},)"
                       uR"({"type":"list","ordered":true,"depth":2,"lines":[8]},{"type":"list","lines":[9]},)"
                       uR"({"type":"code","lines":[10]},{"type":"quote","lines":[11]},{"type":"line","lines":[12]}],)"
                       uR"("edits":[{"block":2,"orig":"错字","fix":"错误","why":"形近字"},)"
                       uR"({"block":5,"orig":"· 圆点项","fix":"圆点项目"},{"block":40,"orig":"错字","fix":"x"},)"
                       uR"({"block":3,"orig":"不存在","fix":"y"}]})"_qs;

constexpr QChar Object = QChar::ObjectReplacementCharacter;

QString Description(const OcrWindow& window)
{
    const auto* text =
        window.ReflowStateBar() ? window.ReflowStateBar()->findChild<TextBlock*>(u"TxtReflowStateDesc"_qs) : nullptr;
    return text ? text->text() : QString();
}

// The point of a document position in the window.
QPoint PointAt(const OcrWindow& window, const SelectableDocumentBlock* block, int position)
{
    const QList<QRectF> rects = block->RangeRects(position, 1);
    const QPointF local =
        rects.isEmpty() ? QPointF(1, 1) : QPointF(rects.first().left() + 1, rects.first().center().y());
    return block->mapTo(&window, local.toPoint());
}

QWidget* FixWord(const SelectableDocumentBlock* block)
{
    return block->findChild<QWidget*>(u"ReflowFixWord"_qs);
}

QColor Brush(const OcrWindow& window, const char* key)
{
    return window.ResBrush(QString::fromLatin1(key)).color();
}

} // namespace

class tst_OcrWindowReflowDocument : public QObject, private OcrWindowTest::ReflowWindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void blocksByKind();
    void listsNumberIndentAndMark();
    void titleBelowLevelOneIsLevelTwo();
    void fixesLandAndShowAsOrangeWords();
    void dragAcrossParagraphsCopiesBothParts();
    void markdownFormSelectsAcrossItsBlocks();
    void pressOnAFixOpensItsPopupAndKeepsTheSelection();
    void restoreTakesTheFixOutForGood();

private:
    OcrWindow& RunDocument();
    // Drags from one position of a block to one of another.
    void Drag(const SelectableDocumentBlock* from, int fromPosition, const SelectableDocumentBlock* to, int toPosition);
    void CopyWithKeys();
    ContinuousBorder* OpenPopupOfTheParagraphFix();
};

void tst_OcrWindowReflowDocument::init()
{
    InitFixture();
}

void tst_OcrWindowReflowDocument::cleanup()
{
    CleanupFixture();
}

OcrWindow& tst_OcrWindowReflowDocument::RunDocument()
{
    OcrWindow& window = OpenWindow(Lines);
    window.resize(900, 1000);
    [&] {
        EnterView();
        ChoosePolishLevel(1);
        RunToDone(Layout, 1000);
        // Laid out, so points map onto text.
        QTRY_VERIFY_WITH_TIMEOUT(!OcrWindowTest::ShownBlocks(window).isEmpty() &&
                                     OcrWindowTest::ShownBlocks(window).constFirst()->height() > 0,
                                 20000);
    }();
    return window;
}

void tst_OcrWindowReflowDocument::Drag(const SelectableDocumentBlock* from, int fromPosition,
                                       const SelectableDocumentBlock* to, int toPosition)
{
    QWindow* handle = m_window->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, PointAt(*m_window, from, fromPosition));
    QTest::mouseMove(handle, PointAt(*m_window, to, toPosition));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, PointAt(*m_window, to, toPosition));
}

void tst_OcrWindowReflowDocument::CopyWithKeys()
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QVERIFY2(m_window->ReflowRichHost->isAncestorOf(focus), focus->metaObject()->className());
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
}

// ---- the document

void tst_OcrWindowReflowDocument::blocksByKind()
{
    OcrWindow& window = RunDocument();
    QVERIFY(!window.TxtReflowBox->isVisible());
    auto* paper = window.ReflowRichHost->findChild<ContinuousBorder*>(u"ReflowDocView"_qs);
    QVERIFY(paper != nullptr);
    QVERIFY(StyleClasses::Has(paper, u"ocrPaperCard"_qs));
    QVERIFY(StyleClasses::Has(paper, u"rfDocView"_qs));
    auto* scroll = paper->findChild<QScrollArea*>();
    QVERIFY(scroll != nullptr);
    QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(window.ReflowDocSelection()->Host(), paper);

    const QList<SelectableDocumentBlock*> blocks = OcrWindowTest::ShownBlocks(window);
    QCOMPARE(OcrWindowTest::ShownBlockTexts(window),
             (QStringList{u"文档标题"_qs, u"第一步"_qs, u"第二步"_qs, u"第三步"_qs,
                          u"中间的段落有"_qs + Object + u"呢"_qs, u"紧随的第二段落"_qs, u"再一步"_qs, u"子项"_qs,
                          u"孙项"_qs, Object, u"x = 1"_qs, u"引用的话"_qs, u"独立的一行"_qs}));
    QStringList classes;
    for (const SelectableDocumentBlock* block : blocks)
        classes << StyleClasses::Of(block).join(u'+');
    QCOMPARE(classes, (QStringList{u"rfDocTitle1"_qs, u"rfDocPara"_qs, u"rfDocPara"_qs, u"rfDocPara"_qs,
                                   u"rfDocPara"_qs, u"rfDocPara"_qs, u"rfDocPara"_qs, u"rfDocPara"_qs, u"rfDocPara"_qs,
                                   u"rfDocPara"_qs, u"rfDocCode"_qs, u"rfDocQuoteText"_qs, u"rfDocLine"_qs}));
    QVERIFY(StyleClasses::Has(blocks.at(10)->parentWidget(), u"rfDocCodeBox"_qs));
    QVERIFY(StyleClasses::Has(blocks.at(11)->parentWidget(), u"rfDocQuote"_qs));
    // The styles reach the blocks: the paragraph's size and its spacing below.
    QCOMPARE(blocks.at(5)->Document().defaultFont().pixelSize(), 14);
    QCOMPARE(blocks.at(5)->Margin(), QMarginsF(0, 0, 0, 10));
    QCOMPARE(blocks.at(1)->Margin(), QMarginsF(0, 0, 0, 5));
    QCOMPARE(blocks.at(0)->Document().defaultFont().pixelSize(), 16);
    for (const SelectableDocumentBlock* block : blocks)
        QCOMPARE(block->SelectionBrush(), Brush(window, "OztOcrSelectionBrush"));
}

void tst_OcrWindowReflowDocument::listsNumberIndentAndMark()
{
    OcrWindow& window = RunDocument();
    QStringList markers;
    QList<int> indents;
    QList<int> widths;
    for (const QWidget* item : window.ReflowRichHost->findChildren<QWidget*>(u"ReflowListItem"_qs)) {
        const auto* marker = item->findChild<TextBlock*>(u"ReflowListMarker"_qs);
        markers << marker->text();
        widths << marker->width();
        indents << item->layout()->contentsMargins().left();
    }
    // The second ordered list starts again; the bulleted one is marked.
    QCOMPARE(markers, (QStringList{u"1."_qs, u"2."_qs, u"3."_qs, u"1."_qs, u"2."_qs, u"3."_qs, u"•"_qs}));
    QCOMPARE(indents, (QList<int>{0, 0, 0, 0, 18, 36, 0}));
    QCOMPARE(widths, (QList<int>{22, 22, 22, 22, 22, 22, 14}));
    // The markers are not text to select.
    for (const SelectableDocumentBlock* block : OcrWindowTest::ShownBlocks(window))
        QVERIFY(!block->Document().toPlainText().endsWith(u'.'));
}

void tst_OcrWindowReflowDocument::titleBelowLevelOneIsLevelTwo()
{
    OcrWindow& window = RunDocument();
    const QList<SelectableDocumentBlock*> before = OcrWindowTest::ShownBlocks(window);
    // Guarded: a new block may be made at the address of a deleted one.
    const QPointer<SelectableDocumentBlock> oldTitle = before.first();
    Drag(before.at(4), 1, before.at(5), 2);
    QVERIFY(!window.ReflowDocSelection()->SelectedText().isEmpty());
    window.ReflowCards().first()->TitleLevel = 0;
    // The Markdown pill twice: two done renderings.
    OcrWindowTest::Click(window.LampMd);
    OcrWindowTest::Click(window.LampMd);
    QTRY_VERIFY(!OcrWindowTest::ShownBlocks(window).isEmpty());
    QTRY_VERIFY(oldTitle.isNull());
    const QList<SelectableDocumentBlock*> after = OcrWindowTest::ShownBlocks(window);
    QVERIFY(StyleClasses::Has(after.first(), u"rfDocTitle2"_qs));
    // No selection survives the rebuild.
    QCOMPARE(window.ReflowDocSelection()->SelectedText(), QString());
    window.ReflowCards().first()->TitleLevel = 7;
    OcrWindowTest::Click(window.LampMd);
    OcrWindowTest::Click(window.LampMd);
    QTRY_VERIFY(!OcrWindowTest::ShownBlocks(window).isEmpty());
    QVERIFY(StyleClasses::Has(OcrWindowTest::ShownBlocks(window).first(), u"rfDocTitle3"_qs));
}

// ---- fixes

void tst_OcrWindowReflowDocument::fixesLandAndShowAsOrangeWords()
{
    OcrWindow& window = RunDocument();
    QVERIFY2(window.TxtToast->text().endsWith(u" · 修正 2 处（点击橙色修正可恢复）"_qs),
             qPrintable(window.TxtToast->text()));
    QVERIFY2(Description(window).endsWith(u" · 润色Ⅰ 修正 2 处"_qs), qPrintable(Description(window)));

    const OcrLineItem* para = window.ReflowCards().at(4);
    QCOMPARE(para->Plain, u"中间的段落有错字呢"_qs);
    QCOMPARE(para->CurrentText(), u"中间的段落有错误呢"_qs);
    QCOMPARE(para->Edits, (QList<Ostrane::Core::ReflowEditView>{{u"错字"_qs, u"错误"_qs, u"形近字"_qs, true}}));
    // The marker went with the card's own text.
    const OcrLineItem* bullet = window.ReflowCards().at(9);
    QCOMPARE(bullet->CurrentText(), u"圆点项目"_qs);
    QCOMPARE(bullet->Edits.constFirst().Orig, u"圆点项"_qs);
    // The line cards keep their texts.
    QCOMPARE(OcrWindowTest::CardTexts(window.LineItems()), Lines);

    // Three parts: text, the orange word, text.
    const SelectableDocumentBlock* block = OcrWindowTest::ShownBlocks(window).at(4);
    QCOMPARE(block->RawLength(), 8);
    auto* word = qobject_cast<ContinuousBorder*>(block->EmbeddedControlAt(6));
    QVERIFY(word != nullptr);
    QCOMPARE(word, FixWord(block));
    QVERIFY(StyleClasses::Has(word, u"rfFixWord"_qs));
    QCOMPARE(word->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(word->findChild<TextBlock*>()->text(), u"错误"_qs);
    QCOMPARE(word->findChild<TextBlock*>()->font().weight(), QFont::Bold);
    QCOMPARE(word->findChild<TextBlock*>()->ResolvedForeground(), Brush(window, "OztOcrEditBrush"));
    QCOMPARE(word->Background().color(), Brush(window, "OztOcrEditSoftBrush"));
    QVERIFY(word->geometry().intersects(block->rect()));

    // The pointer over it turns it to the hover brush over 120 ms.
    QTest::mouseMove(window.windowHandle(), word->mapTo(&window, word->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(word->Background().color(), Brush(window, "OztOcrEditHoverBrush"), 20000);
    QTest::mouseMove(window.windowHandle(), QPoint(2, 2));
    QTRY_COMPARE_WITH_TIMEOUT(word->Background().color(), Brush(window, "OztOcrEditSoftBrush"), 20000);
}

void tst_OcrWindowReflowDocument::dragAcrossParagraphsCopiesBothParts()
{
    OcrWindow& window = RunDocument();
    const QList<SelectableDocumentBlock*> blocks = OcrWindowTest::ShownBlocks(window);
    QGuiApplication::clipboard()->clear();
    // From inside the first paragraph, over its fix word, into the next.
    Drag(blocks.at(4), 2, blocks.at(5), 3);
    CopyWithKeys();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), u"的段落有错误呢\r\n紧随的"_qs, 20000);
}

void tst_OcrWindowReflowDocument::markdownFormSelectsAcrossItsBlocks()
{
    OcrWindow& window = RunDocument();
    OcrWindowTest::Click(window.LampMd);
    QTRY_VERIFY(OcrWindowTest::ShownMarkdown(window) != nullptr);
    auto* markdown = OcrWindowTest::ShownMarkdown(window);
    QTRY_VERIFY(markdown->height() > 0 && markdown->TextBlocks().size() >= 2);
    QCOMPARE(markdown->SelectionBrush(), std::optional(Brush(window, "OztOcrSelectionBrush")));
    QCOMPARE(window.ReflowDocSelection()->Host()->objectName(), u"ReflowDocView"_qs);
    // From inside the title into the next rendered block.
    const QList<SelectableDocumentBlock*> blocks = markdown->TextBlocks();
    QGuiApplication::clipboard()->clear();
    Drag(blocks.at(0), 1, blocks.at(1), 2);
    CopyWithKeys();
    const QString expected =
        blocks.at(0)->Document().toPlainText().mid(1) + u"\r\n"_qs + blocks.at(1)->Document().toPlainText().left(2);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), expected, 20000);
}

ContinuousBorder* tst_OcrWindowReflowDocument::OpenPopupOfTheParagraphFix()
{
    QWidget* word = FixWord(OcrWindowTest::ShownBlocks(*m_window).at(4));
    if (!word)
        return nullptr;
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, word->mapTo(m_window, word->rect().center()));
    if (!QTest::qWaitFor([this] { return m_window->FixPopup() && m_window->FixPopup()->IsOpen(); }, 20000))
        return nullptr;
    return m_window->FixPopup()->Content()->findChild<ContinuousBorder*>(u"FixPopPlate"_qs);
}

void tst_OcrWindowReflowDocument::pressOnAFixOpensItsPopupAndKeepsTheSelection()
{
    OcrWindow& window = RunDocument();
    const QList<SelectableDocumentBlock*> blocks = OcrWindowTest::ShownBlocks(window);
    Drag(blocks.at(5), 1, blocks.at(6), 2);
    const QString selected = window.ReflowDocSelection()->SelectedText();
    QCOMPARE(selected, u"随的第二段落\r\n再一"_qs);

    ContinuousBorder* plate = OpenPopupOfTheParagraphFix();
    QVERIFY(plate != nullptr);
    QCOMPARE(window.ReflowDocSelection()->SelectedText(), selected);
    // The window's fix shadow is the card's.
    QCOMPARE(plate->BoxShadow(), (Ostrane::Controls::BoxShadows{{0, 4, 14, 0, QColor::fromRgba(0x2E0F172A)}}));
    // Below the word.
    const QWidget* word = FixWord(blocks.at(4));
    QVERIFY(window.FixPopup()->Content()->mapToGlobal(QPoint(0, 0)).y() >=
            word->mapToGlobal(QPoint(0, word->height())).y());

    const auto* orig = plate->findChild<TextBlock*>(u"FixPopOrig"_qs);
    QCOMPARE(orig->text(), u"错字"_qs);
    QVERIFY(orig->font().strikeOut());
    QCOMPARE(orig->ResolvedForeground(), Brush(window, "OcrDangerBrush"));
    QCOMPARE(plate->findChild<ContinuousBorder*>(u"FixPopOrigBox"_qs)->Background().color(),
             Brush(window, "OcrDangerSoftBrush"));
    QCOMPARE(plate->findChild<TextBlock*>(u"FixPopArrow"_qs)->text(), u"▶"_qs);
    const auto* fix = plate->findChild<TextBlock*>(u"FixPopFix"_qs);
    QCOMPARE(fix->text(), u"错误"_qs);
    QCOMPARE(fix->ResolvedForeground(), Brush(window, "OcrOkBrush"));
    QCOMPARE(plate->findChild<ContinuousBorder*>(u"FixPopFixBox"_qs)->Background().color(),
             Brush(window, "OcrOkSoftBrush"));
    QCOMPARE(plate->findChild<TextBlock*>(u"FixPopWhy"_qs)->text(), u"形近字"_qs);
    QCOMPARE(plate->minimumWidth(), 208);
    QCOMPARE(plate->maximumWidth(), 350);
    QVERIFY(plate->width() >= 208 && plate->width() <= 350);

    auto* restore = plate->findChild<ContinuousBorder*>(u"BtnFixRestore"_qs);
    const auto* label = restore->findChild<TextBlock*>();
    QCOMPARE(label->text(), u"↺ 恢复原文"_qs);
    QCOMPARE(label->ResolvedForeground(), Brush(window, "OztOcrEditBrush"));
    QCOMPARE(restore->Background().color().alpha(), 0);
    QWidget* host = window.FixPopup()->Host();
    QTest::mouseMove(host->windowHandle(), restore->mapTo(host, restore->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(restore->Background().color(), Brush(window, "OztOcrEditBrush"), 20000);
    QCOMPARE(label->ResolvedForeground(), Brush(window, "OcrPanelBrush"));
}

void tst_OcrWindowReflowDocument::restoreTakesTheFixOutForGood()
{
    OcrWindow& window = RunDocument();
    ContinuousBorder* plate = OpenPopupOfTheParagraphFix();
    QVERIFY(plate != nullptr);
    auto* restore = plate->findChild<ContinuousBorder*>(u"BtnFixRestore"_qs);
    QWidget* host = window.FixPopup()->Host();
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, restore->mapTo(host, restore->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(window.FixPopup(), nullptr, 20000);

    const OcrLineItem* para = window.ReflowCards().at(4);
    QVERIFY(!para->Edits.constFirst().Applied);
    QCOMPARE(para->CurrentText(), para->Plain);
    QCOMPARE(window.TxtToast->text(), u"已恢复原文"_qs);
    QVERIFY2(Description(window).endsWith(u" · 润色Ⅰ 修正 1 处 · 已恢复 1"_qs), qPrintable(Description(window)));
    // The word is gone; the recognised words read in its place.
    QTRY_COMPARE_WITH_TIMEOUT(OcrWindowTest::ShownBlockTexts(window).value(4), u"中间的段落有错字呢"_qs, 20000);
    QCOMPARE(FixWord(OcrWindowTest::ShownBlocks(window).at(4)), nullptr);
    QCOMPARE(window.ReflowAppliedFixCount(), 1);

    // Re-entering the view does not bring it back.
    OcrWindowTest::Click(window.RadViewLines);
    EnterView();
    QCOMPARE(OcrWindowTest::ShownBlockTexts(window).value(4), u"中间的段落有错字呢"_qs);
}

QTEST_MAIN(tst_OcrWindowReflowDocument)
#include "tst_OcrWindowReflowDocument.moc"
