#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSyncTestSupport.h"
#include "core/cloudsync/WebDavStore.h"
#include "core/settings/AppSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualSyncClock.h"
#include "support/TestSupport.h"
#include "support/WidgetClicks.h"
#include "windows/cloudsync/CloudVersionRowDelegate.h"
#include "windows/cloudsync/CloudVersionsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <QCoroSignal>

#include <memory>

using namespace Ostrane::Core::CloudSync;
using Ostrane::Core::AppSettings;
using Ostrane::Windows::CloudVersionsWindow;
using Tamrix::Test::ClickInWindow;
using Tamrix::Test::CloudSync::Store;

namespace {

// Holds an apply until the test lets it go.
class ApplyGate : public QObject
{
    Q_OBJECT

public:
    bool Holding = false;
    int Applies = 0;
    void Release() { emit Released(); }

signals:
    void Released();
};

// The window re-centres itself as its list fills, and the window manager may
// leave the toolkit a stale position: clicks go relative to the X window.
bool Click(QWidget* widget)
{
    return ClickInWindow(widget, widget->rect().center());
}

bool ClickRow(QListWidget* list, int row, int button = 1)
{
    return ClickInWindow(list->viewport(), list->visualItemRect(list->item(row)).center(), 1, button);
}

// Counts the Escape presses the application receives.
class EscapeCount : public QObject
{
public:
    int Escapes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++Escapes;
        return false;
    }
};

// Opens the window and notes when the wait for it ends; the arguments live
// in the coroutine's frame, and so does the note, as a wait may end after
// its test.
QCoro::Task<void> ShowAndNote(CloudAutoSyncService* service, QWidget* owner, std::shared_ptr<bool> closed)
{
    co_await CloudVersionsWindow::ShowAsync(service, {}, owner);
    *closed = true;
}

// Shows owner, opens the window over it and waits until both are on screen;
// null when the window did not appear.
CloudVersionsWindow* OpenOver(QWidget& owner, CloudAutoSyncService* service, const std::shared_ptr<bool>& closed)
{
    owner.show();
    if (!QTest::qWaitForWindowExposed(&owner))
        return nullptr;
    ShowAndNote(service, &owner, closed);
    auto* window = owner.findChild<CloudVersionsWindow*>();
    return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// Automatic sync to the store's folder.
bool UseStore(const Store& store)
{
    auto settings = AppSettings::Current();
    settings->CloudAutoSync = true;
    settings->CloudSyncProvider = u"webdav"_qs;
    settings->WebDavUrl = store.Server.Url(u"/sync"_qs).toString();
    settings->WebDavUsername = store.Server.User();
    settings->WebDavPassword = store.Server.Password();
    return settings->Save();
}

Ostrane::Windows::CloudVersionLine LineAt(QListWidget* list, int row)
{
    return list->item(row)->data(Ostrane::Windows::CloudVersionLine::Role).value<Ostrane::Windows::CloudVersionLine>();
}

// The texts a table line shows, in order.
QStringList LineTexts(QListWidget* list, int row)
{
    return LineAt(list, row).Texts();
}

// Whether the line's bottom pixel row is painted apart from the one above
// it: the border between lines, which the last line has not.
bool BottomBorderPainted(QListWidget* list, int row)
{
    // Asking for the place lays the lines out, should that still wait.
    const QRect line = list->visualItemRect(list->item(row));
    const QImage painted = list->viewport()->grab().toImage();
    const int x = line.center().x();
    return painted.pixel(x, line.bottom()) != painted.pixel(x, line.bottom() - 1);
}

} // namespace

class tst_CloudVersionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void diffCellsCountSettingsAndCompareSections();
    void everyVersionIsShownAndTheChosenOneApplied();
    void withoutServiceNothingCanBeChosen();
    void aServerThatNeverAnswersEndsInATimeOut();
    void theOldestOfManyVersionsIsReachedFromTheKeyboard();
    void byTheScreenEdgeItStaysOnScreenAndAMoveByHandEndsTheCentring();
};

