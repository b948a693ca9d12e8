#include "windows/ocr/OcrWindow.h"

#include "OcrWindowTestSupport.h"

#include "controls/ContinuousBorder.h"
#include "controls/ScaledImage.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineItem.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using Ostrane::Core::Capture::OcrResultBox;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;
using Ostrane::Windows::OcrLineCard;
using Ostrane::Windows::OcrLineItem;
using Ostrane::Windows::OcrWindow;

namespace {

// Region i: a band 20 pixels high at y = 40 i, across 10..190.
QList<OcrResultBox> Bands(int count)
{
    QList<OcrResultBox> regions;
    for (int i = 0; i < count; ++i) {
        OcrResultBox box;
        box.Text = QStringLiteral("line %1").arg(i);
        box.Index = i;
        const QRectF rect(10, i * 40, 180, 20);
        box.Points = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
        box.Bounds = rect;
        regions.append(box);
    }
    return regions;
}

// A picture whose 100 x 100 tiles each have their own colour.
QImage Tiles(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y * 100 < height; ++y) {
        for (int x = 0; x * 100 < width; ++x)
            painter.fillRect(x * 100, y * 100, 100, 100, QColor((x * 6) % 256, (y * 8) % 256, 128));
    }
    return image;
}

qint64 PeakResidentKb()
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

} // namespace

class tst_OcrWindowImage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void arrangement_data();
    void arrangement();
    void fitScale_data();
    void fitScale();
    void loadingFitsTheImageToThePane();
    void sizeChangesRefitWhileFitting();
    void wheelZoom_data();
    void wheelZoom();
    void wheelZoomKeepsThePointUnderThePointer();
    void doubleTapRefits();
    void panningBeyondFiveTurnsFittingOff();
    void overlayPressIsAPanOrAClick_data();
    void overlayPressIsAPanOrAClick();
    void hoveringABoxHighlightsItsCard();
    void hoveringACardHighlightsItsBox();
    void editedCardsMarkTheirRegions();
    void hugeZoomPaintsWithoutAZoomedCopy();

private:
    OcrWindow& Open(const QImage& image, int regions = 0);
    QPoint At(QWidget* widget, QPointF local) const;
    void Wheel(const QPoint& inWindow, int delta);
    QPointF Offset() const;

    QPointer<OcrWindow> m_window;
};

void tst_OcrWindowImage::init()
{
    OcrWindow::Environment environment = OcrWindowTest::QuietEnvironment();
    OcrWindow::SetEnvironment(environment);
}

void tst_OcrWindowImage::cleanup()
{
    OcrWindowTest::CloseOpenWindow();
}

OcrWindow& tst_OcrWindowImage::Open(const QImage& image, int regions)
{
    OcrWindow::ShowResult(u"text"_qs, image, regions > 0 ? OcrWindow::Lines(Bands(regions)) : std::nullopt, 1);
    m_window = OcrWindow::CurrentInstance();
    Q_ASSERT(m_window);
    m_window->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(m_window)); }();
    return *m_window;
}

QPoint tst_OcrWindowImage::At(QWidget* widget, QPointF local) const
{
    return widget->mapTo(m_window.data(), local.toPoint());
}

