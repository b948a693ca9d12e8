#include "windows/sticker/StickerAnnotationController.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/annotations/AnnotationLayer.h"
#include "controls/annotations/AnnotationLayerBinding.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "controls/annotations/CounterPill.h"
#include "controls/annotations/SpotlightRadiusPill.h"
#include "controls/annotations/TextLayerView.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/NativeMethods.h"
#include "services/annotation/AnnotationEditSession.h"
#include "services/annotation/AnnotationShapeEditor.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "services/annotation/IPanelSlider.h"
#include "services/annotation/StickerAnnotationSession.h"
#include "services/annotation/TextBakeContext.h"
#include "services/annotation/TextLayerRenderer.h"
#include "services/sticker/StickerKeyRules.h"
#include "windows/sticker/StickerAnnotationPaletteWindow.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QKeyEvent>

#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::BuiltinShortcutsStore;
using Core::Capture::Annotations::AnnotationShapeKind;
using Core::Capture::Annotations::CounterShape;
using Core::Capture::Annotations::FloatPoint;
using Core::Capture::Annotations::FloatRect;
using Platform::UiDispatcher;
using Services::StickerKeyRules;
namespace AnnotationToolNumber = Services::AnnotationToolNumber;

namespace {

QString Fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

StickerAnnotationController::StickerAnnotationController(StickerWindow& sticker)
    : m_sticker(sticker)
{}

StickerAnnotationController::~StickerAnnotationController()
{
    if (m_layerWidget)
        m_layerWidget->SetDocument(nullptr);
    if (m_textHost)
        m_textHost->SetController(nullptr);
    m_edit.reset();
    if (m_palette)
        delete m_palette.data();
}

StickerAnnotationPaletteWindow* StickerAnnotationController::Palette() const
{
    return m_palette.data();
}

template<typename Action> bool StickerAnnotationController::Guarded(const Action& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow: 标注操作失败"), exception);
        return false;
    }
}

// ---- content geometry

QRectF StickerAnnotationController::GetFittedContentBoundsDip() const
{
    const StickerWindow& s = m_sticker;
    const double d = s.SafeScaling();
    if (s.m_envelopeActive && s.m_envelopeContent.width() > 0 && s.m_envelopeContent.height() > 0) {
        const QPoint origin = s.GetWindowOriginPx();
        return QRectF((s.m_envelopeContent.x() - origin.x()) / d, (s.m_envelopeContent.y() - origin.y()) / d,
                      s.m_envelopeContent.width() / d, s.m_envelopeContent.height() / d);
    }
    const StickerLayer* image = s.Layer(u"StickerImage"_qs);
    if (image && image->Geometry.width() > 0 && image->Geometry.height() > 0)
        return QRectF(image->Geometry.x() + StickerWindow::ShadowMarginDip,
                      image->Geometry.y() + StickerWindow::ShadowMarginDip, std::max(1.0, image->Geometry.width()),
                      std::max(1.0, image->Geometry.height()));
    if (s.width() > 32 && s.height() > 32)
        return QRectF(16, 16, std::max(1.0, s.width() - 32.0), std::max(1.0, s.height() - 32.0));
    return QRectF(16, 16, std::max(1.0, s.m_sourceWidth / d), std::max(1.0, s.m_sourceHeight / d));
}

FloatPoint StickerAnnotationController::ToAnnotationContentPoint(QPointF p, const QRectF& b) const
{
    double scale = m_sticker.Scale();
    if (scale <= 0.0001)
        scale = 1;
    const double d = m_sticker.SafeScaling();
    return {float((p.x() - b.x()) / scale * d), float((p.y() - b.y()) / scale * d)};
}

std::optional<FloatPoint> StickerAnnotationController::TryGetAnnotationPoint(QPointF hostPoint) const
{
    const QRectF b = GetFittedContentBoundsDip();
    if (hostPoint.x() < b.left() || hostPoint.y() < b.top() || hostPoint.x() > b.right() || hostPoint.y() > b.bottom())
        return std::nullopt;
    return ToAnnotationContentPoint(hostPoint, b);
}

FloatPoint StickerAnnotationController::ToContentPoint(QPointF hostPoint) const
{
    return ToAnnotationContentPoint(hostPoint, GetFittedContentBoundsDip());
}

float StickerAnnotationController::AnnotationHitTolerance() const
{
    return 1.0f / std::max(0.2f, float(m_sticker.Scale()));
}

std::optional<QRect> StickerAnnotationController::SpotlightContentBounds() const
{
    if (m_cleanSource.isNull())
        return std::nullopt;
    return QRect(QPoint(0, 0), m_cleanSource.size());
}

QRectF StickerAnnotationController::PillClampBounds() const
{
    // The pills stand in the root grid, inside the shadow margin.
    const double m = StickerContentView::RootMargin;
    const QRectF root(m, m, m_sticker.width() - 2 * m, m_sticker.height() - 2 * m);
    return root.width() > 0 && root.height() > 0 ? root : QRectF(0, 0, 1, 1);
}

