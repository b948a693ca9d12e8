#include "TextTestHost.h"

#include "core/FontSubstitutions.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ErasureShape.h"
#include "services/annotation/TextBakeContext.h"
#include "services/annotation/TextLayerEditor.h"
#include "services/annotation/TextLayerHandle.h"
#include "services/annotation/TextLayerRenderer.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <memory>

using namespace Ostrane::Services;
using namespace Ostrane::Core::Capture::Annotations;
using Tamrix::Test::LogWatch;
using Tamrix::Test::RunXdotool;

namespace {

// A premultiplied image of the view as it is on screen now.
QImage Grab(QWidget* view)
{
    return view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Bake(TextAnnotationController& controller, QSize size, double scale)
{
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    TextLayerRenderer::RenderToBitmap(image, controller.CreateTextSnapshot(),
                                      TextBakeContext::CreateStickerContext(scale), nullptr);
    return image;
}

QImage SceneAt(TextAnnotationController& controller, QSize size, double scale)
{
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    controller.Scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size) * scale), QRectF(QPointF(0, 0), size));
    return image;
}

int InkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
    }
    return count;
}

int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

// A layer with text, as the keyboard would leave it, out of edit mode and unselected.
TextLayerInfo* AddText(TextAnnotationController& controller, QPointF at, const QString& text)
{
    TextLayerInfo* layer = controller.AddTextAt(at);
    layer->Editor->SetText(text);
    controller.EndActiveTextEditing(QStringLiteral("Test"));
    controller.DeselectText();
    return layer;
}

std::shared_ptr<ErasureShape> Eraser(const QUuid& textId, const QList<ErasureMark>& marks)
{
    return std::make_shared<ErasureShape>(QList<QUuid>{}, QList<QUuid>{textId}, marks);
}

} // namespace

class tst_TextAnnotationController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void hitTestFollowsTheRotation_data();
    void hitTestFollowsTheRotation();
    void wrapWidthKeepsClearOfTheRightEdge_data();
    void wrapWidthKeepsClearOfTheRightEdge();
    void layerIsAsWideAsItsLongestLine();
    void everyLineKeepsTheFixedPitch();
    void wheelResizesWithinTheValidArea_data();
    void wheelResizesWithinTheValidArea();
    void wheelSpinIsOneSnapshot();
    void snapshotsRoundTrip();
    void selectedLayerMeasuresLikeAnUnselectedOne();
    void erasersClipAllButTheSelectedLayer();
    void bakeEqualsTheViewAtAnyAngle_data();
    void bakeEqualsTheViewAtAnyAngle();
    void bakeAtTwiceEqualsTheSceneAtTwice();
    void pressesPickTheTopmostLayerOrReachTheHost();
    void typedTextBakesAsShown();
    void richPasteArrivesAsPlainText();

private:
    std::unique_ptr<TextTestHost> m_host;
};

void tst_TextAnnotationController::initTestCase()
{
    Ostrane::Core::InstallFontSubstitutions();
}

void tst_TextAnnotationController::cleanup()
{
    m_host.reset();
}

void tst_TextAnnotationController::hitTestFollowsTheRotation_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hit");
    // The layer is 100 x 20 at (100, 100); its centre is (150, 110).
    QTest::newRow("unrotated inside") << 0.0 << QPointF(195, 115) << true;
    QTest::newRow("unrotated below") << 0.0 << QPointF(150, 140) << false;
    QTest::newRow("90 along the turned length") << 90.0 << QPointF(150, 150) << true;
    QTest::newRow("90 off the unturned end") << 90.0 << QPointF(195, 110) << false;
    QTest::newRow("tiny turn counts as none") << 0.005 << QPointF(100, 100) << true;
    QTest::newRow("45 past a corner") << 45.0 << QPointF(100, 100) << false;
}

