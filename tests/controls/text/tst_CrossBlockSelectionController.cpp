// One selection across real text blocks in a shown host, driven by mouse and
// key events through the window.

#include "controls/text/CrossBlockSelectionController.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/text/SelectableDocumentBlock.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::CrossBlockSelectionController;
using Ostrane::Controls::SelectableDocumentBlock;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::TextBlock;

namespace {

// Records the keys that reach it: those the host left alone.
class KeyRecorder final : public QWidget
{
public:
    QList<int> Keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift)
            Keys.append(event->key());
    }
};

SelectableDocumentBlock* NewBlock(QWidget* parent, const QString& text)
{
    auto* block = new SelectableDocumentBlock(parent);
    QFont font = block->font();
    font.setPixelSize(14);
    block->Document().setDefaultFont(font);
    block->SetMaxTextWidth(260);
    block->Document().setPlainText(text);
    block->SetMaxTextWidth(260);
    return block;
}

// Each block's selection as "start-end", "" when empty.
QStringList Selections(const QList<SelectableDocumentBlock*>& blocks)
{
    QStringList selections;
    for (const SelectableDocumentBlock* block : blocks) {
        const int start = std::min(block->SelectionStart(), block->SelectionEnd());
        const int end = std::max(block->SelectionStart(), block->SelectionEnd());
        selections.append(block->HasSelection() ? QStringLiteral("%1-%2").arg(start).arg(end) : QString());
    }
    return selections;
}

} // namespace

class tst_CrossBlockSelectionController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dragSelectsAcrossBlocks_data();
    void dragSelectsAcrossBlocks();
    void hitTestPicksTheNearestBlock_data();
    void hitTestPicksTheNearestBlock();
    void draggingAboveAndBelowTheBlocks();
    void pressOnAChipOrAButtonKeepsTheSelection();
    void copyJoinsTheSelectedParts_data();
    void copyJoinsTheSelectedParts();
    void copyWithoutSelectionLeavesTheKeyAlone();
    void ctrlASelectsEverything();
    void embeddedControlIsOnePositionAndCopiesWhole();
    void moveWithoutTheButtonEndsTheDrag();
    void hiddenBlocksAreSkipped();
    void selectionBrushGoesToEveryBlock();
    void nullArgumentsAreRefused();
    void estimateForAnUnmeasuredBlock_data();
    void estimateForAnUnmeasuredBlock();

private:
    // A point over the character at offset, or after the last one at its length.
    QPoint InWindow(SelectableDocumentBlock* block, int offset) const;
    void Drag(SelectableDocumentBlock* from, int fromOffset, SelectableDocumentBlock* to, int toOffset);

    std::unique_ptr<KeyRecorder> m_window;
    QWidget* m_host = nullptr;
    QList<SelectableDocumentBlock*> m_blocks;
    CrossBlockSelectionController* m_controller = nullptr;
};

void tst_CrossBlockSelectionController::init()
{
    m_window = std::make_unique<KeyRecorder>();
    auto* outer = new QVBoxLayout(m_window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    m_host = new QWidget(m_window.get());
    m_host->setFocusPolicy(Qt::StrongFocus);
    outer->addWidget(m_host);
    auto* layout = new QVBoxLayout(m_host);
    layout->setContentsMargins(10, 30, 10, 30);
    layout->setSpacing(20);
    m_blocks.clear();
    for (const QString& text :
         {u"Alpha block zero"_qs, u"Bravo block one"_qs, u"Charlie block two"_qs, u"Delta block three"_qs}) {
        m_blocks.append(NewBlock(m_host, text));
        layout->addWidget(m_blocks.last());
    }
    layout->addStretch();
    m_controller = new CrossBlockSelectionController(m_host, [this] { return m_blocks; });
    m_window->resize(300, 320);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_host->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(m_host->hasFocus(), 20000);
}

void tst_CrossBlockSelectionController::cleanup()
{
    m_window.reset();
    QGuiApplication::clipboard()->clear();
}

QPoint tst_CrossBlockSelectionController::InWindow(SelectableDocumentBlock* block, int offset) const
{
    const int length = block->RawLength();
    const QRectF character = block->RangeRects(std::min(offset, length - 1), 1).value(0);
    const double x = offset < length ? character.left() + 1 : character.right() - 1;
    return block->mapTo(m_window.get(), QPointF(x, character.center().y())).toPoint();
}

void tst_CrossBlockSelectionController::Drag(SelectableDocumentBlock* from, int fromOffset, SelectableDocumentBlock* to,
                                             int toOffset)
{
    QWindow* window = m_window->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(from, fromOffset));
    QTest::mouseMove(window, InWindow(to, toOffset));
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(to, toOffset));
}

