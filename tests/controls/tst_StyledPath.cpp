// A path's fill and stroke as painted again and again, and across a variant
// switch and back, against the same path filled and stroked directly.
#include "controls/StyledPath.h"
#include "support/ImageDifference.h"
#include "themes/ThemeResolver.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <memory>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

using Tamrix::Test::LargestChannelDifference;

namespace {

QPainterPath Glyph()
{
    QPainterPath path;
    path.moveTo(3, 4);
    path.cubicTo(10, 1, 16, 12, 25, 5);
    path.lineTo(22, 24);
    path.quadTo(12, 27, 4, 18);
    path.closeSubpath();
    return path;
}

QImage Rendered(StyledPath& path)
{
    QImage image(path.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    path.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage Direct(const QPainterPath& shape, const QBrush& fill, const QPen& pen, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.style() != Qt::NoBrush)
        painter.fillPath(shape, fill);
    painter.strokePath(shape, pen);
    return image;
}

} // namespace

class tst_StyledPath : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void paintsWhatDrawingItPaints_data();
    void paintsWhatDrawingItPaints();
    void aSecondPathPaintsItsOwnLook_data();
    void aSecondPathPaintsItsOwnLook();
};

void tst_StyledPath::paintsWhatDrawingItPaints_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<Qt::PenCapStyle>("cap");
    QTest::addColumn<Qt::PenJoinStyle>("join");
    QTest::addColumn<QList<qreal>>("dashes");
    QTest::addRow("stroked, round") << false << Qt::RoundCap << Qt::RoundJoin << QList<qreal>();
    QTest::addRow("filled, mitred") << true << Qt::FlatCap << Qt::MiterJoin << QList<qreal>();
    QTest::addRow("dashed") << false << Qt::FlatCap << Qt::BevelJoin << QList<qreal>{2, 1.5};
}

void tst_StyledPath::paintsWhatDrawingItPaints()
{
    QFETCH(bool, filled);
    QFETCH(Qt::PenCapStyle, cap);
    QFETCH(Qt::PenJoinStyle, join);
    QFETCH(QList<qreal>, dashes);
    StyledPath path(Glyph());
    path.resize(30, 30);
    path.SetStrokeResource(u"OztTextPrimaryBrush"_qs);
    if (filled)
        path.SetFillResource(u"OztAccentBrush"_qs);
    path.SetStrokeThickness(1.8);
    path.SetLineCap(cap);
    path.SetLineJoin(join);
    path.SetDashPattern(dashes);
    for (const ThemeVariant variant :
         {ThemeVariant::Light, ThemeVariant::Light, ThemeVariant::Dark, ThemeVariant::Dark, ThemeVariant::Light,
          ThemeVariant::Dark, ThemeVariant::Light, ThemeVariant::Light}) {
        ThemeResolver::Instance().SetActualVariant(variant);
        QPen pen(path.Stroke(), 1.8, Qt::SolidLine, cap, join);
        pen.setMiterLimit(10);
        if (!dashes.isEmpty())
            pen.setDashPattern(dashes);
        const QImage expected = Direct(Glyph(), filled ? path.Fill() : QBrush(), pen, path.size());
        QVERIFY(LargestChannelDifference(Rendered(path), expected) <= 2);
    }
}

// Paths of one shape and look share one picture across the process: a path
// that differs in any part of its look, or in where its shape falls, still
// paints its own.
void tst_StyledPath::aSecondPathPaintsItsOwnLook_data()
{
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<double>("thickness");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<Qt::PenCapStyle>("cap");
    QTest::addRow("the same look") << QPointF() << 1.8 << QColor(0x20, 0x40, 0x60) << Qt::RoundCap;
    QTest::addRow("another colour") << QPointF() << 1.8 << QColor(0xE0, 0x30, 0x10) << Qt::RoundCap;
    QTest::addRow("a thicker stroke") << QPointF() << 2.6 << QColor(0x20, 0x40, 0x60) << Qt::RoundCap;
    QTest::addRow("another cap") << QPointF() << 1.8 << QColor(0x20, 0x40, 0x60) << Qt::FlatCap;
    QTest::addRow("half a pixel over") << QPointF(0.5, 0) << 1.8 << QColor(0x20, 0x40, 0x60) << Qt::RoundCap;
}

void tst_StyledPath::aSecondPathPaintsItsOwnLook()
{
    QFETCH(QPointF, shift);
    QFETCH(double, thickness);
    QFETCH(QColor, colour);
    QFETCH(Qt::PenCapStyle, cap);
    const auto make = [](const QPainterPath& shape, double width, const QColor& stroke, Qt::PenCapStyle ends) {
        auto path = std::make_unique<StyledPath>(shape);
        path->resize(30, 30);
        path->SetStroke(stroke);
        path->SetStrokeThickness(width);
        path->SetLineCap(ends);
        path->SetLineJoin(Qt::RoundJoin);
        return path;
    };
    const auto first = make(Glyph(), 1.8, QColor(0x20, 0x40, 0x60), Qt::RoundCap);
    Rendered(*first);
    Rendered(*first);
    const QPainterPath shape = Glyph().translated(shift);
    const auto second = make(shape, thickness, colour, cap);
    const QImage expected =
        Direct(shape, QBrush(), QPen(colour, thickness, Qt::SolidLine, cap, Qt::RoundJoin), second->size());
    QVERIFY(LargestChannelDifference(Rendered(*second), expected) <= 2);
    QVERIFY(LargestChannelDifference(Rendered(*second), expected) <= 2);
}

QTEST_MAIN(tst_StyledPath)
#include "tst_StyledPath.moc"
