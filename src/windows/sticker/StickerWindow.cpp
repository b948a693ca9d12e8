#include "windows/sticker/StickerWindow.h"

#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerTranslateController.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/TextStickerRenderer.h"
#include "core/capture/selection/SelectionEffects.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "services/annotation/ColorHelper.h"
#include "services/sticker/StickerGeometry.h"
#include "themes/ThemeResolver.h"
#include "themes/WorkspaceSticker.h"
#include "windows/sticker/IdleBackingStoreRelease.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerFrameScheduler.h"
#include "windows/sticker/StickerImageAdjustController.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerPinSync.h"
#include "windows/sticker/StickerPresetMenuController.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerTextBlock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Platform::UiDispatcher;
using Services::StickerGeometry;

namespace {

constexpr double TextMargin = 12;
constexpr double SwatchHeight = 28;
const QString CodeFont = QStringLiteral("Consolas");
const QString TextFont = QStringLiteral("Microsoft YaHei UI");

QColor ThemeColorOr(const QWidget* from, const QString& key, const QColor& fallback)
{
    return Themes::ThemeResolver::Instance().ResolveColor(from, key).value_or(fallback);
}

bool IsDark(const QColor& c)
{
    return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() < 128;
}

} // namespace

StickerWindow::StickerWindow(const QImage& image)
    : StickerWindow(image, std::nullopt, std::nullopt, QImage(), {}, 0)
{}