QRectF StickerAnnotationController::ErasureToTextCanvasRect(const FloatRect& rect) const
{
    const double k = m_layerWidget ? m_layerWidget->ScreenToDipScale() : 1.0;
    const QRectF r = rect.ToQRectF();
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

QRectF StickerAnnotationController::GetTextValidRect() const
{
    if (!m_textHost)
        return QRectF(0, 0, 1, 1);
    return QRectF(0, 0, std::max(1, m_textHost->width()), std::max(1, m_textHost->height()));
}

// ---- host members

Core::Capture::Annotations::AnnotationDocument* StickerAnnotationController::AnnotationDocument()
{
    return m_session ? &m_session->History().Document() : &m_placeholder;
}

QList<QUuid> StickerAnnotationController::AnnotationTextIds() const
{
    QList<QUuid> ids;
    if (m_edit) {
        for (const auto& layer : m_edit->Text().Layers())
            ids.append(layer->Id);
    }
    return ids;
}

void StickerAnnotationController::InvalidateAnnotationPreview()
{
    if (!m_edit)
        return;
    m_edit->RefreshLayerPreview();
    m_edit->Text().ApplyErasureMasks(AnnotationDocument());
}

Services::AnnotationEditHistory* StickerAnnotationController::History()
{
    return m_session ? &m_session->History() : nullptr;
}

void StickerAnnotationController::CommitAnnotationChange()
{
    if (!m_session)
        return;
    if (!m_suppressDirty) {
        m_dirty = true;
        m_sticker.BringStickerToFront();
    }
    m_session->History().Commit();
    InvalidateAnnotationPreview();
    if (m_edit)
        m_edit->SyncHistoryState();
}

void StickerAnnotationController::CommitTextHistory()
{
    if (!m_session)
        return;
    if (!m_suppressDirty)
        m_dirty = true;
    m_session->History().CommitHistoryOnly();
}

Services::IAnnotationToolbar* StickerAnnotationController::Toolbar()
{
    return m_palette ? &m_palette->Toolbar() : nullptr;
}

Services::IAnnotationLayer* StickerAnnotationController::Layer()
{
    return m_layer.get();
}

Services::ISpotlightRadiusPill* StickerAnnotationController::RadiusPill()
{
    return m_radiusPill;
}

Services::ICounterPill* StickerAnnotationController::CounterPill()
{
    return m_counterPill;
}

QWidget* StickerAnnotationController::TextCanvas()
{
    return m_textHost;
}

Services::AnnotationGestureSettings StickerAnnotationController::CreateGestureSettings(float arrowScale)
{
    if (m_palette)
        return m_palette->Toolbar().CreateGestureSettings(m_tool, arrowScale, float(m_sticker.Scale()));
    return Services::AnnotationGestureSettings::Fallback(arrowScale, float(m_sticker.Scale()));
}

void StickerAnnotationController::ForceAnnotationToolForShape(AnnotationShapeKind kind)
{
    const std::optional<QString> key = Controls::AnnotationToolButton::ToolKeyOfShapeKind(kind);
    if (key && key != m_toolKey)
        SetTool(key);
}

void StickerAnnotationController::ForceToolForText()
{
    if (m_toolKey != u"text"_qs)
        SetTool(QStringLiteral("text"));
}

void StickerAnnotationController::CapturePointer()
{
    m_sticker.grabMouse();
}

void StickerAnnotationController::ReleasePointer()
{
    m_sticker.releaseMouse();
}

void StickerAnnotationController::SetMoveCursor(bool on)
{
    if (on)
        m_sticker.setCursor(Qt::SizeAllCursor);
    else
        m_sticker.unsetCursor();
}

void StickerAnnotationController::PostRenderFrame(std::function<void()> callback)
{
    m_frames.append(std::move(callback));
    m_sticker.Frames().Request(QStringLiteral("annotation"), [this] {
        const QList<std::function<void()>> frames = std::exchange(m_frames, {});
        for (const auto& frame : frames)
            Guarded(frame);
    });
}

void StickerAnnotationController::WriteAnnotationLog(const QString& text)
{
    StickerWindow::AnnoDiag(text);
}

bool StickerAnnotationController::IsTextToolCurrent() const
{
    return m_toolKey == u"text"_qs;
}

// ---- clean source and rendering

QImage StickerAnnotationController::CaptureCleanSourceBitmap() const
{
    const StickerWindow& s = m_sticker;
    const bool swatch = s.Layer(u"StickerColorSwatch"_qs)->Visible;
    const QImage& base = !m_cleanSource.isNull()                  ? m_cleanSource
                         : !s.m_cleanImage.isNull()               ? s.m_cleanImage
                         : (!s.m_sourceImage.isNull() && !swatch) ? s.m_sourceImage
                                                                  : QImage();
    if (!base.isNull())
        return base.copy();
    QImage snapshot = const_cast<StickerWindow&>(s).SnapshotTextSticker();
    if (!snapshot.isNull())
        return snapshot;
    QImage blank(std::max(1, s.m_sourceWidth), std::max(1, s.m_sourceHeight), QImage::Format_ARGB32);
    blank.fill(Qt::white);
    return blank;
}

const QImage& StickerAnnotationController::EnsureAnnotationCleanSource()
{
    if (!m_cleanSource.isNull())
        return m_cleanSource;
    const StickerWindow& s = m_sticker;
    if (!s.m_cleanImage.isNull()) {
        m_cleanSource = s.m_cleanImage;
    } else if (!s.m_sourceImage.isNull() && !s.Layer(u"StickerColorSwatch"_qs)->Visible) {
        m_cleanSource = s.m_sourceImage;
    } else {
        m_cleanSource = CaptureCleanSourceBitmap();
        m_ownsCleanSource = true;
    }
    return m_cleanSource;
}

void StickerAnnotationController::Render(QImage& bitmap, const Core::Capture::Annotations::AnnotationDocument& document,
                                         const QList<Services::TextLayerSnapshot>& texts) const
{
    if (bitmap.format() != QImage::Format_ARGB32_Premultiplied && bitmap.format() != QImage::Format_ARGB32 &&
        bitmap.format() != QImage::Format_RGB32)
        bitmap.convertTo(QImage::Format_ARGB32);
    Core::Capture::Annotations::AnnotationBake::RenderAnnotationsToBitmap(bitmap, bitmap.rect(), bitmap.rect(),
                                                                          &document);
    if (texts.isEmpty())
        return;
    const double scale = m_sticker.Scale();
    const double dpi = m_sticker.SafeScaling();
    const double factor = dpi / std::max(0.0001, scale);
    Services::TextLayerRenderer::RenderToBitmap(bitmap, texts, Services::TextBakeContext::CreateStickerContext(factor),
                                                &document);
    StickerWindow::AnnoDiag(QStringLiteral("TextBake dipToBmp=") + Fixed(factor, 4) + QStringLiteral(" texts=") +
                            QString::number(texts.size()) + QStringLiteral(" 位图=") + QString::number(bitmap.width()) +
                            u'x' + QString::number(bitmap.height()) + QStringLiteral(" _scale=") + Fixed(scale, 3) +
                            QStringLiteral(" DPI=") + Fixed(dpi, 2));
}

void StickerAnnotationController::EnsureAnnotationSession()
{
    if (m_session)
        return;
    EnsureAnnotationCleanSource();
    m_session = std::make_unique<Services::StickerAnnotationSession>(
        [this] { return CaptureCleanSourceBitmap(); },
        [this](QImage& bitmap, const Core::Capture::Annotations::AnnotationDocument& document,
               const QList<Services::TextLayerSnapshot>& texts) { Render(bitmap, document, texts); });
    m_session->History().Document().AddChanged([this] {
        if (!m_suppressDirty)
            m_dirty = true;
    });

    // The views the edit session works through, children of the sticker.
    m_layerWidget = new Controls::AnnotationLayer(&m_sticker);
    m_layerWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layerWidget->hide();
    m_layer = std::make_unique<Controls::AnnotationLayerBinding>(*m_layerWidget);
    m_textHost = new Controls::TextLayerView(&m_sticker);
    m_textHost->hide();
    m_radiusPill = new Controls::SpotlightRadiusPill(&m_sticker);
    m_counterPill = new Controls::CounterPill(&m_sticker);
    m_radiusPill->hide();
    m_counterPill->hide();
    m_edit = std::make_unique<Services::AnnotationEditSession>(*this);
    m_textHost->SetController(&m_edit->Text());

    m_suppressDirty = true;
    Guarded([this] {
        if (!m_sticker.m_restoredShapes.isEmpty())
            m_session->History().Document().ReplaceAll(m_sticker.m_restoredShapes);
        if (!m_sticker.m_restoredTexts.isEmpty()) {
            m_session->History().SetTexts(m_sticker.m_restoredTexts);
            m_edit->Text().RestoreTextSnapshot(&m_sticker.m_restoredTexts);
            m_edit->Text().ApplyErasureMasks(AnnotationDocument());
        }
        // The restored state is the one undo steps back to.
        if (!m_sticker.m_restoredShapes.isEmpty() || !m_sticker.m_restoredTexts.isEmpty())
            m_session->History().Commit();
    });
    m_suppressDirty = false;
}

void StickerAnnotationController::EnsurePalette()
{
    if (m_palette) {
        // The palette outlives a replaced picture's session: the new session
        // takes its text panel.
        if (m_edit && m_paletteSession != m_edit.get()) {
            m_edit->AttachTextPanel(&m_palette->Toolbar());
            m_paletteSession = m_edit.get();
        }
        return;
    }
    m_palette = new StickerAnnotationPaletteWindow();
    Controls::AnnotationToolbar& toolbar = m_palette->Toolbar();
    connect(m_palette, &StickerAnnotationPaletteWindow::InteractionRequested, this,
            [this] { m_sticker.BringStickerToFront(); });
    connect(&toolbar, &Controls::AnnotationToolbar::ToolRequested, this,
            &StickerAnnotationController::OnAnnotationToolRequested);
    connect(&toolbar, &Controls::AnnotationToolbar::ParametersChanged, this, [this] {
        InvalidateAnnotationPreview();
        UpdateAnnotationPointerFootprint();
    });
    connect(&toolbar, &Controls::AnnotationToolbar::StylePartChanged, this, [this](Services::AnnotationStylePart part) {
        if (m_edit)
            Guarded([&] { m_edit->ApplyToolbarStyleToSelection(part); });
    });
    connect(&toolbar, &Controls::AnnotationToolbar::CounterSerialKindChanged, this,
            [this](Core::Capture::Annotations::CounterSerialKind kind) {
                if (m_edit)
                    Guarded([&] { m_edit->ApplyCounterSerialKindToAll(kind); });
            });
    connect(m_palette, &StickerAnnotationPaletteWindow::ToolbarLayoutChanged, this,
            &StickerAnnotationController::UpdateAnnotationPalettePosition);
    connect(m_palette, &StickerAnnotationPaletteWindow::Deactivated, this, [this] {
        const QPointer<StickerAnnotationController> self(this);
        UiDispatcher::Post(UiDispatcher::Priority::Background, [self] {
            if (self)
                self->ReturnForegroundToSticker();
        });
    });
    try {
        toolbar.SetTextController(&m_edit->Text());
        toolbar.ApplyDefaults(Core::AppSettings::Load().get());
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("贴图标注浮窗恢复标注参数失败: ") + QString::fromUtf8(exception.what()));
    }
    m_edit->AttachTextPanel(&toolbar);
    m_paletteSession = m_edit.get();
}