void tst_CloudVersionsWindow::diffCellsCountSettingsAndCompareSections()
{
    const CloudSnapshot local({u"ThemeMode=暗色\nHistoryLimit=20\nKeep=1\n"_qs, {}, {}, {}}, true);
    const CloudSnapshot cloud({u"ThemeMode=浅色\nHistoryLimit=21\nKeep=1\nExtra=2\n"_qs,
                               {},
                               u"# Tamrix shortcuts v1\nshortcut\tcopy\t2\t67\n"_qs,
                               {}},
                              true);
    const std::array<QString, 4> cells = CloudVersionsWindow::DiffCells(local, cloud, false);
    QCOMPARE(cells[0], u"3 项不同"_qs);
    QCOMPARE(cells[1], u"一致"_qs);
    QCOMPARE(cells[2], u"内容不同"_qs);
    QCOMPARE(cells[3], u"一致"_qs);
    QCOMPARE(CloudVersionsWindow::DiffCells(local, local, false)[0], u"一致"_qs);
    QCOMPARE(CloudVersionsWindow::DiffCells(local, cloud, true),
             (std::array<QString, 4>{u"基准"_qs, u"基准"_qs, u"基准"_qs, u"基准"_qs}));
    const CloudRevision legacy(u"legacy-"_qs + QString(64, u'a'), {}, u"旧版手动备份"_qs, {}, local);
    QCOMPARE(CloudVersionsWindow::TimeText(legacy), u"旧版手动备份"_qs);
}

