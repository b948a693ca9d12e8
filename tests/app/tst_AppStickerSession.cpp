#include "app/CommandIpc.h"
#include "app/Program.h"
#include "core/settings/AppSettings.h"
#include "services/sticker/StickerArchiveStore.h"

#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <csignal>

using Ostrane::App::CommandIpc;
using Ostrane::App::Program;
using Ostrane::Core::AppSettings;
using Ostrane::Services::StickerArchive;
using Ostrane::Services::StickerArchiveStore;
using Tamrix::Test::TamrixProcess;

namespace {

constexpr int WaitMs = 20000;

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

// The viewable top-level windows of the process, as the X server places them.
QList<QRect> VisibleWindows(qint64 pid)
{
    QList<QRect> rects;
    const QStringList ids = Tamrix::Test::XdotoolSearch({u"--pid"_qs, QString::number(pid)});
    for (const QString& id : ids) {
        int values[4] = {-1, -1, -1, -1};
        bool viewable = false;
        const QStringList fields{u"Absolute upper-left X"_qs, u"Absolute upper-left Y"_qs, u"Width"_qs, u"Height"_qs};
        for (const QString& line : Run(u"xwininfo"_qs, {u"-id"_qs, id.trimmed()}).split(u'\n')) {
            const QString trimmed = line.trimmed();
            viewable = viewable || trimmed == u"Map State: IsViewable"_qs;
            for (int i = 0; i < 4; ++i) {
                if (trimmed.startsWith(fields.at(i) + u':'))
                    values[i] = trimmed.mid(fields.at(i).size() + 1).trimmed().toInt();
            }
        }
        if (viewable)
            rects.append(QRect(values[0], values[1], values[2], values[3]));
    }
    return rects;
}

bool ShowsAll(qint64 pid, const QList<QRect>& wanted)
{
    const QList<QRect> shown = VisibleWindows(pid);
    for (const QRect& rect : wanted) {
        if (!shown.contains(rect))
            return false;
    }
    return true;
}

QString Describe(const QList<QRect>& rects)
{
    QStringList parts;
    for (const QRect& r : rects)
        parts.append(u"%1,%2 %3x%4"_qs.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    return u"shown: "_qs + parts.join(u"; "_qs);
}

int ArchiveCount()
{
    return int(QDir(StickerArchiveStore::ArchiveDirectory()).entryList({u"*.json"_qs}, QDir::Files).size());
}

} // namespace

class tst_AppStickerSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openStickersComeBackAfterARestart();

private:
    void StartMain(TamrixProcess& process);
};

void tst_AppStickerSession::initTestCase()
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->CaptureHistoryMode = u"On"_qs;
    settings->CheckUpdateOnStartup = false;
    QVERIFY(settings->Save());
}

void tst_AppStickerSession::StartMain(TamrixProcess& process)
{
    QVERIFY(process.Started());
    const QString pipe = CommandIpc::PipePath(Program::PipeName);
    QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(pipe) || !process.IsRunning(); }, WaitMs),
             "the main instance did not open its pipe");
    QVERIFY(process.IsRunning());
}

void tst_AppStickerSession::openStickersComeBackAfterARestart()
{
    // Content at (100, 80) and (400, 300): each window lies 16 px further out.
    const QList<QRect> windows{QRect(84, 64, 152, 122), QRect(384, 284, 232, 132)};
    {
        TamrixProcess main({});
        StartMain(main);
        if (QTest::currentTestFailed())
            return;
        for (const QString& script : {u"Tamrix.directScreenShot(100,80,120,90,'Pin');"_qs,
                                      u"Tamrix.directScreenShot(400,300,200,100,'Pin');"_qs}) {
            TamrixProcess pin({u"-r"_qs, script});
            QVERIFY(pin.Started());
            QCOMPARE(pin.Finish(), Program::ExitSecondInstance);
        }
        QVERIFY2(QTest::qWaitFor([&] { return ShowsAll(main.ProcessId(), windows); }, WaitMs),
                 qPrintable(Describe(VisibleWindows(main.ProcessId()))));
        QVERIFY(QTest::qWaitFor([] { return ArchiveCount() == 2; }, WaitMs));
        QCOMPARE(::kill(pid_t(main.ProcessId()), SIGTERM), 0);
        QCOMPARE(main.Finish(), Program::ExitNormal);
    }

    QFile session(StickerArchiveStore::SessionPath());
    QVERIFY(session.open(QIODevice::ReadOnly));
    const QByteArray bytes = session.readAll();
    session.close();
    for (const char c : bytes)
        QVERIFY2(c >= 0x20 && c < 0x7F, "the session file is not printable ASCII");
    const QList<StickerArchive> archives = StickerArchiveStore::LoadActiveSession();
    QCOMPARE(archives.size(), 2);
    QCOMPARE(QRect(archives.at(0).State.X, archives.at(0).State.Y, archives.at(0).State.W, archives.at(0).State.H),
             windows.at(0));

    TamrixProcess restarted({});
    StartMain(restarted);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([&] { return ShowsAll(restarted.ProcessId(), windows); }, WaitMs),
             qPrintable(Describe(VisibleWindows(restarted.ProcessId()))));
    QCOMPARE(::kill(pid_t(restarted.ProcessId()), SIGTERM), 0);
    QCOMPARE(restarted.Finish(), Program::ExitNormal);
    QCOMPARE(StickerArchiveStore::LoadActiveSession().size(), 2);
}

QTEST_MAIN(tst_AppStickerSession)
#include "tst_AppStickerSession.moc"