// ---- the mode

void StickerAnnotationController::ShowOnSticker(const QImage& picture)
{
    m_sticker.m_displayImage = picture;
    m_sticker.m_content->update();
    m_sticker.RequestPinSync();
}

void StickerAnnotationController::LayOutAnnotationViews()
{
    if (!m_layerWidget)
        return;
    const QRectF bounds = GetFittedContentBoundsDip();
    const QRect area = bounds.toAlignedRect();
    if (m_layerWidget->geometry() != area)
        m_layerWidget->setGeometry(area);
    m_layerWidget->SetScreenToDipScale(m_sticker.Scale() / m_sticker.SafeScaling());
    SyncTextHostGeometry();
}

void StickerAnnotationController::SyncTextHostGeometry()
{
    if (!m_textHost || !m_layerWidget)
        return;
    if (m_textHost->geometry() != m_layerWidget->geometry())
        m_textHost->setGeometry(m_layerWidget->geometry());
    if (m_edit)
        m_edit->RefreshSpotlightRadiusPill();
}

void StickerAnnotationController::OnStickerLayoutChanged()
{
    if (m_sticker.m_annotationMode)
        LayOutAnnotationViews();
}

void StickerAnnotationController::OnStickerUnfocused()
{
    if (!m_sticker.m_annotationMode)
        return;
    if (m_edit && m_edit->Text().HasActiveTextEditing()) {
        Guarded([this] { m_edit->Text().EndActiveTextEditing(QStringLiteral("Unfocused")); });
        return;
    }
    ExitAnnotationMode(QStringLiteral("NotifyUnfocused"));
}

