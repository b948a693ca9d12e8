#include "HistoryFixture.h"
#include "services/capture/CaptureSession.h"
#include "windows/history/HistoryBoxCache.h"
#include "windows/history/HistoryImageCanvas.h"
#include "windows/history/HistoryImageViewerWindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

using namespace HistoryFixture;
using Ostrane::Core::Capture::OcrLineRecognizer;
using Ostrane::Core::Capture::OcrLineRegion;
using Ostrane::Services::CaptureSession;
using Ostrane::Windows::HistoryBoxCache;
using Ostrane::Windows::HistoryCardItem;
using Ostrane::Windows::HistoryCardPtr;
using Ostrane::Windows::HistoryImageViewerWindow;

namespace {

// Answers every picture with the same lines and counts the calls.
class FixedRecognizer final : public OcrLineRecognizer
{
public:
    explicit FixedRecognizer(QList<OcrLineRegion> lines)
        : m_lines(std::move(lines))
    {}

    QFuture<QList<OcrLineRegion>> ExtractLinesWithBoxesAsync(const QImage& bitmap) override
    {
        ++Calls;
        const QList<OcrLineRegion> lines = bitmap.isNull() ? QList<OcrLineRegion>() : m_lines;
        return QtConcurrent::run([lines] { return lines; });
    }

    std::atomic_int Calls{0};

private:
    QList<OcrLineRegion> m_lines;
};

OcrLineRegion Line(const QString& text, QRectF bounds)
{
    OcrLineRegion line;
    line.Text = text;
    line.Bounds = bounds;
    return line;
}

QList<HistoryCardPtr> Cards()
{
    QList<HistoryCardPtr> cards;
    for (const auto& item : Store::LoadAll())
        cards.append(std::make_shared<HistoryCardItem>(item));
    return cards;
}

} // namespace

class tst_HistoryImageViewerWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formatBytes_data();
    void formatBytes();
    void navigationWrapsAndClamps();
    void storedBoxesAreMarkedInThePicture();
    void recognitionOnlyWithAKeyword();
    void missingImageShowsNothing();
};

void tst_HistoryImageViewerWindow::init()
{
    ResetHistory();
    HistoryBoxCache::Instance().Clear();
    CaptureSession::SetSharedOcrService(nullptr);
}

void tst_HistoryImageViewerWindow::cleanup()
{
    delete HistoryImageViewerWindow::Instance();
    CaptureSession::SetSharedOcrService(nullptr);
}

void tst_HistoryImageViewerWindow::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0 B"_qs;
    QTest::newRow("bytes") << qint64(512) << u"512 B"_qs;
    QTest::newRow("kilobytes") << qint64(1536) << u"1.5 KB"_qs;
    QTest::newRow("megabytes") << qint64(2 * 1048576) << u"2.0 MB"_qs;
}

void tst_HistoryImageViewerWindow::formatBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(HistoryImageViewerWindow::FormatBytes(bytes), text);
}

void tst_HistoryImageViewerWindow::navigationWrapsAndClamps()
{
    QVERIFY(!HistoryImageViewerWindow::ShowFor({}, 0, QString()));
    for (int i = 0; i < 3; ++i)
        Record(CaptureHistorySource::Sticker, {}, QSize(40 + i, 30));
    const QList<HistoryCardPtr> cards = Cards();
    HistoryImageViewerWindow* viewer = HistoryImageViewerWindow::ShowFor(cards, 99, QString());
    QCOMPARE(viewer->CurrentIndex(), 2);
    QCOMPARE(viewer->PageText(), u"3 / 3"_qs);
    viewer->NavigateNext();
    QCOMPARE(viewer->PageText(), u"1 / 3"_qs);
    viewer->NavigatePrev();
    QCOMPARE(viewer->CurrentIndex(), 2);
    QVERIFY(viewer->TitleText().startsWith(u"贴图 - 今天 "_qs));
    QVERIFY(viewer->MetaText().startsWith(u"40 × 30 px  ("_qs));
    QVERIFY(viewer->MetaText().endsWith(u" B)"_qs));
    QCOMPARE(viewer->Canvas()->Image().size(), QSize(40, 30));

    QCOMPARE(HistoryImageViewerWindow::ShowFor(cards, -4, QString()), viewer);
    QCOMPARE(viewer->CurrentIndex(), 0);
    QTest::keyClick(viewer, Qt::Key_Left);
    QCOMPARE(viewer->CurrentIndex(), 2);
    QTest::keyClick(viewer, Qt::Key_D);
    QCOMPARE(viewer->CurrentIndex(), 0);
    QTest::keyClick(viewer, Qt::Key_R);
    QCOMPARE(viewer->Canvas()->View().Rotation, 90);
    QTest::keyClick(viewer, Qt::Key_R, Qt::ShiftModifier);
    QCOMPARE(viewer->Canvas()->View().Rotation, 0);
}

