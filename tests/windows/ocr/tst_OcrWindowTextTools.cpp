// The text tools of the merged text: the floating tool bar under a mouse or
// keyboard selection, its grow menus, the context menu's submenus and the
// operations they run, all driven through the window's own input.

#include "themes/MenuItemHint.h"
#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"
#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "platform/messaging/UiDispatcher.h"
#include "themes/ThemeResolver.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using OcrWindowTest::Click;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AppLogger;
using Ostrane::Core::OcrTextOps;
using Ostrane::Core::TextOp;
using Ostrane::Platform::UiDispatcher;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::OcrWindow;

Q_DECLARE_METATYPE(TextOp)

namespace {

QDateTime g_now;

// Waits until the work posted at Background priority before now has run.
bool DrainBackground()
{
    bool ran = false;
    UiDispatcher::Post(UiDispatcher::Priority::Background, [&ran] { ran = true; });
    return QTest::qWaitFor([&ran] { return ran; }, 20000);
}

QWidget* Top(QWidget* widget)
{
    return widget->window();
}

QPoint InWindow(QWidget* widget, const QPoint& point)
{
    return widget->mapTo(Top(widget), point);
}

} // namespace

class tst_OcrWindowTextTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void applyTextOp_data();
    void applyTextOp();
    void applyTextOpOutsideTheEditableMergedView();
    void savedRangeIsMovedIntoTheText();

    void toolbarAppearsOnReleaseBelowTheSelection();
    void toolbarKeepsClearOfTheBottom();
    void toolbarFollowsASelectionAboveTheView();
    void escapeWithAMenuOpenClosesOnlyTheMenu();
    void tabbingAwayHidesTheToolbar();
    void tabbingAwaySoonAfterAMenuClosedKeepsIt();
    void tabbingAwayWithThePointerOnTheToolbarKeepsIt();

    void clearTwiceClosesAndProofSwitches();
    void proofMenuRowsAndChips();
    void chipAppliesToTheSavedRangeAndCloses();
    void pressOutsideClosesTheMenu();
    void menuOpensAboveWhenBelowIsTooSmall();
    void menuScrollsWhenNeitherSideFits();

    void contextMenuHoldsTheTables();
    void contextMenuAppliesAndRestoresTheSelection();

    void resBrush_data();
    void resBrush();
    void caretDiagnosticsFollowTheMenu();
    void styledFlyoutStylesItsPresenterOnce();
    void flyoutPresentersOutsideTheWindowKeepTheirOwnRadius();

private:
    OcrWindow& Open(const QStringList& lines);
    // Selects from..to of the merged box with a mouse drag.
    void DragSelect(int from, int to);
    void SelectWithKeys(int from, int to);
    QPoint CursorPoint(int position) const;
    QList<QWidget*> GrowRows() const;
    void PressRow(const QString& label);

    QPointer<OcrWindow> m_window;
};

void tst_OcrWindowTextTools::init()
{
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    OcrWindow::Environment environment = OcrWindow::DefaultEnvironment();
    // Toasts stay until the test looks; delayed diagnostics run soon.
    environment.Delay = [](int ms, QObject* context, std::function<void()> done) {
        if (ms != OcrWindow::ToastMilliseconds)
            QTimer::singleShot(0, context, std::move(done));
    };
    g_now = QDateTime::currentDateTimeUtc();
    environment.UtcNow = [] { return g_now; };
    OcrWindow::SetEnvironment(environment);
}

void tst_OcrWindowTextTools::cleanup()
{
    if (OcrWindow* open = OcrWindow::CurrentInstance()) {
        QPointer<OcrWindow> closing = open;
        open->close();
        QTRY_VERIFY_WITH_TIMEOUT(closing.isNull(), 20000);
    }
    OcrWindow::SetEnvironment(OcrWindow::DefaultEnvironment());
}

namespace {

// More lines than the merged box shows at once.
QStringList ManyLines()
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines.append(u"line %1"_qs.arg(i));
    return lines;
}