void tst_TextAnnotationController::hitTestFollowsTheRotation()
{
    QFETCH(double, angle);
    QFETCH(QPointF, point);
    QFETCH(bool, hit);
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    TextLayerInfo* layer = AddText(controller, {100, 100}, QStringLiteral("x"));
    layer->Container->SetSize({100, 20});
    layer->RotationAngle = angle;
    controller.ApplyTextRotation(layer);
    QCOMPARE(controller.FindTextAtPoint(point) == layer, hit);
}

void tst_TextAnnotationController::wrapWidthKeepsClearOfTheRightEdge_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("stroke");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<double>("wrap");
    QTest::newRow("30 from the right edge") << 370.0 << false << false << 20.0;
    QTest::newRow("plain") << 100.0 << false << false << 290.0;
    QTest::newRow("outline 4 and italic") << 100.0 << true << true << 276.0;
}

void tst_TextAnnotationController::wrapWidthKeepsClearOfTheRightEdge()
{
    QFETCH(double, x);
    QFETCH(bool, stroke);
    QFETCH(bool, italic);
    QFETCH(double, wrap);
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    controller.CurrentHasStroke = stroke;
    controller.CurrentStrokeThickness = 4;
    controller.CurrentIsItalic = italic;
    TextLayerInfo* layer = controller.AddTextAt({x, 50});
    QCOMPARE(layer->Editor->MaxWidth(), wrap);
    QCOMPARE(m_host->SnapshotRequests, 0);
}

void tst_TextAnnotationController::layerIsAsWideAsItsLongestLine()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    TextLayerInfo* layer = AddText(controller, {10, 10}, QStringLiteral("ab"));
    const double shortWidth = layer->Container->Size().width();
    QVERIFY(shortWidth > 0);
    QVERIFY(shortWidth < 100);
    layer->Editor->SetText(QStringLiteral("ab\nabcd"));
    const double longWidth = layer->Container->Size().width();
    QVERIFY(longWidth > shortWidth);
    // Wrapped: no wider than the wrap width, and short of it by less than a word.
    layer->Editor->SetText(QStringLiteral("mmmm ").repeated(40));
    QVERIFY(layer->Editor->LaidOutSize().width() <= layer->Editor->MaxWidth());
    QVERIFY(layer->Editor->LaidOutSize().width() > layer->Editor->MaxWidth() - 100);
    QVERIFY(layer->Editor->LaidOutSize().height() > 24 * 1.35 * 5);
}

void tst_TextAnnotationController::everyLineKeepsTheFixedPitch()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    TextLayerInfo* layer = AddText(controller, {10, 10}, QStringLiteral("a"));
    // The layout keeps sizes in 1/64 pixel steps.
    const double pitch = 24 * 1.35;
    QVERIFY(std::abs(layer->Editor->LaidOutSize().height() - pitch) < 1.0 / 32);
    QTextCursor cursor = layer->Editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("b\nc"));
    QCOMPARE(layer->Editor->Text(), QStringLiteral("a\nb\nc"));
    QVERIFY(std::abs(layer->Editor->LaidOutSize().height() - 3 * pitch) < 3.0 / 32);
}

void tst_TextAnnotationController::wheelResizesWithinTheValidArea_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("top");
    QTest::addColumn<QRectF>("valid");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("log");
    QTest::addColumn<double>("expectedTop");
    const QRectF all(0, 0, 400, 300);
    const QString adjusted = u"调整文本图层字号 source=RootWheel, old="_qs;
    QTest::newRow("up") << 24.0 << 120 << 10.0 << all << 26.0 << adjusted << 10.0;
    QTest::newRow("200 stays") << 200.0 << 120 << 0.0 << all << 200.0 << adjusted << 0.0;
    QTest::newRow("8 stays") << 8.0 << -120 << 10.0 << all << 8.0 << adjusted << 10.0;
    QTest::newRow("taller than the area") << 24.0 << 120 << 0.0 << QRectF(0, 0, 400, 34) << 24.0
                                          << u"拒绝字号调整 source=RootWheel, newHeight=35, validH=34"_qs << 0.0;
    // 26 DIPs make a 35.1 DIP line: the layer moves up to end at the bottom.
    QTest::newRow("pushed up at the bottom") << 24.0 << 120 << 280.0 << all << 26.0 << adjusted << 300 - 26 * 1.35;
}

