#include "app/App.h"
#include "app/AppScriptEnv.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/scripting/ScriptExecutor.h"
#include "core/scripting/ScriptStepError.h"
#include "core/settings/AppSettings.h"
#include "services/actions/ActionWorkflowContext.h"
#include "services/sticker/StickerArchiveStore.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRestoreService.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include "../platform/clipboard/ClipboardPrograms.h"
#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <memory>
#include <thread>

using Ostrane::App::App;

using Ostrane::Core::Scripting::ScriptExecutor;
using Ostrane::Core::Scripting::ScriptStepError;
using Ostrane::Services::ActionWorkflowContext;
using Ostrane::Windows::StickerToastWindow;
using Ostrane::Windows::StickerWindow;
using Env = App::AppScriptEnv;

using Tamrix::Test::IsFilledWith;

namespace {

const QRgb RootColour = qRgb(0x33, 0x66, 0xcc);

// A clipboard whose change counter the test moves, as another program
// would by copying.
struct CountingClipboard
{
    quint32 Sequence = 7;
    QImage Last;
    bool Refuse = false;

    Env::Clipboard Port()
    {
        Env::Clipboard port;
        port.SequenceNumber = [this] { return Sequence; };
        port.SetImageAsync = [this](QImage image) -> QCoro::Task<bool> {
            if (Refuse)
                co_return false;
            Last = image;
            ++Sequence;
            co_return true;
        };
        return port;
    }
};

struct WorkflowLog
{
    int Contexts = 0;
    int Disposed = 0;
    QStringList Calls;
};

class RecordingWorkflowContext final : public ActionWorkflowContext
{
public:
    explicit RecordingWorkflowContext(WorkflowLog& log)
        : ActionWorkflowContext(nullptr, nullptr)
        , m_log(log)
    {
        ++m_log.Contexts;
    }

    QCoro::Task<bool> RunAsync(QString method, QStringList arguments) override
    {
        m_log.Calls.append(method + u'(' + arguments.join(u',') + u')');
        co_return method != u"pinresult";
    }

    void Dispose() override { ++m_log.Disposed; }

private:
    WorkflowLog& m_log;
};

// "true", "false" or the message of the failure.
QCoro::Task<QString> Outcome(QCoro::Task<bool> run)
{
    try {
        co_return (co_await run) ? u"true"_qs : u"false"_qs;
    } catch (const ScriptStepError& error) {
        try {
            std::rethrow_if_nested(error);
        } catch (const std::exception& cause) {
            co_return QString::fromUtf8(cause.what());
        }
        co_return error.Message();
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
}

QString Run(Env& environment, const QString& script)
{
    return QCoro::waitFor(Outcome(ScriptExecutor::ExecuteAsync(script, environment)));
}

QStringList VisibleToasts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* toast = qobject_cast<StickerToastWindow*>(widget); toast && toast->isVisible())
            texts.append(toast->Text());
    }
    return texts;
}

void CloseAllTopLevels()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_AppScriptEnv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void modeWords_data();
    void modeWords();
    void clipToFrame_data();
    void clipToFrame();
    void directGrabOutsideTheScreenFails();
    void directGrabCopiesTheVisiblePart();
    void refusedCopyEndsTheRunQuietly();
    void saveWritesThePngWithoutReplacingEarlierOnes();
    void saveStaysInsideTheConfiguredFolder();
    void saveWithALongTemplateKeepsEveryImage();
    void pinCreatesAFocusedStickerAtThePoint();
    void clipboardChangedBetweenStepsStopsThePin();
    void pinFromClipboardNeedsANewSticker();
    void destroyAllPinClosesEverySticker();
    void toggleAllStickersHidesThenShows();
    void hiddenStickersAreSavedAndClosedOnesArchived();
    void stepsStartedOffTheUiThreadRunOnIt();
    void workflowStepsShareOneContext();
    void failingScriptShowsItsMessage();

private:
    App m_app;
};

void tst_AppScriptEnv::initTestCase()
{
    QCOMPARE(QProcess::execute(u"xsetroot"_qs, {u"-solid"_qs, u"#3366cc"_qs}), 0);
}

