#include "SettingsWindowFixture.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

using namespace SettingsWindowFixture;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;

namespace {

// Clicks the middle of widget on the X server, as a user's pointer does.
bool ClickOn(QWidget* widget)
{
    const QPoint point = widget->mapToGlobal(widget->rect().center());
    return Tamrix::Test::RunXdotool(
        {u"mousemove"_qs, u"--sync"_qs, QString::number(point.x()), QString::number(point.y()), u"click"_qs, u"1"_qs});
}

SettingsWindow::Environment DesktopEnvironment()
{
    SettingsWindow::Environment environment;
    environment.ApplyThemeVariant = [] {};
    return environment;
}

} // namespace

// The settings window on a desktop with a window manager, driven by real
// pointer and key input.
class tst_SettingsWindowDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init() { SeedSettings(); }
    void clicksAndTypingSaveAtOnce();
    void fitsTheWorkArea();
};

void tst_SettingsWindowDesktop::clicksAndTypingSaveAtOnce()
{
    SettingsWindow window(false, SettingsPage::Basic, true, DesktopEnvironment());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &window);
    QTRY_VERIFY(!window.ProgrammaticScroll());

    // A radio.
    QAbstractButton* copyOff = window.Control<QAbstractButton>(u"RadCopyToClipboardOff"_qs);
    QVERIFY(Tamrix::Test::ScrollIntoViewAndClick(&window, u"RadCopyToClipboardOff"_qs));
    QTRY_VERIFY(copyOff->isChecked());
    QTRY_VERIFY(HasLine(u"CopyToClipboardAfterSave=False"_qs));

    // Typing into a box saves when the user clicks elsewhere.
    QLineEdit* name = window.Control<QLineEdit>(u"TxtFileNameTemplate"_qs);
    QVERIFY(Tamrix::Test::ScrollIntoViewAndClick(&window, u"TxtFileNameTemplate"_qs));
    QTRY_VERIFY(name->hasFocus());
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"ctrl+a"_qs}));
    QVERIFY(Tamrix::Test::RunXdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"Shot_{HHmm}"_qs}));
    QTRY_COMPARE(name->text(), u"Shot_{HHmm}"_qs);
    QVERIFY(!HasLine(u"FileNameTemplate=Shot_{HHmm}"_qs));
    QVERIFY(ClickOn(window.Control(u"TxtPageBreadcrumb"_qs)));
    QTRY_VERIFY(!name->hasFocus());
    QTRY_VERIFY(HasLine(u"FileNameTemplate=Shot_{HHmm}"_qs));

    // Another page through the sidebar.
    QVERIFY(ClickOn(window.Control(u"BtnNavTranslate"_qs)));
    QTRY_COMPARE(window.CurrentPage(), SettingsPage::Translate);
    QCOMPARE(window.Control<QLabel>(u"TxtPageBreadcrumb"_qs)->text(), u"OCR 与翻译"_qs);
    QTRY_VERIFY(!window.ProgrammaticScroll());
    QAbstractButton* clipboard = window.Control<QAbstractButton>(u"RadOcrOutputClipboard"_qs);
    QVERIFY(ClickOn(clipboard));
    QTRY_VERIFY(HasLine(u"OcrOutputMode=Clipboard"_qs));

    // What the file says is what a new window shows.
    window.close();
    SettingsWindow reopened(false, std::nullopt, true, DesktopEnvironment());
    BuildEveryPage(reopened);
    QVERIFY(reopened.Control<QAbstractButton>(u"RadCopyToClipboardOff"_qs)->isChecked());
    QCOMPARE(reopened.Control<QLineEdit>(u"TxtFileNameTemplate"_qs)->text(), u"Shot_{HHmm}"_qs);
    QVERIFY(reopened.Control<QAbstractButton>(u"RadOcrOutputClipboard"_qs)->isChecked());
}

void tst_SettingsWindowDesktop::fitsTheWorkArea()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(area.size(), QSize(1280, 800));
    SettingsWindow window(false, std::nullopt, true, DesktopEnvironment());
    // The default size fits and stays where it is.
    window.move(40, 20);
    const QSize fitting = window.size();
    window.FitWindowToScreen();
    QCOMPARE(window.size(), fitting);
    QCOMPARE(window.pos(), QPoint(40, 20));

    window.resize(1500, 1000);
    window.FitWindowToScreen();
    QCOMPARE(window.size(), QSize(1256, 776));
    QCOMPARE(window.pos(), QPoint(12, 12));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.frameGeometry(), QRect(12, 12, 1256, 776));
}

QTEST_MAIN(tst_SettingsWindowDesktop)
#include "tst_SettingsWindowDesktop.moc"