// The last line, at the bottom of the pane, selected with the keyboard.
void SelectLastLine(QPlainTextEdit* box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
}

} // namespace

OcrWindow& tst_OcrWindowTextTools::Open(const QStringList& lines)
{
    OcrWindow::ShowResult(lines.join(u'\n'), QImage(), std::nullopt, 1);
    m_window = OcrWindow::CurrentInstance();
    Q_ASSERT(m_window);
    m_window->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(m_window)); }();
    Click(m_window->RadViewMerged);
    [&] { QVERIFY(m_window->IsMergedView()); }();
    return *m_window;
}

QPoint tst_OcrWindowTextTools::CursorPoint(int position) const
{
    QTextCursor cursor(m_window->TxtAllLines->document());
    cursor.setPosition(position);
    const QRect rect = m_window->TxtAllLines->cursorRect(cursor);
    return InWindow(m_window->TxtAllLines->viewport(), rect.center());
}

void tst_OcrWindowTextTools::DragSelect(int from, int to)
{
    QWindow* handle = m_window->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, CursorPoint(from));
    QTest::mouseMove(handle, CursorPoint(to));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, CursorPoint(to));
}

void tst_OcrWindowTextTools::SelectWithKeys(int from, int to)
{
    QPlainTextEdit* box = m_window->TxtAllLines;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < from; ++i)
        QTest::keyClick(box, Qt::Key_Right);
    for (int i = from; i < to; ++i)
        QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
}

QList<QWidget*> tst_OcrWindowTextTools::GrowRows() const
{
    QList<QWidget*> rows;
    for (QWidget* child : m_window->GrowMenuBody->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            rows.append(child);
    }
    return rows;
}

void tst_OcrWindowTextTools::PressRow(const QString& label)
{
    for (TextBlock* text : m_window->GrowMenuBody->findChildren<TextBlock*>()) {
        if (text->text() == label && text->isVisible()) {
            QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, InWindow(text, text->rect().center()));
            return;
        }
    }
    QFAIL(qPrintable(u"no grow menu row "_qs + label));
}

// ---- operations through the grow menu

void tst_OcrWindowTextTools::applyTextOp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("clearMenu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("toast");
    QTest::newRow("spaces") << u"a b c d x"_qs << 0 << 7 << true << u"清除空格"_qs << QString() << u"abcd x"_qs
                            << u"清除空格 · 3 处"_qs;
    QTest::newRow("nothing to clear") << u"a\tb x"_qs << 0 << 3 << true << u"清除空格"_qs << QString() << u"a\tb x"_qs
                                      << u"未发现可处理的「清除空格」内容"_qs;
    QTest::newRow("brackets") << u"a（b（c）d）e"_qs << 0 << 9 << true << u"删除括号及内容"_qs << QString()
                              << u"a（bd）e"_qs << u"删除括号及内容 · 1 处"_qs;
    QTest::newRow("curly quotes chip") << u"\"a\" \"b\""_qs << 0 << 7 << false << u"统一引号"_qs << u"弯引号  “…”"_qs
                                       << u"“a” “b”"_qs << u"统一为弯引号 · 4 处"_qs;
    QTest::newRow("lone digit comma") << u"1，000"_qs << 0 << 5 << false << u"统一标点"_qs << u"英文标点  , ."_qs
                                      << u"1，000"_qs << u"未发现可处理的「统一为英文标点」内容"_qs;
}

void tst_OcrWindowTextTools::applyTextOp()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, clearMenu);
    QFETCH(QString, entry);
    QFETCH(QString, chip);
    QFETCH(QString, expected);
    QFETCH(QString, toast);
    OcrWindow& window = Open({text});
    DragSelect(from, to);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(clearMenu ? window.BtnTtClear : window.BtnTtProof);
    QVERIFY(window.IsGrowMenuOpen());
    PressRow(entry);
    if (!chip.isEmpty())
        PressRow(chip);
    QVERIFY(!window.IsGrowMenuOpen());
    QCOMPARE(window.TxtAllLines->toPlainText(), expected);
    QCOMPARE(window.TxtToast->text(), toast);
    if (expected != text) {
        // The replaced part stays selected, in a focused box.
        const QTextCursor cursor = window.TxtAllLines->textCursor();
        QCOMPARE(cursor.selectionStart(), from);
        QCOMPARE(cursor.selectionEnd(), from + expected.size() - (text.size() - to));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), window.TxtAllLines, 20000);
    }
}