// A wheel step at a point of the window, handed to the control under it and
// on to its parents as Qt does.
void tst_OcrWindowImage::Wheel(const QPoint& inWindow, int delta)
{
    QWidget* under = m_window->childAt(inWindow);
    QVERIFY(under != nullptr);
    const QPointF local = under->mapFrom(m_window.data(), inWindow);
    QWheelEvent wheel(local, m_window->mapToGlobal(QPointF(inWindow)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the window system: only such wheel events go on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(under, &wheel);
}

QPointF tst_OcrWindowImage::Offset() const
{
    return QPointF(m_window->ScrollImg->horizontalScrollBar()->value(),
                   m_window->ScrollImg->verticalScrollBar()->value());
}

void tst_OcrWindowImage::arrangement_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("1000 x 700 side by side") << QSize(1000, 700) << true;
    QTest::newRow("1000 x 667 side by side") << QSize(1000, 667) << true;
    QTest::newRow("1000 x 600 stacked") << QSize(1000, 600) << false;
}

void tst_OcrWindowImage::arrangement()
{
    QFETCH(QSize, image);
    QFETCH(bool, sideBySide);
    OcrWindow& window = Open(Tiles(image.width(), image.height()));
    auto* grid = qobject_cast<QGridLayout*>(window.BodyGrid->layout());
    QVERIFY(grid != nullptr);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    QList<QPoint> cells;
    for (QWidget* pane : {window.ImgPane, static_cast<QWidget*>(window.BodySplitter), window.TxtPane}) {
        grid->getItemPosition(grid->indexOf(pane), &row, &column, &rowSpan, &columnSpan);
        cells.append(QPoint(column, row));
    }
    if (sideBySide) {
        QCOMPARE(cells, (QList<QPoint>{{0, 0}, {1, 0}, {2, 0}}));
        QCOMPARE(grid->columnStretch(0), 47);
        QCOMPARE(grid->columnStretch(2), 53);
        QTRY_COMPARE(window.BodySplitter->width(), 1);
        QVERIFY(window.TxtPane->x() > window.ImgPane->x());
    } else {
        QCOMPARE(cells, (QList<QPoint>{{0, 0}, {0, 1}, {0, 2}}));
        QCOMPARE(grid->rowStretch(0), 45);
        QCOMPARE(grid->rowStretch(1), 0);
        QCOMPARE(grid->rowStretch(2), 55);
        QTRY_COMPARE(window.BodySplitter->height(), 1);
        QCOMPARE(window.BodySplitter->width(), window.BodyGrid->width());
        QVERIFY(window.TxtPane->y() > window.ImgPane->y());
        // 45 : 55 of the height beside the splitter.
        const double share = double(window.ImgPane->height()) / (window.BodyGrid->height() - 1);
        QVERIFY2(qAbs(share - 0.45) < 0.02, qPrintable(QString::number(share)));
    }
}

void tst_OcrWindowImage::fitScale_data()
{
    QTest::addColumn<QSizeF>("viewport");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<double>("scale");
    QTest::newRow("100 x 100 in 400 x 300") << QSizeF(400, 300) << QSize(100, 100) << 2.48;
    QTest::newRow("wide image, width decides") << QSizeF(452, 1000) << QSize(800, 100) << 0.5;
    QTest::newRow("tiny viewport keeps 20") << QSizeF(30, 30) << QSize(200, 100) << 0.1;
    QTest::newRow("no image") << QSizeF(400, 300) << QSize(0, 0) << 1.0;
}

void tst_OcrWindowImage::fitScale()
{
    QFETCH(QSizeF, viewport);
    QFETCH(QSize, image);
    QFETCH(double, scale);
    QCOMPARE(OcrWindow::FitScale(viewport, image), scale);
}

void tst_OcrWindowImage::loadingFitsTheImageToThePane()
{
    OcrWindow& window = Open(Tiles(100, 100));
    const auto fit = [&] { return OcrWindow::FitScale(window.ScrollImg->size(), QSize(100, 100)); };
    QTRY_COMPARE(window.ZoomScale(), fit());
    QVERIFY(window.IsFitToView());
    const int side = int(std::lround(100 * window.ZoomScale()));
    QCOMPARE(window.ImgContainer->size(), QSize(side, side));
    QCOMPARE(window.ImgPreview->size(), QSize(side, side));
    QCOMPARE(window.HighlightOverlay->size(), QSize(side, side));
    QCOMPARE(window.HighlightOverlay->Scale, window.ZoomScale());
}

void tst_OcrWindowImage::sizeChangesRefitWhileFitting()
{
    OcrWindow& window = Open(Tiles(400, 300));
    QTRY_COMPARE(window.ZoomScale(), OcrWindow::FitScale(window.ScrollImg->size(), QSize(400, 300)));
    const double before = window.ZoomScale();
    window.resize(900, 600);
    QTRY_VERIFY(window.ZoomScale() != before);
    QTRY_COMPARE(window.ZoomScale(), OcrWindow::FitScale(window.ScrollImg->size(), QSize(400, 300)));
}

void tst_OcrWindowImage::wheelZoom_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("expected");
    QTest::newRow("in by 1.15") << 1.0 << 120 << 1.15;
    QTest::newRow("out by 1.15") << 1.0 << -120 << 1.0 / 1.15;
    QTest::newRow("clamped at 10") << 9.5 << 120 << 10.0;
    QTest::newRow("at 10 nothing changes") << 10.0 << 120 << 10.0;
    QTest::newRow("clamped at 0.05") << 0.055 << -120 << 0.05;
}

