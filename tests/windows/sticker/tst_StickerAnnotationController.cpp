#include "StickerDesktop.h"

#include "controls/annotations/AnnotationLayer.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "controls/annotations/PointerFootprintVisual.h"
#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/RectangleShape.h"
#include "platform/native/NativeMethods.h"
#include "services/annotation/AnnotationEditSession.h"
#include "services/annotation/IAnnotationToolbar.h"
#include "services/annotation/IPanelSlider.h"
#include "services/annotation/StickerAnnotationSession.h"
#include "services/annotation/TextAnnotationController.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerAnnotationPaletteWindow.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerImageAdjustController.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Windows::StickerAnnotationPaletteWindow;
using Ostrane::Windows::StickerFocusManager;
using Ostrane::Windows::StickerWindow;
using StickerDesktop::MouseTo;
using StickerDesktop::RootPixel;
using Tamrix::Test::RunXdotool;

namespace {

const QPoint ContentAt(150, 120);

QImage White(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

bool IsInked(const QColor& c)
{
    return c.red() < 200 || c.green() < 200 || c.blue() < 200;
}

AnnotationShapePtr Box()
{
    return std::make_shared<RectangleShape>(FloatRect(10, 10, 40, 30), 0xFFFF0000, 4, ShapeAnnotationKind::Rectangle,
                                            AnnotationLineStyle::Solid, 0, 0);
}

} // namespace

class tst_StickerAnnotationController : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void spaceBrushEscapeLeavesTheStroke();
    void reenteringShowsTheShapesEditableAndRemovingAllShowsTheCleanImage();
    void geometryChangesFinaliseFirst();
    void textStickerWithoutAnnotationsShowsItsTextAgain();
    void palettePlacement_data();
    void palettePlacement();
    void footprintFollowsTheThickness();
    void replacedPictureKeepsThePalette();

private:
    QPointer<StickerWindow> Open(const QImage& image, const QImage& clean = {},
                                 const QList<AnnotationShapePtr>& shapes = {});
};

void tst_StickerAnnotationController::cleanup()
{
    for (StickerWindow* sticker : Ostrane::Windows::StickerRegistry::All())
        delete sticker;
}

QPointer<StickerWindow> tst_StickerAnnotationController::Open(const QImage& image, const QImage& clean,
                                                              const QList<AnnotationShapePtr>& shapes)
{
    auto* sticker = new StickerWindow(image, std::nullopt, std::nullopt, clean, shapes, 0);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->SetStickerScreenPosition(ContentAt);
    sticker->show();
    StickerFocusManager::SetFocus(sticker);
    if (!opened.wait(5000))
        return nullptr;
    return sticker;
}

void tst_StickerAnnotationController::spaceBrushEscapeLeavesTheStroke()
{
    const QPointer<StickerWindow> sticker = Open(White(300, 200));
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    QVERIFY(MouseTo(ContentAt.x() + 20, ContentAt.y() + 20));
    QVERIFY(RunXdotool({u"key"_qs, u"space"_qs}));
    QTRY_VERIFY(sticker->IsAnnotating());
    auto& annotation = sticker->Annotation();
    StickerAnnotationPaletteWindow* palette = annotation.Palette();
    QVERIFY(palette);
    QTRY_VERIFY(palette->isVisible());
    // The palette lies below the content and never took the foreground.
    QRect paletteRect;
    // The window manager places it in its own time, long on a loaded machine,
    // and may pass it through its own spot first: read the server once per poll
    // so a passing placement does not fail the wait.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return Ostrane::Platform::NativeMethods::GetWindowRect(palette->winId(), paletteRect) &&
                   paletteRect.top() > ContentAt.y() + 200 - 40;
        },
        60'000));
    QVERIFY(StickerDesktop::IsActive(sticker->winId()));

    // A real click on the brush button picks the tool and leaves the
    // sticker the active window.
    const QString active = StickerDesktop::RootProperty(u"_NET_ACTIVE_WINDOW"_qs);
    QWidget* brush = nullptr;
    for (auto* button : palette->Toolbar().ToolButtons()) {
        if (button->ToolKey() == u"brush"_qs)
            brush = button;
    }
    QVERIFY(brush);
    QVERIFY(brush->isVisible());
    // The palette is placed again once its layout has settled: wait until
    // the toolkit and the server agree where it is.
    annotation.UpdateAnnotationPalettePosition();
    QVERIFY(QTest::qWaitFor([&] {
        return Ostrane::Platform::NativeMethods::GetWindowRect(palette->winId(), paletteRect) &&
               (QPointF(palette->pos()) * palette->devicePixelRatioF()).toPoint() == paletteRect.topLeft();
    }));
    const QPoint center = paletteRect.topLeft() + brush->mapTo(palette, brush->rect().center());
    QVERIFY2(MouseTo(center.x(), center.y()), qPrintable(QString::number(center.x())));
    StickerDesktop::Settle();
    QVERIFY(RunXdotool({u"click"_qs, u"1"_qs}));
    QTRY_COMPARE(annotation.ToolKey(), std::optional<QString>(u"brush"_qs));
    QTest::qWait(100);
    QCOMPARE(StickerDesktop::RootProperty(u"_NET_ACTIVE_WINDOW"_qs), active);
    QVERIFY2(palette->StyleDiagnostics().startsWith(u"NOACTIVATE=True"_qs), qPrintable(palette->StyleDiagnostics()));

    QVERIFY(MouseTo(ContentAt.x() + 50, ContentAt.y() + 100));
    QVERIFY(RunXdotool({u"mousedown"_qs, u"1"_qs}));
    for (int x = 60; x <= 250; x += 10)
        QVERIFY(MouseTo(ContentAt.x() + x, ContentAt.y() + 100));
    QVERIFY(RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QTRY_COMPARE(annotation.Session()->History().Document().Shapes().size(), 1);

    QVERIFY(RunXdotool({u"key"_qs, u"Escape"_qs}));
    QTRY_VERIFY(!sticker->IsAnnotating());
    QVERIFY(!sticker->IsClosed());
    QVERIFY(!palette->isVisible());
    // The stroke is baked into what the sticker shows on screen.
    QTRY_VERIFY(IsInked(RootPixel(ContentAt.x() + 150, ContentAt.y() + 100)));
    QVERIFY(!IsInked(RootPixel(ContentAt.x() + 150, ContentAt.y() + 30)));
    QVERIFY(sticker->HasAnyAnnotationContent());
}

