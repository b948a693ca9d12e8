#include "SettingsWindowFixture.h"
#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledTextBox.h"
#include "controls/ToolPopup.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace SettingsWindowFixture;
using Ostrane::Controls::StyleClasses;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

const QString FlashClass = u"searchMatchFlash"_qs;

bool Keys(const QString& keys)
{
    return Tamrix::Test::RunXdotool({u"key"_qs, u"--delay"_qs, u"30"_qs, keys});
}

bool Type(const QString& text)
{
    return Tamrix::Test::RunXdotool({u"type"_qs, u"--delay"_qs, u"30"_qs, text});
}

SettingsWindow::Environment Quiet(std::function<void(int, QObject*, std::function<void()>)> delay = {})
{
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    environment.SystemMotionEnabled = [] { return false; };
    environment.Delay = std::move(delay);
    return environment;
}

QString CurrentResultId(const SettingsWindow& window, int at)
{
    return window.SearchIndex().at(window.SearchResults().at(at)).Id;
}

} // namespace

// The settings search typed with real keys into a shown window.
class tst_SettingsSearchDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init() { SeedSettings(); }
    void keysMoveThroughTheResults();
    void enterJumpsToTheSettingRow();
    void aNewerPickTakesTheFlash();
    void notFoundAndSpacesOnly();
    void updateEntryOpensTheAboutPage();

private:
    std::unique_ptr<SettingsWindow> Open(SettingsWindow::Environment environment)
    {
        auto window = std::make_unique<SettingsWindow>(false, SettingsPage::Basic, true, std::move(environment));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        window->activateWindow();
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 10000))
            return nullptr;
        // The user clicks into the search box. The move waits for no motion
        // event: a pointer already there (the last test's window) sends none.
        QWidget* box = window->Ui().TxtSearchBox;
        const QPoint point = box->mapToGlobal(box->rect().center());
        Tamrix::Test::RunXdotool(
            {u"mousemove"_qs, QString::number(point.x()), QString::number(point.y()), u"click"_qs, u"1"_qs});
        if (!QTest::qWaitFor([box] { return box->hasFocus(); }, 10000))
            return nullptr;
        return window;
    }
};

void tst_SettingsSearchDesktop::keysMoveThroughTheResults()
{
    auto window = Open(Quiet());
    QVERIFY(window);
    QTRY_VERIFY(window->Ui().TxtSearchBox->hasFocus());
    QVERIFY(Type(u"shu"_qs));
    QTRY_COMPARE(window->Ui().TxtSearchBox->text(), u"shu"_qs);
    const int count = int(window->SearchResults().size());
    QVERIFY(count > 2);
    QCOMPARE(CurrentResultId(*window, 0), u"interact.sticker_dblclick"_qs);
    QCOMPARE(window->SearchHeaderText(), QStringLiteral("1 / %1  ·  ↑↓ 选择  ↵ 跳转  Esc 关闭").arg(count));
    // The list is a child of the window: the box keeps the keyboard.
    Ostrane::Controls::ToolPopup* popup = window->Ui().SearchResultPopup;
    QVERIFY(popup->IsOpen());
    QVERIFY(!popup->Host()->isWindow());
    QVERIFY(window->Ui().SearchScrim->isVisible());
    QVERIFY(StyleClasses::Has(window->SearchResultRow(0), u"sel"_qs));

    QVERIFY(Keys(u"Up"_qs));
    QTRY_COMPARE(window->SelectedResult(), count - 1);
    QVERIFY(StyleClasses::Has(window->SearchResultRow(count - 1), u"sel"_qs));
    QVERIFY(!StyleClasses::Has(window->SearchResultRow(0), u"sel"_qs));
    QCOMPARE(window->SearchHeaderText().left(QString::number(count).size() * 2 + 3),
             QStringLiteral("%1 / %1").arg(count));
    QVERIFY(Keys(u"Down"_qs));
    QTRY_COMPARE(window->SelectedResult(), 0);
    QVERIFY(Keys(u"Down"_qs));
    QTRY_COMPARE(window->SelectedResult(), 1);

    QVERIFY(Keys(u"Escape"_qs));
    QTRY_VERIFY(window->Ui().TxtSearchBox->text().isEmpty());
    QVERIFY(window->SearchResults().isEmpty());
    QCOMPARE(window->SelectedResult(), -1);
    QVERIFY(!popup->IsOpen());
    QTRY_VERIFY(!window->Ui().SearchScrim->isVisible());
    QVERIFY(!window->Ui().TxtSearchBox->hasFocus());
}

void tst_SettingsSearchDesktop::enterJumpsToTheSettingRow()
{
    auto window = Open(Quiet());
    QVERIFY(window);
    QTRY_VERIFY(window->Ui().TxtSearchBox->hasFocus());
    QCOMPARE(window->ActionsLoads(), 0);
    // The search opens a page not built yet.
    QVERIFY(!window->PageBuilt(SettingsPage::Actions));
    QVERIFY(Type(u"quanju"_qs));
    QTRY_COMPARE(window->Ui().TxtSearchBox->text(), u"quanju"_qs);
    QCOMPARE(CurrentResultId(*window, 0), u"actions.global"_qs);
    QVERIFY(Keys(u"Return"_qs));

    QTRY_VERIFY(window->PageBuilt(SettingsPage::Actions));
    QWidget* list = window->Control(u"ActionListPanel"_qs);
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(window->FlashCarrier() == list, 10000);
    QVERIFY(StyleClasses::Has(list, FlashClass));
    QVERIFY(!window->Ui().SearchResultPopup->IsOpen());
    QCOMPARE(window->CurrentPage(), SettingsPage::Actions);
    QCOMPARE(window->ActionsLoads(), 1);
    QVERIFY(window->Control<QAbstractButton>(u"RadActionTabGlobal"_qs)->isChecked());
    QScrollArea* scroll = window->MainScrollViewer();
    const int top = list->mapTo(scroll->widget(), QPoint(0, 0)).y();
    QVERIFY(top > 60);
    QCOMPARE(scroll->verticalScrollBar()->value(), std::min(top - 60, scroll->verticalScrollBar()->maximum()));
    if (scroll->verticalScrollBar()->value() == top - 60)
        QCOMPARE(list->mapTo(scroll->viewport(), QPoint(0, 0)).y(), 60);
    QVERIFY(!window->ProgrammaticScroll());
    // The flash ends by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!StyleClasses::Has(list, FlashClass), 10000);
    QVERIFY(!window->FlashCarrier());
}

