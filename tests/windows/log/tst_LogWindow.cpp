#include "windows/log/LogWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledComboBox.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using Ostrane::Core::AppLogger;
using Ostrane::Core::LogEntry;
using Ostrane::Windows::LogWindow;
using Ostrane::Windows::StickerToastWindow;

namespace {

template<typename T> T* Child(const QString& name)
{
    LogWindow* window = LogWindow::Current();
    return window ? window->findChild<T*>(name) : nullptr;
}

QStringList ShownMessages()
{
    QStringList messages;
    const QAbstractItemModel* model = Child<QListView>(u"LstLogs"_qs)->model();
    for (int row = 0; row < model->rowCount(); ++row)
        messages.append(model->index(row, 0).data().toString());
    return messages;
}

void FireTimer(const QString& name)
{
    QTimer* timer = Child<QTimer>(name);
    QVERIFY(timer);
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

void Search(const QString& text)
{
    Child<QLineEdit>(u"searchBox"_qs)->setText(text);
    QTimer* delay = Child<QTimer>(u"searchDelayTimer"_qs);
    QVERIFY(delay->isActive());
    QCOMPARE(delay->interval(), 200);
    FireTimer(u"searchDelayTimer"_qs);
}

bool ToastShown(const QString& text)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* toast = qobject_cast<StickerToastWindow*>(widget);
        if (toast && toast->isVisible() && toast->Text() == text)
            return true;
    }
    return false;
}

// Answers the next modal file dialog once it is up.
void OnNextFileDialog(std::function<void(QFileDialog*)> answer)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            answer(dialog);
        }
    });
    poll->start(10);
}

// Types the name the way a user would; selectFile races the dialog's folder model.
void ChooseFile(QFileDialog* dialog, const QString& path)
{
    auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_qs);
    QVERIFY(name);
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();
}

QList<LogEntry> EntriesWith(const QString& token)
{
    QList<LogEntry> found;
    for (const LogEntry& entry : AppLogger::GetSnapshot()) {
        if (entry.Message.contains(token))
            found.append(entry);
    }
    return found;
}

} // namespace

class tst_LogWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layoutAndTexts();
    void fieldsTakeTheWorkspaceTemplates();
    void singleInstanceAndEscape();
    void filters_data();
    void filters();
    void copyAndExport();
    void exportFailureIsLogged();
    void nothingShownNothingDone();
    void fullLogStillFollowsAndClearKeepsCount(); // fills the log
};

void tst_LogWindow::init()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<StickerToastWindow*>(widget))
            widget->close();
    }
    LogWindow::ShowLogs();
    QVERIFY(LogWindow::Current());
}

