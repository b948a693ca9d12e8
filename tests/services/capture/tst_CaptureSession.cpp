#include "core/settings/AppSettings.h"
#include "services/capture/CaptureSession.h"
#include "services/capture/CaptureSessionHost.h"
#include "windows/capture/CaptureWindow.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Services::CaptureOverlayPtr;
using Ostrane::Services::CaptureSession;
using Ostrane::Services::CaptureSessionHost;
using Ostrane::Windows::CaptureWindow;

namespace {

// A shell that records what the session asked, with real overlay windows.
class RecordingHost final : public CaptureSessionHost
{
public:
    QStringList Calls;
    CaptureOverlayPtr Prepared;
    QPointer<CaptureWindow> Shown;

    QCoro::Task<void> StopCapturePipelineWarmup() override
    {
        Calls.append(QStringLiteral("StopWarmup"));
        co_return;
    }
    CaptureOverlayPtr TakePreparedCaptureWindow() override
    {
        Calls.append(QStringLiteral("TakePrepared"));
        return std::move(Prepared);
    }
    CaptureOverlayPtr CreateCaptureWindow() override
    {
        Calls.append(QStringLiteral("Create"));
        return CaptureOverlayPtr(new CaptureWindow());
    }
    bool IsRecordingRunning() const override { return false; }
    void ShowTopToast(const QString& text) override { Calls.append(QStringLiteral("Toast ") + text); }
};

CaptureWindow* VisibleOverlay()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* overlay = qobject_cast<CaptureWindow*>(widget);
        if (overlay && overlay->isVisible())
            return overlay;
    }
    return nullptr;
}

} // namespace

class tst_CaptureSession : public QObject
{
    Q_OBJECT

private slots:
    void wholeScreenGoesToImageHandler_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("enter takes the screen") << int(Qt::Key_Return) << true;
        QTest::newRow("escape cancels") << int(Qt::Key_Escape) << false;
    }

    void wholeScreenGoesToImageHandler()
    {
        QFETCH(int, key);
        QFETCH(bool, handedOver);
        RecordingHost host;
        CaptureSession session(AppSettings::Current(), nullptr, {}, host);
        QImage received;
        QRect receivedRect;
        session.SetMode(QStringLiteral("Workflow"));
        session.SetImageHandler([&](const QImage& image, const QRect& rect) {
            received = image;
            receivedRect = rect;
        });

        QCoro::Task<std::optional<Ostrane::Services::CaptureSessionResult>> run = session.RunAsync();
        QTRY_VERIFY(VisibleOverlay());
        QCOMPARE(host.Calls,
                 (QStringList{QStringLiteral("StopWarmup"), QStringLiteral("TakePrepared"), QStringLiteral("Create")}));
        QTest::keyClick(VisibleOverlay(), Qt::Key(key));

        QCOMPARE(QCoro::waitFor(std::move(run)), std::nullopt);
        QCOMPARE(session.HandedOver(), handedOver);
        QCOMPARE(received.isNull(), !handedOver);
        if (handedOver) {
            QCOMPARE(receivedRect, QGuiApplication::primaryScreen()->virtualGeometry());
            QCOMPARE(received.size(), receivedRect.size());
        }
        QVERIFY(!VisibleOverlay());
    }

    void preparedWindowIsUsed()
    {
        RecordingHost host;
        auto* prepared = new CaptureWindow();
        host.Prepared = CaptureOverlayPtr(prepared);
        QPointer<CaptureWindow> guard(prepared);
        CaptureSession session(AppSettings::Current(), nullptr, {}, host);

        QCoro::Task<std::optional<Ostrane::Services::CaptureSessionResult>> run = session.RunAsync();
        QTRY_COMPARE(VisibleOverlay(), prepared);
        QVERIFY(!host.Calls.contains(QStringLiteral("Create")));
        QTest::mouseClick(prepared, Qt::RightButton);
        QCOMPARE(QCoro::waitFor(std::move(run)), std::nullopt);
        QVERIFY(!session.HandedOver());
        // Let go once the event that ended it is over.
        QTRY_VERIFY(guard.isNull());
    }
};

QTEST_MAIN(tst_CaptureSession)
#include "tst_CaptureSession.moc"
