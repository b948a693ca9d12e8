#include "CaptureSessionTestSupport.h"

#include "../../platform/clipboard/ClipboardPrograms.h"
#include "controls/annotations/TextLayerView.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/annotation/TextLayerEditor.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/capture/CaptureSnapshotHistory.h"
#include "support/TestSupport.h"
#include "windows/sticker/StickerWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QtEndian>

using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::ScreenCapturer;
using Ostrane::Services::CaptureCompletion;
using Ostrane::Services::CaptureCompletionAction;
using Ostrane::Services::CaptureSession;
using Ostrane::Services::CaptureSessionResult;
using Ostrane::Services::TextLayerInfo;
using Ostrane::Windows::StickerWindow;
using Tamrix::Test::RunTask;
using Tamrix::Test::TestHost;

namespace {

const QRect Region(120, 110, 64, 48);

// Something to capture: a picture whose pixels differ everywhere.
class Target final : public QWidget
{
public:
    Target()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , m_picture(Tamrix::Test::SyntheticCapturer::Picture(QSize(240, 180)))
    {
        setGeometry(100, 100, 240, 180);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

std::shared_ptr<AppSettings> ScratchSettings()
{
    auto settings = std::make_shared<AppSettings>();
    settings->SaveDirectory = Tamrix::Test::ScratchPath(QStringLiteral("shots"));
    QDir().mkpath(settings->SaveDirectory);
    return settings;
}

std::optional<CaptureSessionResult> RunWith(const std::shared_ptr<AppSettings>& settings,
                                            CaptureCompletionAction action)
{
    TestHost host;
    CaptureSession session(settings, nullptr, {}, host);
    std::optional<RunTask> run;
    if (!Tamrix::Test::StartAndWaitShown(session, run))
        return std::nullopt;
    CaptureCompletion completion;
    completion.Action = action;
    completion.Region = Region;
    session.SettleSuccess(completion);
    return QCoro::waitFor(std::move(*run));
}

bool SamePixels(const QImage& actual, const QImage& expected)
{
    return actual.convertToFormat(QImage::Format_RGB32) == expected.convertToFormat(QImage::Format_RGB32);
}

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class tst_CaptureSessionX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_target));
        // What the screen shows there, grabbed the same way the session grabs.
        QTRY_VERIFY(
            SamePixels(ScreenCapturer().CaptureVirtualScreen().FullScreen().copy(Region),
                       Tamrix::Test::SyntheticCapturer::Picture(QSize(240, 180)).copy(Region.translated(-100, -100))));
        m_expected = ScreenCapturer().CaptureVirtualScreen().FullScreen().copy(Region);
    }

    void clipboardOffersBothForms_data()
    {
        QTest::addColumn<int>("cornerRadius");
        QTest::addColumn<quint32>("headerSize");
        QTest::addColumn<bool>("pngAlpha");
        QTest::newRow("opaque") << 0 << quint32(40) << false;
        QTest::newRow("rounded corners") << 2 << quint32(124) << true;
    }

    void clipboardOffersBothForms()
    {
        QFETCH(int, cornerRadius);
        QFETCH(quint32, headerSize);
        QFETCH(bool, pngAlpha);
        const auto settings = ScratchSettings();
        settings->CaptureCornerRadius = cornerRadius;

        const std::optional<CaptureSessionResult> result = RunWith(settings, CaptureCompletionAction::Clipboard);
        QVERIFY(result && result->CopiedToClipboard);

        const std::optional<QByteArray> targets = Tamrix::Test::XclipRead("TARGETS");
        QVERIFY(targets);
        QVERIFY(targets->contains("image/png"));
        QVERIFY(targets->contains("image/bmp"));
        const std::optional<QByteArray> bmp = Tamrix::Test::XclipRead("image/bmp");
        const std::optional<QByteArray> png = Tamrix::Test::XclipRead("image/png");
        QVERIFY(bmp && bmp->size() > 18 && png);
        QCOMPARE(qFromLittleEndian<quint32>(bmp->constData() + 14), headerSize);
        const QImage fromPng = QImage::fromData(*png, "PNG");
        QCOMPARE(fromPng.size(), Region.size());
        QCOMPARE(fromPng.hasAlphaChannel(), pngAlpha);
        const QPoint centre(Region.width() / 2, Region.height() / 2);
        QCOMPARE(fromPng.pixel(centre) | 0xFF000000u, m_expected.pixel(centre));
        if (pngAlpha) {
            QVERIFY(qAlpha(fromPng.pixel(0, 0)) < 255);
        } else {
            QVERIFY(SamePixels(fromPng, m_expected));
            QVERIFY(SamePixels(QImage::fromData(*bmp, "BMP"), m_expected));
        }
    }

    void savedFileCarriesTheRegion()
    {
        const std::optional<CaptureSessionResult> result = RunWith(ScratchSettings(), CaptureCompletionAction::Save);
        QVERIFY(result && result->SavedPath);
        QVERIFY(SamePixels(QImage(*result->SavedPath), m_expected));

        const QString report = Run(QStringLiteral("pngcheck"), {QStringLiteral("-t"), *result->SavedPath});
        QVERIFY2(report.contains(QStringLiteral("ScreenCapture.Info")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("v=1;x=120;y=110;w=64;h=48;dpi=")), qPrintable(report));
    }

    void stickerOpensAtTheRegion()
    {
        const std::optional<CaptureSessionResult> result = RunWith(ScratchSettings(), CaptureCompletionAction::Sticker);
        QVERIFY(result && result->StickerCreated);
        StickerWindow* sticker = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<StickerWindow*>(widget); candidate && candidate->isVisible())
                sticker = candidate;
        QVERIFY(sticker);
        QVERIFY(QTest::qWaitForWindowExposed(sticker));
        // The content lands on the region, inside the window's 16 px shadow margin.
        QTRY_COMPARE(sticker->mapToGlobal(QPoint(16, 16)), Region.topLeft());
        QVERIFY(SamePixels(sticker->Image(), m_expected));
        sticker->close();
    }

    void rightClickCancelRewritesSettings()
    {
        const auto settings = ScratchSettings();
        settings->StrokeThickness = 27;
        QFile::remove(AppSettings::SettingsPath());
        TestHost host;
        CaptureSession session(settings, nullptr, {}, host);
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
        QVERIFY(QTest::qWaitForWindowExposed(host.LastWindow.data()));

        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300"),
                                          QStringLiteral("click"), QStringLiteral("3")}));
        QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);

        QFile file(AppSettings::SettingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(QStringLiteral("\nStrokeThickness=27")));
        QTRY_VERIFY(host.LastWindow.isNull());
    }

    void aimingKeysMoveThePointerOnePixel_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("step");
        QTest::newRow("W") << int(Qt::Key_W) << QPoint(0, -1);
        QTest::newRow("A") << int(Qt::Key_A) << QPoint(-1, 0);
        QTest::newRow("S") << int(Qt::Key_S) << QPoint(0, 1);
        QTest::newRow("D") << int(Qt::Key_D) << QPoint(1, 0);
    }

    void aimingKeysMoveThePointerOnePixel()
    {
        QFETCH(int, key);
        QFETCH(QPoint, step);
        TestHost host;
        CaptureSession session(ScratchSettings(), nullptr, {}, host);
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")}));
        QTRY_COMPARE(QCursor::pos(), QPoint(400, 300));

        QTest::keyClick(host.LastWindow.data(), static_cast<Qt::Key>(key));

        QTRY_COMPARE(QCursor::pos(), QPoint(400, 300) + step);
        QVERIFY(!session.IsSettled());
        session.CancelCapture();
        QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
    }

    void textToolClickAddsALayerInOneUndoStep()
    {
        TestHost host;
        CaptureSession session(ScratchSettings(), nullptr, {}, host);
        std::optional<RunTask> run;
        QVERIFY(Tamrix::Test::StartAndWaitShown(session, run));
        QVERIFY(QTest::qWaitForWindowExposed(host.LastWindow.data()));
        Ostrane::Windows::CaptureWindow& window = *host.LastWindow;
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("120"), QStringLiteral("110"),
                                          QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                                          QStringLiteral("200"), QStringLiteral("160"), QStringLiteral("mousemove"),
                                          QStringLiteral("320"), QStringLiteral("260"), QStringLiteral("mouseup"),
                                          QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("shift+t")}));
        QTRY_COMPARE(window.ActiveTool(), std::optional<QString>(QStringLiteral("Text")));
        QVERIFY(!window.TextLayerViewElement());

        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("150"), QStringLiteral("140"),
                                          QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(window.Text()->Layers().size(), std::size_t(1));
        // The layers' view at the bottom of the canvas, under every bar.
        QVERIFY(window.TextLayerViewElement());
        QCOMPARE(window.OverlayCanvasElement()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).constFirst(),
                 static_cast<QWidget*>(window.TextLayerViewElement()));
        QVERIFY(Tamrix::Test::RunXdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("abc")}));
        TextLayerInfo* layer = window.Text()->Layers().front().get();
        QTRY_COMPARE(layer->Editor->toPlainText(), QStringLiteral("abc"));
        QVERIFY(window.HasActiveTextEditing());
        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")}));
        QTRY_VERIFY(!window.HasActiveTextEditing());
        QVERIFY(!session.IsSettled());
        // The press, the new layer and its text are one step.
        QCOMPARE(session.SnapshotHistory()->UndoStack().size(), 1);
        QVERIFY(session.SnapshotHistory()->Undo());
        QVERIFY(window.Text()->Layers().empty());
        session.CancelCapture();
        QCOMPARE(QCoro::waitFor(std::move(*run)), std::nullopt);
    }

private:
    Target m_target;
    QImage m_expected;
};

QTEST_MAIN(tst_CaptureSessionX11)
#include "tst_CaptureSessionX11.moc"