void tst_AppScriptEnv::cleanup()
{
    CloseAllTopLevels();
}

void tst_AppScriptEnv::modeWords_data()
{
    QTest::addColumn<std::optional<QString>>("mode");
    QTest::addColumn<bool>("isSave");
    QTest::newRow("exact") << std::optional<QString>(u"Save"_qs) << true;
    QTest::newRow("lower case") << std::optional<QString>(u"save"_qs) << true;
    QTest::newRow("upper case") << std::optional<QString>(u"SAVE"_qs) << true;
    QTest::newRow("longer") << std::optional<QString>(u"Saves"_qs) << false;
    // Only ASCII letters fold: the long s is not an s here.
    QTest::newRow("non-ASCII fold") << std::optional<QString>(u"\u017Fave"_qs) << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
    QTest::newRow("absent") << std::optional<QString>() << false;
}

void tst_AppScriptEnv::modeWords()
{
    QFETCH(std::optional<QString>, mode);
    QFETCH(bool, isSave);
    QCOMPARE(Env::ModeIs(mode, QLatin1StringView("Save")), isSave);
}

void tst_AppScriptEnv::clipToFrame_data()
{
    QTest::addColumn<QRect>("asked");
    QTest::addColumn<QRect>("virtualRect");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1280, 800);
    QTest::newRow("inside") << QRect(10, 10, 64, 48) << screen << QRect(10, 10, 64, 48);
    QTest::newRow("partly off the right") << QRect(1250, 790, 64, 48) << screen << QRect(1250, 790, 30, 10);
    QTest::newRow("partly off the top left") << QRect(-20, -5, 64, 48) << screen << QRect(0, 0, 44, 43);
    QTest::newRow("negative origin") << QRect(-100, 0, 50, 50) << QRect(-1280, 0, 2560, 800) << QRect(1180, 0, 50, 50);
    QTest::newRow("entirely off") << QRect(1280, 0, 10, 10) << screen << QRect();
    QTest::newRow("zero width") << QRect(10, 10, 0, 10) << screen << QRect();
}

void tst_AppScriptEnv::clipToFrame()
{
    QFETCH(QRect, asked);
    QFETCH(QRect, virtualRect);
    QFETCH(QRect, expected);
    QCOMPARE(Env::ClipToFrame(asked.x(), asked.y(), asked.width(), asked.height(), virtualRect), expected);
}

void tst_AppScriptEnv::directGrabOutsideTheScreenFails()
{
    CountingClipboard clipboard;
    Env environment(m_app, {}, false, clipboard.Port());
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(5000,5000,10,10);"_qs), u"截图区域不在屏幕内。"_qs);
    // Extremes of the 32-bit range must not wrap round onto the screen.
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(2147483647,0,2147483647,10);"_qs), u"截图区域不在屏幕内。"_qs);
    QVERIFY(clipboard.Last.isNull());
}

void tst_AppScriptEnv::directGrabCopiesTheVisiblePart()
{
    CountingClipboard clipboard;
    Env environment(m_app, {}, false, clipboard.Port());
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(1270,795,64,48);"_qs), u"true"_qs);
    QCOMPARE(clipboard.Last.size(), QSize(10, 5));
    QVERIFY(IsFilledWith(clipboard.Last, RootColour));
    QVERIFY(environment.Copied());
    QVERIFY(VisibleToasts().contains(u"已复制到剪贴板"_qs));
}

void tst_AppScriptEnv::refusedCopyEndsTheRunQuietly()
{
    CountingClipboard clipboard;
    clipboard.Refuse = true;
    Env environment(m_app, {}, true, clipboard.Port());
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(0,0,8,8);\nTamrix.destroyAllPin();"_qs), u"false"_qs);
    QVERIFY(!environment.Copied());
}