void tst_StickerAnnotationController::reenteringShowsTheShapesEditableAndRemovingAllShowsTheCleanImage()
{
    // A capture pinned with its annotations: the picture shows them baked.
    const QImage clean = White(120, 90);
    QImage baked = clean.copy();
    {
        AnnotationDocument document;
        document.AddShape(Box());
        AnnotationBake::RenderAnnotationsToBitmap(baked, baked.rect(), baked.rect(), &document);
    }
    const QPointer<StickerWindow> sticker = Open(baked, clean, {Box()});
    QVERIFY(sticker);
    auto& annotation = sticker->Annotation();
    sticker->EnterAnnotationMode();
    QVERIFY(sticker->IsAnnotating());
    // The clean picture shows, the shape is an object of the document.
    QCOMPARE(sticker->DisplayImage().pixel(10, 10), clean.pixel(10, 10));
    QCOMPARE(annotation.Session()->History().Document().Shapes().size(), 1);
    sticker->ExitAnnotationMode(u"测试"_qs);
    QCOMPARE(QColor(sticker->DisplayImage().pixel(11, 11)), QColor(Qt::red));

    sticker->EnterAnnotationMode();
    annotation.Edit()->ClearAllAnnotations();
    QVERIFY(!sticker->HasAnyAnnotationContent());
    // Undo and redo rebuild the composite from the clean source.
    const qint64 rebuilds = annotation.Session()->RebuildCount();
    annotation.Edit()->Undo();
    QCOMPARE(annotation.Session()->RebuildCount(), rebuilds + 1);
    QVERIFY(sticker->HasAnyAnnotationContent());
    annotation.Edit()->Redo();
    QVERIFY(!sticker->HasAnyAnnotationContent());
    sticker->ExitAnnotationMode(u"测试"_qs);
    QCOMPARE(sticker->DisplayImage().convertToFormat(QImage::Format_ARGB32), clean);
    QVERIFY(sticker->AcquireAnnotationCompositeForExport().isNull());
}

void tst_StickerAnnotationController::geometryChangesFinaliseFirst()
{
    const QPointer<StickerWindow> sticker = Open(White(120, 90));
    QVERIFY(sticker);
    sticker->EnterAnnotationMode();
    sticker->Annotation().Session()->History().Document().AddShape(Box());
    sticker->Annotation().CommitAnnotationChange();
    const Tamrix::Test::LogWatch log;
    sticker->ImageAdjust().OnImageAdjustClick(u"rotR"_qs);
    QVERIFY(!sticker->IsAnnotating());
    QVERIFY(log.Contains(u"INFO"_qs, u"[标注诊断] 退出标注 来源=自动定稿(图像处理)"_qs));
    // The annotation turned with the picture and belongs to it now.
    QCOMPARE(sticker->SourceWidth(), 90);
    QCOMPARE(QColor(sticker->Image().pixel(90 - 1 - 11, 11)), QColor(Qt::red));
    QVERIFY(!sticker->HasAnyAnnotationContent());
}