StickerWindow::StickerWindow(const QImage& image, const std::optional<QString>& text,
                             const std::optional<TextLayoutInfo>& layout, const QImage& cleanImage,
                             const ShapeList& restoredShapes, double scalingPreset)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_layers(new StickerLayerStack)
    , m_frames(new StickerFrameScheduler(this))
    , m_imageAdjust(std::make_unique<StickerImageAdjustController>(*this))
    , m_cutout(std::make_unique<StickerCutoutController>(*this))
    , m_presetMenu(std::make_unique<StickerPresetMenuController>(*this))
    , m_colorPick(std::make_unique<StickerColorPickController>(*this))
    , m_annotation(std::make_unique<StickerAnnotationController>(*this))
{
    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
    m_manualShadow = settings->StickerDefaultShadow;
    m_keyMap = Core::BuiltinShortcutsStore::LoadGroupMap(QStringLiteral("sticker"));
    m_shortcutRevision = Core::BuiltinShortcutsStore::ChangeVersion();

    setObjectName(QStringLiteral("stickerWindow"));
    setWindowTitle(QStringLiteral("贴图"));
    Themes::WorkspaceSticker::IncludeInto(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setMaximumSize(99999, 99999);
    setFocusPolicy(Qt::StrongFocus);

    m_scalingPreset = scalingPreset;
    m_text = text;
    m_layout = layout;
    m_cleanImage = cleanImage;
    m_restoredShapes = restoredShapes;
    if (!image.isNull()) {
        m_sourceImage = image;
        m_displayImage = image;
        m_sourceWidth = image.width();
        m_sourceHeight = image.height();
    }

    InitializeComponent();
    ConnectContentTools();
    m_canvas = std::make_unique<StickerCanvasController>(*this);
    m_canvas->Init();

    const bool hasText = m_text && !m_text->isEmpty();
    const Services::ColorHelper::ParseResult colour =
        hasText ? Services::ColorHelper::TryParseColor(*m_text) : Services::ColorHelper::ParseResult{};
    if (hasText && colour.Ok)
        SetUpColour(colour.Color, colour.Trimmed);
    else if (hasText && m_layout && !m_layout->Lines.isEmpty())
        SetUpText();
    else
        SetUpImage();
    UpdateSelectableTextMenuItem();
    UpdateAlphaBackingLayer();

    if (Layer(QStringLiteral("TextViewbox"))->Visible) {
        const QPointer<StickerWindow> self(this);
        UiDispatcher::Post(UiDispatcher::Priority::Default, [self] {
            UiDispatcher::Post(UiDispatcher::Priority::Background, [self] {
                if (self)
                    self->ReconcileTextSize();
            });
        });
    }

    InstallTunnel(this);
    ApplyScale(false);

    // The native window exists from here on, so the task-switcher states are
    // on it before it is first mapped.
    winId();
    HideFromAltTab();
    StickerRegistry::Add(this);
    // A pinned picture's window is a whole frame that an idle sticker never
    // redraws; it is given back only while nothing about the sticker moves.
    new IdleBackingStoreRelease(*this, [this] {
        return IsImageSticker() && !m_canvasMode && !m_thumbnailMode && !m_thumbApplyPending && !m_gestureOpen &&
               !m_envelopeActive && !m_edgeResizeActive && !m_panDragActive && !m_windowDrag && !m_annotationMode;
    });

    const bool hasBitmap = !image.isNull();
    WheelDiag(QStringLiteral("StickerWindow 构造完成 isImg=") +
              (hasBitmap && Layer(QStringLiteral("StickerImage")) ? u"True"_qs : u"False"_qs) +
              QStringLiteral(" hasBitmap=") + (hasBitmap ? u"True"_qs : u"False"_qs));
}

StickerWindow::~StickerWindow()
{
    StickerRegistry::Remove(this);
    // The base class still hides the window on its way out: the pin must not
    // hear of it, this object is no sticker by then.
    if (m_pin)
        removeEventFilter(m_pin);
    // A sticker deleted without closing leaves the right-click catch too.
    if (m_clickThrough)
        SyncPenetrationRegistry(nullptr, this);
    delete m_layers;
}

StickerWindow* StickerWindow::FromMarkdown(const QString& markdown, int width,
                                           const std::optional<QColor>& ownBackground)
{
    auto* window = new StickerWindow(QImage(), markdown, std::nullopt, QImage(), {}, 0);
    window->Layer(QStringLiteral("TextViewbox"))->Visible = true;
    window->Layer(QStringLiteral("TextStickerContainer"))->Visible = true;
    window->Layer(QStringLiteral("StickerImage"))->Visible = false;
    window->Layer(QStringLiteral("StickerColorSwatch"))->Visible = false;
    window->m_textBlock->hide();
    window->m_markdownViewer->show();
    window->ApplyMarkdownCard(ownBackground);

    window->m_markdownViewer->SetMarkdown(markdown);
    window->m_markdownViewer->SetMaxTextWidth(width > 24 ? width - 24 : width);
    window->m_markdownViewer->SetMargin(QMarginsF(TextMargin, TextMargin, TextMargin, TextMargin));
    window->m_sourceWidth = Core::SaturatingRoundToInt(window->SafeScaling() * width);
    window->m_sourceHeight = 0;
    window->m_heightFollowsContent = true;
    window->ApplyScale(false);

    const QPointer<StickerWindow> self(window);
    UiDispatcher::Post(UiDispatcher::Priority::Default, [self, width] {
        if (!self)
            return;
        try {
            self->m_markdownViewer->MeasureAt(width);
            self->MeasureMarkdownBeforeOpen();
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("StickerWindow: Markdown pre-open measure failed: ") +
                            QString::fromUtf8(exception.what()));
        }
    });
    UiDispatcher::Post(UiDispatcher::Priority::Default, [self] {
        UiDispatcher::Post(UiDispatcher::Priority::Background, [self] {
            if (self)
                self->CaptureMarkdownAfterOpen();
        });
    });
    return window;
}

void StickerWindow::ApplyMarkdownCard(const std::optional<QColor>& ownBackground)
{
    QColor card = ownBackground.value_or(ThemeColorOr(this, QStringLiteral("OztStickerBgColor"), Qt::white));
    card.setAlpha(255);
    m_cardColor = card;
    Layer(QStringLiteral("TextStickerContainer"))->Background = card;
    if (ownBackground) {
        const bool dark = IsDark(card);
        const auto variant = dark ? Themes::ThemeVariant::Dark : Themes::ThemeVariant::Light;
        m_markdownViewer->SetThemeVariantOverride(variant);
    } else {
        connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
            if (const auto colour = Themes::ThemeResolver::Instance().ResolveColor(this, u"OztStickerBgColor"_qs)) {
                m_cardColor = *colour;
                Layer(QStringLiteral("TextStickerContainer"))->Background = *colour;
            }
            update();
        });
    }
    const auto override = m_markdownViewer->ThemeVariantOverride();
    AppLogger::Info(QStringLiteral("StickerWindow.FromMarkdown: 底色来源=") +
                    (ownBackground ? u"剪贴板HTML自带"_qs : u"主题OztStickerBgColor"_qs) + QStringLiteral(", bg=#") +
                    card.name(QColor::HexRgb).mid(1).toUpper() + QStringLiteral(", 正文档=") +
                    (override ? (*override == Themes::ThemeVariant::Dark ? u"Dark"_qs : u"Light"_qs) : u"跟随环境"_qs));
}