void tst_LogWindow::cleanup()
{
    if (LogWindow* window = LogWindow::Current())
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The search box and level filter draw the workspace field and drop-down
// from the window's colours, not the application's.
void tst_LogWindow::fieldsTakeTheWorkspaceTemplates()
{
    LogWindow* window = LogWindow::Current();
    auto* search = Child<Ostrane::Controls::StyledTextBox>(u"searchBox"_qs);
    auto* level = Child<Ostrane::Controls::StyledComboBox>(u"levelFilter"_qs);
    QVERIFY(search && level);
    const auto& resolver = Ostrane::Themes::ThemeResolver::Instance();
    const QColor field = resolver.BrushColorOr(window, u"OztInputBgBrush"_qs, Qt::red);
    QVERIFY(field != resolver.ResolveBrush(u"OztInputBgBrush"_qs, resolver.ActualVariant())->color());
    QCOMPARE(search->Background().color(), field);
    // The workspace watermark is at half opacity.
    const QColor muted = resolver.BrushColorOr(window, u"OztTextMutedBrush"_qs, Qt::red);
    QVERIFY(qAbs(search->WatermarkColor().alphaF() - muted.alphaF() * 0.5) < 0.01);
    QVERIFY(level->IsTemplated());
    QCOMPARE(level->Background().color(), resolver.BrushColorOr(window, u"OztComboBoxBgBrush"_qs, Qt::red));
    QVERIFY(level->Background().color() !=
            resolver.ResolveBrush(u"OztComboBoxBgBrush"_qs, resolver.ActualVariant())->color());
}

void tst_LogWindow::layoutAndTexts()
{
    LogWindow* window = LogWindow::Current();
    QCOMPARE(window->windowTitle(), u"运行日志 - Tamrix"_qs);
    QCOMPARE(window->size(), QSize(920, 620));
    QCOMPARE(window->minimumSize(), QSize(720, 440));
    QCOMPARE(Child<QLabel>(u"titleText"_qs)->text(), u"运行日志"_qs);
    QCOMPARE(Child<QToolButton>(u"minimizeButton"_qs)->toolTip(), u"最小化"_qs);
    auto* close = Child<QAbstractButton>(u"closeButton"_qs);
    QCOMPARE(close->toolTip(), u"关闭 (Esc)"_qs);
    // A workspace title-bar close button with its cross directly inside.
    QVERIFY(Ostrane::Controls::StyleClasses::Has(close, u"titleBarBtn"_qs));
    QVERIFY(Ostrane::Controls::StyleClasses::Has(close, u"closeBtn"_qs));
    auto* cross = close->findChild<Ostrane::Controls::StyledPath*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(cross && Ostrane::Controls::StyleClasses::Has(cross, u"workspaceIcon"_qs));
    // The footer lines are field hints: the tertiary text and its line height.
    for (const char* name : {"countLine", "modeLine"}) {
        auto* line = Child<Ostrane::Controls::TextBlock>(QString::fromLatin1(name));
        QVERIFY(Ostrane::Controls::StyleClasses::Has(line, u"fieldHint"_qs));
        QCOMPARE(line->ResolvedForeground(),
                 Ostrane::Themes::ThemeResolver::Instance().BrushColorOr(line, u"OztTextTertiaryBrush"_qs, Qt::red));
        QCOMPARE(Ostrane::Controls::StyleValues(line, u"TextBlock"_qs).NumberOr(u"LineHeight"_qs, 0), 19.0);
    }

    const QComboBox* level = Child<QComboBox>(u"levelFilter"_qs);
    QStringList levels;
    for (int i = 0; i < level->count(); ++i)
        levels.append(level->itemText(i));
    QCOMPARE(levels, (QStringList{u"全部"_qs, u"信息"_qs, u"警告"_qs, u"错误"_qs}));
    QCOMPARE(level->currentIndex(), 0);
    QCOMPARE(Child<QLineEdit>(u"searchBox"_qs)->placeholderText(), u"搜索日志内容…"_qs);
    const QCheckBox* follow = Child<QCheckBox>(u"ChkAutoScroll"_qs);
    QCOMPARE(follow->text(), u"滚动至最新"_qs);
    QVERIFY(follow->isChecked());
    QCOMPARE(follow->toolTip(), u"有新日志进入时自动定位到底部"_qs);

    const QList<std::pair<QString, QStringList>> buttons{
        {u"copyButton"_qs, {u"复制"_qs, u"将当前过滤显示的日志复制到剪贴板"_qs}},
        {u"exportButton"_qs, {u"导出"_qs, u"将当前过滤显示的日志保存为 txt 文件"_qs}},
        {u"openFolderButton"_qs, {u"打开文件夹"_qs, u"在文件资源管理器中定位日志文件"_qs}},
        {u"clearButton"_qs, {u"清空"_qs, u"清空当前日志界面（重新打开或点击刷新可恢复）"_qs}},
    };
    for (const auto& [name, texts] : buttons) {
        const QPushButton* button = Child<QPushButton>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), texts[0]);
        QCOMPARE(button->toolTip(), texts[1]);
        QCOMPARE(button->isVisible(), name != u"openFolderButton"_qs);
    }

    QCOMPARE(Child<QLabel>(u"modeLine"_qs)->text(), u"模式：仅内存缓存（Release 构建）"_qs);
    const QString count = Child<QLabel>(u"countLine"_qs)->text();
    QVERIFY2(QRegularExpression(u"^本次运行共 \\d+ 条记录 · 当前显示 \\d+ 条$"_qs).match(count).hasMatch(),
             qPrintable(count));
    const QTimer* poll = Child<QTimer>(u"pollTimer"_qs);
    QVERIFY(poll->isActive());
    QCOMPARE(poll->interval(), 1500);
}