void tst_OcrWindowImage::wheelZoom()
{
    QFETCH(double, start);
    QFETCH(int, delta);
    QFETCH(double, expected);
    OcrWindow& window = Open(Tiles(200, 150));
    QTRY_VERIFY(window.ZoomScale() != 1.0);
    window.ApplyScale(start);
    const int scrollBefore = window.ScrollImg->verticalScrollBar()->value();
    Wheel(At(window.ScrollImg->viewport(), QPoint(60, 60)), delta);
    QVERIFY(qAbs(window.ZoomScale() - expected) < 1e-9);
    // A zoom step never scrolls the pane the way a plain wheel would.
    if (qFuzzyCompare(start, expected))
        QCOMPARE(window.ScrollImg->verticalScrollBar()->value(), scrollBefore);
    QVERIFY(!window.IsFitToView() || qFuzzyCompare(start, expected));
    QCOMPARE(window.ImgContainer->width(), std::max(1, int(std::lround(200 * expected))));
}

void tst_OcrWindowImage::wheelZoomKeepsThePointUnderThePointer()
{
    OcrWindow& window = Open(Tiles(1000, 700));
    QTRY_VERIFY(window.ZoomScale() != 1.0);
    window.ApplyScale(2);
    QWidget* viewport = window.ScrollImg->viewport();
    window.ScrollImg->horizontalScrollBar()->setValue(300);
    window.ScrollImg->verticalScrollBar()->setValue(200);
    const QPoint pointer(viewport->width() / 2 + 13, viewport->height() / 2 - 7);
    const QPointF before = QPointF(window.ImgContainer->mapFrom(viewport, pointer)) / window.ZoomScale();
    Wheel(At(viewport, pointer), 120);
    QCOMPARE(window.ZoomScale(), 2.3);
    const QPointF after = QPointF(window.ImgContainer->mapFrom(viewport, pointer)) / window.ZoomScale();
    QVERIFY2(
        QLineF(before, after).length() < 0.5,
        qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
}

void tst_OcrWindowImage::doubleTapRefits()
{
    OcrWindow& window = Open(Tiles(600, 500));
    QTRY_VERIFY(window.ZoomScale() != 1.0);
    const QPoint inside = At(window.ScrollImg->viewport(), QPoint(40, 40));
    Wheel(inside, 120);
    Wheel(inside, 120);
    Wheel(inside, 120);
    window.ScrollImg->verticalScrollBar()->setValue(30);
    QVERIFY(!window.IsFitToView());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, inside);
    QVERIFY(window.IsFitToView());
    QCOMPARE(window.ZoomScale(), OcrWindow::FitScale(window.ScrollImg->size(), QSize(600, 500)));
    QCOMPARE(Offset(), QPointF(0, 0));
}

