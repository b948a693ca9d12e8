#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineItem.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

using Ostrane::Controls::StyleClasses;
using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::LineDropState;
using Ostrane::Windows::OcrLineCard;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;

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

QImage Picture()
{
    QImage image(120, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The lines whose cards are built, without building any.
QList<const OcrLineItem*> BuiltItems(const OcrWindow& window)
{
    QList<const OcrLineItem*> items;
    for (const OcrLineCard* card : window.findChildren<OcrLineCard*>())
        items.append(card->Item());
    return items;
}

QStringList CardTexts(const OcrWindow& window)
{
    QStringList texts;
    for (const OcrLineItem* item : window.LineItems())
        texts.append(item->CurrentText());
    return texts;
}

} // namespace

class tst_OcrWindowCards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mergeTexts_data();
    void mergeTexts();
    void dropStateAt_data();
    void dropStateAt();

    void dragging_data();
    void dragging();
    void mergingKeepsTheTargetsRegions();
    void dragThreshold_data();
    void dragThreshold();
    void captureLossEndsTheDrag();

    void clickSelectsAndSecondClickDeselects();
    void withLinkageOffAClickSelectsNothing();
    void selectingScrollsTheCardIntoView();
    void aLongListBuildsTheCardsInView();
    void aCardBuiltAboveTheViewKeepsTheView();

    void singleEditEntries_data();
    void singleEditEntries();
    void tabMovesTheEditing();
    void tabOnTheLastCardIsNotConsumed();
    void enterAndEscapeLeave_data();
    void enterAndEscapeLeave();
    void focusLossLeavesUnlessItStaysInTheCard();
    void pressesMoveOrEndTheEditing();
    void globalEditMode();

    void deleting_data();
    void deleting();
    void initialViewIsReadOnly();
    void copyLine();

    void templateFollowsTheItem_data();
    void templateFollowsTheItem();
    void displayTextOrEditBox();
    void typingWritesTheText();
    void dropMarkersSitInTheGap();
    void editedCardShowsItsLook();
    void draggedCardIsDimmedUntilPutBack();
    void contextMenuEntries();

private:
    OcrWindow& Open(const QStringList& texts, bool withRegions = false);
    QPoint At(QWidget* widget, QPointF local) const;
    void Press(QWidget* widget, QPoint local = QPoint(30, 10));
    void Click(QWidget* widget, QPoint local = QPoint(30, 10));
    void Drag(QWidget* from, const QPoint& toInWindow);
    QWidget* CardWidget(int index) const;
    OcrLineCard* Card(int index) const;

    QPointer<OcrWindow> m_window;
};

void tst_OcrWindowCards::init()
{
    OcrWindow::Environment environment = OcrWindowTest::QuietEnvironment();
    OcrWindow::SetEnvironment(environment);
}

void tst_OcrWindowCards::cleanup()
{
    OcrWindowTest::CloseOpenWindow();
}

OcrWindow& tst_OcrWindowCards::Open(const QStringList& texts, bool withRegions)
{
    if (withRegions)
        OcrWindow::ShowResult(QString(), Picture(), OcrWindow::Lines(Regions(texts)), 1);
    else
        OcrWindow::ShowResult(texts.join(u'\n'), QImage(), std::nullopt, 1);
    m_window = OcrWindow::CurrentInstance();
    Q_ASSERT(m_window);
    m_window->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(m_window)); }();
    return *m_window;
}

OcrLineCard* tst_OcrWindowCards::Card(int index) const
{
    return m_window->CardOf(m_window->LineItems().at(index));
}

QWidget* tst_OcrWindowCards::CardWidget(int index) const
{
    return Card(index)->Card();
}

QPoint tst_OcrWindowCards::At(QWidget* widget, QPointF local) const
{
    return widget->mapTo(m_window.data(), local.toPoint());
}

void tst_OcrWindowCards::Press(QWidget* widget, QPoint local)
{
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, At(widget, local));
}

void tst_OcrWindowCards::Click(QWidget* widget, QPoint local)
{
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, At(widget, local));
}

void tst_OcrWindowCards::Drag(QWidget* from, const QPoint& toInWindow)
{
    const QPoint start = At(from, QPoint(30, 10));
    QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, start);
    // In steps, as a hand moves.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(m_window->windowHandle(), start + (toInWindow - start) * step / 4);
    QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, toInWindow);
}