void StickerAnnotationController::EnterAnnotationMode()
{
    StickerWindow& s = m_sticker;
    if (s.m_annotationMode || s.m_locked || s.m_clickThrough)
        return;
    s.EndStickerDrag(QStringLiteral("进入标注"));
    if (s.m_thumbnailMode) {
        StickerToastWindow::ShowAtTopCore(QStringLiteral("缩略图模式下不可标注，请先退出缩略图 (Shift+R)"), true);
        return;
    }
    s.m_annotationMode = true;
    StickerLayer* image = s.Layer(u"StickerImage"_qs);
    StickerLayer* textBox = s.Layer(u"TextViewbox"_qs);
    m_imageWasVisible = image->Visible;
    m_textWasVisible = textBox && textBox->Visible;
    // Remembered across entries: a baked text sticker hides its text view.
    m_hasTextView = m_hasTextView || m_textWasVisible;
    EnsureAnnotationSession();
    const QImage& clean = EnsureAnnotationCleanSource();
    const bool swatch = s.Layer(u"StickerColorSwatch"_qs)->Visible;
    if ((!s.m_cleanImage.isNull() || m_compositeShown || s.m_sourceImage.isNull() || swatch) && m_cleanDisplay.isNull())
        m_cleanDisplay = clean;
    if (!m_cleanDisplay.isNull()) {
        ShowOnSticker(m_cleanDisplay);
        m_compositeShown = false;
    }
    // A text sticker shows its picture while it is annotated.
    image->Visible = true;
    if (textBox && textBox->Visible) {
        textBox->Visible = false;
        s.m_textBlock->hide();
        s.m_markdownViewer->hide();
    }

    m_layerWidget->SetDocument(&m_session->History().Document());
    m_layerWidget->SetSourceBitmap(clean);
    m_layerWidget->SetSourceScreenRect(QRect(QPoint(0, 0), clean.size()));
    m_layerWidget->SetSpotlightBoundsScreenRect(FloatRect(0, 0, float(clean.width()), float(clean.height())));
    m_layerWidget->SetScreenOrigin(QPoint(0, 0));
    LayOutAnnotationViews();
    m_layerWidget->show();
    m_layerWidget->raise();
    m_textHost->show();
    m_textHost->raise();

    EnsurePalette();
    Controls::AnnotationToolbar& toolbar = m_palette->Toolbar();
    toolbar.ApplyCustomLayout(Core::AppSettings::Current().get());
    m_palette->show();
    const QPointer<StickerAnnotationPaletteWindow> palette(m_palette);
    UiDispatcher::Post(UiDispatcher::Priority::Loaded, [palette] {
        if (palette)
            palette->EnsureNoActivateStyle();
    });
    toolbar.SetActiveTool(m_toolKey);
    m_edit->SyncHistoryState();
    UpdateAnnotationPalettePosition();
    s.UpdateHitRegion();
    const QPointer<StickerAnnotationController> self(this);
    UiDispatcher::Post(UiDispatcher::Priority::Loaded, [self] {
        if (self)
            self->UpdateAnnotationPalettePosition();
    });

    const QRectF layer = m_layerWidget->geometry();
    StickerWindow::AnnoDiag(
        QStringLiteral("进入标注 浮窗IsVisible=") + Bool(m_palette->isVisible()) + QStringLiteral(" 贴图IsActive=") +
        Bool(s.isActiveWindow()) + QStringLiteral(" _scale=") + Fixed(s.Scale(), 3) + QStringLiteral(" DPI=") +
        Fixed(s.SafeScaling(), 2) + QStringLiteral(" 源px=") + QString::number(s.m_sourceWidth) + u'x' +
        QString::number(s.m_sourceHeight) + QStringLiteral(" 干净底图=") + QString::number(clean.width()) + u'x' +
        QString::number(clean.height()) + QStringLiteral(" 图层(") + Fixed(layer.width(), 1) + u'x' +
        Fixed(layer.height(), 1) + QStringLiteral(")+margin(") + Fixed(layer.x(), 1) + u',' + Fixed(layer.y(), 1) +
        QStringLiteral(") 图片margin(") + Fixed(image->Geometry.x(), 1) + u',' + Fixed(image->Geometry.y(), 1) +
        QStringLiteral(") 覆写态=") + Bool(s.m_envelopeActive) + QStringLiteral(" 图元数=") +
        QString::number(m_session->History().Document().Shapes().size()));
}

