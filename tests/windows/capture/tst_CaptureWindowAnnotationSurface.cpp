// The overlay's annotation surface drives the window's annotation layer
// (offscreen): the layer's place in the stack, the session's document, the
// tools' previews and the layer kept hidden until something is drawn.

#include "controls/SelectionLayer.h"
#include "controls/annotations/AnnotationLayer.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/RectangleShape.h"
#include "services/capture/CaptureAnnotationSurface.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/capture/FrozenScreenImage.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <memory>

using Ostrane::Controls::AnnotationLayer;
using Ostrane::Core::Capture::Annotations::AnnotationDocument;
using Ostrane::Core::Capture::Annotations::AnnotationLineStyle;
using Ostrane::Core::Capture::Annotations::FloatRect;
using Ostrane::Core::Capture::Annotations::RectangleShape;
using Ostrane::Core::Capture::Annotations::ShapeAnnotationKind;
using Ostrane::Services::CaptureAnnotationSurface;
using Ostrane::Windows::CaptureWindow;

namespace {

// The frame of a virtual screen whose origin is left of the primary one.
const QRect Bounds(-640, 0, 960, 400);

QImage Frame()
{
    QImage image(Bounds.size(), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

std::shared_ptr<const RectangleShape> Rectangle()
{
    return std::make_shared<RectangleShape>(FloatRect(-600, 40, 200, 100), 0xFF3388FF, 6.0f,
                                            ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 0.0f, 0.0f);
}

} // namespace

class tst_CaptureWindowAnnotationSurface : public QObject
{
    Q_OBJECT

private slots:
    void layerSitsInTheStackHiddenAndMapsTheFrame()
    {
        CaptureWindow window;
        window.PreLayoutVirtualScreen(Bounds, 0);
        const QImage frame = Frame();
        window.SetFrozenScreenImage(frame);
        AnnotationLayer* layer = window.AnnotationLayerElement();
        QVERIFY(layer);
        // Above the frozen image and the selection's dim, below the canvas.
        const QObjectList& stack = window.children();
        QVERIFY(stack.indexOf(window.SelectionLayerElement()) < stack.indexOf(layer));
        QVERIFY(stack.indexOf(window.FrozenScreenImageElement()) < stack.indexOf(layer));
        QVERIFY(stack.indexOf(layer) < stack.indexOf(window.OverlayCanvasElement()));
        QVERIFY(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(layer->isHidden());
        QCOMPARE(layer->geometry(), window.SelectionLayerElement()->geometry());
        QCOMPARE(layer->SourceBitmap().cacheKey(), frame.cacheKey());
        QCOMPARE(layer->SourceScreenRect(), Bounds);
        QCOMPARE(layer->ScreenOrigin(), Bounds.topLeft());
        const double s = window.SafeScaling();
        QCOMPARE(layer->ScreenToDipScale(), 1 / s);

        // The selection, given in window DIPs, bounds the spotlights in screen pixels.
        window.SetSelectionRegion(QRectF(10, 20, 100, 50));
        const auto expected = FloatRect(static_cast<float>(-640 + 10 * s), static_cast<float>(20 * s),
                                        static_cast<float>(100 * s), static_cast<float>(50 * s));
        QCOMPARE(layer->SpotlightBoundsScreenRect(), std::optional<FloatRect>(expected));
        window.SetSelectionRegion(QRectF());
        QCOMPARE(layer->SpotlightBoundsScreenRect(), std::nullopt);
    }

    void documentReachesTheLayerAndItsFirstShapeShowsIt()
    {
        CaptureWindow window;
        window.PreLayoutVirtualScreen(Bounds, 0);
        AnnotationLayer* layer = window.AnnotationLayerElement();
        CaptureAnnotationSurface* surface = window.AnnotationSurface();
        auto document = std::make_unique<AnnotationDocument>();
        surface->SetDocument(document.get());
        QCOMPARE(layer->GetDocument(), document.get());
        QVERIFY(layer->isHidden());
        document->AddShape(Rectangle());
        QVERIFY(!layer->isHidden());
        // Detached, the document may go before the window.
        surface->SetDocument(nullptr);
        QCOMPARE(layer->GetDocument(), nullptr);
        document.reset();
    }

    void closingDetachesTheDocument()
    {
        auto* window = new CaptureWindow();
        AnnotationDocument document;
        window->AnnotationSurface()->SetDocument(&document);
        window->close();
        QCOMPARE(window->AnnotationLayerElement()->GetDocument(), nullptr);
        delete window;
        document.AddShape(Rectangle());
    }

    void toolStateIsForwardedAndKept_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("shows");
        QTest::newRow("preview") << "preview" << true;
        QTest::newRow("eraser rectangle") << "eraser" << true;
        QTest::newRow("auto-mosaic highlights") << "highlights" << true;
        QTest::newRow("hovered highlight") << "hover" << false;
        QTest::newRow("selected shape") << "selected" << false;
    }

    void toolStateIsForwardedAndKept()
    {
        QFETCH(QString, state);
        QFETCH(bool, shows);
        CaptureWindow window;
        AnnotationLayer* layer = window.AnnotationLayerElement();
        CaptureAnnotationSurface* surface = window.AnnotationSurface();
        const FloatRect rect(-600, 40, 50, 30);
        if (state == u"preview") {
            const auto shape = Rectangle();
            surface->SetPreviewShape(shape);
            QCOMPARE(layer->PreviewShape(), surface->PreviewShape());
            QCOMPARE(surface->PreviewShape().get(), shape.get());
        } else if (state == u"eraser") {
            surface->SetEraserRectanglePreview(rect);
            QCOMPARE(layer->EraserRectanglePreview(), std::optional<FloatRect>(rect));
            QCOMPARE(surface->EraserRectanglePreview(), std::optional<FloatRect>(rect));
        } else if (state == u"highlights") {
            surface->SetAutoMosaicHighlights({rect});
            QCOMPARE(layer->AutoMosaicHighlights(), QList<FloatRect>{rect});
            QCOMPARE(surface->AutoMosaicHighlights(), QList<FloatRect>{rect});
        } else if (state == u"hover") {
            surface->SetHoveredAutoMosaicHighlight(rect);
            QCOMPARE(layer->HoveredAutoMosaicHighlight(), std::optional<FloatRect>(rect));
            QCOMPARE(surface->HoveredAutoMosaicHighlight(), std::optional<FloatRect>(rect));
        } else {
            const QUuid id = QUuid::createUuid();
            surface->SetSelectedShapeId(id);
            QCOMPARE(layer->SelectedShapeId(), std::optional<QUuid>(id));
            QCOMPARE(surface->SelectedShapeId(), std::optional<QUuid>(id));
        }
        QCOMPARE(!layer->isHidden(), shows);
    }

    void paintTimesComeFromTheLayer()
    {
        CaptureWindow window;
        window.PreLayoutVirtualScreen(Bounds, 0);
        window.SetFrozenScreenImage(Frame());
        AnnotationLayer* layer = window.AnnotationLayerElement();
        CaptureAnnotationSurface* surface = window.AnnotationSurface();
        AnnotationDocument document;
        surface->SetDocument(&document);
        document.AddShape(Rectangle());
        surface->ResetEraserProbe();
        QCOMPARE(surface->EraserProbe().Renders, 0);
        // An explicit render stands in for a paint: no window shows offscreen.
        QImage target(layer->size(), QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        layer->Render(&painter);
        painter.end();
        QCOMPARE(surface->LastRenderMs(), layer->LastRenderMs());
        QVERIFY(surface->EraserProbe().Renders >= 1);
        surface->SetDocument(nullptr);
    }
};

QTEST_MAIN(tst_CaptureWindowAnnotationSurface)
#include "tst_CaptureWindowAnnotationSurface.moc"