void tst_CloudVersionsWindow::everyVersionIsShownAndTheChosenOneApplied()
{
    Store store;
    REQUIRE_STORE(store);
    AppSettings::Current()->ThemeMode = u"暗色"_qs;
    QVERIFY(UseStore(store));
    ApplyGate gate;
    CloudAutoSyncService service([] { return true; },
                                 [&gate](CloudSnapshot, QString, bool) -> QCoro::Task<bool> {
                                     ++gate.Applies;
                                     if (gate.Holding)
                                         co_await qCoro(&gate, &ApplyGate::Released);
                                     co_return true;
                                 },
                                 {QString(), std::make_shared<Tamrix::Test::ManualSyncClock>(),
                                  std::make_unique<Ostrane::Platform::NetworkAvailability>(false)});
    QCoro::waitFor(service.SynchronizeAsync());
    QCOMPARE(service.Report().Message, u"本机配置已发布。"_qs);

    // Another device changes two values and adds a key of its own.
    QTemporaryDir other;
    CloudSnapshot::Texts texts = CloudSnapshot::Capture(AppSettings::SettingsDirectory(), true).Sections();
    for (int index = 0; index < 4; ++index)
        CloudConfigTransaction::AtomicWrite(QDir(other.path()).filePath(CloudSnapshot::SyncedFileNames()[index]),
                                            texts[size_t(index)]);
    CloudSyncEngine otherEngine(other.path(), u"OTHER"_qs);
    const auto runOther = [&] {
        return Tamrix::Test::CloudSync::Run(otherEngine.RunAsync(
            *store.Connect({}), [&] { return CloudSnapshot::Capture(other.path(), true); },
            [](CloudSnapshot, QString, bool) -> QCoro::Task<bool> { co_return false; }, [] { return true; }, {}));
    };
    QCOMPARE(runOther().Value->Message, u"配置已同步。"_qs);
    texts[0].replace(u"thememode=暗色"_qs, u"thememode=浅色"_qs);
    texts[0].replace(u"capturehistorymaxcount=200"_qs, u"capturehistorymaxcount=300"_qs);
    texts[0] += u"zzcloudonly=1\n"_qs;
    CloudConfigTransaction::AtomicWrite(QDir(other.path()).filePath(u"settings.ini"_qs), texts[0]);
    QCOMPARE(runOther().Value->Message, u"本机配置已发布。"_qs);

    QWidget owner;
    owner.resize(300, 200);
    const auto closed = std::make_shared<bool>(false);
    CloudVersionsWindow* window = OpenOver(owner, &service, closed);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), u"云端版本管理 - Tamrix"_qs);
    const auto linesShown = [list = window->LstVersions](int count) { return list->count() == count; };
    QVERIFY(QTest::qWaitFor([&] { return !window->IsLoading() && linesShown(3); }, 30000));
    QCOMPARE(window->TxtNote->text(), u"云端 2 条 · 本机置顶、按发布时间排列"_qs);
    QCOMPARE(LineTexts(window->LstVersions, 0), (QStringList{u"当前本机配置"_qs, u"本机"_qs, u"此设备"_qs, u"基准"_qs,
                                                             u"基准"_qs, u"基准"_qs, u"基准"_qs}));
    const QStringList head = LineTexts(window->LstVersions, 1);
    QCOMPARE(head.mid(1), (QStringList{u"当前云端"_qs, otherEngine.DeviceLabel(), u"3 项不同"_qs, u"一致"_qs,
                                       u"一致"_qs, u"一致"_qs}));
    QCOMPARE(LineTexts(window->LstVersions, 2).mid(1),
             (QStringList{service.Engine().DeviceLabel(), u"一致"_qs, u"一致"_qs, u"一致"_qs, u"一致"_qs}));
    QCOMPARE(window->BtnUseVersion->text(), u"请选择版本"_qs);
    QCOMPARE(window->TxtSelectionHint->text(), u"在上方表格里选择一行记录。"_qs);
    // The version column tells the whole version, the device column the device.
    QListWidget* list = window->LstVersions;
    const std::array<QRect, 6> columns =
        Ostrane::Windows::CloudVersionRowDelegate::Columns(list->visualItemRect(list->item(1)));
    const auto toolTipAt = [list](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::text();
    };
    const QStringList versionTip = toolTipAt(columns[0].center()).split(u'\n');
    QCOMPARE(versionTip.size(), 3);
    QCOMPARE(versionTip.mid(0, 2), (QStringList{head.first(), otherEngine.DeviceLabel()}));
    QVERIFY(versionTip[2].startsWith(u"版本 "_qs) && CloudRevision::IsGuidN(versionTip[2].mid(3)));
    QCOMPARE(toolTipAt(columns[1].center()), otherEngine.DeviceLabel());
    QToolTip::hideText();
    // A border between lines, none under the last.
    QVERIFY(BottomBorderPainted(window->LstVersions, 1));
    QVERIFY(!BottomBorderPainted(window->LstVersions, 2));

    // The older version equals this device's configuration.
    QVERIFY(ClickRow(window->LstVersions, 2));
    QTRY_COMPARE_WITH_TIMEOUT(window->BtnUseVersion->text(), u"恢复此版本"_qs, 20000);
    QVERIFY(!window->BtnUseVersion->isEnabled());
    QCOMPARE(window->TxtSelectionHint->text(), u"此版本与本机配置一致。"_qs);

    QVERIFY(ClickRow(window->LstVersions, 0));
    QTRY_COMPARE_WITH_TIMEOUT(window->BtnUseVersion->text(), u"使用本机版本"_qs, 20000);
    QVERIFY(window->BtnUseVersion->isEnabled());

    QVERIFY(ClickRow(window->LstVersions, 1));
    QTRY_COMPARE_WITH_TIMEOUT(window->BtnUseVersion->text(), u"使用此版本"_qs, 20000);
    QVERIFY(window->BtnUseVersion->isEnabled());
    QCOMPARE(window->TxtSelectionHint->text(), u"将整份使用所选配置，当前云端连接与设备路径保留本机。"_qs);
    QVERIFY(Click(window->BtnUseVersion));
    QTRY_VERIFY_WITH_TIMEOUT(window->PnlConfirm->isVisible(), 20000);
    QCOMPARE(window->TxtConfirm->text(), u"确认使用「"_qs + head.first() + u"」的配置？"_qs);
    QVERIFY(!window->PnlUseVersion->isVisible());

    // While the choice is applied nothing closes the window: not Escape, not
    // the window manager's close, not the close button.
    gate.Holding = true;
    QVERIFY(Click(window->BtnConfirm));
    QTRY_VERIFY_WITH_TIMEOUT(gate.Applies == 1, 20000);
    QVERIFY(window->IsApplying());
    QVERIFY(!window->BtnClose->isEnabled());
    QVERIFY(Click(window->BtnClose));
    EscapeCount attempts;
    QApplication::instance()->installEventFilter(&attempts);
    window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 20000);
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(attempts.Escapes > 0, 20000);
    QApplication::instance()->removeEventFilter(&attempts);
    // What the window manager's close turns into.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible() && window->IsApplying() && !*closed);
    gate.Release();
    QVERIFY(QTest::qWaitFor([&] { return !window->IsApplying() && !window->IsLoading(); }, 30000));
    QCOMPARE(window->TxtStatus->text(), u"已使用所选云端版本并发布新修订。"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(linesShown(4), 20000);

    // The version number of a cloud line goes to the clipboard.
    QVERIFY(ClickRow(window->LstVersions, 1, 3));
    QMenu* menu = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        },
        20000));
    QCOMPARE(menu->actions().constFirst()->text(), u"复制版本号"_qs);
    menu->actions().constFirst()->trigger();
    menu->close();
    QVERIFY(CloudRevision::IsGuidN(QGuiApplication::clipboard()->text()));

    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 20000);
    // The close button ends the wait of whoever opened it.
    const QPointer<CloudVersionsWindow> guard(window);
    QVERIFY(Click(window->BtnClose));
    QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(*closed, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 20000);
}