void tst_OcrWindowTextTools::applyTextOpOutsideTheEditableMergedView()
{
    OcrWindow& window = Open({u"a b"_qs});
    const TextOp spaces = &OcrTextOps::ClearSpaces;
    // Nothing selected and nothing saved.
    window.ApplyTextOp(spaces, u"清除空格"_qs);
    QCOMPARE(window.TxtToast->text(), u"请先选中文本"_qs);

    window.SetInitialViewShown(true);
    SelectWithKeys(0, 3);
    window.ApplyTextOp(spaces, u"清除空格"_qs);
    QCOMPARE(window.TxtToast->text(), u"初始结果为只读，切回「修改」可处理"_qs);
    QCOMPARE(window.TxtAllLines->toPlainText(), u"a b"_qs);
    window.SetInitialViewShown(false);

    Click(window.RadViewLines);
    window.ShowToast(u"-"_qs);
    window.ApplyTextOp(spaces, u"清除空格"_qs);
    QCOMPARE(window.TxtToast->text(), u"-"_qs);
}

void tst_OcrWindowTextTools::savedRangeIsMovedIntoTheText()
{
    OcrWindow& window = Open({u"x a b c"_qs});
    SelectWithKeys(1, 7);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(window.BtnTtClear);
    QVERIFY(window.IsGrowMenuOpen());
    // The text shrinks and the selection goes while the menu is open.
    QTextCursor cursor(window.TxtAllLines->document());
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    window.TxtAllLines->setTextCursor(QTextCursor(window.TxtAllLines->document()));
    PressRow(u"清除空格"_qs);
    // The saved six characters, moved left to end at the text's end.
    QCOMPARE(window.TxtAllLines->toPlainText(), u"abc"_qs);
    QCOMPARE(window.TxtToast->text(), u"清除空格 · 2 处"_qs);
}

// ---- floating tool bar

void tst_OcrWindowTextTools::toolbarAppearsOnReleaseBelowTheSelection()
{
    OcrWindow& window = Open({u"first line of text"_qs, u"second line"_qs});
    QWindow* handle = window.windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, CursorPoint(6));
    QTest::mouseMove(handle, CursorPoint(22));
    QVERIFY(DrainBackground());
    QVERIFY(!window.IsTextToolbarShown());
    QTest::mouseRelease(handle, Qt::LeftButton, {}, CursorPoint(22));
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);

    QTextCursor end(window.TxtAllLines->document());
    end.setPosition(22);
    const QRect last = window.TxtAllLines->cursorRect(end);
    const QPoint lastBottom =
        window.TxtAllLines->viewport()->mapTo(window.TxtContentHost, QPoint(0, last.top() + last.height()));
    const QRect bar = window.ToolbarTextTools->geometry();
    QVERIFY2(std::abs(bar.top() - (lastBottom.y() + 8)) <= 1, qPrintable(QString::number(bar.top())));
    QVERIFY(bar.left() >= 4);
    QVERIFY(bar.right() <= window.TxtContentHost->width() - 4);
}

void tst_OcrWindowTextTools::toolbarKeepsClearOfTheBottom()
{
    OcrWindow& window = Open(ManyLines());
    QPlainTextEdit* box = window.TxtAllLines;
    SelectLastLine(box);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    const QRect bar = window.ToolbarTextTools->geometry();
    QVERIFY2(bar.bottom() + 1 <= window.TxtContentHost->height() - 4, qPrintable(QString::number(bar.bottom())));
    QVERIFY(bar.top() >= 2);
}

