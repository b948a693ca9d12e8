// StickerWindow: the in-place replacement of the picture and the busy plate
// shown over it while a picture job runs.

#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerBusyOverlay.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerImageAdjustController.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerPresetMenuController.h"
#include "windows/sticker/StickerSharedText.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerTranslateController.h"

#include <QAction>
#include <QMenu>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

constexpr int DefaultShadowBandPx = 37;

QString OneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

bool StickerWindow::IsImageSticker() const
{
    const StickerLayer* box = Layer(u"TextViewbox"_qs);
    const StickerLayer* swatch = Layer(u"StickerColorSwatch"_qs);
    return !m_sourceImage.isNull() && (!box || !box->Visible) && (!swatch || !swatch->Visible);
}

QAction* StickerWindow::MenuItem(const QString& name) const
{
    if (QAction* item = m_menuItems.value(name))
        return item;
    return m_contextMenu ? m_contextMenu->findChild<QAction*>(name) : nullptr;
}

void StickerWindow::ConnectContentTools()
{
    m_busyOverlay = new StickerBusyOverlay(
        *Layer(u"TranslatingOverlay"_qs), *Layer(u"StickerImage"_qs), [this] { m_content->update(); }, this);
    if (QAction* adjust = m_menuItems.value(u"MenuImageAdjust"_qs); adjust && adjust->menu()) {
        for (QAction* item : adjust->menu()->actions()) {
            const QString tag = item->property("tag").toString();
            if (!tag.isEmpty())
                connect(item, &QAction::triggered, this, [this, tag] { m_imageAdjust->OnImageAdjustClick(tag); });
        }
    }
    if (QAction* item = MenuItem(u"MenuPortraitMatting"_qs))
        connect(item, &QAction::triggered, this, [this] { m_cutout->OnPortraitMattingClick(); });
    if (QAction* item = MenuItem(u"MenuGeneralMatting"_qs))
        connect(item, &QAction::triggered, this, [this] { m_cutout->OnGeneralMattingClick(); });
    if (QAction* item = MenuItem(u"MenuRestoreOriginalImage"_qs))
        connect(item, &QAction::triggered, this, [this] { m_cutout->OnRestoreOriginalImageClick(); });
    if (QAction* item = MenuItem(u"MenuAnnotationToolbar"_qs))
        connect(item, &QAction::triggered, this, [this] { m_presetMenu->OnAnnotationToolbarClick(); });

    m_textSelection = std::make_unique<StickerTextSelectionController>(*this);
    m_export = std::make_unique<StickerExportController>(*this);
    m_translation = std::make_unique<StickerTranslateController>(*this);
    if (QAction* item = MenuItem(u"MenuSelectableText"_qs))
        connect(item, &QAction::triggered, this, [this] { m_textSelection->OnSelectableTextClick(); });
    if (QAction* item = MenuItem(u"MenuCopyImage"_qs))
        connect(item, &QAction::triggered, this, &StickerWindow::OnCopyImageClick);
    if (QAction* item = MenuItem(u"MenuSaveImage"_qs))
        connect(item, &QAction::triggered, this, &StickerWindow::OnSaveImageClick);
    if (QAction* item = MenuItem(u"MenuClearSelectionMarks"_qs))
        connect(item, &QAction::triggered, this, [this] { m_textSelection->OnClearMarksClick(); });
    if (QAction* item = MenuItem(u"MenuTranslate"_qs))
        connect(item, &QAction::triggered, this, &StickerWindow::OnTranslateClick);
}

void StickerWindow::OnSaveImageClick()
{
    m_export->OnSaveImageClick();
}

void StickerWindow::OnTranslateClick()
{
    m_translation->OnTranslateClick();
}

bool StickerWindow::HasImageSelectionMarks() const
{
    return m_textSelection->HasImageSelectionMarks();
}

void StickerWindow::BakeImageSelectionMarks(QImage& bitmap) const
{
    m_textSelection->BakeImageSelectionMarks(bitmap);
}