void StickerAnnotationController::ExitAnnotationMode(const QString& reason)
{
    StickerWindow& s = m_sticker;
    if (!s.m_annotationMode)
        return;
    s.m_annotationMode = false;
    if (s.cursor().shape() == Qt::BlankCursor)
        s.unsetCursor();
    StickerWindow::AnnoDiag(QStringLiteral("退出标注 来源=") + reason);
    if (m_edit) {
        Guarded([&] {
            m_edit->FlushSpotlightRadiusCommit();
            m_edit->FlushCounterCornerCommit();
            m_edit->FlushToolbarStyleCommit();
            if (m_shapeEditing)
                m_edit->EndShapeEdit(true);
            m_shapeEditing = false;
            m_edit->HideSpotlightRadiusPill();
            m_edit->HideCounterPill();
            if (m_gesture) {
                m_edit->Interaction().Cancel();
                m_gesture = false;
                s.releaseMouse();
            }
            m_edit->Text().EndActiveTextEditing(reason);
            m_edit->Text().DeselectText();
            m_edit->SelectShape(std::nullopt);
        });
    }
    if (m_layerWidget) {
        m_layerWidget->hide();
        m_layerWidget->SetPreviewShape(nullptr);
        m_layerWidget->ReleaseLiveStroke();
        m_annotationPointer.reset();
        m_layerWidget->SetPointerFootprint(std::nullopt, 0);
    }
    if (m_palette) {
        m_palette->Toolbar().CloseMenus();
        m_palette->hide();
    }
    if (m_session) {
        if (HasAnyAnnotationContent()) {
            Guarded([this] { BakeAnnotationCompositeToDisplay(); });
        } else {
            StickerLayer* image = s.Layer(u"StickerImage"_qs);
            StickerLayer* textBox = s.Layer(u"TextViewbox"_qs);
            image->Visible = m_hasTextView ? false : m_imageWasVisible;
            if (textBox && m_hasTextView) {
                // A text sticker without annotations shows its live text again.
                textBox->Visible = true;
                if (s.m_markdownViewer->ThemeVariantOverride() || s.StickerKindTag() == u"markdown"_qs)
                    s.m_markdownViewer->show();
                else
                    s.m_textBlock->show();
            }
            if (StickerLayer* backdrop = s.Layer(u"ImageBackdrop"_qs))
                backdrop->Visible = image->Visible && !s.m_contentIsTransparent;
            // Nothing is left to draw: the clean picture shows.
            if (!s.m_sourceImage.isNull() && !m_cleanDisplay.isNull())
                ShowOnSticker(m_cleanDisplay);
            ReleaseAnnotationSourceCache();
        }
    }
    if (m_textHost)
        m_textHost->hide();
    s.UpdateHitRegion();
    s.LayOutChildren();
    if (!s.m_closed)
        s.SaveArchiveSnapshot();
}