void tst_OcrWindowTextTools::toolbarFollowsASelectionAboveTheView()
{
    OcrWindow& window = Open(ManyLines());
    QPlainTextEdit* box = window.TxtAllLines;
    SelectWithKeys(0, 4);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    // A key release asks for a new place.
    QTest::keyClick(box, Qt::Key_Shift);
    QTRY_VERIFY_WITH_TIMEOUT(window.ToolbarTextTools->geometry().top() < 0, 20000);
}

void tst_OcrWindowTextTools::escapeWithAMenuOpenClosesOnlyTheMenu()
{
    OcrWindow& window = Open({u"a b"_qs});
    SelectWithKeys(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(window.BtnTtClear);
    QVERIFY(window.IsGrowMenuOpen());
    QTest::keyClick(window.TxtAllLines, Qt::Key_Escape);
    QVERIFY(!window.IsGrowMenuOpen());
    QVERIFY(window.isVisible());
    QVERIFY(window.IsTextToolbarShown());
    // The selection is back.
    QCOMPARE(window.TxtAllLines->textCursor().selectedText(), u"a b"_qs);
}

void tst_OcrWindowTextTools::tabbingAwayHidesTheToolbar()
{
    OcrWindow& window = Open({u"a b"_qs});
    SelectWithKeys(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    window.RadViewMerged->setFocusPolicy(Qt::StrongFocus);
    window.RadViewMerged->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsTextToolbarShown(), 20000);
}

void tst_OcrWindowTextTools::tabbingAwaySoonAfterAMenuClosedKeepsIt()
{
    OcrWindow& window = Open({u"a b"_qs});
    SelectWithKeys(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(window.BtnTtClear);
    Click(window.BtnTtClear);
    QVERIFY(!window.IsGrowMenuOpen());
    QTest::mouseMove(window.windowHandle(), InWindow(window.TxtMetaTime, QPoint(2, 2)));
    QTRY_VERIFY_WITH_TIMEOUT(!window.ToolbarTextTools->underMouse(), 20000);
    g_now = g_now.addMSecs(449);
    window.RadViewMerged->setFocusPolicy(Qt::StrongFocus);
    window.RadViewMerged->setFocus(Qt::TabFocusReason);
    QVERIFY(DrainBackground());
    QVERIFY(window.IsTextToolbarShown());

    // Past the guard a focus loss hides it.
    g_now = g_now.addMSecs(1);
    window.TxtAllLines->setFocus();
    window.RadViewMerged->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(!window.IsTextToolbarShown(), 20000);
}

void tst_OcrWindowTextTools::tabbingAwayWithThePointerOnTheToolbarKeepsIt()
{
    OcrWindow& window = Open({u"a b"_qs});
    SelectWithKeys(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    QTest::mouseMove(window.windowHandle(), InWindow(window.ToolbarTextTools, QPoint(3, 3)));
    QTRY_VERIFY_WITH_TIMEOUT(window.ToolbarTextTools->underMouse(), 20000);
    window.RadViewMerged->setFocusPolicy(Qt::StrongFocus);
    window.RadViewMerged->setFocus(Qt::TabFocusReason);
    QVERIFY(DrainBackground());
    QVERIFY(window.IsTextToolbarShown());
}

// ---- grow menus

void tst_OcrWindowTextTools::clearTwiceClosesAndProofSwitches()
{
    OcrWindow& window = Open({u"a b"_qs});
    SelectWithKeys(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    QCOMPARE(window.TxtAllLines->palette().brush(QPalette::Highlight).color(),
             window.ResBrush(u"OztOcrSelectionBrush"_qs).color());
    Click(window.BtnTtClear);
    QVERIFY(window.IsGrowMenuOpen());
    QCOMPARE(window.GrowMenuAnchor(), window.BtnTtClear);
    const QPalette muted = window.TxtAllLines->palette();
    QCOMPARE(muted.brush(QPalette::Highlight).color(), window.ResBrush(u"OztOcrSelectionMutedBrush"_qs).color());
    Click(window.BtnTtClear);
    QVERIFY(!window.IsGrowMenuOpen());
    QCOMPARE(window.TxtAllLines->palette().brush(QPalette::Highlight).color(),
             window.ResBrush(u"OztOcrSelectionBrush"_qs).color());

    Click(window.BtnTtClear);
    Click(window.BtnTtProof);
    QVERIFY(window.IsGrowMenuOpen());
    QCOMPARE(window.GrowMenuAnchor(), window.BtnTtProof);
    for (QWidget* chips : window.GrowChipPanels())
        QVERIFY(chips->isHidden());
}

void tst_OcrWindowTextTools::proofMenuRowsAndChips()
{
    OcrWindow& window = Open({u"a b"_qs});
    SelectWithKeys(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(window.BtnTtProof);
    // 还原数字, the separator, then three entries with styles.
    const QList<QWidget*> rows = GrowRows();
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.at(1)->findChild<TextBlock*>(), nullptr);
    QCOMPARE(rows.at(2)->findChild<TextBlock*>()->text(), u"统一引号"_qs);
    const QList<QWidget*> chips = window.GrowChipPanels();
    QCOMPARE(chips.size(), 3);

    const auto chevronTurned = [&rows](int row) {
        return rows.at(row)->findChild<Ostrane::Controls::StyledPath*>()->Data().elementAt(0).x == 12;
    };
    PressRow(u"统一引号"_qs);
    QVERIFY(!chips.at(0)->isHidden());
    QCOMPARE(chips.at(0)->findChildren<Ostrane::Controls::StyledButton*>().size(), 3);
    QVERIFY(chevronTurned(2));
    PressRow(u"统一括号"_qs);
    QVERIFY(!chevronTurned(2));
    QVERIFY(chevronTurned(3));
    QVERIFY(chips.at(0)->isHidden());
    QVERIFY(!chips.at(1)->isHidden());
    QCOMPARE(chips.at(1)->findChildren<Ostrane::Controls::StyledButton*>().size(), 2);
    PressRow(u"统一括号"_qs);
    QVERIFY(chips.at(1)->isHidden());
    QVERIFY(window.IsGrowMenuOpen());
}

void tst_OcrWindowTextTools::chipAppliesToTheSavedRangeAndCloses()
{
    OcrWindow& window = Open({u"x 中文 (note) 中文"_qs});
    SelectWithKeys(2, 16);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(window.BtnTtProof);
    PressRow(u"统一括号"_qs);
    // The box loses its selection while the menu is open.
    window.TxtAllLines->setTextCursor(QTextCursor(window.TxtAllLines->document()));
    PressRow(u"中文括号  （ ）"_qs);
    QVERIFY(!window.IsGrowMenuOpen());
    QCOMPARE(window.TxtAllLines->toPlainText(), u"x 中文（note）中文"_qs);
    QCOMPARE(window.TxtAllLines->textCursor().selectedText(), u"中文（note）中文"_qs);
    QCOMPARE(window.TxtToast->text(), u"统一为中文括号 · 2 处"_qs);
}

void tst_OcrWindowTextTools::pressOutsideClosesTheMenu()
{
    OcrWindow& window = Open({u"a b"_qs});
    SelectWithKeys(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(window.BtnTtProof);
    PressRow(u"统一引号"_qs);
    QVERIFY(window.IsGrowMenuOpen());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, InWindow(window.TxtMetaTime, QPoint(2, 2)));
    QVERIFY(!window.IsGrowMenuOpen());
    QCOMPARE(window.TxtAllLines->textCursor().selectedText(), u"a b"_qs);
}

void tst_OcrWindowTextTools::menuOpensAboveWhenBelowIsTooSmall()
{
    OcrWindow& window = Open(ManyLines());
    QPlainTextEdit* box = window.TxtAllLines;
    SelectLastLine(box);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(window.BtnTtClear);
    QVERIFY(window.IsGrowMenuOpen());
    QVERIFY(window.IsGrowMenuAbove());
    const QRect menu = window.GrowMenuHost->geometry();
    QVERIFY(menu.bottom() < window.ToolbarTextTools->geometry().top());
    QCOMPARE(window.GrowMenuStem->BorderThickness(), QMarginsF(0, 0, 1, 1));
    // The pointer sticks out of the menu's lower edge towards its button,
    // painted in the menu's own background.
    const QRect stem = window.GrowMenuStem->geometry();
    QVERIFY(window.GrowMenuStem->isVisible());
    QVERIFY(stem.top() < menu.bottom() && stem.bottom() > menu.bottom());
    const QImage pane = window.GrowMenuHost->parentWidget()->grab().toImage();
    const qreal ratio = pane.devicePixelRatio();
    const auto at = [&](int x, int y) { return pane.pixel(qRound(x * ratio), qRound(y * ratio)); };
    const int x = stem.center().x();
    // Where it joins, the menu's border line is covered; 20 px aside it runs on.
    QCOMPARE(at(x, menu.bottom() - 1), at(x, menu.bottom() - 3));
    QVERIFY(at(x + 20, menu.bottom() - 1) != at(x + 20, menu.bottom() - 3));
    // Its outlined tip lies below the menu, where the pane shows 20 px aside.
    bool tip = false;
    for (int dy = 4; dy <= 9; ++dy)
        tip = tip || at(x, menu.bottom() + dy) != at(x + 20, menu.bottom() + dy);
    QVERIFY(tip);
}

void tst_OcrWindowTextTools::menuScrollsWhenNeitherSideFits()
{
    OcrWindow& window = Open(ManyLines());
    window.resize(window.minimumSize());
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), window.minimumSize(), 20000);
    QPlainTextEdit* box = window.TxtAllLines;
    // A line in the middle of the pane.
    const int middleLine = box->cursorForPosition(QPoint(10, box->viewport()->height() / 2)).blockNumber();
    const int start = box->document()->findBlockByNumber(middleLine).position();
    SelectWithKeys(start, start + 4);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    Click(window.BtnTtProof);
    PressRow(u"统一引号"_qs);
    const int scrollHeight = window.GrowMenuScroll->maximumHeight();
    QVERIFY2(scrollHeight >= 60 && scrollHeight < QWIDGETSIZE_MAX, qPrintable(QString::number(scrollHeight)));
    const QRect menu = window.GrowMenuHost->geometry();
    QVERIFY(menu.top() >= 6);
    QVERIFY(menu.bottom() < window.TxtContentHost->height());
}

// ---- context menu

void tst_OcrWindowTextTools::contextMenuHoldsTheTables()
{
    OcrWindow& window = Open({u"a"_qs});
    QStringList clear;
    for (QAction* action : window.MnuCtxClear->actions())
        clear.append(action->text());
    QCOMPARE(clear, (QStringList{u"清除空格"_qs, u"整理空白字符"_qs, u"清除隐藏字符"_qs, u"删除括号及内容"_qs}));
    QStringList proof;
    for (QAction* action : window.MnuCtxProof->actions())
        proof.append(action->text());
    QCOMPARE(proof, (QStringList{u"还原数字"_qs, u"统一引号"_qs, u"统一括号"_qs, u"统一标点"_qs}));
    QVERIFY(window.MnuCtxClear->minimumWidth() >= 250);
    QMenu* quotes = window.MnuCtxProof->actions().at(1)->menu();
    QVERIFY(quotes != nullptr);
    QCOMPARE(quotes->actions().at(1)->text(), u"统一为弯引号（弯引号  “…”）"_qs);
    QCOMPARE(quotes->actions().size(), 3);
    QVERIFY(!window.MnuCtxClear->actions().at(0)->icon().isNull());
    // Each entry's header shows its hint on a second line, variants too.
    for (QAction* entry : {window.MnuCtxClear->actions().at(3), window.MnuCtxProof->actions().at(1)}) {
        const std::optional<Ostrane::Themes::MenuItemHint> header = Ostrane::Themes::MenuItemHint::Of(entry);
        QVERIFY(header);
        QVERIFY(!header->Text.isEmpty());
        QCOMPARE(header->HeaderFont.weight(), QFont::DemiBold);
        QCOMPARE(header->HintFont.families().first(), u"Consolas"_qs);
        QCOMPARE(header->HintBrushKey, u"OztTextMutedBrush"_qs);
        QVERIFY(entry->toolTip() == entry->text());
    }
}

void tst_OcrWindowTextTools::contextMenuAppliesAndRestoresTheSelection()
{
    OcrWindow& window = Open({u"a（b）c"_qs});
    SelectWithKeys(0, 5);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    auto* menu = qobject_cast<QMenu*>(window.MnuCtxClear->parentWidget());
    QVERIFY(menu != nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, CursorPoint(2));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 20000);
    QAction* clearEntry = window.MnuCtxClear->menuAction();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(clearEntry).center());
    QTRY_VERIFY_WITH_TIMEOUT(window.MnuCtxClear->isVisible(), 20000);
    QAction* brackets = window.MnuCtxClear->actions().at(3);
    QTest::mouseClick(window.MnuCtxClear, Qt::LeftButton, {}, window.MnuCtxClear->actionGeometry(brackets).center());
    QTRY_COMPARE_WITH_TIMEOUT(window.TxtAllLines->toPlainText(), u"ac"_qs, 20000);
    QCOMPARE(window.TxtToast->text(), u"删除括号及内容 · 1 处"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 20000);
    QCOMPARE(window.TxtAllLines->textCursor().selectedText(), u"ac"_qs);

    // Closing the menu puts back the selection of the right press.
    SelectWithKeys(0, 1);
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, CursorPoint(1));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 20000);
    window.TxtAllLines->setTextCursor(QTextCursor(window.TxtAllLines->document()));
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 20000);
    QCOMPARE(window.TxtAllLines->textCursor().selectedText(), u"a"_qs);
}