void tst_CrossBlockSelectionController::dragSelectsAcrossBlocks_data()
{
    QTest::addColumn<int>("fromBlock");
    QTest::addColumn<int>("fromOffset");
    QTest::addColumn<int>("toBlock");
    QTest::addColumn<int>("toOffset");
    QTest::addColumn<QStringList>("selections");
    QTest::newRow("backwards over three blocks")
        << 2 << 5 << 0 << 3 << QStringList{u"3-16"_qs, u"0-15"_qs, u"0-5"_qs, u""_qs};
    QTest::newRow("forwards over two blocks")
        << 1 << 2 << 3 << 4 << QStringList{u""_qs, u"2-15"_qs, u"0-17"_qs, u"0-4"_qs};
    QTest::newRow("inside one block, backwards") << 1 << 8 << 1 << 2 << QStringList{u""_qs, u"2-8"_qs, u""_qs, u""_qs};
    QTest::newRow("to the end of the last block")
        << 3 << 0 << 3 << 17 << QStringList{u""_qs, u""_qs, u""_qs, u"0-17"_qs};
}

void tst_CrossBlockSelectionController::dragSelectsAcrossBlocks()
{
    QFETCH(int, fromBlock);
    QFETCH(int, fromOffset);
    QFETCH(int, toBlock);
    QFETCH(int, toOffset);
    QFETCH(QStringList, selections);
    // An earlier selection elsewhere goes with the new press.
    m_blocks.at(3)->SetSelection(1, 3);
    Drag(m_blocks.at(fromBlock), fromOffset, m_blocks.at(toBlock), toOffset);
    QCOMPARE(Selections(m_blocks), selections);
    QVERIFY(!m_controller->IsSelecting());
}

void tst_CrossBlockSelectionController::hitTestPicksTheNearestBlock_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("above the first") << u"above"_qs << 0 << false;
    QTest::newRow("below the last") << u"below"_qs << 3 << true;
    QTest::newRow("gap, nearer the upper block") << u"upper"_qs << 0 << true;
    QTest::newRow("gap, nearer the lower block") << u"lower"_qs << 1 << false;
    QTest::newRow("gap, a tie goes to the earlier") << u"middle"_qs << 0 << true;
}

void tst_CrossBlockSelectionController::hitTestPicksTheNearestBlock()
{
    QFETCH(QString, where);
    QFETCH(int, block);
    QFETCH(bool, atEnd);
    const QRect first = m_blocks.at(0)->geometry();
    const QRect second = m_blocks.at(1)->geometry();
    const double gapTop = first.top() + first.height();
    const double gapBottom = second.top();
    QPointF point;
    if (where == u"above")
        point = QPointF(40, first.top() - 20);
    else if (where == u"below")
        point = QPointF(40, m_blocks.at(3)->geometry().bottom() + 40);
    else if (where == u"upper")
        point = QPointF(40, gapTop + 3);
    else if (where == u"lower")
        point = QPointF(40, gapBottom - 3);
    else
        point = QPointF(40, (gapTop + gapBottom) / 2);
    const auto hit = m_controller->HitTestBlock(m_blocks, point);
    QVERIFY(hit);
    QCOMPARE(hit->Block, m_blocks.at(block));
    QCOMPARE(hit->RawOffset, atEnd ? m_blocks.at(block)->RawLength() : 0);
}

void tst_CrossBlockSelectionController::draggingAboveAndBelowTheBlocks()
{
    QWindow* window = m_window->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(m_blocks.at(1), 4));
    QTest::mouseMove(window, m_host->mapTo(m_window.get(), QPoint(60, 2)));
    QCOMPARE(Selections(m_blocks), (QStringList{u"0-16"_qs, u"0-4"_qs, u""_qs, u""_qs}));
    QTest::mouseMove(window, m_host->mapTo(m_window.get(), QPoint(60, m_host->height() - 2)));
    QCOMPARE(Selections(m_blocks), (QStringList{u""_qs, u"4-15"_qs, u"0-17"_qs, u"0-17"_qs}));
    QTest::mouseRelease(window, Qt::LeftButton, {}, m_host->mapTo(m_window.get(), QPoint(60, m_host->height() - 2)));
    QCOMPARE(Selections(m_blocks), (QStringList{u""_qs, u"4-15"_qs, u"0-17"_qs, u"0-17"_qs}));
}