void StickerWindow::MeasureMarkdownBeforeOpen()
{
    const QSizeF desired = m_markdownViewer->NaturalSize();
    const double s = SafeScaling();
    const int hpx = std::max(0, Core::SaturatingRoundToInt((std::ceil(desired.height()) + 12) * s));
    const int wpx = std::max(0, Core::SaturatingRoundToInt(s * desired.width()));
    if (m_sourceHeight == 0 && hpx > 0)
        m_sourceHeight = hpx;
    if (wpx > 0 && std::abs(m_sourceWidth - wpx) > 1)
        m_sourceWidth = wpx;
}

void StickerWindow::CaptureMarkdownAfterOpen()
{
    try {
        const double s = SafeScaling();
        const QSizeF laid = TextNaturalSize();
        if (laid.width() > 0 && laid.height() > 0) {
            const int w = Core::SaturatingRoundToInt(s * laid.width());
            const int h = Core::SaturatingRoundToInt(laid.height() * s);
            const bool changed = std::abs(w - m_sourceWidth) >= 2 || std::abs(h - m_sourceHeight) >= 2;
            AppLogger::Info(QStringLiteral("StickerWindow: Markdown 捕获收口 (%1x%2)→(%3x%4) 重排收口=%5")
                                .arg(m_sourceWidth)
                                .arg(m_sourceHeight)
                                .arg(w)
                                .arg(h)
                                .arg(changed ? u"True"_qs : u"False"_qs));
            m_sourceWidth = w;
            m_sourceHeight = h;
            m_heightFollowsContent = false;
            if (changed)
                ApplyScale(false);
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow: Markdown delayed height capture failed: ") +
                        QString::fromUtf8(exception.what()));
    }
    m_markdownViewer->SetSelectionBrush(QColor::fromString(QLatin1StringView(MarkdownSelectionColor)));
}