void tst_OcrWindowImage::panningBeyondFiveTurnsFittingOff()
{
    OcrWindow& window = Open(Tiles(800, 600));
    QTRY_VERIFY(window.ZoomScale() != 1.0);
    window.ApplyScale(3);
    window.ScrollImg->horizontalScrollBar()->setValue(200);
    window.ScrollImg->verticalScrollBar()->setValue(200);
    const QPoint start = At(window.ScrollImg->viewport(), QPoint(100, 100));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, start);
    QVERIFY(window.IsPanArmed());
    QTest::mouseMove(window.windowHandle(), start + QPoint(3, 4));
    QVERIFY(!window.IsPanning());
    QVERIFY(window.IsFitToView());
    QCOMPARE(Offset(), QPointF(200, 200));
    QTest::mouseMove(window.windowHandle(), start + QPoint(30, -20));
    QVERIFY(window.IsPanning());
    QVERIFY(!window.IsFitToView());
    QCOMPARE(Offset(), QPointF(170, 220));
    QCOMPARE(window.CanvasHost->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, start + QPoint(30, -20));
    QVERIFY(!window.IsPanning());
    QVERIFY(!window.IsPanArmed());
    QCOMPARE(window.CanvasHost->cursor().shape(), Qt::ArrowCursor);
}

void tst_OcrWindowImage::overlayPressIsAPanOrAClick_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("linkage");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("pans");
    QTest::newRow("release in place selects") << QPoint(0, 0) << true << 2 << false;
    // Within 5 along each axis is a click; beyond 5 in a straight line the canvas pans as well.
    QTest::newRow("within 5 on each axis selects") << QPoint(4, 5) << true << 2 << true;
    QTest::newRow("6 along x is a pan") << QPoint(6, 0) << true << -1 << true;
    QTest::newRow("linkage off") << QPoint(0, 0) << false << -1 << false;
}

void tst_OcrWindowImage::overlayPressIsAPanOrAClick()
{
    QFETCH(QPoint, move);
    QFETCH(bool, linkage);
    QFETCH(int, selected);
    QFETCH(bool, pans);
    OcrWindow& window = Open(Tiles(200, 400), 8);
    QTRY_VERIFY(window.ZoomScale() != 1.0);
    if (!linkage)
        window.TglLinkage->click();
    // Region 2 covers 10..190 x 80..100 of the image.
    const QPoint onBox = At(window.HighlightOverlay, QPointF(100, 90) * window.ZoomScale());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, onBox);
    QTest::mouseMove(window.windowHandle(), onBox + move);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, onBox + move);
    QCOMPARE(window.SelectedIndex(), selected);
    QCOMPARE(window.HighlightOverlay->SelectedBoxIndex, selected);
    QCOMPARE(window.TxtSelectedCount->text(), selected >= 0 ? u"1"_qs : u"0"_qs);
    QCOMPARE(window.IsFitToView(), !pans);
    // After the release the canvas is idle: a hover that follows pans nothing.
    const QPointF offset = Offset();
    QTest::mouseMove(window.windowHandle(), onBox + QPoint(40, 40));
    QVERIFY(!window.IsPanning());
    QCOMPARE(Offset(), offset);
}

void tst_OcrWindowImage::hoveringABoxHighlightsItsCard()
{
    OcrWindow& window = Open(Tiles(200, 2400), 60);
    QTRY_VERIFY(window.ZoomScale() != 1.0);
    window.ApplyScale(1);
    Tamrix::Test::LogWatch log;
    // Region 50 lies at y 2000..2020; scroll the image there and hover it.
    window.ScrollImg->verticalScrollBar()->setValue(1950);
    const QPoint onBox = At(window.HighlightOverlay, QPointF(100, 2010));
    QTest::mouseMove(window.windowHandle(), onBox);
    QCOMPARE(window.HighlightOverlay->HoverIndex, 50);
    QVERIFY(window.LineItems().at(50)->IsHovered());
    QVERIFY(!window.LineItems().at(49)->IsHovered());
    QVERIFY(window.ScrollTxt->verticalScrollBar()->value() > 0);
    QVERIFY(log.Contains(u"INFO"_qs,
                         u"[OcrHover] 窗口侧回调 hoverIndex=50 门控: linkage=True editMode=False "
                         u"dragging=False 单行编辑=0 | 行数=60 可映射行=60 视图=初始False/合并False/排版False"_qs));
    // Moving off every region clears the card's highlight.
    QTest::mouseMove(window.windowHandle(), At(window.HighlightOverlay, QPointF(195, 2030)));
    QCOMPARE(window.HighlightOverlay->HoverIndex, -1);
    QVERIFY(!window.LineItems().at(50)->IsHovered());

    // Without linkage nothing follows the hover.
    window.TglLinkage->click();
    QTest::mouseMove(window.windowHandle(), onBox);
    QVERIFY(!window.LineItems().at(50)->IsHovered());
}