void tst_TextAnnotationController::wheelResizesWithinTheValidArea()
{
    QFETCH(double, size);
    QFETCH(int, delta);
    QFETCH(double, top);
    QFETCH(QRectF, valid);
    QFETCH(double, expected);
    QFETCH(QString, log);
    QFETCH(double, expectedTop);
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    controller.SetCurrentTextSize(size);
    TextLayerInfo* layer = AddText(controller, {10, top}, QStringLiteral("Ag"));
    const double maxWidth = layer->Editor->MaxWidth();
    m_host->ValidRect = valid;
    LogWatch watch;
    QVERIFY(controller.AdjustTextFontSizeByWheel(layer, delta, QStringLiteral("RootWheel")));
    QCOMPARE(layer->FontSize, expected);
    QVERIFY2(watch.Contains(QStringLiteral("INFO"), QStringLiteral("CaptureWindow.TextWheel: ") + log),
             qPrintable(watch.Lines().join(u'\n')));
    QVERIFY(std::abs(layer->Container->pos().y() - expectedTop) < 1.0 / 32);
    if (expected == size && size != 200 && size != 8)
        QCOMPARE(layer->Editor->MaxWidth(), maxWidth);
}

void tst_TextAnnotationController::wheelSpinIsOneSnapshot()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    std::chrono::milliseconds now{1000};
    controller.SetClock([&now] { return now; });
    TextLayerInfo* first = AddText(controller, {10, 10}, QStringLiteral("a"));
    TextLayerInfo* second = AddText(controller, {10, 150}, QStringLiteral("b"));
    m_host->SnapshotRequests = 0;
    for (int notch = 0; notch < 5; ++notch) {
        controller.AdjustTextFontSizeByWheel(first, 120, QStringLiteral("RootWheel"));
        now += std::chrono::milliseconds(100);
    }
    QCOMPARE(m_host->SnapshotRequests, 1);
    controller.AdjustTextFontSizeByWheel(second, 120, QStringLiteral("RootWheel"));
    QCOMPARE(m_host->SnapshotRequests, 2);
    now += std::chrono::milliseconds(260);
    controller.AdjustTextFontSizeByWheel(second, 120, QStringLiteral("RootWheel"));
    QCOMPARE(m_host->SnapshotRequests, 3);
}

void tst_TextAnnotationController::snapshotsRoundTrip()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    controller.CurrentHasBackground = true;
    TextLayerInfo* lower = AddText(controller, {20, 30}, QStringLiteral("lower"));
    TextLayerInfo* upper = AddText(controller, {60, 80}, QStringLiteral("upper\nline"));
    upper->RotationAngle = 90;
    controller.ApplyTextRotation(upper);
    const QList<TextLayerSnapshot> before = controller.CreateTextSnapshot();
    QCOMPARE(before.size(), 2);
    QCOMPARE(before[0].Id, lower->Id);
    QCOMPARE(before[1].Text, QStringLiteral("upper\nline"));
    QCOMPARE(before[1].LineHeight, 24 * 1.35);

    lower->Editor->SetText(QStringLiteral("changed"));
    QCOMPARE(before[0].Text, QStringLiteral("lower"));

    controller.RestoreTextSnapshot(&before);
    QVERIFY(controller.SelectedLayer() == nullptr);
    const QList<TextLayerSnapshot> after = controller.CreateTextSnapshot();
    QCOMPARE(after.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(after[i].Id, before[i].Id);
        QCOMPARE(after[i].Text, before[i].Text);
        QCOMPARE(after[i].Left, before[i].Left);
        QCOMPARE(after[i].Top, before[i].Top);
        QCOMPARE(after[i].MeasuredWidth, before[i].MeasuredWidth);
        QCOMPARE(after[i].MeasuredHeight, before[i].MeasuredHeight);
        QCOMPARE(after[i].RotationAngle, before[i].RotationAngle);
    }
    // The rebuilt layer turns about its centre.
    TextLayerInfo* rebuilt = controller.Layers()[1].get();
    const QPointF centre = rebuilt->Container->pos() +
                           QPointF(rebuilt->Container->Size().width() / 2, rebuilt->Container->Size().height() / 2);
    const QPointF mapped = rebuilt->Container->mapToScene(
        QPointF(rebuilt->Container->Size().width() / 2, rebuilt->Container->Size().height() / 2));
    QVERIFY(std::abs(mapped.x() - centre.x()) < 1e-9 && std::abs(mapped.y() - centre.y()) < 1e-9);

    controller.RestoreTextSnapshot(nullptr);
    QVERIFY(controller.Layers().empty());
}

