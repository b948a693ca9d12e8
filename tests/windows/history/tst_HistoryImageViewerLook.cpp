// The image viewer's floating bar and match toast on a real X server, in
// both variants: their surfaces, and the bar's shadow under it.
#include "HistoryFixture.h"
#include "controls/ContinuousBorder.h"
#include "services/capture/CaptureSession.h"
#include "support/RootPixels.h"
#include "themes/ThemeResolver.h"
#include "windows/history/HistoryBoxCache.h"
#include "windows/history/HistoryImageViewerWindow.h"

#include <QTest>

using namespace HistoryFixture;
using Ostrane::Controls::ContinuousBorder;
using Ostrane::Services::CaptureSession;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Windows::HistoryBoxCache;
using Ostrane::Windows::HistoryCardItem;
using Ostrane::Windows::HistoryCardPtr;
using Ostrane::Windows::HistoryImageViewerWindow;

class tst_HistoryImageViewerLook : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetHistory();
        HistoryBoxCache::Instance().Clear();
        CaptureSession::SetSharedOcrService(nullptr);
    }
    void cleanup()
    {
        delete HistoryImageViewerWindow::Instance();
        ThemeResolver::Instance().ApplyThemeMode(u"浅色"_qs);
    }

    void barAndToast_data();
    void barAndToast();
};

void tst_HistoryImageViewerLook::barAndToast_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QRgb>("bar");
    QTest::addColumn<QRgb>("toast");
    QTest::newRow("light") << u"浅色"_qs << QRgb(0xFFFFFFFF) << QRgb(0xFFE9E7FF);
    QTest::newRow("dark") << u"暗色"_qs << QRgb(0xFF302C3B) << QRgb(0xFF37334F);
}

void tst_HistoryImageViewerLook::barAndToast()
{
    QFETCH(QString, mode);
    QFETCH(QRgb, bar);
    QFETCH(QRgb, toast);
    ThemeResolver::Instance().ApplyThemeMode(mode);
    const QString id = Record(CaptureHistorySource::Save, u"hello"_qs, QSize(400, 300), Qt::white);
    Ostrane::Core::Capture::OcrLineRegion line;
    line.Text = u"hello"_qs;
    line.Bounds = QRectF(40, 60, 120, 30);
    QVERIFY(Store::TrySetOcrBoxes(id, {line}));
    QList<HistoryCardPtr> cards;
    for (const auto& item : Store::LoadAll())
        cards.append(std::make_shared<HistoryCardItem>(item));
    HistoryImageViewerWindow* viewer = HistoryImageViewerWindow::ShowFor(cards, 0, u"hello"_qs);
    viewer->resize(1100, 760);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTRY_VERIFY_WITH_TIMEOUT(viewer->MatchToastVisible(), 10000);
    auto* actionBar = viewer->findChild<ContinuousBorder*>(u"ViewerActionBar"_qs);
    auto* matchToast = viewer->findChild<ContinuousBorder*>(u"PanelMatchToast"_qs);
    QVERIFY(actionBar && matchToast);
    QTRY_VERIFY(matchToast->isVisible());

    TAMRIX_WAIT_ROOT_COLOUR(actionBar, QPoint(actionBar->width() / 2, 2), QColor::fromRgba(bar));
    TAMRIX_WAIT_ROOT_COLOUR(matchToast, QPoint(6, matchToast->height() / 2), QColor::fromRgba(toast));
    // Under each surface its shadow darkens the canvas: most just below the
    // bar's bottom edge, fading further down.
    QWidget* canvas = actionBar->parentWidget();
    const QPoint barBottom = actionBar->mapTo(canvas, QPoint(actionBar->width() / 2, actionBar->height()));
    const QColor near = Tamrix::Test::RootPixel(canvas, barBottom + QPoint(0, 3));
    const QColor far = Tamrix::Test::RootPixel(canvas, barBottom + QPoint(0, 22));
    QVERIFY2(near.lightness() < far.lightness(), qPrintable(near.name() + u" "_qs + far.name()));
    const QPoint toastBottom = matchToast->mapTo(canvas, QPoint(matchToast->width() / 2, matchToast->height()));
    const QColor underToast = Tamrix::Test::RootPixel(canvas, toastBottom + QPoint(0, 3));
    const QColor belowToast = Tamrix::Test::RootPixel(canvas, toastBottom + QPoint(0, 16));
    QVERIFY2(underToast.lightness() < belowToast.lightness(),
             qPrintable(underToast.name() + u" "_qs + belowToast.name()));
}

QTEST_MAIN(tst_HistoryImageViewerLook)
#include "tst_HistoryImageViewerLook.moc"