void tst_OcrWindowImage::hoveringACardHighlightsItsBox()
{
    OcrWindow& window = Open(Tiles(200, 200), 3);
    QTRY_VERIFY(window.ZoomScale() != 1.0);
    QWidget* card = window.CardOf(window.LineItems().at(1))->Card();
    QTest::mouseMove(window.windowHandle(), At(card, QPoint(40, 8)));
    QTRY_VERIFY(window.LineItems().at(1)->IsHovered());
    QCOMPARE(window.HighlightOverlay->HoverIndex, 1);
    QTest::mouseMove(window.windowHandle(), At(window.TxtPane, QPoint(window.TxtPane->width() / 2, 5)));
    QTRY_VERIFY(!window.LineItems().at(1)->IsHovered());
    QCOMPARE(window.HighlightOverlay->HoverIndex, -1);
}

void tst_OcrWindowImage::editedCardsMarkTheirRegions()
{
    OcrWindow& window = Open(Tiles(200, 200), 4);
    QVERIFY(!window.HighlightOverlay->EditedIndices.has_value());
    window.LineItems().at(2)->SetCurrentText(u"changed"_qs);
    QCOMPARE(window.HighlightOverlay->EditedIndices, std::optional<QSet<int>>(QSet<int>{2}));
    // A move keeps the mark on the region, a merge keeps the target's own.
    window.LineItems().at(0)->SetCurrentText(u"x"_qs);
    QCOMPARE(window.HighlightOverlay->EditedIndices, std::optional<QSet<int>>(QSet<int>{0, 2}));
    window.DeleteLine(window.LineItems().at(2));
    QCOMPARE(window.HighlightOverlay->EditedIndices, std::optional<QSet<int>>(QSet<int>{0}));
    window.LineItems().at(0)->SetCurrentText(u"line 0"_qs);
    QVERIFY(!window.HighlightOverlay->EditedIndices.has_value());
}

void tst_OcrWindowImage::hugeZoomPaintsWithoutAZoomedCopy()
{
    OcrWindow& window = Open(Tiles(4000, 3000));
    QTRY_VERIFY(window.ZoomScale() != 1.0);
    const qint64 before = PeakResidentKb();
    QVERIFY(before > 0);
    window.ApplyScale(10);
    QCOMPARE(window.ImgPreview->size(), QSize(40000, 30000));
    window.ScrollImg->horizontalScrollBar()->setValue(23000);
    window.ScrollImg->verticalScrollBar()->setValue(15000);
    const QImage shown = window.ScrollImg->viewport()->grab().toImage();
    // Viewport (40, 40) is content (23040, 15040), past the padding of 20: image pixel (2302, 1502).
    const QPoint inside = QPoint(40, 40) * shown.devicePixelRatio();
    QCOMPARE(shown.pixelColor(inside), QColor(23 * 6, 15 * 8, 128));
    QVERIFY2(PeakResidentKb() - before < 300 * 1024, qPrintable(QString::number(PeakResidentKb() - before)));
}

QTEST_MAIN(tst_OcrWindowImage)
#include "tst_OcrWindowImage.moc"