void tst_CrossBlockSelectionController::pressOnAChipOrAButtonKeepsTheSelection()
{
    auto* chip = new ContinuousBorder();
    StyleClasses::Set(chip, u"rfFixWord"_qs);
    chip->setCursor(Qt::PointingHandCursor);
    chip->SetChild(new TextBlock(u"修正"_qs));
    m_blocks.at(2)->AppendEmbeddedControl(chip);
    auto* button = new StyledButton(m_host);
    button->setText(u"按钮"_qs);
    static_cast<QVBoxLayout*>(m_host->layout())->insertWidget(2, button);
    QTRY_VERIFY_WITH_TIMEOUT(chip->isVisible() && button->isVisible() && chip->width() > 0, 20000);

    Drag(m_blocks.at(0), 2, m_blocks.at(1), 3);
    const QStringList before = Selections(m_blocks);
    QCOMPARE(before, (QStringList{u"2-16"_qs, u"0-3"_qs, u""_qs, u""_qs}));

    int chipPresses = 0;
    struct PressCounter final : QObject
    {
        int& Count;
        explicit PressCounter(int& count)
            : Count(count)
        {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++Count;
            return false;
        }
    } counter(chipPresses);
    chip->installEventFilter(&counter);
    const QPoint onChip = chip->mapTo(m_window.get(), chip->rect().center());
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, onChip);
    QCOMPARE(chipPresses, 1);
    QCOMPARE(Selections(m_blocks), before);

    QSignalSpy pressed(button, &QAbstractButton::pressed);
    QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(m_window.get(), button->rect().center()));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(Selections(m_blocks), before);
    chip->removeEventFilter(&counter);
}

void tst_CrossBlockSelectionController::copyJoinsTheSelectedParts_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+C") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+C") << (Qt::ControlModifier | Qt::ShiftModifier);
}

void tst_CrossBlockSelectionController::copyJoinsTheSelectedParts()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    m_blocks.at(1)->SetSelection(6, 11);
    m_blocks.at(3)->SetSelection(0, 5);
    QTest::keyClick(m_host, Qt::Key_C, modifiers);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"block\r\nDelta"_qs);
    QVERIFY(m_window->Keys.isEmpty());
    // Each press copies again.
    QGuiApplication::clipboard()->setText(u"other"_qs);
    QTest::keyClick(m_host, Qt::Key_C, modifiers);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"block\r\nDelta"_qs);
}

void tst_CrossBlockSelectionController::copyWithoutSelectionLeavesTheKeyAlone()
{
    QGuiApplication::clipboard()->setText(u"before"_qs);
    QTest::keyClick(m_host, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(m_window->Keys, QList<int>{Qt::Key_C});
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_qs);
}

void tst_CrossBlockSelectionController::ctrlASelectsEverything()
{
    QTest::keyClick(m_host, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Selections(m_blocks), (QStringList{u"0-16"_qs, u"0-15"_qs, u"0-17"_qs, u"0-17"_qs}));
    QVERIFY(m_window->Keys.isEmpty());
    QCOMPARE(m_controller->SelectedText(),
             u"Alpha block zero\r\nBravo block one\r\nCharlie block two\r\nDelta block three"_qs);
    m_controller->ClearSelection();
    QCOMPARE(Selections(m_blocks), (QStringList{u""_qs, u""_qs, u""_qs, u""_qs}));
}

void tst_CrossBlockSelectionController::embeddedControlIsOnePositionAndCopiesWhole()
{
    SelectableDocumentBlock* block = m_blocks.at(1);
    block->Document().setPlainText(u"ab"_qs);
    auto* chip = new ContinuousBorder();
    chip->SetChild(new TextBlock(u"修正"_qs));
    block->AppendEmbeddedControl(chip);
    QTextCursor cursor(&block->Document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u"cd"_qs);
    block->SetMaxTextWidth(260);
    QCOMPARE(block->RawLength(), 5);
    QCOMPARE(block->EmbeddedControlAt(2), chip);
    QCOMPARE(block->EmbeddedControlAt(1), nullptr);

    // Selecting only the chip's position copies all of its text.
    block->SetSelection(2, 3);
    QCOMPARE(m_controller->SelectedText(), u"修正"_qs);
    block->SetSelection(4, 1);
    QCOMPARE(m_controller->SelectedText(), u"b修正c"_qs);

    // The chip sits between the two runs: a drag from before it to the last
    // character counts it once.
    QTRY_VERIFY_WITH_TIMEOUT(chip->isVisible() && chip->x() > 0, 20000);
    Drag(block, 0, block, 4);
    QCOMPARE(Selections(m_blocks), (QStringList{u""_qs, u"0-4"_qs, u""_qs, u""_qs}));
    QCOMPARE(m_controller->SelectedText(), u"ab修正c"_qs);
}