void tst_LogWindow::singleInstanceAndEscape()
{
    LogWindow* first = LogWindow::Current();
    LogWindow::ShowLogs();
    QCOMPARE(LogWindow::Current(), first);
    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        windows += qobject_cast<LogWindow*>(widget) && widget->isVisible() ? 1 : 0;
    QCOMPARE(windows, 1);

    QVERIFY(QTest::qWaitForWindowActive(first));
    QTest::keyClick(Child<QLineEdit>(u"searchBox"_qs), Qt::Key_Escape);
    QVERIFY(!LogWindow::Current());
    QVERIFY(!first->isVisible());

    AppLogger::Info(u"reopen-probe written while closed"_qs);
    LogWindow::ShowLogs();
    QVERIFY(LogWindow::Current());
    QVERIFY(LogWindow::Current() != first || !first->isVisible());
    QCOMPARE(ShownMessages().constLast(), u"reopen-probe written while closed"_qs);
}

void tst_LogWindow::filters_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");

    AppLogger::Write(u"INFO"_qs, u"fx-alpha started"_qs);
    AppLogger::Write(u"DEBUG"_qs, u"fx-beta detail"_qs);
    AppLogger::Write(u"WARN"_qs, u"fx-gamma caution"_qs);
    AppLogger::Write(u"ERROR"_qs, u"fx-delta failure"_qs);
    AppLogger::Write(u"warn"_qs, u"fx-epsilon lower-case level"_qs);

    const QStringList all{u"fx-alpha started"_qs, u"fx-beta detail"_qs, u"fx-gamma caution"_qs, u"fx-delta failure"_qs,
                          u"fx-epsilon lower-case level"_qs};
    QTest::newRow("all") << 0 << u"fx-"_qs << all;
    QTest::newRow("info shows debug too") << 1 << u"fx-"_qs << QStringList{all[0], all[1]};
    QTest::newRow("warn, any case") << 2 << u"fx-"_qs << QStringList{all[2], all[4]};
    QTest::newRow("error") << 3 << u"fx-"_qs << QStringList{all[3]};
    QTest::newRow("search trimmed, any case") << 0 << u"  FX-ALPHA  "_qs << QStringList{all[0]};
    QTest::newRow("no match") << 0 << u"fx-none"_qs << QStringList{};
}

void tst_LogWindow::filters()
{
    QFETCH(int, level);
    QFETCH(QString, search);
    QFETCH(QStringList, shown);

    Search(search);
    Child<QComboBox>(u"levelFilter"_qs)->setCurrentIndex(level);
    QCOMPARE(ShownMessages(), shown);
    QCOMPARE(Child<QStackedWidget>(u"listStack"_qs)->currentWidget() == Child<QLabel>(u"emptyText"_qs),
             shown.isEmpty());
    QVERIFY(Child<QLabel>(u"countLine"_qs)
                ->text()
                .endsWith(u" · 当前显示 "_qs + QString::number(shown.size()) + u" 条"_qs));
}

void tst_LogWindow::copyAndExport()
{
    AppLogger::Info(u"fx-export first"_qs);
    AppLogger::Error(u"fx-export second line\r\ncontinued"_qs);
    Search(u"fx-export"_qs);
    const QList<LogEntry> entries = EntriesWith(u"fx-export"_qs);
    QCOMPARE(entries.size(), 2);
    const QByteArray lines = (entries[0].ToLine() + u"\r\n"_qs + entries[1].ToLine() + u"\r\n"_qs).toUtf8();

    QTest::mouseClick(Child<QPushButton>(u"copyButton"_qs), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text().toUtf8(), lines);
    QVERIFY(ToastShown(u"已将日志复制到剪贴板"_qs));

    const QString target = Tamrix::Test::ScratchPath(u"home/exported"_qs);
    QString suggested;
    OnNextFileDialog([&](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), u"导出运行日志"_qs);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->defaultSuffix(), u"txt"_qs);
        QCOMPARE(dialog->nameFilters(), QStringList{u"文本文件 (*.txt)"_qs});
        suggested = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        ChooseFile(dialog, target);
    });
    QTest::mouseClick(Child<QPushButton>(u"exportButton"_qs), Qt::LeftButton);
    QTRY_VERIFY(ToastShown(u"日志已成功导出"_qs));
    QVERIFY2(QRegularExpression(u"^Tamrix_Log_\\d{8}_\\d{6}\\.txt$"_qs).match(suggested).hasMatch(),
             qPrintable(suggested));

    QFile exported(target + u".txt"_qs);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QCOMPARE(exported.readAll(), QByteArray("\xEF\xBB\xBF") + lines);
    QVERIFY(ToastShown(u"日志已成功导出"_qs));
}