void tst_OcrWindowCards::mergeTexts_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("merged");
    QTest::newRow("both") << u"one"_qs << u"two"_qs << u"one\ntwo"_qs;
    QTest::newRow("first blank") << u"  "_qs << u"two"_qs << u"two"_qs;
    QTest::newRow("second empty") << u"one"_qs << u""_qs << u"one"_qs;
    QTest::newRow("two blanks") << u" \t"_qs << u""_qs << u""_qs;
}

void tst_OcrWindowCards::mergeTexts()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, merged);
    QCOMPARE(OcrWindow::MergeTexts(first, second), merged);
    // The card with the smaller index comes first, whichever is dragged.
    OcrLineItem upper(nullptr, 0, first, first, -1);
    OcrLineItem lower(nullptr, 3, second, second, -1);
    QCOMPARE(OcrWindow::MergeLineText(lower, upper), merged);
    QCOMPARE(OcrWindow::MergeLineText(upper, lower), merged);
}

void tst_OcrWindowCards::dropStateAt_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("state");
    QTest::newRow("top edge") << 0.0 << int(LineDropState::Top);
    QTest::newRow("just above a quarter") << 0.2499 << int(LineDropState::Top);
    QTest::newRow("a quarter") << 0.25 << int(LineDropState::Merge);
    QTest::newRow("three quarters") << 0.75 << int(LineDropState::Merge);
    QTest::newRow("below three quarters") << 0.7501 << int(LineDropState::Bottom);
    QTest::newRow("clamped below") << -3.0 << int(LineDropState::Top);
    QTest::newRow("clamped above") << 7.0 << int(LineDropState::Bottom);
}

void tst_OcrWindowCards::dropStateAt()
{
    QFETCH(double, ratio);
    QFETCH(int, state);
    QCOMPARE(int(OcrWindow::DropStateAt(ratio)), state);
}

void tst_OcrWindowCards::dragging_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("toast");
    QTest::newRow("1 onto the lower quarter of 3")
        << 0 << 2 << 0.9 << QStringList{u"b"_qs, u"c"_qs, u"a"_qs, u"d"_qs} << u"已调整行顺序"_qs;
    QTest::newRow("1 onto the upper quarter of 3")
        << 0 << 2 << 0.1 << QStringList{u"b"_qs, u"a"_qs, u"c"_qs, u"d"_qs} << u"已调整行顺序"_qs;
    QTest::newRow("4 onto the upper quarter of 2")
        << 3 << 1 << 0.1 << QStringList{u"a"_qs, u"d"_qs, u"b"_qs, u"c"_qs} << u"已调整行顺序"_qs;
    QTest::newRow("3 onto the middle of 1 merges")
        << 2 << 0 << 0.5 << QStringList{u"a\nc"_qs, u"b"_qs, u"d"_qs} << u"已将第 3 行合并至第 1 行"_qs;
    QTest::newRow("1 onto the middle of 2 merges")
        << 0 << 1 << 0.5 << QStringList{u"a\nb"_qs, u"c"_qs, u"d"_qs} << u"已将第 1 行合并至第 2 行"_qs;
    QTest::newRow("onto the next card's upper quarter keeps the order")
        << 0 << 1 << 0.1 << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs} << u"已调整行顺序"_qs;
    QTest::newRow("no target") << 0 << -1 << 0.0 << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs} << QString();
}

void tst_OcrWindowCards::dragging()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(double, ratio);
    QFETCH(QStringList, order);
    QFETCH(QString, toast);
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs});
    const QString before = window.TxtToast->text();
    QPoint target;
    if (onto >= 0) {
        OcrLineCard* card = Card(onto);
        target = card->mapTo(&window, QPointF(card->width() / 2.0, card->height() * ratio).toPoint());
    } else {
        // The blank list area below the last card.
        target = At(window.ItemsTextLines, QPoint(40, window.ItemsTextLines->height() - 4));
    }
    QVERIFY(!window.IsDraggingLine());
    Drag(CardWidget(from), target);
    QCOMPARE(CardTexts(window), order);
    for (int i = 0; i < window.LineItems().size(); ++i) {
        QCOMPARE(window.LineItems().at(i)->Index(), i);
        QCOMPARE(Card(i)->Badge()->text(), QString::number(i + 1));
        QCOMPARE(window.LineItems().at(i)->DropState(), LineDropState::None);
        QVERIFY(!window.LineItems().at(i)->IsDragged());
    }
    QCOMPARE(window.TxtTotalLines->text(), QString::number(order.size()));
    QCOMPARE(window.TxtToast->text(), toast.isEmpty() ? before : toast);
    // A drop clears the selection the press made; one without a target changes nothing.
    QCOMPARE(window.TxtSelectedCount->text(), toast.isEmpty() ? u"1"_qs : u"0"_qs);
    QVERIFY(!window.IsDraggingLine());
    QVERIFY(!window.IsDragArmed());
    // The cards sit in their new order on screen too.
    for (int i = 1; i < window.LineItems().size(); ++i)
        QVERIFY(Card(i)->y() > Card(i - 1)->y());
}