void tst_StickerAnnotationController::textStickerWithoutAnnotationsShowsItsTextAgain()
{
    Ostrane::Core::TextLayoutInfo layout;
    layout.Text = u"hello"_qs;
    layout.Lines = {Ostrane::Core::HtmlLine{{Ostrane::Core::HtmlRun{
        u"hello"_qs, std::nullopt, false, false, Ostrane::Core::HtmlColor::FromArgb(qRgb(0, 0, 0))}}}};
    layout.WrapWidth = 400;
    auto* sticker = new StickerWindow(White(200, 60), u"hello"_qs, layout, QImage(), {}, 0);
    const QPointer<StickerWindow> guard(sticker);
    QSignalSpy opened(sticker, &StickerWindow::Opened);
    sticker->show();
    QVERIFY(opened.wait(5000));
    QVERIFY(sticker->Layer(u"TextViewbox"_qs)->Visible);
    sticker->EnterAnnotationMode();
    QVERIFY(!sticker->Layer(u"TextViewbox"_qs)->Visible);
    sticker->Annotation().Session()->History().Document().AddShape(Box());
    sticker->Annotation().CommitAnnotationChange();
    sticker->ExitAnnotationMode(u"测试"_qs);
    // Annotated, the text sticker shows its composite picture.
    QVERIFY(!sticker->Layer(u"TextViewbox"_qs)->Visible);
    QVERIFY(sticker->Layer(u"StickerImage"_qs)->Visible);
    sticker->EnterAnnotationMode();
    sticker->Annotation().Edit()->ClearAllAnnotations();
    sticker->ExitAnnotationMode(u"测试"_qs);
    QVERIFY(sticker->Layer(u"TextViewbox"_qs)->Visible);
    QVERIFY(sticker->TextBlock()->isVisible());
}

void tst_StickerAnnotationController::palettePlacement_data()
{
    QTest::addColumn<QRect>("content");
    QTest::addColumn<QPoint>("expected");
    const QMarginsF inset(20, 12, 20, 26);
    Q_UNUSED(inset);
    // Window 400 x 100 DIP: its visible bar is 100 - 12 - 26 = 62 high; the
    // icon bar ends 300 DIP from the left edge.
    QTest::newRow("below the content, right ends aligned") << QRect(500, 200, 300, 150) << QPoint(500, 350);
    QTest::newRow("near the bottom: pushed up over the sticker")
        << QRect(500, 700, 300, 90) << QPoint(500, 800 - 12 - 62);
    QTest::newRow("left edge: the bar starts at the work area") << QRect(0, 200, 100, 100) << QPoint(-20, 300);
}

void tst_StickerAnnotationController::palettePlacement()
{
    QFETCH(QRect, content);
    QFETCH(QPoint, expected);
    const QPoint at = StickerAnnotationPaletteWindow::PlacementFor(content, 1.0, QMarginsF(20, 12, 20, 26), 300,
                                                                   QSizeF(400, 100), QRect(0, 0, 1600, 800));
    QCOMPARE(at, expected);
}

void tst_StickerAnnotationController::footprintFollowsTheThickness()
{
    const QPointer<StickerWindow> sticker = Open(White(300, 200));
    QVERIFY(sticker);
    QTRY_VERIFY(StickerDesktop::IsActive(sticker->winId()));
    sticker->EnterAnnotationMode();
    auto& annotation = sticker->Annotation();
    // The pills are clamped to the content inside the shadow margin.
    QCOMPARE(annotation.PillClampBounds().size(), QSizeF(300, 200));
    annotation.OnAnnotationToolRequested(u"brush"_qs);
    QVERIFY(annotation.Palette());
    auto* thickness =
        annotation.Palette()->Toolbar().Slider(Ostrane::Services::IAnnotationToolbar::ValueSlider::Thickness);
    QVERIFY(thickness);
    thickness->SetValue(4);
    QWidget* footprint = annotation.LayerWidget()->FootprintVisual();
    // The pointer over the content, in window DIP.
    annotation.PointerMoved(sticker.data(), QPointF(16 + 100, 16 + 80), Qt::NoModifier, Qt::NoButton);
    QVERIFY(footprint->isVisible());
    const int before = footprint->width();
    // A new thickness shows at once, before the pointer moves again.
    thickness->SetValue(10);
    QCOMPARE(thickness->Value(), 10.0);
    QCOMPARE(footprint->width(), before + 6);
    QVERIFY(footprint->isVisible());
}

void tst_StickerAnnotationController::replacedPictureKeepsThePalette()
{
    const QPointer<StickerWindow> sticker = Open(White(200, 150));
    QVERIFY(sticker);
    sticker->EnterAnnotationMode();
    const QPointer<StickerAnnotationPaletteWindow> palette = sticker->Annotation().Palette();
    QVERIFY(palette);
    sticker->ExitAnnotationMode(u"测试"_qs);
    sticker->ReplaceImage(White(180, 120), false);
    QVERIFY(palette);
    QVERIFY(!palette->isVisible());
    // The next entry uses it with the new picture's session.
    sticker->EnterAnnotationMode();
    QCOMPARE(sticker->Annotation().Palette(), palette.data());
    QTRY_VERIFY(palette->isVisible());
    QCOMPARE(palette->Toolbar().TextController(), &sticker->Annotation().Edit()->Text());
    sticker->close();
    QTRY_VERIFY(!palette);
}

QTEST_MAIN(tst_StickerAnnotationController)
#include "tst_StickerAnnotationController.moc"