void tst_LogWindow::exportFailureIsLogged()
{
    AppLogger::Info(u"fx-failing export"_qs);
    Search(u"fx-failing"_qs);
    // A folder where no file can be created, not even by root.
    const QString target = u"/proc/self/tamrix-log.txt"_qs;
    OnNextFileDialog([&](QFileDialog* dialog) { ChooseFile(dialog, target); });
    const Tamrix::Test::LogWatch log;
    QTest::mouseClick(Child<QPushButton>(u"exportButton"_qs), Qt::LeftButton);
    QTRY_VERIFY(!log.Entries().isEmpty());
    const QList<LogEntry> after = log.Entries();
    QCOMPARE(after.constFirst().Level, u"ERROR"_qs);
    QVERIFY2(after.constFirst().Message.startsWith(u"LogWindow.OnLogExportClick 导出失败\r\n"_qs),
             qPrintable(after.constFirst().Message));
    QVERIFY(!ToastShown(u"日志已成功导出"_qs));
    QVERIFY(!QFile::exists(target));
}

void tst_LogWindow::nothingShownNothingDone()
{
    Search(u"fx-nothing-matches-this"_qs);
    QApplication::clipboard()->setText(u"untouched"_qs);
    bool dialogOpened = false;
    OnNextFileDialog([&](QFileDialog* dialog) {
        dialogOpened = true;
        dialog->reject();
    });
    QTest::mouseClick(Child<QPushButton>(u"copyButton"_qs), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(u"exportButton"_qs), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::clipboard()->text(), u"untouched"_qs);
    QVERIFY(!dialogOpened);
    QVERIFY(!ToastShown(u"已将日志复制到剪贴板"_qs));
    for (QTimer* poll : qApp->findChildren<QTimer*>())
        delete poll; // the unused dialog watcher
}

void tst_LogWindow::fullLogStillFollowsAndClearKeepsCount()
{
    for (int i = 0; i < AppLogger::MaxEntries; ++i)
        AppLogger::Info(u"filler "_qs + QString::number(i));
    FireTimer(u"pollTimer"_qs); // the taken-in entry is gone: full reload
    QCOMPARE(ShownMessages().size(), AppLogger::MaxEntries);

    AppLogger::Warn(u"fx-late arrival"_qs);
    FireTimer(u"pollTimer"_qs);
    QCOMPARE(ShownMessages().constLast(), u"fx-late arrival"_qs);
    QCOMPARE(ShownMessages().size(), AppLogger::MaxEntries + 1); // dropped entries stay until a full reload
    QCOMPARE(Child<QLabel>(u"countLine"_qs)->text(), u"本次运行共 2000 条记录 · 当前显示 2001 条"_qs);

    QTest::mouseClick(Child<QPushButton>(u"clearButton"_qs), Qt::LeftButton);
    QVERIFY(ShownMessages().isEmpty());
    QVERIFY(Child<QStackedWidget>(u"listStack"_qs)->currentWidget() == Child<QLabel>(u"emptyText"_qs));
    QCOMPARE(Child<QLabel>(u"countLine"_qs)->text(), u"本次运行共 2000 条记录 · 当前显示 0 条"_qs);
    QVERIFY(ToastShown(u"已清空当前日志界面"_qs));

    AppLogger::Info(u"fx-after clear"_qs);
    FireTimer(u"pollTimer"_qs);
    QCOMPARE(ShownMessages(), QStringList{u"fx-after clear"_qs});
    QCOMPARE(Child<QLabel>(u"countLine"_qs)->text(), u"本次运行共 2000 条记录 · 当前显示 1 条"_qs);

    Child<QComboBox>(u"levelFilter"_qs)->setCurrentIndex(2); // a filter change shows the log again
    QVERIFY(ShownMessages().contains(u"fx-late arrival"_qs));
}

QTEST_MAIN(tst_LogWindow)
#include "tst_LogWindow.moc"