void tst_CloudVersionsWindow::withoutServiceNothingCanBeChosen()
{
    const auto closed = std::make_shared<bool>(false);
    ShowAndNote(nullptr, nullptr, closed);
    CloudVersionsWindow* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<CloudVersionsWindow*>(top))
            window = found;
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([&] { return !window->IsLoading(); }, 20000));
    QCOMPARE(window->TxtStatus->text(), u"读取未完成：自动同步服务未就绪。"_qs);
    QCOMPARE(window->TxtSelectionHint->text(), u"云同步服务未就绪，请重启应用后重试。"_qs);
    QCOMPARE(window->TxtNote->text(), u"暂时无法读取云端记录"_qs);
    QVERIFY(!window->BtnUseVersion->isEnabled());
    // Centred on the screen it opened on.
    const QRect area = window->screen()->availableGeometry();
    QVERIFY(area.contains(window->geometry()));
    const QPointer<CloudVersionsWindow> guard(window);
    window->reject();
    QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(*closed, 20000);
}

void tst_CloudVersionsWindow::aServerThatNeverAnswersEndsInATimeOut()
{
    Tamrix::Test::LoopbackHttpServer server;
    QVERIFY(server.IsListening());
    Tamrix::Test::LoopbackHttpServer::Reply silent;
    silent.NoAnswer = true;
    server.Enqueue(silent);
    auto settings = AppSettings::Current();
    settings->CloudAutoSync = true;
    settings->CloudSyncProvider = u"webdav"_qs;
    settings->WebDavUrl = server.Url(u"/sync/"_qs).toString();
    settings->WebDavUsername = u"alice"_qs;
    settings->WebDavPassword = u"pw"_qs;
    QVERIFY(settings->Save());
    CloudAutoSyncService service(
        [] { return true; }, [](CloudSnapshot, QString, bool) -> QCoro::Task<bool> { co_return true; },
        {QString(), std::make_shared<Tamrix::Test::ManualSyncClock>(),
         std::make_unique<Ostrane::Platform::NetworkAvailability>(false), std::chrono::milliseconds(300)});

    QWidget owner;
    owner.resize(300, 200);
    const auto closed = std::make_shared<bool>(false);
    CloudVersionsWindow* window = OpenOver(owner, &service, closed);
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(window->TxtStatus->text(), u"读取超时，请重试。"_qs, 20000);
    QVERIFY(!server.Requests().isEmpty());
    QVERIFY(!window->IsLoading());
    QCOMPARE(window->TxtMode->text(), u"刷新记录后再选择版本。"_qs);
    QCOMPARE(window->TxtNote->text(), u"暂时无法读取云端记录"_qs);
    QCOMPARE(window->LstVersions->count(), 0);

    // The retry the message asks for reads again, and waits out its limit again.
    const qsizetype asked = server.Requests().size();
    QVERIFY(Click(window->BtnRefresh));
    QTRY_VERIFY_WITH_TIMEOUT(server.Requests().size() > asked, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(window->TxtStatus->text(), u"读取超时，请重试。"_qs, 20000);

    QVERIFY(Click(window->BtnClose));
    QTRY_VERIFY_WITH_TIMEOUT(*closed, 20000);
}

void tst_CloudVersionsWindow::theOldestOfManyVersionsIsReachedFromTheKeyboard()
{
    Store store;
    REQUIRE_STORE(store);
    QVERIFY(UseStore(store));
    // More versions than the list shows at once.
    const QList<CloudRevision> chain = Tamrix::Test::CloudSync::MakeChain(24);
    for (const CloudRevision& revision : chain)
        QVERIFY(!Tamrix::Test::CloudSync::Run(store.Transport->CreateAsync(revision, {})).Error);
    CloudAutoSyncService service([] { return true; },
                                 [](CloudSnapshot, QString, bool) -> QCoro::Task<bool> { co_return true; },
                                 {QString(), std::make_shared<Tamrix::Test::ManualSyncClock>(),
                                  std::make_unique<Ostrane::Platform::NetworkAvailability>(false)});
    QWidget owner;
    owner.resize(300, 200);
    const auto closed = std::make_shared<bool>(false);
    CloudVersionsWindow* window = OpenOver(owner, &service, closed);
    QVERIFY(window);
    QListWidget* list = window->LstVersions;
    QVERIFY(QTest::qWaitFor([&] { return !window->IsLoading() && list->count() == 25; }, 30000));
    QVERIFY(list->visualItemRect(list->item(24)).top() > list->viewport()->height());

    QVERIFY(ClickRow(list, 0));
    QTRY_COMPARE_WITH_TIMEOUT(window->BtnUseVersion->text(), u"使用本机版本"_qs, 20000);
    window->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 20000);
    QVERIFY(Tamrix::Test::RunXdotool({u"key"_qs, u"End"_qs}));
    QTRY_COMPARE_WITH_TIMEOUT(window->BtnUseVersion->text(), u"恢复此版本"_qs, 20000);
    QCOMPARE(list->currentRow(), 24);
    QTRY_VERIFY_WITH_TIMEOUT(list->viewport()->rect().contains(list->visualItemRect(list->item(24))), 20000);

    QCOMPARE(LineTexts(list, 24).first(), CloudVersionsWindow::TimeText(chain.first()));
    QVERIFY(LineAt(list, 24).Last);
    QVERIFY(!LineAt(list, 23).Last);

    QVERIFY(Click(window->BtnClose));
    QTRY_VERIFY_WITH_TIMEOUT(*closed, 20000);
}

