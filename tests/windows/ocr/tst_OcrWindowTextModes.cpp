// The result window's text modes: the cards beside one merged text box, and
// the comparison of the modified result with the first recognition, driven
// through the window's buttons and keys.

#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineItem.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

using OcrWindowTest::CardTexts;
using OcrWindowTest::Click;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::OcrLineCard;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;

namespace {

const QString ModifiedShownTip = u"对照查看：当前显示修改后结果（点击查看初始识别）"_qs;
const QString InitialShownTip = u"对照查看：当前显示初始识别（点击返回修改结果）"_qs;

double OpacityOf(const QWidget* widget)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect != nullptr ? effect->opacity() : 1.0;
}

} // namespace

class tst_OcrWindowTextModes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mergedViewShowsTheCardsAsLines();
    void leavingTheMergedViewUnchangedKeepsTheCards();
    void leavingAfterAnEditRebuildsTheCards();
    void addedLinesTakeTheirReference_data();
    void addedLinesTakeTheirReference();
    void lineToolsFollowTheMode();

    void comparisonNeedsAModification();
    void comparisonShowsTheFirstRecognitionAndComesBack();
    void comparisonInTheMergedView();
    void comparisonWaitsForARunningReflow();
    void comparisonEndsTheGlobalEditMode();
    void newContentEndsTheComparison();

private:
    OcrWindow& Open(const QStringList& texts, int regions = -1);
    OcrLineCard* Card(int index) const;
    // Types text at the end of a card's text through its edit box.
    void Append(int index, const QString& text);

    QPointer<OcrWindow> m_window;
};

void tst_OcrWindowTextModes::init()
{
    OcrWindow::Environment environment = OcrWindowTest::QuietEnvironment();
    OcrWindow::SetEnvironment(environment);
}

void tst_OcrWindowTextModes::cleanup()
{
    OcrWindowTest::CloseOpenWindow();
}

OcrWindow& tst_OcrWindowTextModes::Open(const QStringList& texts, int regions)
{
    if (regions < 0) {
        OcrWindow::ShowResult(texts.join(u'\n'), QImage(), std::nullopt, 1);
    } else {
        QStringList regionTexts = texts;
        while (regionTexts.size() < regions)
            regionTexts.append(u"extra"_qs);
        regionTexts = regionTexts.mid(0, regions);
        OcrWindow::ShowResult(QString(), OcrWindowTest::Picture(),
                              OcrWindow::Lines(OcrWindowTest::Regions(regionTexts)), 1);
    }
    m_window = OcrWindow::CurrentInstance();
    Q_ASSERT(m_window);
    m_window->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(m_window)); }();
    return *m_window;
}

OcrLineCard* tst_OcrWindowTextModes::Card(int index) const
{
    return m_window->CardOf(m_window->LineItems().at(index));
}

void tst_OcrWindowTextModes::Append(int index, const QString& text)
{
    OcrWindowTest::AppendToCard(*m_window, index, text);
}

// ---- merged view

void tst_OcrWindowTextModes::mergedViewShowsTheCardsAsLines()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    Click(window.RadViewMerged);
    QVERIFY(window.IsMergedView());
    QCOMPARE(window.TxtAllLines->toPlainText(), u"a\nb"_qs);
    QVERIFY(!window.PanelMergedEditor->isHidden());
    QVERIFY(window.ScrollTxt->isHidden());
    QCOMPARE(window.SelectedIndex(), -1);
}

void tst_OcrWindowTextModes::leavingTheMergedViewUnchangedKeepsTheCards()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    const QList<QPointer<OcrLineItem>> before{window.LineItems().at(0), window.LineItems().at(1)};
    Click(window.RadViewMerged);
    Click(window.RadViewLines);
    QVERIFY(!window.IsMergedView());
    QVERIFY(!window.ScrollTxt->isHidden());
    QVERIFY(window.PanelMergedEditor->isHidden());
    QCOMPARE(window.LineItems().size(), 2);
    QCOMPARE(window.LineItems().at(0), before.at(0).data());
    QCOMPARE(window.LineItems().at(1), before.at(1).data());
}

void tst_OcrWindowTextModes::leavingAfterAnEditRebuildsTheCards()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    Click(window.RadViewMerged);
    // The second line's "b" becomes "c".
    window.TxtAllLines->setFocus();
    QTest::keyClick(window.TxtAllLines, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window.TxtAllLines, Qt::Key_Backspace);
    QTest::keyClicks(window.TxtAllLines, u"c"_qs);
    Click(window.RadViewLines);
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"a"_qs, u"c"_qs}));
    QVERIFY(!window.LineItems().at(0)->IsEdited());
    QVERIFY(window.LineItems().at(1)->IsEdited());
    QCOMPARE(window.LineItems().at(1)->Original(), u"b"_qs);
    QCOMPARE(window.TxtEditedLines->text(), u"1"_qs);
    QVERIFY(window.CardOf(window.LineItems().at(1)) != nullptr);
}