void StickerAnnotationController::BakeAnnotationCompositeToDisplay()
{
    if (!m_session)
        return;
    if (m_edit)
        m_session->History().SetTexts(m_edit->Text().CreateTextSnapshot());
    m_session->Rebuild();
    QImage copy = m_session->CopyComposite();
    if (copy.isNull())
        return;
    ShowOnSticker(copy);
    m_compositeShown = true;
    m_compositeBaked = true;
    if (m_layerWidget)
        m_layerWidget->SetDocument(nullptr);
    StickerLayer* textBox = m_sticker.Layer(u"TextViewbox"_qs);
    if (textBox && textBox->Visible) {
        textBox->Visible = false;
        m_sticker.m_textBlock->hide();
        m_sticker.m_markdownViewer->hide();
    }
    m_sticker.Layer(u"StickerImage"_qs)->Visible = true;
}

void StickerAnnotationController::ReleaseAnnotationSourceCache()
{
    if (m_layerWidget) {
        m_layerWidget->SetSourceBitmap(QImage());
        m_layerWidget->ClearEffectCaches();
        m_layerWidget->update();
    }
    if (!m_cleanDisplay.isNull() && m_sticker.m_displayImage.cacheKey() == m_cleanDisplay.cacheKey() &&
        m_sticker.m_sourceImage.isNull())
        ShowOnSticker(m_sticker.m_sourceImage);
    m_cleanDisplay = QImage();
    m_cleanSource = QImage();
    m_ownsCleanSource = false;
    m_compositeShown = false;
    m_compositeBaked = false;
}

void StickerAnnotationController::DisposeAnnotationSession()
{
    ReleaseAnnotationSourceCache();
    if (m_layerWidget)
        m_layerWidget->SetDocument(nullptr);
    if (m_edit)
        Guarded([this] { m_edit->Text().ClearAllTexts(); });
    if (m_session)
        m_session->Dispose();
    if (m_textHost)
        m_textHost->SetController(nullptr);
    m_edit.reset();
    m_session.reset();
    delete m_layerWidget;
    m_layerWidget = nullptr;
    m_layer.reset();
    delete m_textHost;
    m_textHost = nullptr;
    delete m_radiusPill;
    m_radiusPill = nullptr;
    delete m_counterPill;
    m_counterPill = nullptr;
    // The palette stays, hidden, until the sticker closes.
    if (m_palette) {
        m_palette->Toolbar().SetTextController(nullptr);
        m_palette->hide();
    }
    m_paletteSession = nullptr;
    m_dirty = false;
    m_hasTextView = false;
}

void StickerAnnotationController::ClosePalette()
{
    if (m_palette)
        delete m_palette.data();
    m_palette = nullptr;
}

bool StickerAnnotationController::HasAnyAnnotationContent() const
{
    if (!m_session)
        return false;
    if (!m_session->History().Document().Shapes().isEmpty())
        return true;
    return m_edit && m_edit->HasAnnotationText();
}

QImage StickerAnnotationController::AcquireAnnotationCompositeForExport()
{
    if (!HasAnyAnnotationContent())
        return {};
    if (m_edit)
        m_session->History().SetTexts(m_edit->Text().CreateTextSnapshot());
    m_session->Rebuild();
    return m_session->CopyComposite();
}

QList<Core::Capture::Annotations::AnnotationShapePtr> StickerAnnotationController::CurrentShapes() const
{
    return m_session ? m_session->History().Document().Shapes() : m_sticker.m_restoredShapes;
}

QList<Services::TextLayerSnapshot> StickerAnnotationController::CurrentTexts() const
{
    return m_edit ? m_edit->Text().CreateTextSnapshot() : m_sticker.m_restoredTexts;
}

