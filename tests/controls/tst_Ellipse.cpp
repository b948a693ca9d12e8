#include "controls/Ellipse.h"
#include "themes/ThemeResolver.h"
#include "themes/Workspace.h"

#include <QPainter>
#include <QTest>

using Ostrane::Controls::Ellipse;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

Q_DECLARE_METATYPE(ThemeVariant)

namespace {

// An ellipse off the host's corner by odd whole pixels, on an opaque ground.
struct Host
{
    QWidget Window;
    Ellipse* Shape = new Ellipse(&Window);

    explicit Host(const QString& fill)
    {
        Ostrane::Themes::Workspace::IncludeInto(&Window);
        Window.resize(340, 230);
        QPalette ground = Window.palette();
        ground.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));
        Window.setPalette(ground);
        Window.setAutoFillBackground(true);
        Shape->setGeometry(13, 7, 300, 200);
        Shape->SetFillResource(fill);
    }

    QImage Rendered()
    {
        QImage image(Window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        Window.render(&image);
        return image;
    }

    // The ellipse filled straight onto the ground, as a painter draws it.
    QImage Filled()
    {
        QImage image(Window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Window.palette().color(QPalette::Window));
        QPainter painter(&image);
        painter.translate(Shape->pos());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Shape->Fill());
        painter.drawEllipse(QRectF(Shape->rect()));
        return image;
    }
};

} // namespace

class tst_Ellipse : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light); }
    void largeFillPaintedAgainGivesTheSamePixels_data();
    void largeFillPaintedAgainGivesTheSamePixels();
};

void tst_Ellipse::largeFillPaintedAgainGivesTheSamePixels_data()
{
    QTest::addColumn<QString>("fill");
    QTest::addColumn<ThemeVariant>("variant");
    QTest::addRow("glow, light") << u"OztWorkspaceGlowBrush"_qs << ThemeVariant::Light;
    QTest::addRow("glow, dark") << u"OztWorkspaceGlowBrush"_qs << ThemeVariant::Dark;
    QTest::addRow("solid, light") << u"OztAccentBrush"_qs << ThemeVariant::Light;
    QTest::addRow("translucent, dark") << u"OztWorkspaceScrimBrush"_qs << ThemeVariant::Dark;
}

void tst_Ellipse::largeFillPaintedAgainGivesTheSamePixels()
{
    QFETCH(QString, fill);
    QFETCH(ThemeVariant, variant);
    const ThemeVariant other = variant == ThemeVariant::Light ? ThemeVariant::Dark : ThemeVariant::Light;
    Host host(fill);
    QVERIFY(host.Shape->Fill().style() != Qt::NoBrush);
    // Each look is painted a few times, the other look between them: the
    // first paint fills, the later ones draw what was kept.
    for (const ThemeVariant shown : {variant, variant, other, other, variant, variant}) {
        ThemeResolver::Instance().SetActualVariant(shown);
        QCOMPARE(host.Rendered(), host.Filled());
    }
}

QTEST_MAIN(tst_Ellipse)
#include "tst_Ellipse.moc"