// ---- look-ups and diagnostics

void tst_OcrWindowTextTools::resBrush_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("workspaceKey");
    QTest::newRow("card fill") << u"OcrBgBrush"_qs << u"OztCardFillBrush"_qs;
    QTest::newRow("subtle") << u"OcrDocBgBrush"_qs << u"OztSubtleBrush"_qs;
    QTest::newRow("accent") << u"OcrAccentBrush"_qs << u"OztAccentBrush"_qs;
    QTest::newRow("badge text") << u"OcrAccentTextBrush"_qs << u"OztBadgeTextBrush"_qs;
    QTest::newRow("danger") << u"OcrDangerBrush"_qs << u"OztDangerBrush"_qs;
    QTest::newRow("border") << u"OcrBorderStrongBrush"_qs << u"OztSoftBorderBrush"_qs;
    QTest::newRow("menu") << u"OcrToastBgBrush"_qs << u"OztMenuBackgroundBrush"_qs;
    QTest::newRow("text") << u"OcrTextMutedBrush"_qs << u"OztTextMutedBrush"_qs;
    QTest::newRow("ok") << u"OcrOkBrush"_qs << u"OztOcrOkBrush"_qs;
    QTest::newRow("unmapped key") << u"OztAccentBrush"_qs << u"OztAccentBrush"_qs;
}

