#include "windows/log/LogWindow.h"

#include "base/logging/AppLogger.h"
#include "support/RootPixels.h"
#include "themes/ApplicationPalette.h"
#include "themes/ThemeResolver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>

using Ostrane::Core::AppLogger;
using Ostrane::Themes::ApplicationPalette;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::LogWindow;

class tst_LogWindowThemeSwitch : public QObject
{
    Q_OBJECT

private slots:
    void switchRecoloursTheOpenWindow();
};

void tst_LogWindowThemeSwitch::switchRecoloursTheOpenWindow()
{
    ApplicationPalette::Follow();
    ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    for (int i = 0; i < 3; ++i)
        AppLogger::Info(QStringLiteral("theme switch row %1").arg(i));
    LogWindow::ShowLogs();
    QPointer<LogWindow> window = LogWindow::Current();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QPointer<QListView> list = window->findChild<QListView*>(u"LstLogs"_qs);
    QPointer<QLineEdit> search = window->findChild<QLineEdit*>(u"searchBox"_qs);
    QVERIFY(list && search);
    QTRY_VERIFY(list->model()->rowCount() >= 3);
    // Edited text keeps its caret and selection through a switch.
    search->setFocus();
    search->setText(u"row"_qs);
    search->setSelection(1, 2);
    const int last = list->model()->rowCount() - 1;
    list->selectionModel()->select(list->model()->index(last, 0), QItemSelectionModel::ClearAndSelect);
    list->scrollTo(list->model()->index(last, 0));

    QWidget* viewport = list->viewport();
    const QRect selected = list->visualRect(list->model()->index(last, 0));
    const QPoint inSelected(selected.right() - 30, selected.top() + 3);
    const QPoint edge(window->width() / 2, 3);
    for (const auto& [mode, dark] :
         {std::pair(u"浅色"_qs, false), std::pair(u"暗色"_qs, true), std::pair(u"浅色"_qs, false)}) {
        ThemeResolver::Instance().ApplyThemeMode(mode);
        // The window and the selected row.
        TAMRIX_WAIT_ROOT_COLOUR(window.data(), edge, QColor::fromRgba(dark ? 0xFF282828 : 0xFFF2F2F2));
        TAMRIX_WAIT_ROOT_COLOUR(viewport, inSelected,
                                ThemeResolver::Instance().BrushColorOr(viewport, u"OztSubtleBrush"_qs, Qt::red));
        QCOMPARE(search->selectionStart(), 1);
        QCOMPARE(search->selectedText(), u"ow"_qs);
    }
    QCOMPARE(LogWindow::Current(), window.data());
    window->close();
}

QTEST_MAIN(tst_LogWindowThemeSwitch)
#include "tst_LogWindowThemeSwitch.moc"