void tst_OcrWindowCards::mergingKeepsTheTargetsRegions()
{
    OcrWindow& window = Open({u"a"_qs, u"   "_qs, u"c"_qs}, true);
    OcrLineCard* target = Card(0);
    Drag(CardWidget(1), target->mapTo(&window, QPoint(target->width() / 2, target->height() / 2)));
    // A blank card merged leaves the other's text.
    QCOMPARE(CardTexts(window), (QStringList{u"a"_qs, u"c"_qs}));
    QCOMPARE(window.LineItems().at(0)->BoxIndices(), QList<int>{0});
    QCOMPARE(window.LineItems().at(1)->BoxIndex(), 2);
}

void tst_OcrWindowCards::dragThreshold_data()
{
    QTest::addColumn<QPoint>("travel");
    QTest::addColumn<bool>("drags");
    QTest::newRow("9 across") << QPoint(9, 0) << false;
    QTest::newRow("9 down") << QPoint(0, 9) << false;
    QTest::newRow("10 down") << QPoint(0, 10) << true;
    QTest::newRow("10 on a slant") << QPoint(6, 8) << true;
}

void tst_OcrWindowCards::dragThreshold()
{
    QFETCH(QPoint, travel);
    QFETCH(bool, drags);
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs});
    const QPoint start = At(CardWidget(1), QPoint(30, 10));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, start);
    QVERIFY(window.IsDragArmed());
    QTest::mouseMove(window.windowHandle(), start + travel);
    QCOMPARE(window.IsDraggingLine(), drags);
    QCOMPARE(window.LineItems().at(1)->IsDragged(), drags);
    QCOMPARE(window.LineItems().at(1)->CardOpacity(), drags ? 0.55 : 1.0);
    QCOMPARE(StyleClasses::Has(CardWidget(1), u"dragged"_qs), drags);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, start + travel);
    QVERIFY(!window.IsDraggingLine());
    QCOMPARE(CardTexts(window), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
}

void tst_OcrWindowCards::captureLossEndsTheDrag()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs});
    const QPoint start = At(CardWidget(0), QPoint(30, 10));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, start);
    const QPoint over = Card(2)->mapTo(&window, QPoint(20, Card(2)->height() / 2));
    QTest::mouseMove(window.windowHandle(), start + QPoint(0, 12));
    QTest::mouseMove(window.windowHandle(), over);
    QVERIFY(window.IsDraggingLine());
    QCOMPARE(window.LineItems().at(2)->DropState(), LineDropState::Merge);
    // A popup takes the pointer away.
    QMenu popup;
    popup.addAction(u"x"_qs);
    popup.popup(window.mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(!window.IsDraggingLine());
    popup.close();
    QVERIFY(!window.IsDragArmed());
    QVERIFY(window.DraggedLine() == nullptr);
    QCOMPARE(window.LineItems().at(2)->DropState(), LineDropState::None);
    QVERIFY(!window.LineItems().at(0)->IsDragged());
    QCOMPARE(CardTexts(window), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
}

void tst_OcrWindowCards::clickSelectsAndSecondClickDeselects()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs}, true);
    Click(CardWidget(1));
    QCOMPARE(window.TxtSelectedCount->text(), u"1"_qs);
    QCOMPARE(window.SelectedIndex(), 1);
    QVERIFY(window.LineItems().at(1)->IsSelected());
    QVERIFY(StyleClasses::Has(CardWidget(1), u"selected"_qs));
    QCOMPARE(window.HighlightOverlay->SelectedBoxIndex, 1);
    Click(CardWidget(2));
    QVERIFY(!window.LineItems().at(1)->IsSelected());
    QCOMPARE(window.SelectedIndex(), 2);
    // Not so fast that the two clicks make a double tap.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, At(CardWidget(2), QPoint(30, 10)),
                      QGuiApplication::styleHints()->mouseDoubleClickInterval() + 10);
    QCOMPARE(window.TxtSelectedCount->text(), u"0"_qs);
    QCOMPARE(window.SelectedIndex(), -1);
    QVERIFY(!window.LineItems().at(2)->IsSelected());
    QCOMPARE(window.HighlightOverlay->SelectedBoxIndex, -1);
}