void StickerWindow::ReplaceImage(QImage image, bool transparent, std::optional<std::pair<float, float>> bakedEffects,
                                 std::optional<bool> bakedShadow, std::optional<bool> bakedCard,
                                 std::optional<int> shadowBandPx)
{
    if (image.isNull())
        throw std::invalid_argument("image");
    BringStickerToFront();
    FinalizeAnnotationForGeometryChange(QStringLiteral("原地换图"));
    m_imageAdjust->ResetImageAdjustBaselineForExternalReplace();
    HideTranslatingOverlay();
    if (!m_layout && m_text && StickerKindTag() == u"image"_qs)
        m_text.reset();

    const QSize oldSize(m_sourceWidth, m_sourceHeight);
    // QImage shares its pixels: a frame still painting the old picture keeps
    // it alive, so plain reassignment is the deferred release.
    m_sourceImage = std::move(image);
    m_displayImage = m_sourceImage;
    m_sourceWidth = m_sourceImage.width();
    m_sourceHeight = m_sourceImage.height();
    m_visibleBoundsBitmap = QImage();
    // The clean copy and the stored annotations describe the old picture;
    // kept, the next annotation session would draw over the old one.
    m_cleanImage = QImage();
    m_restoredShapes.clear();
    m_restoredTexts.clear();
    m_annotation->DisposeAnnotationSession();

    // Leaving a canvas keeps its pictures and the characters, which lie in
    // the merged picture's pixels; any other picture starts afresh.
    if (!m_canvas->KeepPicturesOnReplace()) {
        m_canvas->DisposeCanvasPictures();
        m_textSelection->OnImageReplaced();
    }

    m_contentIsTransparent = transparent;
    if (transparent || !bakedEffects) {
        m_bakedCard = {};
        m_bakedShadowBand = false;
        m_bakedBandWidth = 0;
        m_bakedEffects = false;
    } else {
        m_bakedCard.RadiusPx = std::max(bakedEffects->first, 0.0f) + 0.0f;
        m_bakedCard.StrokePx = std::max(bakedEffects->second, 0.0f) + 0.0f;
        m_bakedShadowBand = bakedShadow.value_or(false);
        if (!m_bakedShadowBand)
            m_bakedBandWidth = 0;
        else if (shadowBandPx)
            m_bakedBandWidth = *shadowBandPx;
        else if (m_cutout->PreCutoutShadowBandPx() > 0)
            m_bakedBandWidth = m_cutout->PreCutoutShadowBandPx();
        else
            m_bakedBandWidth = DefaultShadowBandPx;
        m_bakedEffects = bakedCard.value_or(true);
    }

    ApplyScale(false);
    ApplyShadow();
    const bool backdropless =
        transparent || (bakedEffects && (m_bakedCard.RadiusPx > 0 || m_bakedCard.StrokePx > 0 || m_bakedShadowBand));
    if (backdropless) {
        if (StickerLayer* backdrop = Layer(u"ImageBackdrop"_qs)) {
            backdrop->Visible = false;
            backdrop->Background = QColor(255, 255, 255, 0);
        }
        if (StickerLayer* root = Layer(u"RootBorder"_qs))
            root->Background = QColor(255, 255, 255, 0);
    } else {
        SetNativeBackground();
    }
    if (m_historyId.isEmpty())
        ScheduleHistoryRecord(6);
    m_content->update();
    UpdateContextMenuState();

    const StickerLayer* shown = Layer(u"StickerImage"_qs);
    QRect window;
    const QString windowText = ReadWindowRect(window)
                                   ? QString::number(window.width()) + u'x' + QString::number(window.height())
                                   : QStringLiteral("?");
    WheelDiag(QStringLiteral("原地换图 源图 %1x%2→%3x%4 覆写态=%5 图片=%6x%7 Margin=(%8,%9) 窗口=%10")
                  .arg(oldSize.width())
                  .arg(oldSize.height())
                  .arg(m_sourceWidth)
                  .arg(m_sourceHeight)
                  .arg(TrueFalseText(m_envelopeActive), OneDecimal(shown->Geometry.width()),
                       OneDecimal(shown->Geometry.height()), OneDecimal(shown->Geometry.x()),
                       OneDecimal(shown->Geometry.y()), windowText));
}

void StickerWindow::ShowTranslatingOverlay(const QString& text)
{
    m_busyOverlay->Show(text);
}

void StickerWindow::HideTranslatingOverlay()
{
    m_busyOverlay->Hide();
}

bool StickerWindow::IsTranslatingOverlayVisible() const
{
    return m_busyOverlay->IsVisible();
}

QString StickerWindow::TranslatingOverlayText() const
{
    return m_busyOverlay->Text();
}

} // namespace Ostrane::Windows
