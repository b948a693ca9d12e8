#include "app/CommandIpc.h"
#include "app/Program.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"

#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <memory>

using Ostrane::App::CommandIpc;
using Ostrane::App::Program;
using Ostrane::Core::AppSettings;

using Tamrix::Test::IsFilledWith;
using Tamrix::Test::TamrixProcess;

namespace {

constexpr int ProcessTimeoutMs = 20000;
const QRgb RootColour = qRgb(0x2a, 0x7f, 0x3c);
const QString SaveScript = u"Tamrix.directScreenShot(10,10,64,48,'Save');"_qs;

QString PipePath()
{
    return CommandIpc::PipePath(Program::PipeName);
}

QStringList SavedFiles(const QString& folder)
{
    return QDir(folder).entryList({u"*.png"_qs}, QDir::Files, QDir::Name);
}

} // namespace

class tst_AppProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void forwardedDirectSaveWritesTheScreenArea();
    void mainInstanceRunsItsOwnCommandLine();
    void directGrabWithoutModeCopiesToTheClipboard();
    void workflowSavesFromTheShellNeverShareAName();

private:
    // Starts the main instance and waits until its pipe listens.
    void StartMainInstance(TamrixProcess& process);
    void CheckSavedImage(const QString& file);
    // SIGTERM ends the instance normally and its pipe goes with it.
    void Terminate(TamrixProcess& process);

    QString m_saveFolder;
};

void tst_AppProcess::initTestCase()
{
    QCOMPARE(QProcess::execute(u"xsetroot"_qs, {u"-solid"_qs, u"#2a7f3c"_qs}), 0);
    m_saveFolder = Tamrix::Test::ScratchPath(u"saved"_qs);
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->SaveDirectory = m_saveFolder;
    settings->CheckUpdateOnStartup = false;
    QVERIFY(settings->Save());
}

void tst_AppProcess::init()
{
    QDir(m_saveFolder).removeRecursively();
}

void tst_AppProcess::StartMainInstance(TamrixProcess& process)
{
    QVERIFY(process.Started());
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(PipePath()) || !process.IsRunning(); }, ProcessTimeoutMs),
             "the main instance did not open its pipe");
    QVERIFY(process.IsRunning());
}

void tst_AppProcess::CheckSavedImage(const QString& file)
{
    const QImage image(QDir(m_saveFolder).filePath(file));
    QCOMPARE(image.size(), QSize(64, 48));
    QVERIFY(IsFilledWith(image, RootColour));
}

void tst_AppProcess::Terminate(TamrixProcess& process)
{
    QCOMPARE(::kill(static_cast<pid_t>(process.ProcessId()), SIGTERM), 0);
    QCOMPARE(process.Finish(), Program::ExitNormal);
    QVERIFY(!QFileInfo::exists(PipePath()));
}

void tst_AppProcess::forwardedDirectSaveWritesTheScreenArea()
{
    TamrixProcess main({});
    StartMainInstance(main);
    if (QTest::currentTestFailed())
        return;

    TamrixProcess second({u"-r"_qs, SaveScript});
    QVERIFY(second.Started());
    QCOMPARE(second.Finish(), Program::ExitSecondInstance);
    QVERIFY(QTest::qWaitFor([this] { return SavedFiles(m_saveFolder).size() == 1; }, ProcessTimeoutMs));
    CheckSavedImage(SavedFiles(m_saveFolder).first());

    // A second save never replaces the first, also within the same second.
    TamrixProcess third({u"-r"_qs, SaveScript});
    QVERIFY(third.Started());
    QCOMPARE(third.Finish(), Program::ExitSecondInstance);
    QVERIFY(QTest::qWaitFor([this] { return SavedFiles(m_saveFolder).size() == 2; }, ProcessTimeoutMs));
    for (const QString& file : SavedFiles(m_saveFolder))
        CheckSavedImage(file);

    Terminate(main);
}

void tst_AppProcess::mainInstanceRunsItsOwnCommandLine()
{
    TamrixProcess main({u"-r"_qs, SaveScript});
    StartMainInstance(main);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QTest::qWaitFor([this] { return SavedFiles(m_saveFolder).size() == 1; }, ProcessTimeoutMs));
    CheckSavedImage(SavedFiles(m_saveFolder).first());
    Terminate(main);
}

void tst_AppProcess::directGrabWithoutModeCopiesToTheClipboard()
{
    TamrixProcess main({});
    StartMainInstance(main);
    if (QTest::currentTestFailed())
        return;
    TamrixProcess second({u"-r"_qs, u"Tamrix.directScreenShot(100,50,40,30);"_qs});
    QVERIFY(second.Started());
    QCOMPARE(second.Finish(), Program::ExitSecondInstance);
    QImage copied;
    QVERIFY(QTest::qWaitFor(
        [&copied] {
            copied = Ostrane::Core::ClipboardService::TryGetImage();
            return copied.size() == QSize(40, 30);
        },
        ProcessTimeoutMs));
    QVERIFY(IsFilledWith(copied, RootColour));
    QCOMPARE(SavedFiles(m_saveFolder), QStringList());
    Terminate(main);
}

void tst_AppProcess::workflowSavesFromTheShellNeverShareAName()
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    const QString oldTemplate = settings->FileNameTemplate;
    settings->FileNameTemplate = u"wf"_qs;
    QVERIFY(settings->Save());
    const auto restore = qScopeGuard([oldTemplate] {
        const std::shared_ptr<AppSettings> current = AppSettings::Load();
        current->FileNameTemplate = oldTemplate;
        current->Save();
    });
    // Another program owns the clipboard, as when the user copied in it.
    QProcess xclip;
    xclip.start(u"xclip"_qs, {u"-selection"_qs, u"clipboard"_qs});
    QVERIFY(xclip.waitForStarted());
    xclip.write("hello workflow");
    xclip.closeWriteChannel();
    QVERIFY(xclip.waitForFinished());

    const QString script = u"Tamrix.readClipboard('Text', 't');\nTamrix.saveResult('t');"_qs;
    const QDir folder(m_saveFolder);
    TamrixProcess main({u"-r"_qs, script});
    StartMainInstance(main);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([&] { return folder.exists(u"wf.txt"_qs); }, ProcessTimeoutMs),
             qPrintable(main.StandardError().right(2000)));
    TamrixProcess second({u"-r"_qs, script});
    QVERIFY(second.Started());
    QCOMPARE(second.Finish(), Program::ExitSecondInstance);
    QVERIFY2(QTest::qWaitFor([&] { return folder.exists(u"wf_1.txt"_qs); }, ProcessTimeoutMs),
             qPrintable(main.StandardError().right(2000)));
    for (const QString& name : {u"wf.txt"_qs, u"wf_1.txt"_qs}) {
        QFile file(folder.filePath(name));
        QVERIFY(QTest::qWaitFor([&] { return file.size() > 0; }, ProcessTimeoutMs));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("hello workflow"));
    }
    Terminate(main);
}

QTEST_MAIN(tst_AppProcess)
#include "tst_AppProcess.moc"