void tst_SettingsSearchDesktop::aNewerPickTakesTheFlash()
{
    ManualDelay delay;
    auto window = Open(Quiet(delay.AsDelay()));
    QVERIFY(window);
    QTRY_VERIFY(window->Ui().TxtSearchBox->hasFocus());
    const auto pick = [&](const QString& query) {
        QVERIFY(Keys(u"ctrl+a"_qs));
        QVERIFY(Type(query));
        QTRY_COMPARE(window->Ui().TxtSearchBox->text(), query);
        const qsizetype before = delay.Count();
        QVERIFY(Keys(u"Return"_qs));
        // The wait for the page, then the one after the scroll.
        QTRY_COMPARE(delay.Count(), before + 1);
        QTRY_VERIFY(!window->ProgrammaticScroll());
        QVERIFY(delay.Fire(delay.Count() - 1));
        QCOMPARE(delay.Count(), before + 1);
        QVERIFY(delay.Fire(delay.Count() - 1));
    };
    pick(u"zhuti"_qs);
    QWidget* first = window->FlashCarrier();
    QVERIFY(first);
    QVERIFY(first->isAncestorOf(window->Control(u"RadThemeLight"_qs)));
    QVERIFY(StyleClasses::Has(first, FlashClass));
    const qsizetype firstFlashWait = delay.Count() - 1;

    pick(u"kaiji"_qs);
    QWidget* second = window->FlashCarrier();
    QVERIFY(second && second != first);
    QVERIFY(second->isAncestorOf(window->Control(u"RadRunOnStartupOff"_qs)));
    QVERIFY(!StyleClasses::Has(first, FlashClass));
    QVERIFY(StyleClasses::Has(second, FlashClass));
    // The first flash's end comes and leaves the second alone.
    QVERIFY(delay.Fire(firstFlashWait));
    QVERIFY(StyleClasses::Has(second, FlashClass));
    QCOMPARE(window->FlashCarrier(), second);
    delay.FireAll();
    QVERIFY(!StyleClasses::Has(second, FlashClass));
    QVERIFY(!window->FlashCarrier());
}

void tst_SettingsSearchDesktop::notFoundAndSpacesOnly()
{
    auto window = Open(Quiet());
    QVERIFY(window);
    QTRY_VERIFY(window->Ui().TxtSearchBox->hasFocus());
    QVERIFY(Type(u"theme "_qs));
    QTRY_COMPARE(window->Ui().TxtSearchBox->text(), u"theme "_qs);
    QVERIFY(!window->SearchResults().isEmpty());
    // The X server here has no input method for Chinese: the text goes in
    // as the commit an input method sends.
    QInputMethodEvent commit;
    commit.setCommitString(u"录屏"_qs);
    QApplication::sendEvent(window->Ui().TxtSearchBox, &commit);
    QTRY_COMPARE(window->Ui().TxtSearchBox->text(), u"theme 录屏"_qs);
    QVERIFY(window->SearchResults().isEmpty());
    QVERIFY(window->Ui().SearchResultPopup->IsOpen());
    QCOMPARE(window->SearchHeaderText(), u"未找到相关设置 · 换个关键词试试（支持拼音简拼，如 zt→主题）"_qs);
    // Enter with nothing found goes nowhere.
    QVERIFY(Keys(u"Return"_qs));
    QCOMPARE(window->CurrentPage(), SettingsPage::Basic);

    QVERIFY(Keys(u"ctrl+a"_qs));
    QVERIFY(Type(u"zt"_qs));
    QTRY_VERIFY(!window->SearchResults().isEmpty());
    QVERIFY(Keys(u"ctrl+a"_qs));
    QVERIFY(Type(u"   "_qs));
    QTRY_COMPARE(window->Ui().TxtSearchBox->text(), u"   "_qs);
    QVERIFY(window->SearchResults().isEmpty());
    QVERIFY(window->SearchTerms().isEmpty());
    QVERIFY(!window->Ui().SearchResultPopup->IsOpen());
}

void tst_SettingsSearchDesktop::updateEntryOpensTheAboutPage()
{
    auto window = Open(Quiet());
    QVERIFY(window);
    QTRY_VERIFY(window->Ui().TxtSearchBox->hasFocus());
    QVERIFY(Type(u"gengxin"_qs));
    QTRY_COMPARE(window->Ui().TxtSearchBox->text(), u"gengxin"_qs);
    QCOMPARE(CurrentResultId(*window, 0), u"basic.update"_qs);
    QVERIFY(Keys(u"Return"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(window->FlashCarrier(), 10000);
    QCOMPARE(window->CurrentPage(), SettingsPage::About);
    QVERIFY(window->FlashCarrier()->isVisible());
    QWidget* radio = window->Control(u"RadCheckUpdateOff"_qs);
    QVERIFY(window->FlashCarrier() == radio || window->FlashCarrier()->isAncestorOf(radio));
}

QTEST_MAIN(tst_SettingsSearchDesktop)
#include "tst_SettingsSearchDesktop.moc"