void tst_CloudVersionsWindow::byTheScreenEdgeItStaysOnScreenAndAMoveByHandEndsTheCentring()
{
    // An owner in the screen's bottom-right corner: centred on it the window
    // would run off the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(200, 120);
    owner.move(area.bottomRight() - QPoint(200, 120));
    const auto closed = std::make_shared<bool>(false);
    CloudVersionsWindow* window = OpenOver(owner, nullptr, closed);
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor([&] { return !window->IsLoading(); }, 20000));
    QVERIFY2(
        area.contains(window->geometry()),
        qPrintable(u"%1,%2 %3x%4"_qs.arg(window->x()).arg(window->y()).arg(window->width()).arg(window->height())));
    QVERIFY(window->HasAnchor());

    // A move from outside the program (the user's, through the window
    // manager) hands the place to the user.
    const QPoint target = area.topLeft() + QPoint(40, 30);
    QVERIFY(Tamrix::Test::RunXdotool({u"windowmove"_qs, u"--sync"_qs, QString::number(window->winId()),
                                      QString::number(target.x()), QString::number(target.y())}));
    // Within the frame's offset of where it was sent.
    QTRY_VERIFY_WITH_TIMEOUT((window->pos() - target).manhattanLength() < 80, 20000);
    QVERIFY(!window->HasAnchor());

    // A later change of size leaves it where it was put.
    const QPoint moved = window->pos();
    const int taller = window->height() + 40;
    window->resize(window->width(), taller);
    QTRY_COMPARE_WITH_TIMEOUT(window->height(), taller, 20000);
    QCOMPARE(window->pos(), moved);

    QVERIFY(Click(window->BtnClose));
    QTRY_VERIFY_WITH_TIMEOUT(*closed, 20000);
}

QTEST_MAIN(tst_CloudVersionsWindow)
#include "tst_CloudVersionsWindow.moc"