void tst_OcrWindowCards::withLinkageOffAClickSelectsNothing()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    Click(CardWidget(0));
    QCOMPARE(window.SelectedIndex(), 0);
    window.TglLinkage->click();
    QCOMPARE(window.TxtToast->text(), u"已关闭联动（纯展示模式）"_qs);
    QCOMPARE(window.SelectedIndex(), -1);
    Click(CardWidget(1));
    QCOMPARE(window.TxtSelectedCount->text(), u"0"_qs);
    QVERIFY(!window.LineItems().at(1)->IsSelected());
    window.TglLinkage->click();
    QCOMPARE(window.TxtToast->text(), u"已开启原图-文本联动"_qs);
}

void tst_OcrWindowCards::selectingScrollsTheCardIntoView()
{
    QStringList texts;
    for (int i = 0; i < 80; ++i)
        texts.append(QStringLiteral("line %1").arg(i));
    OcrWindow& window = Open(texts);
    QCOMPARE(window.ScrollTxt->verticalScrollBar()->value(), 0);
    window.SelectLine(window.LineItems().at(70), true);
    QTRY_VERIFY(window.ScrollTxt->verticalScrollBar()->value() > 0);
    const QRect shown = window.ScrollTxt->viewport()->rect();
    const QRect card(Card(70)->mapTo(window.ScrollTxt->viewport(), QPoint()), Card(70)->size());
    QVERIFY2(shown.contains(card.topLeft()) && shown.contains(card.bottomLeft() - QPoint(0, OcrLineCard::Gap)),
             qPrintable(QStringLiteral("%1,%2").arg(card.top()).arg(card.bottom())));
}

void tst_OcrWindowCards::aLongListBuildsTheCardsInView()
{
    QStringList texts;
    for (int i = 0; i < 300; ++i)
        texts.append(QStringLiteral("line %1").arg(i));
    OcrWindow& window = Open(texts);
    const qsizetype built = window.findChildren<OcrLineCard*>().size();
    QVERIFY2(built > 1 && built < 100, qPrintable(QString::number(built)));
    // Every line in view has its card, at the top and at the end; the cards
    // are all of one height, below a top margin of 10.
    QScrollBar* bar = window.ScrollTxt->verticalScrollBar();
    const int range = bar->maximum();
    const int height = Card(0)->height();
    for (const int value : {0, range}) {
        bar->setValue(value);
        const int last = std::min(299, (value + window.ScrollTxt->viewport()->height() - 10) / height);
        const QList<const OcrLineItem*> items = BuiltItems(window);
        for (int i = std::max(0, (value - 10) / height); i <= last; ++i)
            QVERIFY2(items.contains(window.LineItems().at(i)), qPrintable(QString::number(i)));
    }
    QVERIFY(window.findChildren<OcrLineCard*>().size() < 200);
    // The range was already the one of every card built.
    for (const OcrLineItem* item : window.LineItems())
        QVERIFY(window.CardOf(item) != nullptr);
    QCOMPARE(window.findChildren<OcrLineCard*>().size(), 300);
    QTRY_COMPARE(bar->maximum(), range);
}