void StickerAnnotationController::UpdateAnnotationPalettePosition()
{
    if (!m_sticker.m_annotationMode || !m_palette || !m_palette->isVisible())
        return;
    const double d = m_sticker.SafeScaling();
    const QRectF b = GetFittedContentBoundsDip();
    const QPoint origin = m_sticker.GetWindowOriginPx();
    const QRect content(Core::SaturatingRoundToInt(d * b.x() + origin.x()),
                        Core::SaturatingRoundToInt(d * b.y() + origin.y()), Core::SaturatingRoundToInt(d * b.width()),
                        Core::SaturatingRoundToInt(d * b.height()));
    const QRectF viewport = m_sticker.GetViewportRectPx();
    const QRectF visible = QRectF(content).intersected(viewport);
    QRect target = content;
    if (visible.width() > 0 && visible.height() > 0) {
        const int left = Core::SaturatingRoundToInt(visible.left());
        const int top = Core::SaturatingRoundToInt(visible.top());
        target = QRect(left, top, std::max(1, Core::SaturatingRoundToInt(visible.right()) - left),
                       std::max(1, Core::SaturatingRoundToInt(visible.bottom()) - top));
    }
    m_palette->PositionNearSticker(target, d);
}

void StickerAnnotationController::ReturnForegroundToSticker()
{
    if (!m_sticker.m_annotationMode || m_sticker.m_closed || m_sticker.isActiveWindow())
        return;
    StickerWindow::AnnoDiag(QStringLiteral("浮窗抢走前台 → 贴图取回激活"));
    if (!Platform::NativeMethods::SetForegroundWindow(m_sticker.NativeWindow()))
        AppLogger::Warn(QStringLiteral("[标注诊断] 贴图取回前台被拒绝"));
}

// ---- tools

void StickerAnnotationController::SetTool(const std::optional<QString>& key)
{
    m_toolKey = key;
    m_tool = Controls::AnnotationToolButton::ModeOfToolKey(key);
    if (m_palette)
        m_palette->Toolbar().SetActiveTool(key);
    m_annotationPointer.reset();
    UpdateAnnotationPointerFootprint();
}

void StickerAnnotationController::OnAnnotationToolRequested(const QString& key)
{
    if (!m_edit)
        return;
    Guarded([&] {
        m_edit->SelectShape(std::nullopt);
        m_edit->Text().EndActiveTextEditing(QStringLiteral("ToolbarClick"));
        m_edit->Text().CloseTextPopups();
        if (key == u"undo") {
            m_edit->FlushNudgeSession();
            m_edit->Undo();
            return;
        }
        if (key == u"clearall") {
            m_edit->ClearAllAnnotations();
            return;
        }
        if (key == u"clearCurrent") {
            m_edit->ClearCurrentToolAnnotations();
            return;
        }
        if (m_toolKey == key) {
            if (m_gesture) {
                m_edit->Interaction().Cancel();
                m_gesture = false;
            }
            SetTool(std::nullopt);
            m_sticker.unsetCursor();
            return;
        }
        SetTool(key);
    });
}

// ---- input

bool StickerAnnotationController::PointerPressed(QWidget* source, QPointF p, Qt::KeyboardModifiers modifiers,
                                                 int clickCount)
{
    if (!m_edit || !m_sticker.m_annotationMode)
        return false;
    // The text layers' own widgets keep their input.
    if (source && source != m_textHost && Services::AnnotationEditSession::IsInside(m_textHost, source))
        return false;
    bool handled = true;
    Guarded([&] {
        const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
        const QPointF canvas = m_textHost->mapFrom(&m_sticker, p);
        const Services::AnnotationPointerPress press{p, canvas, clickCount};
        if (ctrl && m_tool == AnnotationToolNumber::Eraser) {
            m_edit->RaiseTargetAboveEraser(p, canvas);
            return;
        }
        if (m_edit->TryBeginShapeEdit(press, ctrl)) {
            m_shapeEditing = m_edit->ShapeEditor() && m_edit->ShapeEditor()->EditingShape();
            return;
        }
        if (m_tool == AnnotationToolNumber::Text) {
            handled = m_edit->TryHandleTextPointerPressed(press);
            return;
        }
        m_edit->SelectShape(std::nullopt);
        if (m_tool == 0) {
            handled = false;
            return;
        }
        if (m_edit->Interaction().Begin(p, CreateGestureSettings(m_edit->RememberedArrowScale()))) {
            m_gesture = true;
            m_sticker.grabMouse();
        }
    });
    return handled;
}

