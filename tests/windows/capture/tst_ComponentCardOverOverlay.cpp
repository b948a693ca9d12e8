// The component card a capture overlay's feature waits on, under a window
// manager (openbox): it comes above the unmanaged overlay with the keyboard,
// and the overlay gets both back once the card is gone.

#include "controls/StyledButton.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyGate.h"
#include "core/deps/DependencyManager.h"
#include "core/update/ReleaseChannel.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11WindowOps.h"
#include "services/capture/CaptureFeatureFlows.h"
#include "services/capture/CaptureSessionTestSupport.h"
#include "windows/capture/CaptureOverlayChrome.h"
#include "windows/capture/CaptureOverlayLayout.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/deps/DepProgressCards.h"

#include "support/DepPackageFixtures.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::DependencyCatalog;
using Ostrane::Core::DependencyManager;
using Ostrane::Core::DepState;
using Ostrane::Platform::NativeHandle;
using Ostrane::Platform::NativeMethods;
using Ostrane::Platform::WindowHelper;
using Ostrane::Platform::X11::X11WindowOps;
using Ostrane::Services::CaptureSession;
using Ostrane::Windows::CaptureWindow;
using Ostrane::Windows::DepProgressCards;
using Ostrane::Windows::DepProgressWindow;
using Tamrix::Test::LoopbackHttpServer;
using Tamrix::Test::RunXdotool;

namespace {

const QRect Selection(100, 100, 300, 200);
// The window manager and the download server share a busy machine.
constexpr int WaitMs = 20000;

bool Xdotool(const QStringList& args)
{
    return RunXdotool(args);
}

bool ClickWithPointer(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return Xdotool(
        {u"mousemove"_qs, u"--sync"_qs, QString::number(at.x()), QString::number(at.y()), u"click"_qs, u"1"_qs});
}

// Root children bottom to top, managed ones as their client windows.
bool Above(NativeHandle upper, NativeHandle lower)
{
    const QList<xcb_window_t> stack = X11WindowOps::TopLevelsByQueryTree(*NativeMethods::ThreadConnection());
    const qsizetype up = stack.indexOf(static_cast<xcb_window_t>(upper));
    const qsizetype low = stack.indexOf(static_cast<xcb_window_t>(lower));
    return up >= 0 && low >= 0 && up > low;
}

NativeHandle FocusedWindow()
{
    QProcess xdotool;
    xdotool.start(u"xdotool"_qs, {u"getwindowfocus"_qs});
    if (!xdotool.waitForFinished(10000))
        return 0;
    return static_cast<NativeHandle>(xdotool.readAllStandardOutput().trimmed().toULongLong());
}

} // namespace

class tst_ComponentCardOverOverlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theCardComesAboveWithTheKeyboardAndGivesBothBack_data();
    void theCardComesAboveWithTheKeyboardAndGivesBothBack();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
    Tamrix::Test::DepTestPackage m_ocr;
    QByteArray m_manifest;
    std::shared_ptr<DepProgressCards> m_cards;
};

void tst_ComponentCardOverOverlay::initTestCase()
{
    // Incompressible, so the ZIP is too large for one read.
    QByteArray model(600000, '\0');
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < model.size(); ++i)
        model[i] = char(random.bounded(256));
    m_ocr = Tamrix::Test::MakeDepPackage(u"ocr"_qs, u"1.0"_qs, {{u"det.onnx"_qs, model}});
    m_manifest = Tamrix::Test::DepManifestJson({m_ocr.Json()});
}

void tst_ComponentCardOverOverlay::init()
{
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->IsListening());
    // The download stays open after its first bytes: the card waits with it.
    m_server->SetResponder([this](const LoopbackHttpServer::Request& request) {
        if (request.Path == "/deps/deps.json")
            return LoopbackHttpServer::Reply::Body(200, m_manifest);
        if (request.Path == "/deps/ocr-1.0.zip") {
            LoopbackHttpServer::Reply reply;
            reply.ReplyHeaders.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/zip")});
            reply.ReplyHeaders.append({QByteArrayLiteral("Content-Length"), QByteArray::number(m_ocr.Zip.size())});
            reply.Chunks.append({m_ocr.Zip.left(200000), 0});
            reply.Chunks.append({m_ocr.Zip.mid(200000), 0, true});
            return reply;
        }
        return LoopbackHttpServer::Reply::Body(404, "no such file", "text/plain");
    });
    Ostrane::Core::ReleaseChannel::SetBasesForTesting(m_server->Url(u"/update/"_qs), m_server->Url(u"/deps/"_qs));
    QDir(DependencyCatalog::ComponentsRoot()).removeRecursively();
    DependencyManager::ResetForTesting();
    // As the application installs them.
    m_cards = std::make_shared<DepProgressCards>([] {});
    DepProgressCards::Install(m_cards);
}