void tst_OcrWindowCards::aCardBuiltAboveTheViewKeepsTheView()
{
    QStringList texts;
    for (int i = 0; i < 200; ++i)
        texts.append(i % 10 == 1 ? QStringLiteral("a long line of many words that wraps ").repeated(6)
                                 : QStringLiteral("line %1").arg(i));
    OcrWindow& window = Open(texts);
    QScrollBar* bar = window.ScrollTxt->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(!BuiltItems(window).contains(window.LineItems().at(51)));
    QWidget* view = window.ScrollTxt->viewport();
    const OcrLineCard* top = nullptr;
    for (const OcrLineCard* card : window.findChildren<OcrLineCard*>()) {
        const int y = card->mapTo(view, QPoint()).y();
        if (y >= 0 && y < view->height() && (top == nullptr || y < top->mapTo(view, QPoint()).y()))
            top = card;
    }
    QVERIFY(top != nullptr);
    const int y = top->mapTo(view, QPoint()).y();
    // The wrapping line's card is taller than the row that stood for it.
    const OcrLineCard* built = window.CardOf(window.LineItems().at(51));
    QVERIFY(built->height() > Card(0)->height());
    QCOMPARE(top->mapTo(view, QPoint()).y(), y);
}

void tst_OcrWindowCards::singleEditEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("double tap") << u"double tap"_qs;
    QTest::newRow("F2") << u"F2"_qs;
    QTest::newRow("menu") << u"menu"_qs;
}

void tst_OcrWindowCards::singleEditEntries()
{
    QFETCH(QString, entry);
    OcrWindow& window = Open({u"alpha"_qs, u"beta"_qs, u"gamma"_qs});
    if (entry == u"double tap"_qs) {
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, At(CardWidget(1), QPoint(30, 10)));
    } else if (entry == u"F2"_qs) {
        Click(CardWidget(1));
        QCOMPARE(window.SelectedIndex(), 1);
        QTest::keyClick(&window, Qt::Key_F2);
    } else {
        Card(1)->EditLineAction()->trigger();
    }
    OcrLineItem* item = window.LineItems().at(1);
    QVERIFY(item->IsSingleEditing());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(1)->EditBox()));
    QCOMPARE(Card(1)->EditBox()->selectedText(), u"beta"_qs);
    QVERIFY(!Card(1)->DisplayText()->isVisible());
    QVERIFY(Card(1)->EditBox()->isVisible());
    // Only one card edits.
    QVERIFY(!window.LineItems().at(0)->IsEditMode());
    QVERIFY(!window.LineItems().at(2)->IsEditMode());
}

void tst_OcrWindowCards::tabMovesTheEditing()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs});
    window.EnterLineEdit(window.LineItems().at(1));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(1)->EditBox()));
    QTest::keyClick(Card(1)->EditBox(), Qt::Key_Tab);
    QVERIFY(!window.LineItems().at(1)->IsSingleEditing());
    QVERIFY(window.LineItems().at(2)->IsSingleEditing());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(2)->EditBox()));
    QCOMPARE(Card(2)->EditBox()->selectedText(), u"c"_qs);
    QTest::keyClick(Card(2)->EditBox(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(window.LineItems().at(1)->IsSingleEditing());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(1)->EditBox()));
}

void tst_OcrWindowCards::tabOnTheLastCardIsNotConsumed()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    window.EnterLineEdit(window.LineItems().at(1));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(1)->EditBox()));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(Card(1)->EditBox(), &tab);
    // The text box's own Tab moved the focus on; no card took the editing.
    QVERIFY(QApplication::focusWidget() != Card(1)->EditBox());
    QVERIFY(!window.LineItems().at(0)->IsEditMode());
    QTRY_VERIFY(!window.LineItems().at(1)->IsEditMode());
}

void tst_OcrWindowCards::enterAndEscapeLeave_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void tst_OcrWindowCards::enterAndEscapeLeave()
{
    QFETCH(int, key);
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    window.EnterLineEdit(window.LineItems().at(0));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(0)->EditBox()));
    QTest::keyClick(Card(0)->EditBox(), Qt::Key(key));
    QVERIFY(!window.LineItems().at(0)->IsEditMode());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.ScrollTxt));
    // The key went no further: the window neither copied nor closed.
    QCOMPARE(OcrWindow::CurrentInstance(), &window);
}

void tst_OcrWindowCards::focusLossLeavesUnlessItStaysInTheCard()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    OcrLineItem* item = window.LineItems().at(0);
    window.EnterLineEdit(item);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(0)->EditBox()));
    // The text box's own pop-up keeps the focus in the box.
    QMenu popup(Card(0)->EditBox());
    popup.addAction(u"x"_qs);
    popup.popup(window.mapToGlobal(QPoint(40, 40)));
    QTRY_VERIFY(popup.isVisible());
    popup.close();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(0)->EditBox()));
    QVERIFY(item->IsSingleEditing());

    window.BtnCopy->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!item->IsSingleEditing());
}