void StickerWindow::InitializeComponent()
{
    StickerLayerStack& l = *m_layers;
    l.Add(u"CanvasResizePoints"_qs, false, false, 31);
    l.Add(u"CanvasGrip"_qs, false, true, 30);
    l.Add(u"ShadowBorder"_qs, true, false);
    l.Add(u"RootBorder"_qs, true, true).Background = QColor(255, 255, 255, 0);
    l.Add(u"ImageBackdrop"_qs, false, false);
    l.Add(u"CheckerboardBg"_qs, false, false);
    StickerLayer& image = l.Add(u"StickerImage"_qs, true, true);
    image.Paint = [this](QPainter& painter, const StickerLayer& layer) {
        if (m_displayImage.isNull())
            return;
        // Whole device pixels: at scale 1 one source pixel per screen pixel.
        // Under the zoom effect only the part inside the window is drawn.
        const double dpr = devicePixelRatioF();
        const QTransform view = painter.transform();
        const double k = view.m11();
        const QPointF at = view.map(layer.Geometry.topLeft()) * dpr;
        const double w = Core::RoundHalfEven(m_sourceWidth * m_rasterScale) * k;
        const double h = Core::RoundHalfEven(m_sourceHeight * m_rasterScale) * k;
        const QRectF px = k == 1.0 ? QRectF(Core::RoundHalfEven(at.x()), Core::RoundHalfEven(at.y()), w, h)
                                   : QRectF(at.x(), at.y(), w, h);
        const QRectF shown = px.intersected(QRectF(0, 0, width() * dpr, height() * dpr));
        if (shown.isEmpty())
            return;
        const double fx = m_displayImage.width() / px.width();
        const double fy = m_displayImage.height() / px.height();
        const double sx0 = std::max(0.0, std::floor((shown.left() - px.left()) * fx));
        const double sy0 = std::max(0.0, std::floor((shown.top() - px.top()) * fy));
        const double sx1 = std::min<double>(m_displayImage.width(), std::ceil((shown.right() - px.left()) * fx));
        const double sy1 = std::min<double>(m_displayImage.height(), std::ceil((shown.bottom() - px.top()) * fy));
        const QRectF source(sx0, sy0, sx1 - sx0, sy1 - sy0);
        const QRectF target(px.left() + sx0 / fx, px.top() + sy0 / fy, source.width() / fx, source.height() / fy);
        painter.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(px.width() - m_displayImage.width()) > 1e-9);
        painter.drawImage(target, m_displayImage, source);
    };
    l.Add(u"TextViewbox"_qs, false, true);
    l.Add(u"TextStickerContainer"_qs, false, true).Background = QColor(255, 255, 255, 0);
    l.Add(u"StickerColorSwatch"_qs, false, true);
    l.Add(u"TextDecorLayer"_qs, true, false);
    // The canvas board lies directly below the word overlay.
    l.Add(u"CanvasBoard"_qs, false, false);
    l.Add(u"StickerCanvas"_qs, false, false);
    l.Add(u"StickerAnnotationLayer"_qs, false, false);
    l.Add(u"StickerTextHost"_qs, false, false);
    l.Add(u"TranslatingOverlay"_qs, false, false);
    l.Add(u"CardHighlightBorder"_qs, true, false);
    l.Add(u"ThumbIndicatorBorder"_qs, false, false);
    l.Add(u"EdgeSizeIndicator"_qs, false, false);
    l.Add(u"SpotlightRadiusPillHost"_qs, false, true);
    l.Add(u"CounterPillHost"_qs, false, true);
    l.Add(u"FloatOverlayLayer"_qs, true, false, 13);
    for (const auto& name :
         {u"SelectionToolbar"_qs, u"TranslateBubbleCaret"_qs, u"TranslateBubble"_qs, u"TranslateBubbleClose"_qs}) {
        StickerLayer& overlay = l.Add(name, true, false, name == u"TranslateBubbleClose"_qs ? 13 : 12);
        overlay.Opacity = 0;
    }
    l.Add(u"TranslateDotLayer"_qs, true, false, 11);

    m_content = new StickerContentView(*m_layers, this);
    InitShadowLayers();
    m_textBlock = new StickerTextBlock(this);
    m_textBlock->SetSelectionBrush(QColor::fromString(QLatin1StringView(MarkdownSelectionColor)));
    m_textBlock->hide();
    m_markdownViewer = new Controls::SelectableMarkdownTextBlock(this);
    m_markdownViewer->setObjectName(QStringLiteral("StickerMarkdownViewer"));
    m_markdownViewer->SetSelectionBrush(QColor::fromString(QLatin1StringView(MarkdownSelectionColor)));
    m_markdownViewer->hide();
    BuildContextMenu();
}

StickerLayer* StickerWindow::Layer(const QString& name) const
{
    return m_layers->Find(name);
}

void StickerWindow::SetUpColour(const QColor& color, const QString& hexText)
{
    Layer(u"TextViewbox"_qs)->Visible = true;
    Layer(u"TextStickerContainer"_qs)->Visible = true;
    Layer(u"StickerImage"_qs)->Visible = false;
    m_textBlock->show();
    m_textBlock->SetMargin(QMarginsF(TextMargin, TextMargin, TextMargin, TextMargin));
    StickerLayer* swatch = Layer(u"StickerColorSwatch"_qs);
    swatch->Visible = true;
    swatch->Background = color;
    m_textBlock->SetFontFamily(CodeFont);
    m_textBlock->SetPlainText(Services::ColorHelper::FormatColorInfo(color, hexText));
    QColor card = ThemeColorOr(this, u"OztStickerBgColor"_qs, Qt::white);
    card.setAlpha(255);
    m_cardColor = card;
    m_textBlock->SetForeground(IsDark(card) ? Qt::white : Qt::black);
    Layer(u"TextStickerContainer"_qs)->Background = card;
}

void StickerWindow::SetUpText()
{
    Layer(u"TextViewbox"_qs)->Visible = true;
    Layer(u"TextStickerContainer"_qs)->Visible = true;
    Layer(u"StickerImage"_qs)->Visible = false;
    m_textBlock->show();
    const double s = SafeScaling();
    const double wrapDip = m_layout->WrapWidth / s;
    double maxWidth = wrapDip;
    if (wrapDip < 24)
        maxWidth = m_sourceWidth > 32 ? m_sourceWidth - 32 : m_sourceWidth;
    m_textBlock->SetMaxTextWidth(maxWidth);
    m_textBlock->SetMargin(QMarginsF(TextMargin, TextMargin, TextMargin, TextMargin));
    SetNativeBackground();
    PopulateTextBlockInlines(false);
    m_textBlock->SetFontFamily(Core::TextStickerRenderer::IsCodeOrFormatted(*m_text) ? CodeFont : TextFont);
}