void tst_OcrWindowTextTools::resBrush()
{
    QFETCH(QString, key);
    QFETCH(QString, workspaceKey);
    OcrWindow& window = Open({u"a"_qs});
    const std::optional<QBrush> expected = ThemeResolver::Instance().ResolveBrush(&window, workspaceKey);
    QVERIFY2(expected.has_value(), qPrintable(workspaceKey));
    QCOMPARE(window.ResBrush(key).color(), expected->color());
    QCOMPARE(window.ResBrush(u"OcrNoSuchBrush"_qs).color(), QColor::fromRgba(0xFF808080));
    QCOMPARE(window.ResRadius(u"OcrNoSuchRadius"_qs), Ostrane::Controls::CornerRadius());
}

void tst_OcrWindowTextTools::caretDiagnosticsFollowTheMenu()
{
    OcrWindow& window = Open({u"a b"_qs});
    SelectWithKeys(0, 3);
    QTRY_VERIFY_WITH_TIMEOUT(window.IsTextToolbarShown(), 20000);
    const qsizetype before = AppLogger::GetSnapshot().size();
    Click(window.BtnTtClear);
    const QStringList expected{u"[Caret-关闭时]"_qs, u"[Caret-打开后即时]"_qs};
    const auto tags = [before] {
        QStringList found;
        const QList<Ostrane::Core::LogEntry> entries = AppLogger::GetSnapshot();
        for (qsizetype i = before; i < entries.size(); ++i) {
            const QString& message = entries.at(i).Message;
            if (message.startsWith(u"[Caret-"_qs) && !message.startsWith(u"[Caret-清除]"_qs) &&
                !message.startsWith(u"[Caret-校对]"_qs))
                found.append(message.left(message.indexOf(u']') + 1));
        }
        return found;
    };
    QTRY_VERIFY_WITH_TIMEOUT(tags().size() == 4, 20000);
    const QStringList found = tags();
    QCOMPARE(found.mid(0, 2), expected);
    QVERIFY(found.contains(u"[Caret-关闭后稳定]"_qs));
    QVERIFY(found.contains(u"[Caret-打开后稳定]"_qs));
    const QList<Ostrane::Core::LogEntry> entries = AppLogger::GetSnapshot();
    bool sawChevron = false;
    for (qsizetype i = before; i < entries.size(); ++i)
        sawChevron = sawChevron || entries.at(i).Message.startsWith(u"[Caret-清除] active=True"_qs);
    QVERIFY(sawChevron);
}