bool StickerAnnotationController::PointerMoved(QWidget* source, QPointF p, Qt::KeyboardModifiers modifiers,
                                               Qt::MouseButtons buttons)
{
    if (!m_edit || !m_sticker.m_annotationMode)
        return false;
    if (source && source != m_textHost && Services::AnnotationEditSession::IsInside(m_textHost, source))
        return false;
    // The brush and eraser show their footprint under the pointer.
    if (m_layerWidget && IsFootprintTool() && TryGetAnnotationPoint(p))
        m_annotationPointer = p;
    else
        m_annotationPointer.reset();
    UpdateAnnotationPointerFootprint();
    if (!buttons.testFlag(Qt::LeftButton) && !m_gesture && !m_shapeEditing)
        return false;
    Guarded([&] {
        if (m_shapeEditing)
            m_edit->RequestShapeMove(p);
        else if (m_gesture)
            m_edit->Interaction().Move(p, modifiers.testFlag(Qt::ShiftModifier));
    });
    return true;
}

bool StickerAnnotationController::PointerReleased(QWidget* source, QPointF p, Qt::KeyboardModifiers modifiers)
{
    if (!m_edit || !m_sticker.m_annotationMode)
        return false;
    if (source && source != m_textHost && Services::AnnotationEditSession::IsInside(m_textHost, source))
        return false;
    bool handled = false;
    Guarded([&] {
        if (m_shapeEditing) {
            m_shapeEditing = false;
            m_edit->EndShapeEdit(true);
            handled = true;
            return;
        }
        if (!m_gesture)
            return;
        m_gesture = false;
        m_sticker.releaseMouse();
        handled = true;
        if (const auto kept = m_edit->Interaction().End(p, modifiers.testFlag(Qt::ShiftModifier)))
            m_edit->SelectShape(kept->Id());
    });
    return handled;
}

bool StickerAnnotationController::KeyPressed(QKeyEvent& event)
{
    if (!m_edit || !m_sticker.m_annotationMode || m_edit->Text().HasActiveTextEditing())
        return false;
    bool handled = false;
    Guarded([&] {
        StickerWindow& s = m_sticker;
        if (s.ShortcutMatches(QStringLiteral("sticker.delete"), event)) {
            m_edit->FlushNudgeSession();
            m_edit->DeleteSelected();
            handled = true;
        } else if (s.ShortcutMatches(QStringLiteral("sticker.undo"), event)) {
            m_edit->FlushNudgeSession();
            m_edit->Undo();
            handled = true;
        } else if (s.ShortcutMatches(QStringLiteral("sticker.redo"), event)) {
            m_edit->FlushNudgeSession();
            m_edit->Redo();
            handled = true;
        } else {
            const int key = BuiltinShortcutsStore::KeyOfEvent(event);
            const QPoint step = StickerKeyRules::ArrowStep(key);
            if (!step.isNull()) {
                handled = m_edit->StepSelectedShape(step.x(), step.y());
            } else if (const int counterStep =
                           StickerKeyRules::CounterStep(key, BuiltinShortcutsStore::ModifiersOfEvent(event));
                       counterStep != 0 && std::dynamic_pointer_cast<const CounterShape>(m_edit->SelectedShape())) {
                m_edit->StepCounterNumber(counterStep, QStringLiteral("键盘"));
                handled = true;
            }
        }
    });
    if (handled)
        event.accept();
    return handled;
}

bool StickerAnnotationController::IsFootprintTool() const
{
    return m_tool == AnnotationToolNumber::Brush || m_tool == AnnotationToolNumber::Eraser;
}

void StickerAnnotationController::UpdateAnnotationPointerFootprint()
{
    if (!m_layerWidget)
        return;
    if (!m_sticker.m_annotationMode || !m_annotationPointer || !IsFootprintTool()) {
        m_layerWidget->SetPointerFootprint(std::nullopt, 0);
        return;
    }
    double diameter = 1;
    if (m_palette) {
        using Which = Services::IAnnotationToolbar::ValueSlider;
        const Which which = m_tool == AnnotationToolNumber::Brush ? Which::Thickness : Which::EraserSize;
        if (Services::IPanelSlider* slider = m_palette->Toolbar().Slider(which))
            diameter = slider->Value();
    }
    m_layerWidget->SetPointerFootprint(m_layerWidget->mapFrom(&m_sticker, *m_annotationPointer),
                                       diameter * m_layerWidget->ScreenToDipScale());
}

bool StickerAnnotationController::IsTextBeingEdited() const
{
    return m_sticker.m_annotationMode && m_edit && m_edit->Text().HasActiveTextEditing();
}

bool StickerAnnotationController::IsCounterNoteBeingEdited() const
{
    return m_sticker.m_annotationMode && m_counterPill && m_counterPill->IsEditingNote();
}

void StickerAnnotationController::FlushNudgeSession()
{
    if (m_edit)
        Guarded([this] { m_edit->FlushNudgeSession(); });
}

bool StickerAnnotationController::Wheel(int delta, Qt::KeyboardModifiers modifiers)
{
    if (!m_edit || !m_sticker.m_annotationMode)
        return false;
    bool handled = false;
    Guarded([&] { handled = m_edit->TryHandleWheel(delta, modifiers); });
    return handled;
}

} // namespace Ostrane::Windows