void tst_AppScriptEnv::saveWritesThePngWithoutReplacingEarlierOnes()
{
    const QString folder = Ostrane::Core::AppSettings::Load()->SaveDirectory;
    QDir(folder).removeRecursively();
    CountingClipboard clipboard;
    Env environment(m_app, {}, true, clipboard.Port());
    // Two saves within one second share a time stamp: the second is renamed.
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(10,10,64,48,'save');\n"
                              u"Tamrix.directScreenShot(20,20,32,16,'SAVE');"_qs),
             u"true"_qs);
    const QStringList files = QDir(folder).entryList({u"Screenshot_*.png"_qs}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    QList<QSize> sizes;
    for (const QString& file : files) {
        const QImage image(QDir(folder).filePath(file));
        QVERIFY(IsFilledWith(image, RootColour));
        sizes.append(image.size());
    }
    QVERIFY(sizes.contains(QSize(64, 48)));
    QVERIFY(sizes.contains(QSize(32, 16)));
    QVERIFY(!environment.Copied());
}

void tst_AppScriptEnv::saveStaysInsideTheConfiguredFolder()
{
    const QString root = Tamrix::Test::ScratchPath(u"configured"_qs);
    const QString folder = root + u"/shots/inner"_qs;
    {
        const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
        settings->SaveDirectory = folder;
        // A template that arrived through sync and points elsewhere.
        settings->FileNameTemplate = u"../../evil_{yyyyMMdd_HHmmss}"_qs;
        QVERIFY(settings->Save());
    }
    CountingClipboard clipboard;
    Env environment(m_app, {}, false, clipboard.Port());
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(0,0,16,16,'Save');"_qs), u"true"_qs);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(u"evil_"_qs) && files.first().endsWith(u".png"_qs), qPrintable(files.first()));
    QCOMPARE(QDir(root).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(root + u"/shots"_qs).entryList(QDir::Files), QStringList());
    QVERIFY(VisibleToasts().contains(u"已保存到："_qs + QDir(folder).filePath(files.first())));

    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->SaveDirectory = Ostrane::Core::AppSettings().SaveDirectory;
    settings->FileNameTemplate = Ostrane::Core::AppSettings().FileNameTemplate;
    QVERIFY(settings->Save());
}

void tst_AppScriptEnv::saveWithALongTemplateKeepsEveryImage()
{
    const QString folder = Tamrix::Test::ScratchPath(u"long-template"_qs);
    {
        const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
        settings->SaveDirectory = folder;
        settings->FileNameTemplate = QString(300, u'截') + u"_{yyyyMMdd_HHmmss}"_qs;
        QVERIFY(settings->Save());
    }
    CountingClipboard clipboard;
    Env environment(m_app, {}, true, clipboard.Port());
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(10,10,64,48,'Save');\n"
                              u"Tamrix.directScreenShot(20,20,32,16,'Save');"_qs),
             u"true"_qs);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 2);
    for (const QString& file : files)
        QVERIFY(IsFilledWith(QImage(QDir(folder).filePath(file)), RootColour));

    // The toast names the long path in a line that fits the screen.
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    int saveToasts = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* toast = qobject_cast<StickerToastWindow*>(widget);
        if (!toast || !toast->isVisible() || !toast->Text().startsWith(u"已保存到："_qs))
            continue;
        ++saveToasts;
        QVERIFY2(toast->width() <= screenWidth, qPrintable(QString::number(toast->width())));
        QVERIFY(toast->ShownText().contains(QChar(0x2026)));
    }
    QVERIFY(saveToasts >= 1); // a toast closes by itself after 1.5 s

    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->SaveDirectory = Ostrane::Core::AppSettings().SaveDirectory;
    settings->FileNameTemplate = Ostrane::Core::AppSettings().FileNameTemplate;
    QVERIFY(settings->Save());
}

void tst_AppScriptEnv::pinCreatesAFocusedStickerAtThePoint()
{
    CountingClipboard clipboard;
    Env environment(m_app, {}, false, clipboard.Port());
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(100,120,40,30,'Pin');"_qs), u"true"_qs);
    const QList<StickerWindow*> stickers = App::StickerWindows();
    QCOMPARE(stickers.size(), 1);
    QCOMPARE(stickers.first()->Image().size(), QSize(40, 30));
    // The content lands on the point; the window's shadow margin lies outside it.
    QCOMPARE(stickers.first()->pos() + QPoint(16, 16), QPoint(100, 120));
    QCOMPARE(Ostrane::Windows::StickerFocusManager::Focused(), stickers.first());
}