void tst_TextAnnotationController::selectedLayerMeasuresLikeAnUnselectedOne()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    TextLayerInfo* layer = AddText(controller, {20, 30}, QStringLiteral("abc"));
    const TextLayerSnapshot unselected = TextLayerSnapshot::FromLayer(*layer);
    controller.SelectText(layer);
    const TextLayerSnapshot selected = TextLayerSnapshot::FromLayer(*layer);
    QCOMPARE(selected.MeasuredWidth, unselected.MeasuredWidth);
    QCOMPARE(selected.MeasuredHeight, unselected.MeasuredHeight);
    QVERIFY(layer->HandleLayer->isVisible());
    QVERIFY(controller.DeleteSelectedText());
    QVERIFY(controller.Layers().empty());
    QVERIFY(!controller.DeleteSelectedText());
}

void tst_TextAnnotationController::erasersClipAllButTheSelectedLayer()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    TextLayerInfo* layer = AddText(controller, {20, 30}, QStringLiteral("abc"));
    AnnotationDocument document;
    document.AddShape(Eraser(layer->Id, {}));
    controller.ApplyErasureMasks(&document);
    QVERIFY(!layer->Container->Clip());

    document.Clear();
    document.AddShape(Eraser(layer->Id, {ErasureMark{FloatRect(20, 30, 8, 8), false}}));
    controller.ApplyErasureMasks(&document);
    const ErasureClip clip = layer->Container->Clip();
    QVERIFY(clip);
    QVERIFY(!clip->contains(QPointF(2, 2)));
    QVERIFY(clip->contains(QPointF(12, 12)));
    controller.ApplyErasureMasks(&document);
    QCOMPARE(layer->Container->Clip().get(), clip.get());

    controller.SelectText(layer);
    QVERIFY(!layer->Container->Clip());
    controller.DeselectText();
    QVERIFY(layer->Container->Clip());

    // The cut stays on the image when the layer moves under it.
    layer->Container->setPos(15, 30);
    controller.ApplyErasureMasks(&document);
    QVERIFY(layer->Container->Clip() != clip);
    QVERIFY(!layer->Container->Clip()->contains(QPointF(10, 4)));
    QVERIFY(layer->Container->Clip()->contains(QPointF(2, 4)));

    document.Clear();
    controller.ApplyErasureMasks(&document);
    QVERIFY(!layer->Container->Clip());
    QVERIFY(controller.ClipCaches().isEmpty());
}

void tst_TextAnnotationController::bakeEqualsTheViewAtAnyAngle_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("styled");
    QTest::newRow("0") << 0.0 << false;
    QTest::newRow("30") << 30.0 << false;
    QTest::newRow("90") << 90.0 << false;
    QTest::newRow("30 outline, plate, italic") << 30.0 << true;
}