void tst_OcrWindowCards::pressesMoveOrEndTheEditing()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs});
    window.EnterLineEdit(window.LineItems().at(0));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(0)->EditBox()));
    // A press on another card moves the editing there.
    Click(CardWidget(2), QPoint(CardWidget(2)->width() - 6, 6));
    QVERIFY(!window.LineItems().at(0)->IsEditMode());
    QVERIFY(window.LineItems().at(2)->IsSingleEditing());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(2)->EditBox()));
    QCOMPARE(window.SelectedIndex(), -1);
    // A press inside the editing card keeps it.
    Click(Card(2)->EditBox(), QPoint(4, 4));
    QVERIFY(window.LineItems().at(2)->IsSingleEditing());
    // A press elsewhere ends it.
    Click(window.ImgPane, QPoint(30, 60));
    QVERIFY(!window.LineItems().at(2)->IsEditMode());
}

void tst_OcrWindowCards::globalEditMode()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs});
    Click(CardWidget(0));
    QCOMPARE(window.SelectedIndex(), 0);
    window.TglEdit->click();
    QCOMPARE(window.TxtToast->text(), u"编辑模式：点右侧任意一行即可改字"_qs);
    QCOMPARE(window.SelectedIndex(), -1);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(window.LineItems().at(i)->InGlobalEdit());
        QVERIFY(Card(i)->EditBox()->isVisible());
    }
    // A press on a card focuses its box: no selection, no drag.
    const QPoint start = At(CardWidget(1), QPoint(CardWidget(1)->width() - 4, 4));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, start);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(1)->EditBox()));
    QTest::mouseMove(window.windowHandle(), start + QPoint(0, 40));
    QVERIFY(!window.IsDraggingLine());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, start + QPoint(0, 40));
    QCOMPARE(window.TxtSelectedCount->text(), u"0"_qs);
    window.SetSelectedIndex(1);
    QVERIFY(!window.TryHandleLineShortcut(Qt::Key_Delete));
    QVERIFY(!window.TryHandleLineShortcut(Qt::Key_F2));
    window.SelectLine(window.LineItems().at(1), false);
    QVERIFY(!window.LineItems().at(1)->IsSelected());

    window.TglEdit->click();
    QCOMPARE(window.TxtToast->text(), u"已退出编辑模式"_qs);
    QVERIFY(window.LineItems().at(1)->IsDisplayMode());
}

void tst_OcrWindowCards::deleting_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("toast");
    QTest::newRow("second of four") << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs} << 1
                                    << QStringList{u"a"_qs, u"c"_qs, u"d"_qs} << u"已删除第 2 行，剩余 3 行"_qs;
    QTest::newRow("the last card") << QStringList{u"a"_qs} << 0 << QStringList{} << u"已删除最后一行"_qs;
}

void tst_OcrWindowCards::deleting()
{
    QFETCH(QStringList, texts);
    QFETCH(int, index);
    QFETCH(QStringList, left);
    QFETCH(QString, toast);
    OcrWindow& window = Open(texts);
    Click(CardWidget(index));
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Delete);
    QCOMPARE(CardTexts(window), left);
    QCOMPARE(window.TxtToast->text(), toast);
    QCOMPARE(window.TxtSelectedCount->text(), u"0"_qs);
    QCOMPARE(window.TxtTotalLines->text(), QString::number(left.size()));
    for (int i = 0; i < left.size(); ++i)
        QCOMPARE(window.LineItems().at(i)->Index(), i);
    // The menu's entry deletes too.
    if (!left.isEmpty()) {
        Card(0)->DeleteLineAction()->trigger();
        QCOMPARE(CardTexts(window), left.mid(1));
    }
    QTRY_COMPARE(window.findChildren<OcrLineCard*>().size(), window.LineItems().size());
}