void tst_ComponentCardOverOverlay::cleanup()
{
    DepProgressCards::Install({});
    DependencyManager::Cancel(u"ocr"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State == DepState::Absent, WaitMs);
    m_cards.reset();
    m_server.reset();
}

void tst_ComponentCardOverOverlay::theCardComesAboveWithTheKeyboardAndGivesBothBack_data()
{
    QTest::addColumn<bool>("openBefore");
    QTest::newRow("card opened by the wait") << false;
    // A download started from the settings: its managed card is already up.
    QTest::newRow("card already open") << true;
}

void tst_ComponentCardOverOverlay::theCardComesAboveWithTheKeyboardAndGivesBothBack()
{
    QFETCH(bool, openBefore);
    if (openBefore) {
        Ostrane::Core::DependencyGate::KickOff(u"ocr"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(m_cards->Find(u"ocr"_qs) && QTest::qWaitForWindowExposed(m_cards->Find(u"ocr"_qs)),
                                 WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State == DepState::Downloading, WaitMs);
    }
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->AutoDetectMode = u"None"_qs;
    Tamrix::Test::TestHost host;
    CaptureSession session(
        settings, std::make_unique<Tamrix::Test::SyntheticCapturer>(QGuiApplication::primaryScreen()->geometry()),
        CaptureSession::TextWriter{}, host);
    std::optional<Tamrix::Test::RunTask> run;
    QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
    QPointer<CaptureWindow> overlay = host.LastWindow;
    QVERIFY(overlay);
    QTRY_VERIFY_WITH_TIMEOUT(overlay->HasKeyboard(), WaitMs);
    const NativeHandle overlayId = overlay->GetWindowHwnd();
    QTRY_COMPARE_WITH_TIMEOUT(FocusedWindow(), overlayId, WaitMs);

    // A selection, then the overlay's own recognition button.
    const QPoint end = Selection.bottomRight() + QPoint(1, 1);
    QVERIFY(Xdotool({u"mousemove"_qs, u"--sync"_qs, QString::number(Selection.x()), QString::number(Selection.y()),
                     u"mousedown"_qs, u"1"_qs, u"mousemove"_qs, u"--sync"_qs, u"250"_qs, u"200"_qs, u"mousemove"_qs,
                     u"--sync"_qs, QString::number(end.x()), QString::number(end.y()), u"mouseup"_qs, u"1"_qs}));
    QWidget* ocrButton = overlay->Chrome().Elements().BtnOcr;
    QTRY_VERIFY_WITH_TIMEOUT(ocrButton->isVisible() && ocrButton->isEnabled(), WaitMs);
    QVERIFY(ClickWithPointer(ocrButton));

    // Up with the download running, above the overlay and with the keyboard.
    DepProgressWindow* card = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((card = m_cards->Find(u"ocr"_qs)) && card->isVisible(), WaitMs);
    QPointer<DepProgressWindow> alive(card);
    QTRY_VERIFY_WITH_TIMEOUT(DependencyManager::Get(u"ocr"_qs).State == DepState::Downloading &&
                                 DependencyManager::Get(u"ocr"_qs).DoneBytes > 0,
                             WaitMs);
    const auto cardId = static_cast<NativeHandle>(card->windowHandle()->winId());
    QTRY_VERIFY_WITH_TIMEOUT(Above(cardId, overlayId), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(FocusedWindow(), cardId, WaitMs);
    QVERIFY(!overlay->HasKeyboard());
    QVERIFY(overlay->IsStayOnTopLowered());
    QVERIFY(!WindowHelper::IsEnforceTopmostActive(overlayId));

    // Cancel on the card: the wait ends unready and the overlay stays.
    QVERIFY(ClickWithPointer(card->BtnCancel));
    QTRY_VERIFY_WITH_TIMEOUT(!alive, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(host.Toasts, QStringList{u"OCR 识别引擎未就绪，识别已取消"_qs}, WaitMs);
    QVERIFY(overlay && overlay->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(overlay->HasKeyboard(), WaitMs);
    QVERIFY(!overlay->IsStayOnTopLowered());
    QVERIFY(WindowHelper::IsEnforceTopmostActive(overlayId));
    QTRY_COMPARE_WITH_TIMEOUT(FocusedWindow(), overlayId, WaitMs);

    // Escape closes the overlay again.
    QVERIFY(!run->isReady());
    QVERIFY(Xdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(run->isReady(), WaitMs);
    QVERIFY(!QCoro::waitFor(std::move(*run)));
}

QTEST_MAIN(tst_ComponentCardOverOverlay)
#include "tst_ComponentCardOverOverlay.moc"