void tst_OcrWindowTextModes::addedLinesTakeTheirReference_data()
{
    QTest::addColumn<int>("regions");
    QTest::addColumn<bool>("deleteThird");
    QTest::addColumn<QString>("thirdOriginal");
    QTest::addColumn<int>("thirdBoxIndex");
    QTest::newRow("no regions") << -1 << false << u"x"_qs << -1;
    QTest::newRow("two regions") << 2 << false << u"x"_qs << -1;
    QTest::newRow("three regions, third card deleted") << 3 << true << u"c"_qs << 2;
}

void tst_OcrWindowTextModes::addedLinesTakeTheirReference()
{
    QFETCH(int, regions);
    QFETCH(bool, deleteThird);
    QFETCH(QString, thirdOriginal);
    QFETCH(int, thirdBoxIndex);
    OcrWindow& window = Open(QStringList{u"a"_qs, u"b"_qs, u"c"_qs}.mid(0, deleteThird ? 3 : 2), regions);
    if (deleteThird) {
        Click(Card(2)->Card());
        QTest::keyClick(&window, Qt::Key_Delete);
        QCOMPARE(window.LineItems().size(), 2);
    }
    Click(window.RadViewMerged);
    window.TxtAllLines->setFocus();
    QTest::keyClick(window.TxtAllLines, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window.TxtAllLines, Qt::Key_Return);
    QTest::keyClicks(window.TxtAllLines, u"x"_qs);
    Click(window.RadViewLines);
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"a"_qs, u"b"_qs, u"x"_qs}));
    const OcrLineItem* third = window.LineItems().at(2);
    QCOMPARE(third->Original(), thirdOriginal);
    QCOMPARE(third->IsEdited(), thirdOriginal != u"x"_qs);
    QCOMPARE(third->BoxIndex(), thirdBoxIndex);
    QCOMPARE(third->Index(), 2);
}

void tst_OcrWindowTextModes::lineToolsFollowTheMode()
{
    OcrWindow& window = Open({u"a"_qs});
    Click(window.RadViewMerged);
    for (QWidget* tool : {static_cast<QWidget*>(window.TglLinkage), static_cast<QWidget*>(window.TglEdit)}) {
        QVERIFY(!tool->isEnabled());
        QCOMPARE(OpacityOf(tool), 0.5);
    }
    Click(window.RadViewLines);
    for (QWidget* tool : {static_cast<QWidget*>(window.TglLinkage), static_cast<QWidget*>(window.TglEdit)}) {
        QVERIFY(tool->isEnabled());
        QCOMPARE(OpacityOf(tool), 1.0);
    }
}

// ---- comparison

void tst_OcrWindowTextModes::comparisonNeedsAModification()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs}, 2);
    QVERIFY(!window.BtnInitMod->isEnabled());
    QVERIFY(!window.BtnInitMod->isChecked());
    QVERIFY(!window.HasModifications());
    Append(1, u"!"_qs);
    QVERIFY(window.HasModifications());
    QVERIFY(window.BtnInitMod->isEnabled());
    QVERIFY(window.BtnInitMod->isChecked());
    QCOMPARE(window.BtnInitMod->toolTip(), ModifiedShownTip);
    // Undoing the edit takes the modification away again.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, Card(1)->Card()->mapTo(&window, QPoint(30, 10)));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(Card(1)->EditBox()), 20000);
    QTest::keyClick(Card(1)->EditBox(), Qt::Key_End);
    QTest::keyClick(Card(1)->EditBox(), Qt::Key_Backspace);
    QVERIFY(!window.BtnInitMod->isEnabled());
    QVERIFY(!window.BtnInitMod->isChecked());
}