void tst_OcrWindowCards::initialViewIsReadOnly()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    window.SetInitialViewShown(true);
    Card(0)->DeleteLineAction()->trigger();
    QCOMPARE(window.TxtToast->text(), u"初始结果为只读"_qs);
    window.SelectLine(window.LineItems().at(1), false);
    window.TxtToast->clear();
    QTest::keyClick(&window, Qt::Key_Delete);
    QCOMPARE(window.TxtToast->text(), u"初始结果为只读"_qs);
    QCOMPARE(CardTexts(window), (QStringList{u"a"_qs, u"b"_qs}));

    QTest::keyClick(&window, Qt::Key_F2);
    QCOMPARE(window.TxtToast->text(), u"初始结果为只读，切回「修改」可编辑"_qs);
    window.TxtToast->clear();
    Card(0)->EditLineAction()->trigger();
    QCOMPARE(window.TxtToast->text(), u"初始结果为只读，切回「修改」可编辑"_qs);
    QVERIFY(!window.LineItems().at(0)->IsEditMode());
    QVERIFY(!window.LineItems().at(1)->IsEditMode());
}

void tst_OcrWindowCards::copyLine()
{
    OcrWindow& window = Open({u"first"_qs, u"第二行"_qs});
    Card(1)->CopyLineAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"第二行"_qs);
    QCOMPARE(window.TxtToast->text(), u"已复制第 2 行"_qs);
}

void tst_OcrWindowCards::templateFollowsTheItem_data()
{
    QTest::addColumn<QString>("styleClass");
    for (const char* name : {"selected", "hovered", "edited", "dropMerge", "dragged"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_OcrWindowCards::templateFollowsTheItem()
{
    QFETCH(QString, styleClass);
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    OcrLineItem* item = window.LineItems().at(0);
    const auto set = [&](bool on) {
        if (styleClass == u"selected"_qs)
            item->SetIsSelected(on);
        else if (styleClass == u"hovered"_qs)
            item->SetIsHovered(on);
        else if (styleClass == u"edited"_qs)
            item->SetCurrentText(on ? u"A"_qs : u"a"_qs);
        else if (styleClass == u"dropMerge"_qs)
            item->SetDropState(on ? LineDropState::Merge : LineDropState::None);
        else
            item->SetIsDragged(on);
    };
    QWidget* card = CardWidget(0);
    QVERIFY(StyleClasses::Has(card, u"lineCard"_qs));
    QVERIFY(!StyleClasses::Has(card, styleClass));
    set(true);
    QVERIFY(StyleClasses::Has(card, styleClass));
    const QStringList others = QStringList{u"selected"_qs, u"hovered"_qs, u"edited"_qs, u"dropMerge"_qs, u"dragged"_qs};
    for (const QString& other : others) {
        if (other != styleClass)
            QVERIFY2(!StyleClasses::Has(card, other), qPrintable(other));
    }
    QCOMPARE(Card(0)->MergeBadge()->isVisible(), styleClass == u"dropMerge"_qs);
    set(false);
    QVERIFY(!StyleClasses::Has(card, styleClass));
    QVERIFY(!StyleClasses::Has(CardWidget(1), styleClass));
}

void tst_OcrWindowCards::displayTextOrEditBox()
{
    OcrWindow& window = Open({u"a"_qs});
    OcrLineCard* card = Card(0);
    OcrLineItem* item = window.LineItems().at(0);
    QCOMPARE(card->DisplayText()->text(), u"a"_qs);
    QVERIFY(card->DisplayText()->isVisible());
    QVERIFY(!card->EditBox()->isVisible());
    QCOMPARE(card->Card()->cursor().shape(), Qt::PointingHandCursor);
    item->SetSingleEdit(true);
    QVERIFY(!card->DisplayText()->isVisible());
    QVERIFY(card->EditBox()->isVisible());
    QCOMPARE(card->Card()->cursor().shape(), Qt::ArrowCursor);
    item->SetSingleEdit(false);
    item->SetGlobalEditMode(true);
    QVERIFY(!card->DisplayText()->isVisible());
    QVERIFY(card->EditBox()->isVisible());
    // Both share the text's cell.
    const QRect text = card->DisplayText()->geometry();
    QVERIFY(card->EditBox()->parentWidget()->geometry().left() == text.left());
}

void tst_OcrWindowCards::typingWritesTheText()
{
    OcrWindow& window = Open({u"ab"_qs, u"c"_qs});
    window.EnterLineEdit(window.LineItems().at(0));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Card(0)->EditBox()));
    QTest::keyClick(Card(0)->EditBox(), Qt::Key_End);
    QTest::keyClicks(Card(0)->EditBox(), u"cd"_qs);
    QCOMPARE(window.LineItems().at(0)->CurrentText(), u"abcd"_qs);
    QCOMPARE(window.TxtEditedLines->text(), u"1"_qs);
    QCOMPARE(Card(0)->DisplayText()->text(), u"abcd"_qs);
}

void tst_OcrWindowCards::dropMarkersSitInTheGap()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs, u"c"_qs});
    QList<QRect> before;
    for (int i = 0; i < 3; ++i)
        before.append(Card(i)->geometry());
    window.LineItems().at(1)->SetDropState(LineDropState::Top);
    window.ItemsTextLines->layout()->activate();
    const QRect top = Card(1)->DropTop()->geometry();
    QVERIFY(Card(1)->DropTop()->isVisible());
    QCOMPARE(top.height(), 2);
    QCOMPARE(top.bottom() + 1, Card(1)->y());
    // Inside the gap below card 1's border, never over it.
    const QRect upperCard(Card(0)->Card()->mapTo(window.ItemsTextLines, QPoint()), Card(0)->Card()->size());
    QVERIFY(!top.intersects(upperCard));
    window.LineItems().at(1)->SetDropState(LineDropState::Bottom);
    window.ItemsTextLines->layout()->activate();
    QVERIFY(!Card(1)->DropTop()->isVisible());
    const QRect bottom = Card(1)->DropBottom()->geometry();
    QVERIFY(Card(1)->DropBottom()->isVisible());
    const QRect ownCard(Card(1)->Card()->mapTo(window.ItemsTextLines, QPoint()), Card(1)->Card()->size());
    QCOMPARE(bottom.top(), ownCard.bottom() + 1);
    QVERIFY(bottom.bottom() < Card(2)->y());
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Card(i)->geometry(), before.at(i));
}

