// Workflow scripts in the real program on a real X server: the capture
// overlay driven by xdotool, the clipboard read back with xclip, and an
// action from actions.ini started by its hotkey.
#include "app/Program.h"
#include "core/actions/ActionsStore.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"

#include "../AppTestSupport.h"
#include "CaptureRoad.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <memory>

using Ostrane::App::Program;
using Ostrane::Core::ActionDefinition;
using Ostrane::Core::ActionsStore;
using Ostrane::Core::AppSettings;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::CaptureHistoryStore;
using Tamrix::Test::TamrixProcess;
using namespace Tamrix::Test::CaptureRoad;

namespace {

const QRect PageRect(100, 100, 320, 160);

// A page in two colours.
void PaintPage(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, QColor(0xe0, 0x40, 0x20));
    painter.fillRect(QRect(0, 0, area.width() / 2, area.height()), QColor(0x20, 0x40, 0xe0));
}

int HistoryFiles(CaptureHistorySource source)
{
    int count = 0;
    QDirIterator files(QDir(CaptureHistoryStore::HistoryDirectory()).filePath(CaptureHistoryStore::SubdirOf(source)),
                       QDir::Files);
    while (files.hasNext()) {
        files.next();
        ++count;
    }
    return count;
}

} // namespace

class tst_WorkflowRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_tamrix.reset(); }

    void capturedImageIsCopiedAndRecorded();
    void customActionRunsAsItsWorkflow();

private:
    // Waits for the overlay and drags over the page; the workflow capture
    // ends at the release.
    void DragOverThePage();

    std::unique_ptr<TamrixProcess> m_tamrix;
    std::unique_ptr<StillPage> m_page;
};

void tst_WorkflowRoad::initTestCase()
{
    QCOMPARE(QProcess::execute(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2a7f3c")}), 0);
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->CheckUpdateOnStartup = false;
    settings->AutoDetectMode = QStringLiteral("None");
    settings->CaptureHistoryMode = QStringLiteral("On");
    QVERIFY(settings->Save());
    // A custom action of two old one-call lines, on Ctrl+Alt+W.
    QList<ActionDefinition> actions = ActionsStore::CreateDefaults(settings.get());
    ActionDefinition custom;
    custom.Id = ActionDefinition::NewCustomId();
    custom.Name = QStringLiteral("截图复制再贴图");
    custom.Script = QStringLiteral("Tamrix.screenShot('Copy');\nTamrix.pinFromClipboard();");
    custom.HotKeyModifiers = 3;
    custom.HotKeyVirtualKey = 0x57;
    actions.append(custom);
    ActionsStore::Save(actions, ActionsStore::DefaultPath());

    m_page = std::make_unique<StillPage>(PageRect, &PaintPage);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    StartProgram(m_tamrix);
}

void tst_WorkflowRoad::DragOverThePage()
{
    QVERIFY2(WaitOverlayFocused(), "the overlay did not open with the keyboard focus");
    DragAcross(PageRect, QPoint(250, 180));
    WaitOverlayGone();
}

void tst_WorkflowRoad::capturedImageIsCopiedAndRecorded()
{
    ClearClipboard();
    const int recorded = HistoryFiles(CaptureHistorySource::Clipboard);
    m_page->repaint();
    QGuiApplication::sync();
    TamrixProcess second(
        {QStringLiteral("-r"), QStringLiteral("Tamrix.captureImage('原图');\nTamrix.copyResult('原图');")});
    QVERIFY(second.Started());
    QCOMPARE(second.Finish(), Program::ExitSecondInstance);
    DragOverThePage();
    if (QTest::currentTestFailed())
        return;
    const QImage copied = WaitClipboardPng();
    QCOMPARE(copied.size(), PageRect.size());
    QCOMPARE(QColor(copied.pixel(10, 10)), QColor(0x20, 0x40, 0xe0));
    QCOMPARE(QColor(copied.pixel(copied.width() - 10, 10)), QColor(0xe0, 0x40, 0x20));
    QVERIFY2(QTest::qWaitFor([&] { return HistoryFiles(CaptureHistorySource::Clipboard) > recorded; }, WaitMs),
             qPrintable(m_tamrix->StandardError().right(2000)));
}

void tst_WorkflowRoad::customActionRunsAsItsWorkflow()
{
    ClearClipboard();
    m_page->repaint();
    QGuiApplication::sync();
    // The hotkey is taken a moment after the program listens.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+w")});
        opened = QTest::qWaitFor([] { return !OverlayId().isEmpty(); }, 10'000);
    }
    QVERIFY2(opened, qPrintable(m_tamrix->StandardError().right(2000)));
    DragOverThePage();
    if (QTest::currentTestFailed())
        return;
    // Copied, then pinned from the run's own result, not from the clipboard.
    QCOMPARE(WaitClipboardPng().size(), PageRect.size());
    QVERIFY2(QTest::qWaitFor([] { return !VisibleWindows(QStringLiteral("^贴图$")).isEmpty(); }, WaitMs),
             qPrintable(m_tamrix->StandardError().right(2000)));
    // The converted run pins its capture where it was taken: the window
    // starts one shadow margin above and left of the region.
    const QString info = QString::fromUtf8(
        Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), VisibleWindows(u"^贴图$"_qs).first()}));
    const auto field = [&info](const QString& name) {
        const qsizetype at = info.indexOf(name);
        return info.mid(at + name.size()).section(u'\n', 0, 0).trimmed().toInt();
    };
    const QPoint margin =
        PageRect.topLeft() - QPoint(field(u"Absolute upper-left X:"_qs), field(u"Absolute upper-left Y:"_qs));
    QVERIFY2(margin.x() >= 0 && margin.x() == margin.y() && margin.x() < 40, qPrintable(info));
}

QTEST_MAIN(tst_WorkflowRoad)
#include "tst_WorkflowRoad.moc"