void StickerWindow::SetUpImage()
{
    Layer(u"TextViewbox"_qs)->Visible = false;
    Layer(u"TextStickerContainer"_qs)->Visible = false;
    m_textBlock->hide();
    Layer(u"StickerImage"_qs)->Visible = true;
    SetNativeBackground();
}

void StickerWindow::SetNativeBackground()
{
    try {
        StickerLayer* backdrop = Layer(u"ImageBackdrop"_qs);
        StickerLayer* root = Layer(u"RootBorder"_qs);
        if (m_contentIsTransparent) {
            if (backdrop) {
                backdrop->Visible = false;
                backdrop->Background = QColor(255, 255, 255, 0);
            }
            if (root)
                root->Background = QColor(255, 255, 255, 0);
            return;
        }
        if (m_sourceImage.width() < 9 || m_sourceImage.height() < 9)
            return;
        QColor c = m_sourceImage.pixelColor(8, 8);
        c.setAlpha(255);
        if (backdrop) {
            backdrop->Background = c;
            backdrop->Visible = Layer(u"StickerImage"_qs)->Visible;
        }
        if (root)
            root->Background = QColor(255, 255, 255, 0);
        m_cardColor = c;
        Layer(u"TextStickerContainer"_qs)->Background = c;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 设置 RootBorder 背景颜色失败: ") +
                        QString::fromUtf8(exception.what()));
    }
}

void StickerWindow::PopulateTextBlockInlines(bool transparentRuns)
{
    if (!m_textBlock || !m_layout || m_layout->Lines.isEmpty())
        return;
    m_textBlock->SetRuns(m_layout->Lines, transparentRuns);
}

QSizeF StickerWindow::TextNaturalSize() const
{
    if (m_markdownViewer->isVisibleTo(this))
        return m_markdownViewer->NaturalSize();
    QSizeF size = m_textBlock->NaturalSize();
    if (Layer(u"StickerColorSwatch"_qs)->Visible)
        size.setHeight(size.height() + SwatchHeight);
    return size;
}

void StickerWindow::ReconcileTextSize()
{
    try {
        const double s = SafeScaling();
        const QSizeF laid = TextNaturalSize();
        if (laid.width() <= 0 || laid.height() <= 0) {
            AppLogger::Warn(
                QStringLiteral("[缩放诊断] 文本贴图账本收口跳过：卡片实测=%1x%2（布局未产出，账本保持 %3x%4）")
                    .arg(laid.width(), 0, 'f', 1)
                    .arg(laid.height(), 0, 'f', 1)
                    .arg(m_sourceWidth)
                    .arg(m_sourceHeight));
            return;
        }
        const int w = Core::SaturatingRoundToInt(laid.width() * s);
        const int h = Core::SaturatingRoundToInt(laid.height() * s);
        const bool changed = std::abs(w - m_sourceWidth) >= 2 || std::abs(h - m_sourceHeight) >= 2;
        const QRect window = WindowRectPx();
        AppLogger::Info(QStringLiteral("[缩放诊断] 文本贴图账本收口 账本(%1x%2)→实测(%3x%4) 落账=%5 窗口内容区=%6x%7 "
                                       "MaxWidthDIP=%8 折行预算物理=%9px×DPI%10")
                            .arg(m_sourceWidth)
                            .arg(m_sourceHeight)
                            .arg(w)
                            .arg(h)
                            .arg(changed ? u"True"_qs : u"False"_qs)
                            .arg(window.width() - 32 * s, 0, 'f', 0)
                            .arg(window.height() - 32 * s, 0, 'f', 0)
                            .arg(m_textBlock->MaxTextWidth(), 0, 'f', 0)
                            .arg(m_layout ? m_layout->WrapWidth : 0)
                            .arg(s, 0, 'f', 2));
        if (changed) {
            m_sourceWidth = w;
            m_sourceHeight = h;
            ApplyScale(false);
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 文本贴图账本收口失败: ") + QString::fromUtf8(exception.what()));
    }
}

QString StickerWindow::StickerKindTag() const
{
    if (Layer(u"StickerColorSwatch"_qs)->Visible)
        return QStringLiteral("color");
    if (m_markdownViewer->isVisibleTo(this))
        return QStringLiteral("markdown");
    if (m_layout && m_textBlock->isVisibleTo(this))
        return QStringLiteral("text");
    return QStringLiteral("image");
}

std::optional<QString> StickerWindow::DedupText() const
{
    if (StickerKindTag() == u"image"_qs)
        return std::nullopt;
    return m_text;
}

bool StickerWindow::HasTransparentPixels(const QImage& bitmap)
{
    try {
        if (bitmap.isNull() || !bitmap.hasAlphaChannel())
            return false;
        const int w = bitmap.width(), h = bitmap.height();
        const int stepX = std::max(1, w / 64), stepY = std::max(1, h / 64);
        const auto clear = [&](int x, int y) { return qAlpha(bitmap.pixel(x, y)) < 250; };
        for (int y = 0; y < h; y += stepY) {
            for (int x = 0; x < w; x += stepX) {
                if (clear(x, y))
                    return true;
            }
        }
        for (int x = 0; x <= w - 1; x += stepX) {
            if (clear(x, 0) || clear(x, h - 1))
                return true;
        }
        for (int y = 0; y <= h - 1; y += stepY) {
            if (clear(0, y) || clear(w - 1, y))
                return true;
        }
        return false;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("HasTransparentPixels 检测失败，按不透明处理: ") +
                        QString::fromUtf8(exception.what()));
        return false;
    }
}