void tst_AppScriptEnv::clipboardChangedBetweenStepsStopsThePin()
{
    CountingClipboard clipboard;
    Env environment(m_app, {}, true, clipboard.Port());
    QCOMPARE(Run(environment, u"Tamrix.directScreenShot(0,0,8,8);"_qs), u"true"_qs);
    ++clipboard.Sequence; // another program copied something
    QCOMPARE(Run(environment, u"Tamrix.pinFromClipboard();"_qs), u"剪贴板内容已变化，已停止以免贴错内容。"_qs);

    Env untouched(m_app, {}, true, clipboard.Port());
    QCOMPARE(Run(untouched, u"Tamrix.directScreenShot(0,0,8,8);"_qs), u"true"_qs);
    const QString outcome = Run(untouched, u"Tamrix.pinFromClipboard();"_qs);
    QVERIFY2(outcome != u"剪贴板内容已变化，已停止以免贴错内容。"_qs, qPrintable(outcome));
}

// The clipboard's image becomes a sticker; the same image again only
// reveals it, so the step reports that nothing was pinned.
void tst_AppScriptEnv::pinFromClipboardNeedsANewSticker()
{
    Ostrane::Core::AppSettings::Current()->StickerGrabSelectedText = false;
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 90));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));
    Tamrix::Test::XclipOwner owner("image/png", png);
    QVERIFY(owner.WaitUntilOwner());

    CountingClipboard clipboard;
    Env first(m_app, {}, false, clipboard.Port());
    QCOMPARE(Run(first, u"Tamrix.pinFromClipboard();"_qs), u"true"_qs);
    QCOMPARE(App::StickerWindows().size(), 1);
    QCOMPARE(App::StickerWindows().first()->Image().size(), QSize(24, 16));

    Env second(m_app, {}, false, clipboard.Port());
    QCOMPARE(Run(second, u"Tamrix.pinFromClipboard();"_qs), u"剪贴板中没有可贴图的内容。"_qs);
    QCOMPARE(App::StickerWindows().size(), 1);
}

void tst_AppScriptEnv::destroyAllPinClosesEverySticker()
{
    QPointer<StickerWindow> first = new StickerWindow(QImage(4, 4, QImage::Format_RGB32));
    QPointer<StickerWindow> second = new StickerWindow(QImage(4, 4, QImage::Format_RGB32));
    first->show();
    second->hide();
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.closeAllStickers();"_qs)), true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(second.isNull());
}

void tst_AppScriptEnv::toggleAllStickersHidesThenShows()
{
    auto* visible = new StickerWindow(QImage(4, 4, QImage::Format_RGB32));
    auto* hidden = new StickerWindow(QImage(4, 4, QImage::Format_RGB32));
    visible->show();
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.toggleAllStickers();"_qs)), true);
    QVERIFY(!visible->isVisible());
    QVERIFY(!hidden->isVisible());
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.toggleAllPin();"_qs)), true);
    QVERIFY(visible->isVisible());
    QVERIFY(hidden->isVisible());
}