void tst_TextAnnotationController::bakeEqualsTheViewAtAnyAngle()
{
    QFETCH(double, angle);
    QFETCH(bool, styled);
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    controller.CurrentHasStroke = styled;
    controller.CurrentHasBackground = styled;
    controller.CurrentIsItalic = styled;
    controller.CurrentFillOpacity = 50;
    controller.CurrentFillCornerRadius = 50;
    TextLayerInfo* layer = AddText(controller, {60, 70}, QStringLiteral("Tamrix 文字\nwraps around here and there"));
    layer->Editor->SetMaxWidth(180);
    layer->RotationAngle = angle;
    controller.ApplyTextRotation(layer);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    const QImage shown = Grab(m_host->View());
    const QImage baked = Bake(controller, m_host->size(), 1);
    QVERIFY(InkPixels(shown) > 500);
    QCOMPARE(DifferentPixels(shown, baked), 0);
}

void tst_TextAnnotationController::bakeAtTwiceEqualsTheSceneAtTwice()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    controller.CurrentHasStroke = true;
    TextLayerInfo* layer = AddText(controller, {40, 50}, QStringLiteral("Twice 两倍"));
    layer->RotationAngle = 30;
    controller.ApplyTextRotation(layer);
    const QImage scene = SceneAt(controller, m_host->size(), 2);
    QVERIFY(InkPixels(scene) > 500);
    QCOMPARE(DifferentPixels(scene, Bake(controller, m_host->size(), 2)), 0);

    // The capture session's bake of its live layers: a crop of the doubled
    // canvas at (40, 30) screen pixels, the canvas starting at (20, 10).
    QImage crop(360, 260, QImage::Format_ARGB32_Premultiplied);
    crop.fill(Qt::transparent);
    TextLayerRenderer::RenderTextLayersToBitmap(crop, QRect(40, 30, 360, 260), controller.Layers(), 2,
                                                QRect(20, 10, 800, 600), nullptr);
    QCOMPARE(DifferentPixels(crop, scene.copy(20, 20, 360, 260)), 0);
}

void tst_TextAnnotationController::pressesPickTheTopmostLayerOrReachTheHost()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    TextLayerInfo* lower = AddText(controller, {100, 100}, QStringLiteral("lower"));
    TextLayerInfo* upper = AddText(controller, {110, 105}, QStringLiteral("upper"));
    QWidget* viewport = m_host->View()->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(300, 250));
    QCOMPARE(m_host->HostPresses, 1);
    QVERIFY(controller.SelectedLayer() == nullptr);

    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(115, 110));
    QCOMPARE(m_host->HostPresses, 1);
    QVERIFY(controller.SelectedLayer() == upper);
    QCOMPARE(TextAnnotationController::FindTextInfoFromSource(upper->RotateHandle), upper);

    // The delete handle sits on the bottom-right corner of the selected layer.
    m_host->SnapshotRequests = 0;
    const QPointF corner =
        upper->Container->pos() + QPointF(upper->Container->Size().width(), upper->Container->Size().height());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, corner.toPoint());
    QCOMPARE(m_host->SnapshotRequests, 1);
    QCOMPARE(controller.Layers().size(), size_t{1});
    QCOMPARE(controller.Layers().front().get(), lower);
    QVERIFY(controller.SelectedLayer() == nullptr);
}