// Placement

void StickerWindow::SetStickerScreenPosition(const QPoint& screenPixel)
{
    const int m = Core::SaturatingRoundToInt(ShadowMarginDip * SafeScaling());
    const QPoint origin(screenPixel.x() - m, screenPixel.y() - m);
    if (m_opened && isVisible()) {
        m_lastDragTarget = QPoint(NoTarget, NoTarget);
        ApplyDragMove(origin);
        return;
    }
    WriteWindowRect(QRect(origin, QSize(1, 1)), Platform::NativeMethods::SwpNoSize |
                                                    Platform::NativeMethods::SwpNoZOrder |
                                                    Platform::NativeMethods::SwpNoActivate);
}

void StickerWindow::ApplyBakedCaptureEffects(const Core::Capture::CardGeometry& card, bool bakedShadow, int bandWidth)
{
    // "+ 0.0f" turns a negative zero into zero as well.
    m_bakedCard.RadiusPx = std::max(card.RadiusPx, 0.0f) + 0.0f;
    m_bakedCard.StrokePx = std::max(card.StrokePx, 0.0f) + 0.0f;
    if (!bakedShadow) {
        m_bakedBandWidth = 0;
    } else if (bandWidth > 0) {
        m_bakedBandWidth = bandWidth;
    } else {
        const int stroke = Core::SaturatingRoundToInt(std::ceil(double(m_bakedCard.StrokePx)));
        m_bakedBandWidth = (stroke > 0 ? stroke + 1 : 0) + Core::Capture::SelectionEffects::ShadowMargin;
    }
    m_bakedEffects = true;
    m_bakedShadowBand = bakedShadow;
    ApplyShadow();
    if (bakedShadow)
        AppLogger::Info(QStringLiteral("StickerWindow: 检测到烘焙阴影带：阴影带下仅在窗口内铺棋盘格（导出与复制不含），"
                                       "失焦时隐藏窗口阴影，聚焦时内容主体显示内缩描边高光"));
}

void StickerWindow::CenterStickerOnWorkArea()
{
    if (m_closed)
        return;
    try {
        QRect area = Platform::MonitorHelper::GetMonitorAtCursor();
        for (const QRect& work : Platform::MonitorHelper::GetWorkAreaRects()) {
            if (work.intersects(area)) {
                area = work;
                break;
            }
        }
        if (area.width() < 1 || area.height() < 1)
            return;
        const double s = SafeScaling();
        const int m = Core::SaturatingRoundToInt(ShadowMarginDip * s);
        const QRect window = WindowRectPx();
        int cw = window.width() - 2 * m;
        int ch = window.height() - 2 * m;
        cw = cw < 1 ? 0 : cw;
        ch = ch < 1 ? 0 : ch;
        int dx = (area.width() - cw) / 2;
        int dy = (area.height() - ch) / 2;
        SetStickerScreenPosition(QPoint(area.x() + (dx < 1 ? 0 : dx), area.y() + (dy < 1 ? 0 : dy)));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("CenterStickerOnWorkArea 失败: ") + QString::fromUtf8(exception.what()));
    }
}