void tst_CrossBlockSelectionController::moveWithoutTheButtonEndsTheDrag()
{
    QWindow* window = m_window->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(m_blocks.at(0), 2));
    QTest::mouseMove(window, InWindow(m_blocks.at(1), 3));
    QVERIFY(m_controller->IsSelecting());
    // The release went unseen: the next move has no button. Qt hands such
    // moves only to a widget that tracks the mouse.
    m_blocks.at(2)->setMouseTracking(true);
    const QPointF local = m_blocks.at(2)->rect().center();
    QMouseEvent move(QEvent::MouseMove, local, m_blocks.at(2)->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_blocks.at(2), &move);
    QVERIFY(!m_controller->IsSelecting());
    QCOMPARE(Selections(m_blocks), (QStringList{u"2-16"_qs, u"0-3"_qs, u""_qs, u""_qs}));
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(m_blocks.at(1), 3));
}

void tst_CrossBlockSelectionController::hiddenBlocksAreSkipped()
{
    m_blocks.at(1)->hide();
    const QPoint inside = m_blocks.at(1)->geometry().center();
    const auto hit = m_controller->HitTestBlock(m_blocks, inside);
    QVERIFY(hit);
    QVERIFY(hit->Block != m_blocks.at(1));
}

void tst_CrossBlockSelectionController::selectionBrushGoesToEveryBlock()
{
    const QColor before = m_blocks.at(0)->SelectionBrush();
    m_controller->ApplySelectionBrushToAll();
    QCOMPARE(m_blocks.at(0)->SelectionBrush(), before);
    m_controller->SetSelectionBrush(QColor(0x12, 0x34, 0x56, 0x78));
    m_controller->ApplySelectionBrushToAll();
    for (const SelectableDocumentBlock* block : m_blocks)
        QCOMPARE(block->SelectionBrush(), QColor(0x12, 0x34, 0x56, 0x78));
}

void tst_CrossBlockSelectionController::nullArgumentsAreRefused()
{
    QWidget host;
    try {
        CrossBlockSelectionController controller(nullptr, [] { return QList<SelectableDocumentBlock*>(); });
        QFAIL("no error for a null host");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"host"_qs);
    }
    try {
        CrossBlockSelectionController controller(&host, {});
        QFAIL("no error for a null provider");
    } catch (const std::invalid_argument& error) {
        QCOMPARE(QString::fromUtf8(error.what()), u"textBlocksProvider"_qs);
    }
}

void tst_CrossBlockSelectionController::estimateForAnUnmeasuredBlock_data()
{
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<double>("lineHeight");
    QTest::addColumn<double>("width");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("rawLength");
    QTest::addColumn<int>("offset");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 13.5 px: characters 8.775 wide, lines 21.6 high.
    QTest::newRow("default font, first row") << 0.0 << 0.0 << 100.0 << QPointF(20, 5) << 50 << 2;
    QTest::newRow("second row") << 0.0 << 0.0 << 100.0 << QPointF(20, 30) << 50 << 13;
    QTest::newRow("own line height") << 10.0 << 40.0 << 65.0 << QPointF(13, 45) << 50 << 12;
    QTest::newRow("narrow block counts 10 wide") << 10.0 << 0.0 << 2.0 << QPointF(7, 17) << 50 << 2;
    QTest::newRow("clamped to the length") << 0.0 << 0.0 << 100.0 << QPointF(20, 500) << 30 << 30;
    QTest::newRow("left of the text") << 0.0 << 0.0 << 100.0 << QPointF(-40, 0) << 30 << 0;
    QTest::newRow("huge distance saturates") << 0.0 << 0.0 << 100.0 << QPointF(1e30, 1e30) << 30 << 30;
    QTest::newRow("not a number counts 0") << 0.0 << nan << nan << QPointF(nan, nan) << 30 << 0;
}

void tst_CrossBlockSelectionController::estimateForAnUnmeasuredBlock()
{
    QFETCH(double, fontSize);
    QFETCH(double, lineHeight);
    QFETCH(double, width);
    QFETCH(QPointF, point);
    QFETCH(int, rawLength);
    QFETCH(int, offset);
    QCOMPARE(CrossBlockSelectionController::EstimateRawOffset(fontSize, lineHeight, width, point, rawLength), offset);
}

QTEST_MAIN(tst_CrossBlockSelectionController)
#include "tst_CrossBlockSelectionController.moc"