void tst_OcrWindowTextModes::comparisonShowsTheFirstRecognitionAndComesBack()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs}, 3);
    Append(1, u"2"_qs);
    OcrLineItem* edited = window.LineItems().at(1);
    edited->Role = u'L';
    edited->ListDepth = 1;
    edited->ListOrdered = true;
    edited->ListOrdinal = 4;
    edited->TitleLevel = 2;
    edited->CodeLang = u"py"_qs;
    edited->Plain = u"b2"_qs;
    edited->Edits = {{u"b"_qs, u"b2"_qs, u"typo"_qs}};
    QVERIFY(window.HighlightOverlay->EditedIndices.has_value());

    Click(window.BtnInitMod);
    QVERIFY(window.IsInitialViewShown());
    QVERIFY(!window.BtnInitMod->isChecked());
    QCOMPARE(window.BtnInitMod->toolTip(), InitialShownTip);
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    for (const OcrLineItem* item : window.LineItems())
        QVERIFY(!item->IsEdited());
    QVERIFY(!window.HighlightOverlay->EditedIndices.has_value());
    QCOMPARE(window.TxtToast->text(), u"查看初始识别结果（只读）"_qs);
    QCOMPARE(window.StashedLines()->size(), 3);
    QVERIFY(!window.TglEdit->isEnabled());
    QVERIFY(!window.BtnStartReflow->isEnabled());
    // Read-only: editing is refused.
    window.EnterLineEdit(window.LineItems().at(0));
    QCOMPARE(window.TxtToast->text(), u"初始结果为只读，切回「修改」可编辑"_qs);

    Click(window.BtnInitMod);
    QVERIFY(!window.IsInitialViewShown());
    QVERIFY(window.BtnInitMod->isChecked());
    QCOMPARE(window.BtnInitMod->toolTip(), ModifiedShownTip);
    QCOMPARE(window.TxtToast->text(), u"返回修改结果"_qs);
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"a"_qs, u"b2"_qs, u"c"_qs}));
    const OcrLineItem* restored = window.LineItems().at(1);
    QVERIFY(restored->IsEdited());
    QCOMPARE(restored->Original(), u"b"_qs);
    QCOMPARE(restored->BoxIndex(), 1);
    QCOMPARE(restored->BoxIndices(), QList<int>{1});
    QCOMPARE(restored->Role, u'L');
    QCOMPARE(restored->ListDepth, 1);
    QVERIFY(restored->ListOrdered);
    QCOMPARE(restored->ListOrdinal, 4);
    QCOMPARE(restored->TitleLevel, 2);
    QCOMPARE(restored->CodeLang, u"py"_qs);
    QCOMPARE(restored->Plain, u"b2"_qs);
    QCOMPARE(restored->Edits.size(), 1);
    QCOMPARE(restored->Edits.first().Why, u"typo"_qs);
    QVERIFY(!window.StashedLines().has_value());
    QCOMPARE(window.HighlightOverlay->EditedIndices, std::optional(QSet<int>{1}));
    QVERIFY(window.TglEdit->isEnabled());
    QCOMPARE(window.TxtEditedLines->text(), u"1"_qs);
}

void tst_OcrWindowTextModes::comparisonInTheMergedView()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    Append(0, u"1"_qs);
    Click(window.RadViewMerged);
    QCOMPARE(window.TxtAllLines->toPlainText(), u"a1\nb"_qs);
    Click(window.BtnInitMod);
    QCOMPARE(window.TxtAllLines->toPlainText(), u"a\nb"_qs);
    QVERIFY(window.TxtAllLines->isReadOnly());
    Click(window.BtnInitMod);
    QCOMPARE(window.TxtAllLines->toPlainText(), u"a1\nb"_qs);
    QVERIFY(!window.TxtAllLines->isReadOnly());
    // Still the merged view, whose switches stay off.
    QVERIFY(window.IsMergedView());
    QVERIFY(!window.TglEdit->isEnabled());
}

void tst_OcrWindowTextModes::comparisonWaitsForARunningReflow()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    Append(0, u"1"_qs);
    QVERIFY(window.BtnInitMod->isChecked());
    window.SetReflowStage(1);
    Click(window.BtnInitMod);
    QCOMPARE(window.TxtToast->text(), u"排版进行中，请稍候"_qs);
    QVERIFY(window.BtnInitMod->isChecked());
    QVERIFY(!window.IsInitialViewShown());
    QVERIFY(!window.StashedLines().has_value());
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"a1"_qs, u"b"_qs}));
}

void tst_OcrWindowTextModes::comparisonEndsTheGlobalEditMode()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    Click(window.TglEdit);
    QVERIFY(window.IsGlobalEditMode());
    Card(1)->EditBox()->setFocus();
    QTest::keyClick(Card(1)->EditBox(), Qt::Key_End);
    QTest::keyClicks(Card(1)->EditBox(), u"2"_qs);
    QVERIFY(window.BtnInitMod->isChecked());

    Click(window.BtnInitMod);
    QVERIFY(window.IsInitialViewShown());
    QVERIFY(!window.IsGlobalEditMode());
    QVERIFY(!window.TglEdit->isChecked());
    QVERIFY(!window.TglEdit->isEnabled());
    for (const OcrLineItem* item : window.LineItems())
        QVERIFY(!item->InGlobalEdit());

    Click(window.BtnInitMod);
    QVERIFY(!window.IsInitialViewShown());
    QVERIFY(window.TglEdit->isEnabled());
    QVERIFY(!window.TglEdit->isChecked());
    QVERIFY(!window.IsGlobalEditMode());
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"a"_qs, u"b2"_qs}));
}

void tst_OcrWindowTextModes::newContentEndsTheComparison()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    Append(0, u"1"_qs);
    Click(window.BtnInitMod);
    QVERIFY(window.IsInitialViewShown());
    window.SetContent(u"x\ny"_qs, QImage(), std::nullopt, 1);
    QVERIFY(!window.IsInitialViewShown());
    QVERIFY(!window.StashedLines().has_value());
    QVERIFY(!window.BtnInitMod->isEnabled());
    QVERIFY(window.TglEdit->isEnabled());
    QCOMPARE(CardTexts(window.LineItems()), (QStringList{u"x"_qs, u"y"_qs}));
}

QTEST_MAIN(tst_OcrWindowTextModes)
#include "tst_OcrWindowTextModes.moc"