void tst_TextAnnotationController::typedTextBakesAsShown()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    m_host->move(40, 40);
    m_host->show();
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    TextLayerInfo* layer = controller.AddTextAt({100, 100});
    controller.EndActiveTextEditing(QStringLiteral("Test"));
    controller.DeselectText();
    QVERIFY(!controller.HasActiveTextEditing());

    auto xdo = [this](const QString& action, QPointF at = {}) {
        if (action.startsWith(u"mousemove")) {
            const QPoint global = m_host->mapToGlobal(at.toPoint());
            return RunXdotool({u"mousemove"_qs, QString::number(global.x()), QString::number(global.y())});
        }
        return RunXdotool(action.split(u' '));
    };
    QVERIFY(xdo(u"mousemove"_qs, {110, 110}));
    QVERIFY(xdo(u"click --repeat 2 --delay 80 1"_qs));
    QTRY_VERIFY(layer->Editor->IsEditing() && layer->Editor->hasFocus());
    QVERIFY(xdo(u"type ab"_qs));
    QVERIFY(xdo(u"key Return"_qs));
    QVERIFY(xdo(u"type c"_qs));
    QTRY_COMPARE(layer->Editor->Text(), QStringLiteral("ab\nc"));

    // What an input method delivers: a preedit that is shown but not text, then the commit.
    QObject* focus = QGuiApplication::focusObject();
    QVERIFY(focus != nullptr);
    QInputMethodEvent preedit(QStringLiteral("nihao"), {});
    QCoreApplication::sendEvent(focus, &preedit);
    QCOMPARE(layer->Editor->Text(), QStringLiteral("ab\nc"));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你好世界"));
    QCoreApplication::sendEvent(focus, &commit);
    QCOMPARE(layer->Editor->Text(), QStringLiteral("ab\nc你好世界"));

    LogWatch watch;
    QVERIFY(xdo(u"key ctrl+Return"_qs));
    QTRY_VERIFY(!controller.HasActiveTextEditing());
    QVERIFY(watch.Contains(u"INFO"_qs, u"CaptureWindow.TextCtrlEnter: TextBox 提交文本编辑，selectedText="_qs));
    QVERIFY(watch.Contains(u"INFO"_qs, u"CaptureWindow.EndActiveTextEditing: reason=TextBoxKeyDown"_qs));
    QCOMPARE(controller.CreateTextSnapshot().first().Text, QStringLiteral("ab\nc你好世界"));

    controller.DeselectText();
    QCOMPARE(DifferentPixels(Grab(m_host->View()), Bake(controller, m_host->size(), 1)), 0);

    // A real drag of the rotate handle, which sits on the layer's top-left corner.
    controller.SelectText(layer);
    QTRY_VERIFY(layer->RotateHandle->isVisible());
    QVERIFY(xdo(u"mousemove"_qs, {100, 100}));
    QVERIFY(xdo(u"mousedown 1"_qs));
    QTRY_VERIFY(controller.IsRotating());
    QVERIFY(xdo(u"mousemove"_qs, {130, 60}));
    QVERIFY(xdo(u"mousemove"_qs, {160, 40}));
    QVERIFY(xdo(u"mouseup 1"_qs));
    QTRY_VERIFY(!controller.IsRotating());
    QVERIFY(layer->RotationAngle > 5);
    controller.DeselectText();
    QCOMPARE(DifferentPixels(Grab(m_host->View()), Bake(controller, m_host->size(), 1)), 0);
}

void tst_TextAnnotationController::richPasteArrivesAsPlainText()
{
    m_host = std::make_unique<TextTestHost>();
    TextAnnotationController& controller = m_host->Controller();
    m_host->show();
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    TextLayerInfo* layer = controller.AddTextAt({50, 50});
    QTRY_VERIFY(layer->Editor->hasFocus());
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b style=\"font-size:40px\">big</b><br>line"));
    mime->setText(QStringLiteral("big\nline"));
    QGuiApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(m_host->View(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(layer->Editor->Text(), QStringLiteral("big\nline"));
    for (QTextBlock block = layer->Editor->document()->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().lineHeight(), 24 * 1.35);
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QCOMPARE(fragment.fragment().charFormat().fontWeight(), static_cast<int>(QFont::Normal));
            QVERIFY(!fragment.fragment().charFormat().hasProperty(QTextFormat::FontPixelSize));
        }
    }
}

QTEST_MAIN(tst_TextAnnotationController)
#include "tst_TextAnnotationController.moc"