void tst_OcrWindowCards::editedCardShowsItsLook()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    QVERIFY(!Card(1)->EditedBadge()->isVisible());
    const QImage plain = CardWidget(1)->grab().toImage();
    window.LineItems().at(1)->SetCurrentText(u"B"_qs);
    QVERIFY(StyleClasses::Has(CardWidget(1), u"edited"_qs));
    QVERIFY(Card(1)->EditedBadge()->isVisible());
    QVERIFY(Card(1)->EditedBadge()->findChild<QLabel*>()->text() == u"已改"_qs);
    // The edited look is drawn: the card's fill changed.
    const QImage edited = CardWidget(1)->grab().toImage();
    const QPoint inside(CardWidget(1)->width() / 2, 3);
    QVERIFY(plain.pixelColor(inside * plain.devicePixelRatio()) !=
            edited.pixelColor(inside * edited.devicePixelRatio()));
}

void tst_OcrWindowCards::draggedCardIsDimmedUntilPutBack()
{
    OcrWindow& window = Open({u"a"_qs, u"b"_qs});
    OcrLineItem* item = window.LineItems().at(1);
    // The row holds the card, so its grab shows the card as the list draws it.
    const QImage plain = Card(1)->grab().toImage();
    const QPoint inside(CardWidget(1)->width() / 2, CardWidget(1)->height() / 2);
    item->SetIsDragged(true);
    const QImage dragged = Card(1)->grab().toImage();
    QVERIFY(plain.pixelColor(inside * plain.devicePixelRatio()) !=
            dragged.pixelColor(inside * dragged.devicePixelRatio()));
    // Put back, it draws exactly as before it was dragged.
    item->SetIsDragged(false);
    QCOMPARE(Card(1)->grab().toImage(), plain);
}

void tst_OcrWindowCards::contextMenuEntries()
{
    Open({u"a"_qs});
    QMenu* menu = Card(0)->ContextMenu();
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries.append(action->isSeparator() ? u"-"_qs : action->text());
    QCOMPARE(entries, (QStringList{u"复制本行"_qs, u"复制全部文本"_qs, u"-"_qs, u"编辑本行"_qs, u"删除行"_qs}));
    QCOMPARE(Card(0)->EditLineAction()->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(Card(0)->DeleteLineAction()->shortcut(), QKeySequence(Qt::Key_Delete));
    QVERIFY(Card(0)->DeleteLineAction()->property(StyleClasses::PropertyName).toStringList().contains(u"danger"_qs));
}

QTEST_MAIN(tst_OcrWindowCards)
#include "tst_OcrWindowCards.moc"
