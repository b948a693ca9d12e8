#include "controls/ocr/OcrHighlightOverlay.h"

#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::OcrHighlightOverlay;
using Ostrane::Core::Capture::OcrResultBox;

namespace {

OcrResultBox Box(const QRectF& rect, float confidence = 0.95f)
{
    OcrResultBox box;
    box.Points = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    box.Bounds = rect;
    box.Confidence = confidence;
    return box;
}

QImage Render(OcrHighlightOverlay& overlay)
{
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_OcrHighlightOverlay : public QObject
{
    Q_OBJECT

private slots:
    void setBoxesResetsHoverAndMarksButKeepsSelection();
    void hitTest_data();
    void hitTest();
    void pointInPolygonIsEvenOdd();
    void styles_data();
    void styles();
    void hoverIsReportedOnlyWithLinkage_data();
    void hoverIsReportedOnlyWithLinkage();
    void clickOrPan_data();
    void clickOrPan();
    void leavingClearsTheHover();
    void switchingLinkageOffDropsTheHover();
};

void tst_OcrHighlightOverlay::setBoxesResetsHoverAndMarksButKeepsSelection()
{
    OcrHighlightOverlay overlay;
    overlay.SelectedBoxIndex = 1;
    overlay.HoverIndex = 0;
    overlay.EditedIndices = QSet<int>{0};
    Tamrix::Test::LogWatch log;
    overlay.SetBoxes(QList<OcrResultBox>{Box({0, 0, 10, 10}), Box({0, 20, 10, 10})});
    QCOMPARE(overlay.HoverIndex, -1);
    QVERIFY(!overlay.EditedIndices.has_value());
    QCOMPARE(overlay.SelectedBoxIndex, 1);
    overlay.SetBoxes(std::nullopt);
    QCOMPARE(log.Messages(u"INFO"_qs),
             (QStringList{u"[OcrHover] SetBoxes count=2"_qs, u"[OcrHover] SetBoxes count=0"_qs}));
}

void tst_OcrHighlightOverlay::hitTest_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("expected");
    // Region 0 spans 0..100 x 0..40, region 1 overlaps it at 50..150 x 20..60.
    QTest::newRow("only the first") << 1.0 << QPointF(10, 10) << 0;
    QTest::newRow("overlap: the later wins") << 1.0 << QPointF(60, 30) << 1;
    QTest::newRow("only the second") << 1.0 << QPointF(140, 50) << 1;
    QTest::newRow("outside") << 1.0 << QPointF(140, 5) << -1;
    QTest::newRow("at zoom 2 in overlay pixels") << 2.0 << QPointF(20, 20) << 0;
    QTest::newRow("at zoom 2 beyond the first") << 2.0 << QPointF(250, 100) << 1;
    QTest::newRow("a scale not above 0 counts as 1") << 0.0 << QPointF(140, 50) << 1;
    QTest::newRow("a two-point region is never hit") << 1.0 << QPointF(205, 5) << -1;
}

void tst_OcrHighlightOverlay::hitTest()
{
    QFETCH(double, scale);
    QFETCH(QPointF, point);
    QFETCH(int, expected);
    OcrHighlightOverlay overlay;
    OcrResultBox line;
    line.Points = {QPointF(200, 0), QPointF(210, 10)};
    overlay.SetBoxes(QList<OcrResultBox>{Box({0, 0, 100, 40}), Box({50, 20, 100, 40}), line});
    overlay.Scale = scale;
    QCOMPARE(overlay.HitTestIndex(point), expected);
}

void tst_OcrHighlightOverlay::pointInPolygonIsEvenOdd()
{
    // A pentagram: its centre is crossed twice, so it lies outside.
    const QList<QPointF> star{{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    QVERIFY(!OcrHighlightOverlay::IsPointInPolygon(50, 45, star));
    QVERIFY(OcrHighlightOverlay::IsPointInPolygon(50, 10, star));
    QVERIFY(!OcrHighlightOverlay::IsPointInPolygon(95, 80, star));
}

void tst_OcrHighlightOverlay::styles_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<float>("confidence");
    QTest::addColumn<bool>("linkage");
    // Fill at the centre and outline on the top edge, as drawn onto transparency.
    QTest::addColumn<QRgb>("fill");
    QTest::addColumn<QRgb>("outline");
    QTest::addColumn<bool>("dashed");

    QTest::newRow("selected") << u"selected"_qs << 0.9f << true << qRgba(0x42, 0x19, 0xF2, 0x24)
                              << qRgba(0x42, 0x19, 0xF2, 0xFF) << false;
    QTest::newRow("hovered") << u"hovered"_qs << 0.9f << true << qRgba(0x42, 0x19, 0xF2, 0x10)
                             << qRgba(0x42, 0x19, 0xF2, 0x8C) << false;
    QTest::newRow("edited") << u"edited"_qs << 0.9f << true << qRgba(0xE8, 0x86, 0x2B, 0x1E)
                            << qRgba(0xE8, 0x86, 0x2B, 0xFF) << false;
    QTest::newRow("selected wins over edited") << u"selected+edited"_qs << 0.9f << true << qRgba(0x42, 0x19, 0xF2, 0x24)
                                               << qRgba(0x42, 0x19, 0xF2, 0xFF) << false;
    QTest::newRow("low confidence alone is dashed")
        << u""_qs << 0.59f << true << qRgba(0, 0, 0, 0) << qRgba(0xD6, 0x4F, 0x4F, 0xAA) << true;
    QTest::newRow("confidence 0.6 is not drawn")
        << u""_qs << 0.6f << true << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0) << false;
    QTest::newRow("hover without linkage is not drawn")
        << u"hovered"_qs << 0.9f << false << qRgba(0, 0, 0, 0) << qRgba(0, 0, 0, 0) << false;
    QTest::newRow("selected without linkage still is")
        << u"selected"_qs << 0.9f << false << qRgba(0x42, 0x19, 0xF2, 0x24) << qRgba(0x42, 0x19, 0xF2, 0xFF) << false;
    QTest::newRow("edited without linkage still is")
        << u"edited"_qs << 0.9f << false << qRgba(0xE8, 0x86, 0x2B, 0x1E) << qRgba(0xE8, 0x86, 0x2B, 0xFF) << false;
    QTest::newRow("low confidence without linkage still is")
        << u""_qs << 0.3f << false << qRgba(0, 0, 0, 0) << qRgba(0xD6, 0x4F, 0x4F, 0xAA) << true;
}

void tst_OcrHighlightOverlay::styles()
{
    QFETCH(QString, state);
    QFETCH(float, confidence);
    QFETCH(bool, linkage);
    QFETCH(QRgb, fill);
    QFETCH(QRgb, outline);
    QFETCH(bool, dashed);
    OcrHighlightOverlay overlay;
    overlay.resize(200, 120);
    // At scale 2 the region 10..90 x 10..50 covers 20..180 x 20..100.
    overlay.SetBoxes(QList<OcrResultBox>{Box({10, 10, 80, 40}, confidence)});
    overlay.Scale = 2;
    overlay.SetLinkageEnabled(linkage);
    if (state.contains(u"selected"_qs))
        overlay.SelectedBoxIndex = 0;
    if (state.contains(u"hovered"_qs))
        overlay.HoverIndex = 0;
    if (state.contains(u"edited"_qs))
        overlay.EditedIndices = QSet<int>{0};
    const QImage image = Render(overlay);
    const auto unpremultiplied = [&](int x, int y) { return image.pixelColor(x, y).rgba(); };
    const QRgb centre = unpremultiplied(100, 60);
    QCOMPARE(qAlpha(centre), qAlpha(fill));
    if (qAlpha(fill) > 0)
        QVERIFY2(qAbs(qRed(centre) - qRed(fill)) <= 12 && qAbs(qBlue(centre) - qBlue(fill)) <= 12,
                 qPrintable(QString::number(centre, 16)));
    // Along the top edge: a solid line covers every pixel, a dash leaves gaps.
    int drawn = 0;
    QRgb strongest = 0;
    for (int x = 30; x < 170; ++x) {
        const QRgb pixel = unpremultiplied(x, 20);
        if (qAlpha(pixel) > qAlpha(strongest))
            strongest = pixel;
        if (qAlpha(pixel) > 0)
            ++drawn;
    }
    if (qAlpha(outline) == 0) {
        QCOMPARE(drawn, 0);
        return;
    }
    // The line covers part of the pixel row: the outline's colour, at most its opacity.
    const QString seen = QString::number(strongest, 16);
    QVERIFY2(qAlpha(strongest) > qAlpha(outline) / 3 && qAlpha(strongest) <= qAlpha(outline) + 4, qPrintable(seen));
    QVERIFY2(qAbs(qRed(strongest) - qRed(outline)) <= 8 && qAbs(qGreen(strongest) - qGreen(outline)) <= 8 &&
                 qAbs(qBlue(strongest) - qBlue(outline)) <= 8,
             qPrintable(seen));
    // A dash leaves faint gaps every (3 + 2) pen widths; a solid line keeps its strength.
    int faint = 0;
    for (int x = 30; x < 170; ++x) {
        if (qAlpha(unpremultiplied(x, 20)) < qAlpha(strongest) / 2)
            ++faint;
    }
    if (dashed)
        QVERIFY2(faint >= 20, qPrintable(QString::number(faint)));
    else
        QCOMPARE(faint, 0);
    QCOMPARE(drawn, 140);
}

void tst_OcrHighlightOverlay::hoverIsReportedOnlyWithLinkage_data()
{
    QTest::addColumn<bool>("linkage");
    QTest::newRow("linkage on") << true;
    QTest::newRow("linkage off") << false;
}

void tst_OcrHighlightOverlay::hoverIsReportedOnlyWithLinkage()
{
    QFETCH(bool, linkage);
    OcrHighlightOverlay overlay;
    overlay.resize(300, 200);
    overlay.SetBoxes(QList<OcrResultBox>{Box({0, 0, 100, 40}), Box({0, 50, 100, 40})});
    overlay.Scale = 1.5;
    overlay.SetLinkageEnabled(linkage);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    // From outside every region, so that the pointer surely moves.
    QTest::mouseMove(&overlay, QPoint(250, 190));
    QSignalSpy hovered(&overlay, &OcrHighlightOverlay::BoxHoverChanged);
    Tamrix::Test::LogWatch log;
    QTest::mouseMove(&overlay, QPoint(30, 100));
    QTRY_COMPARE(overlay.HoverIndex, 1);
    QCOMPARE(hovered.count(), linkage ? 1 : 0);
    if (linkage)
        QCOMPARE(hovered.at(0).at(0).toInt(), 1);
    QCOMPARE(overlay.cursor().shape(), linkage ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const QString flag = linkage ? u"True"_qs : u"False"_qs;
    QVERIFY2(log.Contains(u"INFO"_qs, u"[OcrHover] overlay悬停变化 hit=1 boxes=2 scale=1.5 pos=(30,100) linkage="_qs +
                                          flag + u" size=(300x200)"_qs),
             qPrintable(log.Lines().join(u'\n')));
}

void tst_OcrHighlightOverlay::clickOrPan_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("linkage");
    QTest::addColumn<int>("clicked");
    QTest::newRow("release in place") << QPoint(0, 0) << true << 0;
    QTest::newRow("within 5 on both axes") << QPoint(5, -5) << true << 0;
    QTest::newRow("6 along x is a pan") << QPoint(6, 0) << true << -1;
    QTest::newRow("6 along y is a pan") << QPoint(0, 6) << true << -1;
    QTest::newRow("linkage off") << QPoint(0, 0) << false << -1;
}

void tst_OcrHighlightOverlay::clickOrPan()
{
    QFETCH(QPoint, move);
    QFETCH(bool, linkage);
    QFETCH(int, clicked);
    OcrHighlightOverlay overlay;
    overlay.resize(300, 200);
    overlay.SetBoxes(QList<OcrResultBox>{Box({0, 0, 200, 100})});
    overlay.SetLinkageEnabled(linkage);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay));
    QSignalSpy clicks(&overlay, &OcrHighlightOverlay::BoxClicked);
    const QPoint at(50, 50);
    QTest::mousePress(&overlay, Qt::LeftButton, {}, at);
    QTest::mouseMove(&overlay, at + move);
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, at + move);
    QCOMPARE(clicks.count(), clicked >= 0 ? 1 : 0);
    if (clicked >= 0)
        QCOMPARE(clicks.at(0).at(0).toInt(), clicked);
}

void tst_OcrHighlightOverlay::leavingClearsTheHover()
{
    OcrHighlightOverlay overlay;
    overlay.SetBoxes(QList<OcrResultBox>{Box({0, 0, 100, 40})});
    overlay.HoverIndex = 0;
    QSignalSpy hovered(&overlay, &OcrHighlightOverlay::BoxHoverChanged);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&overlay, &leave);
    QCOMPARE(overlay.HoverIndex, -1);
    QCOMPARE(hovered.count(), 1);
    QCOMPARE(hovered.at(0).at(0).toInt(), -1);
}

void tst_OcrHighlightOverlay::switchingLinkageOffDropsTheHover()
{
    OcrHighlightOverlay overlay;
    overlay.SetBoxes(QList<OcrResultBox>{Box({0, 0, 100, 40})});
    overlay.HoverIndex = 0;
    overlay.SetLinkageEnabled(false);
    QCOMPARE(overlay.HoverIndex, -1);
    QVERIFY(!overlay.LinkageEnabled());
}

QTEST_MAIN(tst_OcrHighlightOverlay)
#include "tst_OcrHighlightOverlay.moc"