void tst_HistoryImageViewerWindow::storedBoxesAreMarkedInThePicture()
{
    const QString id = Record(CaptureHistorySource::Save, u"hello there"_qs, QSize(400, 300), Qt::white);
    QVERIFY(Store::TrySetOcrBoxes(id, {Line(u"Hello there"_qs, QRectF(40, 60, 120, 30)),
                                       Line(u"other"_qs, QRectF(40, 120, 80, 20)),
                                       Line(u"hello!"_qs, QRectF(300, 200, 4, 4))}));
    HistoryImageViewerWindow* viewer = HistoryImageViewerWindow::ShowFor(Cards(), 0, u"  hello "_qs);
    // Stored boxes may already be read when the pool is quicker than this
    // thread: the highlight then comes before ShowFor returns.
    QTRY_COMPARE_WITH_TIMEOUT(viewer->MatchText(), u"找到 2 处匹配「hello」"_qs, 10000);
    viewer->resize(1100, 760);
    viewer->show();
    viewer->FitToWindow();
    QVERIFY(viewer->MatchToastVisible());
    QVERIFY(viewer->HighlightToggleVisible());
    const QList<QRectF> boxes = viewer->Canvas()->Boxes();
    QCOMPARE(boxes, (QList<QRectF>{QRectF(40, 60, 120, 30), QRectF(300, 200, 12, 12)}));
    QVERIFY(HistoryBoxCache::Instance().Contains(Store::FirstExisting(Store::FullImageCandidates(id)).value()));

    const auto probe = [viewer](QPointF imagePoint) {
        const QImage shot = viewer->Canvas()->grab().toImage();
        const QPointF at = viewer->Canvas()->Matrix().map(imagePoint) * shot.devicePixelRatio();
        return shot.pixelColor(at.toPoint());
    };
    // The gold fill over white: warm and not grey; outside the box the picture stays white.
    const QColor marked = probe(QPointF(100, 75));
    QVERIFY2(marked.red() > 240 && marked.blue() < 200 && marked.green() > 200, qPrintable(marked.name()));
    QCOMPARE(probe(QPointF(100, 160)), QColor(Qt::white));
    viewer->SetHighlightToggle(false);
    QCOMPARE(probe(QPointF(100, 75)), QColor(Qt::white));
}

void tst_HistoryImageViewerWindow::recognitionOnlyWithAKeyword()
{
    const QString id = Record(CaptureHistorySource::Save, {}, QSize(200, 100), Qt::white);
    auto engine =
        std::make_shared<FixedRecognizer>(QList<OcrLineRegion>{Line(u"world map"_qs, QRectF(10, 10, 50, 20))});
    CaptureSession::SetSharedOcrService(engine);

    HistoryImageViewerWindow* viewer = HistoryImageViewerWindow::ShowFor(Cards(), 0, QString());
    QCOMPARE(engine->Calls.load(), 0);
    QVERIFY(!viewer->HighlightToggleVisible());

    QSignalSpy applied(viewer, &HistoryImageViewerWindow::HighlightApplied);
    HistoryImageViewerWindow::ShowFor(Cards(), 0, u"world"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!applied.isEmpty(), 10000);
    QCOMPARE(engine->Calls.load(), 1);
    QCOMPARE(viewer->MatchText(), u"找到 1 处匹配「world」"_qs);
    // Stored with the record: the next look needs no recognition.
    QCOMPARE(Store::TryGetOcrBoxes(id).value_or(QList<OcrLineRegion>()).size(), 1);
    HistoryBoxCache::Instance().Clear();
    HistoryImageViewerWindow::PreloadBoxes(Store::FirstExisting(Store::FullImageCandidates(id)).value());
    QCOMPARE(engine->Calls.load(), 1);
    QVERIFY(HistoryBoxCache::Instance().Contains(Store::FirstExisting(Store::FullImageCandidates(id)).value()));
}

void tst_HistoryImageViewerWindow::missingImageShowsNothing()
{
    const QString id = Record(CaptureHistorySource::Save);
    const QList<HistoryCardPtr> cards = Cards();
    QVERIFY(QFile::remove(Store::FirstExisting(Store::FullImageCandidates(id)).value()));
    HistoryImageViewerWindow* viewer = HistoryImageViewerWindow::ShowFor(cards, 0, u"x"_qs);
    QVERIFY(viewer->Canvas()->Image().isNull());
    QSignalSpy toasts(viewer, &HistoryImageViewerWindow::ToastShown);
    viewer->OpenCurrentLocation();
    QCOMPARE(toasts.constLast()[0].toString(), u"图片文件已丢失"_qs);
}

QTEST_MAIN(tst_HistoryImageViewerWindow)
#include "tst_HistoryImageViewerWindow.moc"