void tst_OcrWindowTextTools::styledFlyoutStylesItsPresenterOnce()
{
    OcrWindow& window = Open({u"a"_qs});
    auto* flyout = new OcrWindow::StyledFlyout(&window);
    int styled = 0;
    flyout->ConfigurePresenter = [&styled](Ostrane::Controls::FlyoutPresenter* presenter) {
        presenter->setObjectName(u"styled"_qs);
        ++styled;
    };
    Ostrane::Controls::FlyoutPresenter* presenter = flyout->Surface();
    QCOMPARE(flyout->Surface(), presenter);
    QCOMPARE(styled, 1);
    QCOMPARE(presenter->objectName(), u"styled"_qs);
    QCOMPARE(flyout->Content(), presenter);
    QCOMPARE(presenter->StyleKey(), u"FlyoutPresenter"_qs);
    // One presenter: nothing inside it scrolls.
    presenter->SetContent(new QWidget);
    QVERIFY(presenter->findChildren<QAbstractScrollArea*>().isEmpty());

    // The window's flyout style gives the control radius; a press outside closes and removes it.
    flyout->OpenBelow(window.BtnCopy, QPointF(0, 0));
    QVERIFY(flyout->IsOpen());
    QCOMPARE(presenter->CornerRadius(), Ostrane::Controls::CornerRadius(12));
    const QPointer<OcrWindow::StyledFlyout> watched(flyout);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY_WITH_TIMEOUT(!watched, 20000);
}

void tst_OcrWindowTextTools::flyoutPresentersOutsideTheWindowKeepTheirOwnRadius()
{
    QWidget plain;
    Ostrane::Controls::FlyoutPresenter presenter(&plain);
    QCOMPARE(presenter.CornerRadius(), Ostrane::Controls::CornerRadius());
    QVERIFY(!Ostrane::Themes::ThemeResolver::Instance().ResolveBoxShadows(&presenter, u"OztOcrFixShadow"_qs));
}

QTEST_MAIN(tst_OcrWindowTextTools)
#include "tst_OcrWindowTextTools.moc"