// History and usage

QImage StickerWindow::SnapshotTextSticker()
{
    const StickerLayer* box = Layer(u"TextViewbox"_qs);
    if (!box || !box->Visible)
        return {};
    ensurePolished();
    LayOutChildren();
    const QRectF area = box->Geometry.translated(ShadowMarginDip, ShadowMarginDip);
    const double s = SafeScaling();
    // The card at its source size; a colour card at its own laid-out size.
    const QSize pixels = Layer(u"StickerColorSwatch"_qs)->Visible
                             ? QSize(int(std::ceil(area.width() * s)), int(std::ceil(area.height() * s)))
                             : QSize(m_sourceWidth, m_sourceHeight);
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return {};
    QImage card(pixels, QImage::Format_ARGB32_Premultiplied);
    card.setDevicePixelRatio(s);
    card.fill(Qt::transparent);
    const StickerTextSelectionController::TextSnapshotScope scope =
        m_textSelection ? m_textSelection->BeginTextSnapshot() : StickerTextSelectionController::TextSnapshotScope();
    render(&card, QPoint(), QRegion(area.toAlignedRect()), RenderFlags(DrawChildren));
    StickerTextSelectionController::EndTextSnapshot(scope);
    card.setDevicePixelRatio(1);
    return card;
}

void StickerWindow::EnsureHistoryRecorded()
{
    if (m_closed || !m_historyId.isEmpty())
        return;
    try {
        const QString kind = StickerKindTag();
        QImage snapshot;
        if (m_sourceImage.isNull() || kind == u"color"_qs)
            snapshot = SnapshotTextSticker();
        const QImage& bitmap = !snapshot.isNull() ? snapshot : m_sourceImage;
        if (bitmap.isNull())
            return;
        const std::optional<QString> text = kind == u"image"_qs ? std::nullopt : m_text;
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
        const std::optional<QString> id = Core::CaptureHistoryStore::TryRecord(
            bitmap, Core::CaptureHistorySource::Sticker, std::nullopt, settings.get(), text);
        if (!id)
            return;
        m_historyId = *id;
        AppLogger::Info(QStringLiteral("StickerWindow: 贴图已补录进历史 %1 源=%2 %3x%4 文字=%5 字")
                            .arg(*id, !snapshot.isNull() ? u"排版快照"_qs : u"位图"_qs)
                            .arg(bitmap.width())
                            .arg(bitmap.height())
                            .arg(text ? text->size() : 0));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 贴图补录历史失败（不影响贴图使用）。") +
                        QString::fromUtf8(exception.what()));
    }
}

void StickerWindow::ScheduleHistoryRecord(int attempts)
{
    if (m_closed || !m_historyId.isEmpty())
        return;
    const QPointer<StickerWindow> self(this);
    UiDispatcher::Post(UiDispatcher::Priority::Loaded, [self, attempts] {
        if (!self || self->m_closed || !self->m_historyId.isEmpty())
            return;
        self->EnsureHistoryRecorded();
        if (self->m_historyId.isEmpty() && attempts > 1)
            self->ScheduleHistoryRecord(attempts - 1);
    });
}

void StickerWindow::OnUsageOpened()
{
    if (m_useCounted || !m_countsAsUse || m_closed)
        return;
    m_useCounted = true;
    try {
        Core::UsageStatistics::RecordSticker();
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("贴图使用次数记录失败：") + QString::fromUtf8(exception.what()));
    }
}

// Diagnostics

void StickerWindow::ThumbDiag(const QString& text)
{
    AppLogger::Debug(QStringLiteral("[贴图诊断] ") + text);
}

void StickerWindow::WheelDiag(const QString& text)
{
    AppLogger::Info(QStringLiteral("[缩放诊断] ") + text);
}

void StickerWindow::AnnoDiag(const QString& text)
{
    AppLogger::Info(QStringLiteral("[标注诊断] ") + text);
}

void StickerWindow::HideColorPickersForCapture()
{
    for (StickerWindow* sticker : StickerRegistry::All())
        sticker->ColorPick().HideColorPicker();
}

} // namespace Ostrane::Windows