void tst_AppScriptEnv::hiddenStickersAreSavedAndClosedOnesArchived()
{
    using Ostrane::Services::StickerArchiveStore;
    const std::shared_ptr<Ostrane::Core::AppSettings> settings = Ostrane::Core::AppSettings::Load();
    settings->CaptureHistoryMode = u"On"_qs;
    QVERIFY(settings->Save());
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.directScreenShot(100,120,40,30,'Pin');"_qs)), true);
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.directScreenShot(300,200,50,20,'Pin');"_qs)), true);
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.toggleAllStickers();"_qs)), true);
    QStringList ids;
    for (StickerWindow* sticker : App::StickerWindows()) {
        QVERIFY(!sticker->isVisible());
        ids.append(sticker->HistoryId());
    }
    QCOMPARE(ids.size(), 2);
    // A restore needs the captures' history images, which a loaded machine
    // may still be writing.
    Ostrane::Core::CaptureHistoryStore::WaitForPendingWrites();
    StickerArchiveStore::SaveActiveSession();
    QCOMPARE(StickerArchiveStore::LoadActiveSession().size(), 2);
    CloseAllTopLevels();

    // Hidden at exit, they come back shown where they were.
    QCOMPARE(Ostrane::Windows::StickerRestoreService::RestoreActiveSession(), 2);
    const QList<StickerWindow*> restored = App::StickerWindows();
    QCOMPARE(restored.size(), 2);
    for (StickerWindow* sticker : restored)
        QVERIFY(sticker->isVisible());
    QTRY_COMPARE(restored.first()->pos() + QPoint(16, 16), QPoint(100, 120));

    // Closing every sticker archives each and leaves no session behind.
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.destroyAllPin();"_qs)), true);
    for (const QString& id : ids)
        QVERIFY(StickerArchiveStore::TryRead(id));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(StickerArchiveStore::SessionPath()), 10000);
    for (const QString& id : ids)
        StickerArchiveStore::TryDelete(id);
    settings->CaptureHistoryMode = u"Off"_qs;
    QVERIFY(settings->Save());
}

void tst_AppScriptEnv::stepsStartedOffTheUiThreadRunOnIt()
{
    QPointer<StickerWindow> sticker = new StickerWindow(QImage(4, 4, QImage::Format_RGB32));
    sticker->show();
    CountingClipboard clipboard;
    Env environment(m_app, {}, false, clipboard.Port());
    std::thread worker([&environment] { environment.DestroyAllPin(); });
    worker.join();
    QVERIFY(sticker->isVisible()); // posted, not run on the worker
    QCOMPARE(QCoro::waitFor(environment.LastStepTask()), true);
    QVERIFY(sticker.isNull() || !sticker->isVisible());

    // A failure of posted work reaches the awaiting side.
    std::thread failing([&environment] { environment.RestoreLastSticker(); });
    failing.join();
    QCOMPARE(QCoro::waitFor(Outcome(environment.LastStepTask())), u"没有恢复出贴图，后续步骤已停止。"_qs);
}

void tst_AppScriptEnv::workflowStepsShareOneContext()
{
    WorkflowLog log;
    CountingClipboard clipboard;
    {
        Env environment(m_app, {}, true, clipboard.Port(),
                        [&log] { return std::make_unique<RecordingWorkflowContext>(log); });
        QCOMPARE(Run(environment, u"Tamrix.captureImage('img');\nTamrix.recognizeResult('img', 'txt');\n"
                                  u"Tamrix.copyResult('txt')"_qs),
                 u"true"_qs);
        // A step that gives false ends the run quietly.
        QCOMPARE(Run(environment, u"Tamrix.captureImage('a');\nTamrix.pinResult('a');\nTamrix.copyResult('a')"_qs),
                 u"false"_qs);
        environment.Dispose();
    }
    QCOMPARE(log.Contexts, 1);
    QCOMPARE(log.Disposed, 1);
    QCOMPARE(log.Calls, QStringList({u"captureimage(img)"_qs, u"recognizeresult(img,txt)"_qs, u"copyresult(txt)"_qs,
                                     u"captureimage(a)"_qs, u"pinresult(a)"_qs}));
}

void tst_AppScriptEnv::failingScriptShowsItsMessage()
{
    // Nothing to pin on an empty clipboard: the run fails visibly.
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.pinFromClipboard();"_qs)), false);
    const QStringList toasts = VisibleToasts();
    QVERIFY2(
        std::any_of(toasts.begin(), toasts.end(), [](const QString& text) { return text.startsWith(u"动作未完成："); }),
        qPrintable(toasts.join(u'|')));
    QCOMPARE(m_app.RunningScripts(), 0);
    QCOMPARE(QCoro::waitFor(m_app.RunScriptAsync(u"Tamrix.noSuchThing(;"_qs)), false);
}

QTEST_MAIN(tst_AppScriptEnv)
#include "tst_AppScriptEnv.moc"
