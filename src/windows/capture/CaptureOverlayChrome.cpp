#include "windows/capture/CaptureOverlayChrome.h"

#include "base/logging/AppLogger.h"
#include "base/util/FlagGuard.h"
#include "controls/CaptureSelectionToolbar.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/SelectionLayer.h"
#include "controls/Slider.h"
#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledCheckBox.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/BlurIntensityControl.h"
#include "controls/annotations/BrushOpacityControl.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/CounterPill.h"
#include "controls/annotations/PillValueFineController.h"
#include "controls/annotations/ShapeFillControl.h"
#include "controls/annotations/SpotlightOptionsControl.h"
#include "controls/annotations/SpotlightRadiusPill.h"
#include "controls/annotations/StrokeThicknessControl.h"
#include "controls/annotations/WatermarkOptionsControl.h"
#include "core/capture/annotations/AnnotationRenderOptions.h"
#include "core/capture/annotations/CounterLabel.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/monitors/MonitorHelper.h"
#include "themes/ThemeResolver.h"
#include "windows/capture/CaptureToolOptions.h"
#include "windows/capture/CaptureToolbar.h"
#include "windows/capture/OverlayPlacement.h"
#include "windows/recording/RecordOptionsControl.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace Ostrane::Windows {

using namespace Core::Capture::Annotations;
using Controls::StyleClasses;
using Controls::StyledButton;
using Core::AppLogger;
using Services::OverlayButton;

namespace {

const QString Active = QStringLiteral("active");
const QString RecOn = QStringLiteral("recOn");

bool Is(const std::optional<QString>& key, const char* name)
{
    return key && *key == QLatin1String(name);
}

} // namespace

void CaptureOverlayChrome::MeasureStats::Add(qint64 ns)
{
    ++Count;
    TotalNs += ns;
    MaxNs = std::max(MaxNs, ns);
}

CaptureOverlayChrome::CaptureOverlayChrome(Host host, std::shared_ptr<OverlayClock> clock, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_clock(std::move(clock))
{
    CaptureOverlayLayout::BuildWindowStyles(m_host.Window);
    {
        // Each part takes its styles and resources once it stands in its
        // bar, as a variant switch resolves them, not as it is made.
        const Controls::StyleBatch once;
        CaptureOverlayLayout::BuildCanvasChildren(m_host.Canvas, m_e);
        CaptureOverlayLayout::BuildShortcutHintPill(m_host.Window, m_e);
    }

    CaptureToolbar::Parts parts;
    parts.ItemsPanel = m_e.ToolbarItemsPanel;
    parts.GroupBar = m_e.GroupBar;
    parts.GroupItemsPanel = m_e.GroupItemsPanel;
    parts.Dividers = {m_e.ToolbarSep1, m_e.ToolbarSep2, m_e.ToolbarSep3};
    parts.Catalogue = {
        {QStringLiteral("aivision"), m_e.BtnAiVision},   {QStringLiteral("mosaic"), m_e.BtnMosaic},
        {QStringLiteral("spotlight"), m_e.BtnSpotlight}, {QStringLiteral("longscroll"), m_e.BtnLongScroll},
        {QStringLiteral("record"), m_e.BtnRecord},       {QStringLiteral("ocr"), m_e.BtnOcr},
        {QStringLiteral("translate"), m_e.BtnTranslate}, {QStringLiteral("matting"), m_e.BtnMatting},
        {QStringLiteral("brush"), m_e.BtnBrush},         {QStringLiteral("arrow"), m_e.BtnArrow},
        {QStringLiteral("text"), m_e.BtnText},           {QStringLiteral("rectangle"), m_e.BtnRectangle},
        {QStringLiteral("counter"), m_e.BtnCounter},     {QStringLiteral("watermark"), m_e.BtnWatermark},
        {QStringLiteral("eraser"), m_e.BtnEraser},       {QStringLiteral("undo"), m_e.BtnUndo},
        {QStringLiteral("sticker"), m_e.BtnSticker},     {QStringLiteral("quicksave"), m_e.BtnQuickSave},
        {QStringLiteral("save"), m_e.BtnQuickSave},      {QStringLiteral("saveas"), m_e.BtnSaveAs},
        {QStringLiteral("cancel"), m_e.BtnCancel},       {QStringLiteral("confirm"), m_e.BtnConfirm},
    };
    // The window's own handlers first: a group member's tool acts before it
    // becomes the group's head.
    WireButtons();
    m_toolbar = std::make_unique<CaptureToolbar>(std::move(parts));
    connect(m_toolbar.get(), &CaptureToolbar::GroupExpanded, this, [this] {
        m_e.ToolOptionsBar->hide();
        m_e.ToolOptionsArrow->hide();
        m_options->HideBrushMenus();
        m_options->CloseArrowStyleMenu();
        LayoutOverlayStack();
    });
    connect(m_toolbar.get(), &CaptureToolbar::GroupCollapsed, this, [this](bool relayout) {
        m_e.GroupBarArrow->hide();
        const bool bar = ToolHasOptionsBar();
        m_e.ToolOptionsBar->setVisible(bar);
        m_e.ToolOptionsArrow->setVisible(bar);
        if (relayout)
            LayoutOverlayStack();
    });
    connect(m_toolbar.get(), &CaptureToolbar::GroupHeadChosen, this,
            [this](const QStringList& group) { PersistGroupHead(group); });

    CaptureToolOptions::Host options;
    options.CurrentEvents = m_host.CurrentEvents;
    options.ActionBarVisible = [this] { return !m_e.ActionBar->isHidden(); };
    options.ActiveTool = [this] { return m_activeTool; };
    options.CollapseToolbarGroup = [this](bool relayout) { m_toolbar->CollapseGroup(relayout); };
    options.LayoutOverlayStack = [this] { LayoutOverlayStack(); };
    options.ApplyWatermarkPreview = [this] {
        if (m_host.WatermarkPreviewChanged)
            m_host.WatermarkPreviewChanged();
    };
    options.RememberedSettings = [this] { return m_remembered.get(); };
    options.PickColor = m_host.PickColor;
    options.TextTargetColor = m_host.TextTargetColor;
    options.TryApplyTextColor = m_host.TryApplyTextColor;
    options.PrepareTextTool = m_host.PrepareTextTool;
    options.TextPanelShown = m_host.TextPanelShown;
    options.CloseTextPopups = m_host.CloseTextPopups;
    m_options = std::make_unique<CaptureToolOptions>(m_e, std::move(options), m_clock);

    connect(m_e.ChkCaptureShadow, &QAbstractButton::toggled, this, [this](bool on) {
        m_effects.Shadow = on;
        RefreshCaptureEffectLabels();
        if (!m_effectGuard)
            Raise(&Events::CaptureEffectChanged);
    });
    connect(m_e.BtnStrokeColor, &QAbstractButton::clicked, this, [this] {
        if (!m_host.PickColor)
            return;
        m_host.PickColor(m_effects.StrokeColor, m_e.BtnStrokeColor, [this](QRgb picked) {
            m_effects.StrokeColor = picked;
            m_e.StrokeColorSwatch->SetBackground(QColor::fromRgba(picked));
            Raise(&Events::CaptureEffectChanged);
        });
    });
    WirePills();
    for (QWidget* watched : {static_cast<QWidget*>(m_e.GroupRadius), static_cast<QWidget*>(m_e.GroupStroke),
                             static_cast<QWidget*>(m_e.ChkCaptureShadow), static_cast<QWidget*>(m_e.InfoPill)})
        watched->installEventFilter(this);

    for (QWidget* group : {static_cast<QWidget*>(m_e.GroupRadius), static_cast<QWidget*>(m_e.GroupStroke)})
        PaintChip(group, 0);
    m_options->UpdateMosaicModeVisuals();
    m_options->RebuildBrushProfile();
}

void CaptureOverlayChrome::WirePills()
{
    const QList<Controls::TextBlock*>& steps = m_e.FineSteps;
    m_fine = new Controls::PillValueFineController(m_e.PillContent, m_e.ValueFineLayer, steps[0], steps[1], steps[2],
                                                   steps[3], steps[4], nullptr, this);
    m_radiusSlot = m_fine->Attach(
        m_e.GroupRadius, m_e.TxtCaptureRadius, 0, 50, [this] { return m_effects.CornerRadius; },
        [this](int value) { SetCaptureRadiusParam(value); });
    m_strokeSlot = m_fine->Attach(
        m_e.GroupStroke, m_e.TxtCaptureStroke, 0, 20, [this] { return m_effects.StrokeWidth; },
        [this](int value) { SetCaptureStrokeParam(value); });

    connect(m_e.SpotlightRadiusPillHost, &Controls::SpotlightRadiusPill::RadiusChanged, this,
            [this](double radius) { m_options->OnSpotlightRadiusChanged(radius); });
    Controls::CounterPill* counter = m_e.CounterPillHost;
    connect(counter, &Controls::CounterPill::NumberStepped, this,
            [this](int delta) { Raise(&Events::CounterNumberStepRequested, delta); });
    connect(counter, &Controls::CounterPill::NoteCommitted, this,
            [this](const QString& note) { Raise(&Events::CounterNoteRequested, note); });
    connect(counter, &Controls::CounterPill::DeleteRequested, this, [this] { Raise(&Events::CounterDeleteRequested); });
    connect(counter, &Controls::CounterPill::TailToggled, this, [this] { Raise(&Events::CounterTailToggleRequested); });
    connect(counter, &Controls::CounterPill::CapsuleCornerChanged, this, [this](int corner) {
        m_options->CounterOptions()->SetCapsuleCorner(std::clamp(corner, 0, 100));
        Raise(&Events::CounterCapsuleCornerRequested, corner);
    });
    counter->IsCanvasPress = [this](QMouseEvent* event) {
        const QPointF point = m_host.Window->mapFromGlobal(event->globalPosition());
        return !IsOverlayPoint(point) && !IsOverlayHit(m_host.Window->childAt(point.toPoint()));
    };
}

void CaptureOverlayChrome::PlaceModeBar(const QRect& windowPhysical, double scale)
{
    QWidget* bar = m_e.SelectionModeBar;
    if (!m_modeBarRequested || bar->isHidden() || m_host.Window->width() <= 0 || m_host.Window->height() <= 0)
        return;
    QRect monitor = Platform::MonitorHelper::GetMonitorAtCursor();
    if (monitor.isEmpty())
        monitor = Platform::MonitorHelper::GetPrimaryMonitor();
    if (monitor.isEmpty())
        monitor = windowPhysical;
    if (const QRect clipped = monitor.intersected(windowPhysical); !clipped.isEmpty())
        monitor = clipped;
    m_modeBarMonitor = monitor;
    const QSize size = Controls::LayoutMetrics::MeasureNow(bar);
    const QPointF at =
        OverlayPlacement::PlaceModeBar(QRectF(monitor), QPointF(windowPhysical.topLeft()), scale, size.width());
    bar->setGeometry(QRect(OverlayPlacement::ToWholeDips(at), size));
    bar->raise();
}

double CaptureOverlayChrome::CornerRadiusOf(const AnnotationShape* shape)
{
    if (const auto* spotlight = dynamic_cast<const SpotlightShape*>(shape))
        return spotlight->CornerRadius();
    if (const auto* rectangle = dynamic_cast<const RectangleShape*>(shape))
        return rectangle->CornerRadius();
    return 0;
}

std::optional<QRectF> CaptureOverlayChrome::VisibleInfoPillRect() const
{
    if (m_e.InfoPill->isHidden())
        return std::nullopt;
    return QRectF(m_e.InfoPill->geometry());
}

void CaptureOverlayChrome::RefreshSpotlightRadiusPill()
{
    Controls::SpotlightRadiusPill* pill = m_e.SpotlightRadiusPillHost;
    const AnnotationShapePtr shape = m_hasSelection && m_host.SelectedShape ? m_host.SelectedShape() : nullptr;
    const auto* spotlight = dynamic_cast<const SpotlightShape*>(shape.get());
    const auto* rectangle = dynamic_cast<const RectangleShape*>(shape.get());
    const bool fits = (spotlight && spotlight->ShapeKind() == SpotlightShapeKind::Rectangle) ||
                      (rectangle && rectangle->ShapeKind() == ShapeAnnotationKind::Rectangle);
    const FloatRect pixels = spotlight ? spotlight->Rect() : (rectangle ? rectangle->Rect() : FloatRect());
    const QRectF dip = fits && m_host.ScreenToDip
                           ? m_host.ScreenToDip(QRectF(pixels.X, pixels.Y, pixels.Width, pixels.Height))
                           : QRectF();
    if (dip.width() <= 0 || dip.height() <= 0) {
        HideSpotlightRadiusPill();
        return;
    }
    if (pill->IsFineAdjusting())
        return;
    pill->SetRadius(CornerRadiusOf(shape.get()));
    const QSizeF size = pill->ShowAndMeasure();
    pill->PlaceAt(OverlayPlacement::PlaceValuePill(dip, size, WindowSize(), VisibleInfoPillRect()));
    pill->raise();
}

void CaptureOverlayChrome::HideSpotlightRadiusPill()
{
    Controls::SpotlightRadiusPill* pill = m_e.SpotlightRadiusPillHost;
    if (pill->isHidden())
        return;
    pill->CollapseFine();
    pill->hide();
}

void CaptureOverlayChrome::RefreshCounterPill()
{
    Controls::CounterPill* pill = m_e.CounterPillHost;
    const AnnotationShapePtr shape = m_hasSelection && m_host.SelectedShape ? m_host.SelectedShape() : nullptr;
    const auto* counter = dynamic_cast<const CounterShape*>(shape.get());
    if (!counter) {
        HideCounterPill();
        return;
    }
    pill->SetState(CounterLabel::Format(counter->Number(), counter->Serial()), counter->Note(),
                   static_cast<int>(std::lround(counter->CapsuleCorner())),
                   counter->Glyph() == CounterGlyphShape::Capsule, counter->Tail().has_value(), counter->TailShown());
    if (pill->IsEditingNote() || pill->IsFineAdjusting())
        return;
    const FloatRect glyph = AnnotationRenderOptions::GetCounterGlyphRect(*counter);
    const QRectF dip =
        m_host.ScreenToDip ? m_host.ScreenToDip(QRectF(glyph.X, glyph.Y, glyph.Width, glyph.Height)) : QRectF();
    if (dip.width() <= 0 || dip.height() <= 0) {
        HideCounterPill();
        return;
    }
    if (Controls::CounterOptionsControl* options = m_options->ExistingCounterOptions())
        options->CloseStylePopup();
    const QSizeF size = pill->ShowAndMeasure();
    pill->PlaceAt(OverlayPlacement::PlaceValuePill(dip, size, WindowSize(), VisibleInfoPillRect()));
    pill->raise();
}

void CaptureOverlayChrome::HideCounterPill()
{
    Controls::CounterPill* pill = m_e.CounterPillHost;
    if (pill->isHidden())
        return;
    pill->CollapseFine();
    pill->hide();
}

void CaptureOverlayChrome::PaintChip(QWidget* group, double opacity)
{
    m_chipOpacity.insert(group, opacity);
    auto* chip = qobject_cast<Controls::ContinuousBorder*>(static_cast<Controls::ContinuousBorder*>(group)->Child());
    if (!chip)
        return;
    QColor color = Themes::ThemeResolver::Instance().BrushColorOr(chip, QStringLiteral("OztSelectionToolbarHoverBrush"),
                                                                  QColor::fromRgba(0x14FFFFFF));
    color.setAlphaF(color.alphaF() * opacity);
    chip->SetBackground(color);
}

void CaptureOverlayChrome::FadeChip(QWidget* group, bool lit)
{
    constexpr int ChipFadeMs = 120;
    if (QVariantAnimation* running = m_chipFades.value(group))
        running->stop();
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_chipOpacity.value(group, 0));
    fade->setEndValue(lit ? 1.0 : 0.0);
    fade->setDuration(ChipFadeMs);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this, group](const QVariant& value) { PaintChip(group, value.toDouble()); });
    m_chipFades.insert(group, fade);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

CaptureOverlayChrome::~CaptureOverlayChrome() = default;

void CaptureOverlayChrome::WireButtons()
{
    const auto click = [this](QAbstractButton* button, auto event) {
        connect(button, &QAbstractButton::clicked, this, [this, event] { Raise(event); });
    };
    click(m_e.BtnBrush, &Events::BrushRequested);
    click(m_e.BtnArrow, &Events::ArrowRequested);
    click(m_e.BtnRectangle, &Events::RectangleRequested);
    click(m_e.BtnText, &Events::TextRequested);
    click(m_e.BtnMosaic, &Events::MosaicRequested);
    click(m_e.BtnSpotlight, &Events::SpotlightRequested);
    click(m_e.BtnCounter, &Events::CounterRequested);
    click(m_e.BtnEraser, &Events::EraserRequested);
    click(m_e.BtnUndo, &Events::UndoRequested);
    click(m_e.BtnClearAllAnnotations, &Events::ClearAllAnnotationsRequested);
    click(m_e.BtnClearCurrentTool, &Events::ClearCurrentToolRequested);
    click(m_e.BtnTranslate, &Events::TranslateRequested);
    click(m_e.BtnMatting, &Events::MattingRequested);
    click(m_e.BtnConfirm, &Events::ConfirmRequested);
    click(m_e.BtnSaveAs, &Events::SaveAsRequested);
    click(m_e.BtnCancel, &Events::CancelRequested);
    connect(m_e.BtnQuickSave, &QAbstractButton::clicked, this, [this] {
        Raise(&Events::QuickSaveRequested);
        Raise(&Events::SaveRequested);
    });
    connect(m_e.BtnOcr, &QAbstractButton::clicked, this, [this] { FireIfUsable(OverlayButton::Ocr); });
    connect(m_e.BtnAiVision, &QAbstractButton::clicked, this, [this] { FireIfUsable(OverlayButton::AiVision); });
    connect(m_e.BtnSticker, &QAbstractButton::clicked, this, [this] { FireIfUsable(OverlayButton::Sticker); });
    connect(m_e.BtnRecord, &QAbstractButton::clicked, this, [this] { FireIfUsable(OverlayButton::Record); });
    connect(m_e.BtnLongScroll, &QAbstractButton::clicked, this, [this] { RequestLongScroll(); });
    connect(m_e.BtnWatermark, &QAbstractButton::clicked, this, [this] { RequestWatermark(); });
    connect(m_e.BtnGroupSettings, &QAbstractButton::clicked, this, [this] {
        Raise(&Events::CancelRequested);
        if (m_host.OpenToolbarSettings)
            QTimer::singleShot(0, m_host.Window, m_host.OpenToolbarSettings);
    });
}

bool CaptureOverlayChrome::IsUsable(const QWidget* button)
{
    // The button's own visibility: a member folded in a collapsed group is
    // still usable by its shortcut.
    return button && !button->isHidden() && button->isEnabled();
}

bool CaptureOverlayChrome::FireIfUsable(OverlayButton button)
{
    QWidget* target = nullptr;
    std::function<void()> Events::*event = nullptr;
    switch (button) {
    case OverlayButton::Record:
        target = m_e.BtnRecord, event = &Events::RecordRequested;
        break;
    case OverlayButton::Ocr:
        target = m_e.BtnOcr, event = &Events::OcrRequested;
        break;
    case OverlayButton::AiVision:
        target = m_e.BtnAiVision, event = &Events::AiVisionRequested;
        break;
    case OverlayButton::Sticker:
        target = m_e.BtnSticker, event = &Events::StickerRequested;
        break;
    case OverlayButton::Translate:
        target = m_e.BtnTranslate, event = &Events::TranslateRequested;
        break;
    case OverlayButton::Matting:
        target = m_e.BtnMatting, event = &Events::MattingRequested;
        break;
    case OverlayButton::Undo:
        target = m_e.BtnUndo, event = &Events::UndoRequested;
        break;
    case OverlayButton::LongScroll:
        return RequestLongScroll();
    case OverlayButton::Watermark:
        return RequestWatermark();
    }
    if (!IsUsable(target))
        return false;
    Raise(event);
    return true;
}

bool CaptureOverlayChrome::RequestLongScroll()
{
    if (!IsUsable(m_e.BtnLongScroll))
        return false;
    Raise(&Events::LongScrollRequested, Services::LongScrollRequestedEventArgs{});
    return true;
}

bool CaptureOverlayChrome::RequestWatermark()
{
    if (!IsUsable(m_e.BtnWatermark))
        return false;
    m_watermarkOn = !(m_watermarkOn && Is(m_activeTool, "Watermark"));
    StyleClasses::Set(m_e.BtnWatermark, Active, m_watermarkOn);
    Raise(&Events::WatermarkRequested);
    return true;
}

bool CaptureOverlayChrome::TryStartRecordByKeyboard()
{
    if (!Is(m_activeTool, "Record") || m_e.RecordOptionsPanel->isHidden())
        return false;
    return m_options->RecordOptions()->TryStartByKeyboard();
}

bool CaptureOverlayChrome::TryCancelRecordByKeyboard()
{
    if (!Is(m_activeTool, "Record") || m_e.RecordOptionsPanel->isHidden())
        return false;
    SetActiveTool(std::nullopt);
    return true;
}

void CaptureOverlayChrome::PrepareForLongScrollTransition()
{
    SetActiveTool(std::nullopt);
    for (QWidget* hidden : {static_cast<QWidget*>(m_e.ActionBar), static_cast<QWidget*>(m_e.ToolOptionsBar),
                            static_cast<QWidget*>(m_e.ToolOptionsArrow), static_cast<QWidget*>(m_e.BrushLineStyleMenu),
                            static_cast<QWidget*>(m_e.BrushAdvancedMenu)})
        hidden->hide();
    m_options->HideBrushMenus();
    m_toolbar->CollapseGroup(false);
    m_options->CloseArrowStyleMenu();
}

StyledButton* CaptureOverlayChrome::GetActiveToolButton() const
{
    if (!m_activeTool)
        return nullptr;
    const QString& key = *m_activeTool;
    const std::pair<const char*, StyledButton*> buttons[] = {
        {"Brush", m_e.BtnBrush},         {"Arrow", m_e.BtnArrow},   {"Rectangle", m_e.BtnRectangle},
        {"Text", m_e.BtnText},           {"Mosaic", m_e.BtnMosaic}, {"Spotlight", m_e.BtnSpotlight},
        {"Counter", m_e.BtnCounter},     {"Eraser", m_e.BtnEraser}, {"Record", m_e.BtnRecord},
        {"Watermark", m_e.BtnWatermark},
    };
    for (const auto& [name, button] : buttons) {
        if (key == QLatin1String(name))
            return button;
    }
    return nullptr;
}

void CaptureOverlayChrome::SetActiveTool(const std::optional<QString>& key)
{
    const std::pair<const char*, StyledButton*> tools[] = {
        {"Brush", m_e.BtnBrush},     {"Arrow", m_e.BtnArrow},   {"Rectangle", m_e.BtnRectangle},
        {"Text", m_e.BtnText},       {"Mosaic", m_e.BtnMosaic}, {"Spotlight", m_e.BtnSpotlight},
        {"Counter", m_e.BtnCounter}, {"Eraser", m_e.BtnEraser},
    };
    for (const auto& [name, button] : tools)
        StyleClasses::Set(button, Active, key && *key == QLatin1String(name));
    m_activeTool = key;
    Raise(&Events::ActiveToolChanged);
    StyleClasses::Set(m_e.BtnRecord, RecOn, Is(key, "Record"));
    m_options->ShowToolOptions(key);
    if (key && !key->isEmpty() && !CaptureToolOptions::HasToolOptions(key) && !Is(key, "Eraser")) {
        if (StyledButton* button = GetActiveToolButton())
            m_toolbar->RevealGroupOf(m_toolbar->IdOf(button));
    }
    if (m_hintMode != ShortcutHintRows::Selecting)
        SetHintMode(key && !key->isEmpty()
                        ? ShortcutHintRows::ToolActive
                        : (m_hasSelection ? ShortcutHintRows::Selected : ShortcutHintRows::NoSelection));
}

bool CaptureOverlayChrome::ToolHasOptionsBar() const
{
    return CaptureToolOptions::HasToolOptions(m_activeTool) && !m_e.ActionBar->isHidden();
}

void CaptureOverlayChrome::ApplyToolbarLayout()
{
    m_toolbar->ApplyLayout(Core::AppSettings::Current()->ToolbarLayout);
}

void CaptureOverlayChrome::PersistGroupHead(const QStringList& group)
{
    try {
        const auto settings = Core::AppSettings::Current();
        if (const auto rewritten = CaptureToolbar::RewriteGroupHead(settings->ToolbarLayout, group)) {
            settings->ToolbarLayout = *rewritten;
            settings->Save();
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("PersistGroupHead 失败：") + QString::fromUtf8(error.what()));
    }
    ApplyToolbarLayout();
    LayoutOverlayStack();
}

QSizeF CaptureOverlayChrome::WindowSize() const
{
    return {std::max(1, m_host.Window->width()) * 1.0, std::max(1, m_host.Window->height()) * 1.0};
}

void CaptureOverlayChrome::PlaceBar(QWidget* bar, const QPointF& at, const QSize& size)
{
    bar->setGeometry(QRect(OverlayPlacement::ToWholeDips(at), size));
    bar->raise();
}

void CaptureOverlayChrome::PlaceArrow(QWidget* arrow, const QPointF& topLeft, bool up)
{
    auto* path = static_cast<Controls::StyledPath*>(arrow);
    path->SetData(up ? QStringLiteral("M0,7 L7,0 L14,7 Z") : QStringLiteral("M0,0 L7,7 L14,0 Z"));
    arrow->move(OverlayPlacement::ToWholeDips(topLeft));
    arrow->show();
    arrow->raise();
}

double CaptureOverlayChrome::ButtonCenterX(QWidget* button, double barX, double barWidth) const
{
    if (!button || !m_e.ActionBar->isAncestorOf(button))
        return barX + barWidth / 2;
    const double width = button->width() > 0 ? button->width() : OverlayPlacement::DefaultButtonWidth;
    const QPoint inBar = button->mapTo(m_e.ActionBar, QPoint(0, 0));
    return barX + inBar.x() + width / 2;
}

void CaptureOverlayChrome::LayoutOverlayStack()
{
    m_e.GroupBarArrow->hide();
    m_e.ToolOptionsArrow->hide();
    if (!m_hasSelection || m_e.ActionBar->isHidden()) {
        m_e.GroupBar->hide();
        return;
    }
    const QSize action = Controls::LayoutMetrics::MeasureNow(m_e.ActionBar);
    const auto expanded = m_toolbar->ExpandedGroup();
    const bool group = expanded && m_e.GroupItemsPanel->layout()->count() > 0;
    m_e.GroupBar->setVisible(group);
    const QSizeF window = WindowSize();
    m_e.GroupItemsPanel->setMaximumWidth(static_cast<int>(std::max(120.0, window.width() - 24 - 64)));
    const QSize groupSize = group ? Controls::LayoutMetrics::MeasureNow(m_e.GroupBar) : QSize();
    bool option = !m_e.ToolOptionsBar->isHidden();
    if (option && group) {
        m_e.ToolOptionsBar->hide();
        m_e.ToolOptionsArrow->hide();
        option = false;
    }
    const QSize optionSize = option ? Controls::LayoutMetrics::MeasureNow(m_e.ToolOptionsBar) : QSize();

    // Lay the action bar out at its size first, so anchors can be measured in it.
    m_e.ActionBar->resize(action);
    if (QLayout* layout = m_e.ActionBar->layout())
        layout->activate();
    QWidget* chevron = group ? m_toolbar->ChevronOf(expanded->constFirst()) : nullptr;
    QWidget* anchor = option ? m_toolbar->AnchorOf(GetActiveToolButton()) : nullptr;

    OverlayPlacement::StackInput input;
    input.Window = window;
    input.Selection = m_selection;
    input.OuterOffset =
        Controls::SelectionLayer::GetSelectionOuterOffset(m_host.SelectionLayer->SelectionBorderThickness());
    input.ActionBar = QSizeF(action);
    if (group) {
        input.GroupBar = QSizeF(groupSize);
        input.GroupAnchorX = ButtonCenterX(chevron, 0, action.width());
    }
    if (option) {
        input.OptionBar = QSizeF(optionSize);
        input.OptionAnchorX = ButtonCenterX(anchor, 0, action.width());
    }
    const OverlayPlacement::StackPlacement placed = OverlayPlacement::PlaceStack(input);
    PlaceBar(m_e.ActionBar, placed.ActionBar, action);
    if (placed.GroupBar) {
        PlaceBar(m_e.GroupBar, *placed.GroupBar, groupSize);
        PlaceArrow(m_e.GroupBarArrow, placed.GroupArrow->TopLeft, placed.GroupArrow->PointsUp);
    }
    if (placed.OptionBar) {
        PlaceBar(m_e.ToolOptionsBar, *placed.OptionBar, optionSize);
        PlaceArrow(m_e.ToolOptionsArrow, placed.OptionArrow->TopLeft, placed.OptionArrow->PointsUp);
    }
    ShowInfoPillAt(m_selection, placed.Covered);
}

void CaptureOverlayChrome::UpdateOverlay(const QRectF& dip, const QRect& rect, bool hasSelection, bool settled)
{
    m_selection = dip;
    m_hasSelection = hasSelection && rect.width() > 0 && rect.height() > 0;
    m_options->SetSelection(dip, m_hasSelection);
    if (m_hasSelection && !settled) {
        for (QWidget* hidden : {static_cast<QWidget*>(m_e.ActionBar), static_cast<QWidget*>(m_e.ToolOptionsBar),
                                static_cast<QWidget*>(m_e.ToolOptionsArrow), static_cast<QWidget*>(m_e.GroupBar),
                                static_cast<QWidget*>(m_e.GroupBarArrow)})
            hidden->hide();
        ShowDragInfoPill(dip, rect);
        EvaluateShortcutHintVisibility();
        return;
    }
    int mode = ShortcutHintRows::NoSelection;
    if (m_hasSelection) {
        m_infoPillDragLook = false;
        m_e.PillContent->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_e.TxtSelectionSize->setText(QString::number(rect.width()) + QStringLiteral(" × ") +
                                      QString::number(rect.height()));
        RefreshCaptureEffectLabels();
        m_e.ActionBar->show();
        const bool bar = CaptureToolOptions::HasToolOptions(m_activeTool) && !m_toolbar->ExpandedGroup();
        m_e.ToolOptionsBar->setVisible(bar);
        m_e.ToolOptionsArrow->setVisible(bar);
        LayoutOverlayStack();
        if (m_pathState && m_pathState->Mode != Core::Capture::CaptureSelectionMode::Rectangle)
            m_e.InfoPill->hide();
        RefreshSpotlightRadiusPill();
        RefreshCounterPill();
        mode = m_activeTool ? ShortcutHintRows::ToolActive : ShortcutHintRows::Selected;
    } else {
        m_options->HideScan(true);
        HideSpotlightRadiusPill();
        HideCounterPill();
        for (QWidget* hidden : {static_cast<QWidget*>(m_e.InfoPill), static_cast<QWidget*>(m_e.ActionBar),
                                static_cast<QWidget*>(m_e.ToolOptionsBar), static_cast<QWidget*>(m_e.ToolOptionsArrow),
                                static_cast<QWidget*>(m_e.GroupBar), static_cast<QWidget*>(m_e.GroupBarArrow)})
            hidden->hide();
    }
    if (mode != m_hintMode)
        SetHintMode(mode);
    EvaluateShortcutHintVisibility();
}

void CaptureOverlayChrome::BeginSelectionTransform(bool keepInfoPill)
{
    SetCaptureEffectHover(false);
    if (!keepInfoPill)
        m_e.InfoPill->hide();
    for (QWidget* hidden : {static_cast<QWidget*>(m_e.ActionBar), static_cast<QWidget*>(m_e.ToolOptionsBar),
                            static_cast<QWidget*>(m_e.ToolOptionsArrow)})
        hidden->hide();
    HideSpotlightRadiusPill();
    HideCounterPill();
    m_toolbar->CollapseGroup(false);
    SetHintMode(ShortcutHintRows::Selecting);
}

void CaptureOverlayChrome::ShowDragInfoPill(const QRectF& dip, const QRect& rect)
{
    QElapsedTimer timer;
    timer.start();
    m_e.TxtSelectionSize->setText(QString::number(rect.width()) + QStringLiteral(" × ") +
                                  QString::number(rect.height()));
    RefreshCaptureEffectLabels();
    if (!m_infoPillDragLook) {
        m_infoPillDragLook = true;
        m_e.PillContent->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_fine->Collapse();
    }
    ShowInfoPillAt(dip, std::nullopt);
    if (m_host.DiagnosticsEnabled && m_host.DiagnosticsEnabled())
        m_dragPills.Add(timer.nsecsElapsed());
}

void CaptureOverlayChrome::ShowInfoPillAt(const QRectF& selection, const std::optional<QRectF>& avoid)
{
    QElapsedTimer timer;
    timer.start();
    m_e.InfoPill->show();
    const QSize pill = Controls::LayoutMetrics::MeasureNow(m_e.InfoPill);
    if (m_host.DiagnosticsEnabled && m_host.DiagnosticsEnabled())
        m_measures.Add(timer.nsecsElapsed());
    const double offset =
        Controls::SelectionLayer::GetSelectionOuterOffset(m_host.SelectionLayer->SelectionBorderThickness());
    const QPointF at = OverlayPlacement::PlaceInfoPill(selection, offset, QSizeF(pill), WindowSize(), avoid);
    const QRect placed(OverlayPlacement::ToWholeDips(at), pill);
    m_e.InfoPill->setGeometry(placed);
    m_e.InfoPill->raise();
    // The fine-adjust strip spreads wider than the pill, over it.
    constexpr int FineSpread = 160;
    m_e.ValueFineLayer->setGeometry(placed.adjusted(-FineSpread, -12, FineSpread, 12));
    m_e.ValueFineLayer->raise();
}

void CaptureOverlayChrome::SetHintMode(int mode)
{
    if (mode == m_hintMode)
        return;
    m_hintMode = mode;
    UpdateShortcutHintText();
}

void CaptureOverlayChrome::SetPathState(const std::optional<ShortcutHintRows::PathState>& path)
{
    const bool changed = path.has_value() != m_pathState.has_value() ||
                         (path && (path->Mode != m_pathState->Mode || path->Closed != m_pathState->Closed));
    m_pathState = path;
    if (changed)
        UpdateShortcutHintText();
}

void CaptureOverlayChrome::ApplyShortcutHints()
{
    try {
        const ShortcutHintRows::KeyText keys = ShortcutHintRows::CaptureGroupKeys();
        const std::pair<QWidget*, std::pair<const char*, QString>> table[] = {
            {m_e.BtnMosaic, {"capture.mosaic", QStringLiteral("马赛克")}},
            {m_e.BtnSpotlight, {"capture.spotlight", QStringLiteral("聚光灯")}},
            {m_e.BtnBrush, {"capture.brush", QStringLiteral("画笔")}},
            {m_e.BtnArrow, {"capture.arrow", QStringLiteral("箭头")}},
            {m_e.BtnText, {"capture.text", QStringLiteral("文本")}},
            {m_e.BtnRectangle, {"capture.shape", QStringLiteral("形状")}},
            {m_e.BtnCounter, {"capture.counter", QStringLiteral("序号")}},
            {m_e.BtnEraser, {"capture.eraser", QStringLiteral("橡皮擦：局部擦除标注")}},
            {m_e.BtnUndo, {"capture.undo", QStringLiteral("撤销")}},
            {m_e.BtnTranslate, {"capture.translate", QStringLiteral("翻译")}},
            {m_e.BtnMatting, {"capture.matting", QStringLiteral("智能抠图")}},
            {m_e.BtnLongScroll, {"capture.longscroll", QStringLiteral("长截图")}},
            {m_e.BtnOcr, {"capture.ocr", QStringLiteral("文字识别（OCR）")}},
            {m_e.BtnRecord, {"capture.record", QStringLiteral("录屏")}},
            {m_e.BtnSticker, {"capture.sticker", QStringLiteral("贴图")}},
            {m_e.BtnAiVision, {"capture.aivision", QStringLiteral("AI 识图（智能视觉分析）")}},
            {m_e.BtnWatermark, {"capture.watermark", QStringLiteral("水印（再点一次关闭）")}},
            {m_e.BtnQuickSave, {"capture.quicksave", QStringLiteral("快速保存")}},
            {m_e.BtnSaveAs, {"capture.saveas", QStringLiteral("另存为")}},
            {m_e.BtnConfirm, {"capture.confirm", QStringLiteral("完成/保存")}},
            {m_e.BtnCancel, {"capture.cancel", QStringLiteral("取消")}},
        };
        for (const auto& [button, entry] : table) {
            if (!button)
                continue;
            const QString key = keys(QLatin1String(entry.first));
            button->setToolTip(key.isEmpty() ? entry.second : entry.second + QStringLiteral(" (") + key + u')');
        }
        const QString picker = keys(QStringLiteral("capture.colorpicker"));
        m_e.MagnifierHintText->setText(picker.isEmpty() ? QStringLiteral("Shift切换格式。")
                                                        : picker + QStringLiteral("复制。Shift切换格式。"));
        UpdateShortcutHintText(keys);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureWindow.ApplyShortcutHints 失败：") + QString::fromUtf8(error.what()));
    }
}

void CaptureOverlayChrome::UpdateShortcutHintText()
{
    UpdateShortcutHintText(ShortcutHintRows::CaptureGroupKeys());
}

void CaptureOverlayChrome::UpdateShortcutHintText(const ShortcutHintRows::KeyText& keys)
{
    if (!m_e.ShortcutHintPill || !m_e.ShortcutHintGrid)
        return;
    QList<ShortcutHintRows::Row> rows =
        ShortcutHintRows::Build(m_hintMode, m_pathState, m_activeTool.has_value(), keys);
    auto* grid = static_cast<QGridLayout*>(m_e.ShortcutHintGrid->layout());
    // The same rows keep their blocks: a prepared overlay taken for a capture
    // would otherwise lay its text out again before the first frame.
    if (rows == m_hintRows && grid->count() == 2 * rows.size()) {
        EvaluateShortcutHintVisibility();
        return;
    }
    m_hintDirty = true;
    m_hintRows = std::move(rows);
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    int row = 0;
    for (const ShortcutHintRows::Row& hint : std::as_const(m_hintRows)) {
        auto* key = new Controls::TextBlock(hint.Key, m_e.ShortcutHintGrid);
        key->SetFontSize(14);
        key->SetFontWeight(600);
        key->SetForeground(Qt::white);
        key->setContentsMargins(0, 3, 14, 3);
        auto* action = new Controls::TextBlock(hint.Action, m_e.ShortcutHintGrid);
        action->SetFontSize(14);
        action->SetForeground(QColor::fromRgba(0xB8FFFFFF));
        action->setContentsMargins(0, 3, 0, 3);
        grid->addWidget(key, row, 0);
        grid->addWidget(action, row, 1);
        ++row;
    }
    const QSize measured = Controls::LayoutMetrics::MeasureNow(m_e.ShortcutHintGrid);
    if (measured.width() > 0 && measured.height() > 0)
        m_hintSize = OverlayPlacement::HintPillSize(QSizeF(measured));
    EvaluateShortcutHintVisibility();
}

void CaptureOverlayChrome::EvaluateShortcutHintVisibility()
{
    Controls::ContinuousBorder* pill = m_e.ShortcutHintPill;
    if (!pill)
        return;
    const double height = m_host.Window->height();
    if (!Core::AppSettings::Current()->ShowCaptureHints || height <= 0) {
        pill->hide();
        return;
    }
    const bool visible = !pill->isHidden();
    const bool global = m_host.GlobalMouseDriven && m_host.GlobalMouseDriven();
    if (visible && (!global || m_hintDirty)) {
        QElapsedTimer timer;
        timer.start();
        const QSize measured = Controls::LayoutMetrics::MeasureNow(pill);
        if (m_host.DiagnosticsEnabled && m_host.DiagnosticsEnabled())
            m_hintMeasures.Add(timer.nsecsElapsed());
        if (measured.width() > 0 && measured.height() > 0) {
            m_hintSize = QSizeF(measured);
            m_hintDirty = false;
        }
    }
    const QRectF rect = OverlayPlacement::HintPillRect(m_hintSize, height);
    const QPointF pointer = m_host.PointerPosition ? m_host.PointerPosition() : QPointF(-9999, -9999);
    const QRectF region = m_host.SelectionLayer->Region();
    const bool show = OverlayPlacement::HintPillVisible(rect, visible, pointer, region);
    if (show) {
        pill->setGeometry(OverlayPlacement::ToWholeDips(rect.topLeft()).x(),
                          OverlayPlacement::ToWholeDips(rect.topLeft()).y(), static_cast<int>(m_hintSize.width()),
                          static_cast<int>(m_hintSize.height()));
        pill->raise();
    }
    pill->setVisible(show);
}

Services::AnnotationToolValues CaptureOverlayChrome::CurrentToolValues() const
{
    Services::AnnotationToolValues values;
    values.Color = m_options->AnnotationColor();
    values.Thickness = m_e.StrokeThicknessOptions->SizeSlider()->Value();
    values.BrushLineStyle = m_options->BrushLineStyle();
    values.BrushOpacity = m_e.BrushOpacityOptions->OpacitySlider()->Value();
    values.BrushTaperStrength = m_e.SliderBrushTaper->Value();
    values.BrushSmoothing = m_e.SliderBrushSmoothing->Value();
    values.BrushMinWidthRatio = m_e.SliderBrushMinWidth->Value();
    values.ArrowStyle = m_options->ArrowStyle();
    values.ShapeKind = m_options->ShapeKind();
    values.ShapeLineStyle = m_options->ShapeLineStyle();
    values.BlurMode = m_options->BlurMode();
    values.BlurUiLevel = m_options->SelectedBlurUiLevel();
    values.SpotlightDarkness = m_e.SharedSpotlightOptions->DarknessSlider()->Value();
    values.SpotlightStrokeThickness = m_e.SharedSpotlightOptions->StrokeSlider()->Value();
    values.SpotlightCornerRadius = m_options->SelectedSpotlightCornerRadius();
    values.ShapeCornerRadius = m_options->SelectedShapeCornerRadius();
    values.ShapeFill = m_e.ShapeFillOptions->FillCheck()->isChecked();
    values.ShapeFillOpacity = m_e.ShapeFillOptions->FillSlider()->Value();
    return values;
}

void CaptureOverlayChrome::ApplyAnnotationDefaults(const Core::AppSettings& settings)
{
    Services::AnnotationToolValues values = CurrentToolValues();
    Services::AnnotationToolDefaults::Read(settings, values);
    m_options->SetAnnotationColor(values.Color);
    m_e.StrokeThicknessOptions->SizeSlider()->SetValue(values.Thickness);
    m_options->SetBrushLineStyle(values.BrushLineStyle);
    m_e.BrushOpacityOptions->OpacitySlider()->SetValue(values.BrushOpacity);
    m_e.SliderBrushTaper->SetValue(values.BrushTaperStrength);
    m_e.SliderBrushSmoothing->SetValue(values.BrushSmoothing);
    m_e.SliderBrushMinWidth->SetValue(values.BrushMinWidthRatio);
    m_options->SetArrowStyle(values.ArrowStyle);
    m_options->SetShapeKind(values.ShapeKind);
    m_options->SetShapeLineStyle(values.ShapeLineStyle);
    m_options->SetBlurMode(values.BlurMode);
    m_e.BlurIntensityOptions->IntensitySlider()->SetValue(values.BlurUiLevel);
    m_e.SharedSpotlightOptions->DarknessSlider()->SetValue(values.SpotlightDarkness);
    m_e.SharedSpotlightOptions->StrokeSlider()->SetValue(values.SpotlightStrokeThickness);
    m_options->SetSpotlightCornerRadius(values.SpotlightCornerRadius);
    m_options->SetShapeCornerRadius(values.ShapeCornerRadius);
    m_e.ShapeFillOptions->SetState(values.ShapeFill, values.ShapeFillOpacity);

    m_remembered = std::make_unique<Core::AppSettings>(settings);
    if (Controls::CounterOptionsControl* counter = m_options->ExistingCounterOptions())
        counter->ApplyDefaults(m_remembered.get());
    if (Controls::WatermarkOptionsControl* watermark = m_options->ExistingWatermarkOptions())
        watermark->ApplyDefaults(m_remembered.get());
    m_options->RebuildBrushProfile();
    m_options->UpdateMosaicModeVisuals();
}

void CaptureOverlayChrome::CaptureAnnotationDefaults(Core::AppSettings& settings)
{
    Services::AnnotationToolDefaults::Write(CurrentToolValues(), settings);
    settings.CaptureCornerRadius = m_effects.CornerRadius;
    settings.CaptureStrokeWidth = m_effects.StrokeWidth;
    settings.CaptureStrokeColor = static_cast<int>(m_effects.StrokeColor);
    settings.CaptureShadow = m_effects.Shadow;
    Services::AnnotationToolDefaults::WriteLastTool(m_activeTool, settings);
    // Options not created this capture keep the user's stored values.
    if (Controls::CounterOptionsControl* counter = m_options->ExistingCounterOptions())
        counter->CaptureDefaults(&settings);
    if (Controls::WatermarkOptionsControl* watermark = m_options->ExistingWatermarkOptions())
        watermark->CaptureDefaults(&settings);
}

void CaptureOverlayChrome::SyncCaptureEffectState(const Services::CaptureEffectState& state)
{
    const Core::FlagGuard guard(m_effectGuard);
    m_effects.CornerRadius = std::clamp(state.CornerRadius, 0, 50);
    m_effects.StrokeWidth = std::clamp(state.StrokeWidth, 0, 20);
    m_effects.Shadow = state.Shadow;
    m_e.ChkCaptureShadow->setChecked(state.Shadow);
    m_effects.StrokeColor = state.StrokeColor;
    m_e.StrokeColorSwatch->SetBackground(QColor::fromRgba(state.StrokeColor));
    RefreshCaptureEffectLabels();
}

void CaptureOverlayChrome::RefreshCaptureEffectLabels()
{
    m_e.TxtCaptureRadius->setText(QString::number(m_effects.CornerRadius));
    m_e.TxtCaptureStroke->setText(QString::number(m_effects.StrokeWidth));
    m_e.ChkCaptureShadow->setText(m_e.ChkCaptureShadow->isChecked() ? QStringLiteral("阴影 开")
                                                                    : QStringLiteral("阴影 关"));
}

void CaptureOverlayChrome::SetCaptureRadiusParam(int value)
{
    const int clamped = std::clamp(value, 0, 50);
    if (clamped == m_effects.CornerRadius)
        return;
    m_effects.CornerRadius = clamped;
    m_e.TxtCaptureRadius->setText(QString::number(clamped));
    if (!m_effectGuard)
        Raise(&Events::CaptureEffectChanged);
}

void CaptureOverlayChrome::SetCaptureStrokeParam(int value)
{
    const int clamped = std::clamp(value, 0, 20);
    if (clamped == m_effects.StrokeWidth)
        return;
    m_effects.StrokeWidth = clamped;
    m_e.TxtCaptureStroke->setText(QString::number(clamped));
    if (!m_effectGuard)
        Raise(&Events::CaptureEffectChanged);
}

void CaptureOverlayChrome::SetCaptureEffectHover(bool hover)
{
    if (hover == m_effectHover)
        return;
    m_effectHover = hover;
    Raise(&Events::CaptureEffectHoverChanged);
}

std::optional<Core::Capture::WatermarkConfig> CaptureOverlayChrome::CurrentWatermark() const
{
    Controls::WatermarkOptionsControl* options = m_options->ExistingWatermarkOptions();
    if (!m_watermarkOn || !options || !options->HasContent())
        return std::nullopt;
    return options->BuildConfig(m_options->AnnotationColor());
}

Services::AnnotationGestureSettings CaptureOverlayChrome::GetAnnotationGestureSettings(float arrowScale)
{
    Services::AnnotationGestureSettings::Fields fields;
    fields.Color = m_options->AnnotationColor();
    fields.Thickness = m_options->SelectedStrokeThickness();
    fields.Brush = m_options->Profile();
    fields.BrushLineStyle = m_options->BrushLineStyle();
    fields.ArrowStyle = m_options->ArrowStyle();
    fields.ArrowScale = arrowScale;
    fields.ShapeKind = m_options->ShapeKind();
    fields.ShapeLineStyle = m_options->ShapeLineStyle();
    fields.BlurMode = m_options->BlurMode();
    fields.BlurLevel = m_options->SelectedBlurUiLevel();
    fields.Darkness = m_options->SelectedSpotlightDarkness();
    fields.SpotlightKind = m_options->SpotlightKind();
    fields.SpotlightThickness = m_options->SelectedSpotlightStrokeThickness();
    fields.CornerRadius = Is(m_activeTool, "Rectangle") ? m_options->SelectedShapeCornerRadius()
                                                        : m_options->SelectedSpotlightCornerRadius();
    fields.ShapeFillOpacity = m_e.ShapeFillOptions->FillOpacity();
    fields.CounterRadius = m_options->SelectedCounterRadius();
    fields.Counter = m_options->CounterOptions()->Current();
    fields.EraserDiameter = static_cast<float>(m_options->EraserSize());
    fields.VelocityScale = 1;
    fields.EraserMode = EraserGestureMode::Rectangle;
    return Services::AnnotationGestureSettings(fields);
}

void CaptureOverlayChrome::SetUndoEnabled(bool enabled)
{
    m_e.BtnUndo->setEnabled(enabled);
}

bool CaptureOverlayChrome::IsUndoEnabled() const
{
    return m_e.BtnUndo->isEnabled();
}

bool CaptureOverlayChrome::ContainsWindowPoint(const QWidget* control, const QWidget* window, const QPointF& point)
{
    if (!control || !control->isVisible() || control->width() <= 0 || control->height() <= 0)
        return false;
    const QRectF bounds(QPointF(control->mapTo(window, QPoint(0, 0))), QSizeF(control->size()));
    // Edges included.
    return point.x() >= bounds.left() && point.x() <= bounds.right() && point.y() >= bounds.top() &&
           point.y() <= bounds.bottom();
}

bool CaptureOverlayChrome::IsOverlayPoint(const QPointF& position) const
{
    for (const QWidget* control :
         {static_cast<const QWidget*>(m_e.SelectionModeBar), static_cast<const QWidget*>(m_e.ActionBar),
          static_cast<const QWidget*>(m_e.ToolOptionsBar), static_cast<const QWidget*>(m_e.BrushLineStyleMenu),
          static_cast<const QWidget*>(m_e.BrushAdvancedMenu), static_cast<const QWidget*>(m_e.InfoPill),
          static_cast<const QWidget*>(m_e.GroupBar)}) {
        if (ContainsWindowPoint(control, m_host.Window, position))
            return true;
    }
    // The pills: only their visible capsules, not the whole host.
    for (const QWidget* pill :
         {static_cast<const QWidget*>(m_e.SpotlightRadiusPillHost), static_cast<const QWidget*>(m_e.CounterPillHost)}) {
        if (pill->isHidden())
            continue;
        const QRectF bounds = pill == m_e.SpotlightRadiusPillHost ? m_e.SpotlightRadiusPillHost->PillBounds()
                                                                  : m_e.CounterPillHost->PillBounds();
        const QPointF local = QPointF(pill->mapFrom(m_host.Window, position.toPoint()));
        if (bounds.contains(local))
            return true;
    }
    return false;
}

bool CaptureOverlayChrome::IsOverlayPointForWheel(const QPointF& position) const
{
    if (ContainsWindowPoint(m_e.TxtSelectionSize, m_host.Window, position))
        return false;
    return IsOverlayPoint(position);
}

bool CaptureOverlayChrome::IsOverlayHit(const QWidget* source) const
{
    for (const QWidget* widget = source; widget; widget = widget->parentWidget()) {
        if (widget == m_e.SelectionModeBar || widget == m_e.ActionBar || widget == m_e.ToolOptionsBar ||
            widget == m_e.BrushLineStyleMenu || widget == m_e.BrushAdvancedMenu || widget == m_e.InfoPill ||
            widget == m_e.GroupBar || widget == m_e.SpotlightRadiusPillHost || widget == m_e.CounterPillHost)
            return true;
    }
    return false;
}

bool CaptureOverlayChrome::IsOverlayHitForWheel(const QWidget* source) const
{
    for (const QWidget* widget = source; widget && widget != m_e.InfoPill; widget = widget->parentWidget()) {
        if (widget == m_e.TxtSelectionSize)
            return false;
    }
    return IsOverlayHit(source);
}

void CaptureOverlayChrome::ResetStats()
{
    m_dragPills = {};
    m_measures = {};
    m_hintMeasures = {};
}

bool CaptureOverlayChrome::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_e.InfoPill) {
        if (type == QEvent::Hide) {
            SetCaptureEffectHover(false);
            m_fine->Collapse();
        }
        return false;
    }
    if (type == QEvent::Enter && (watched == m_e.GroupStroke || watched == m_e.ChkCaptureShadow))
        SetCaptureEffectHover(true);
    else if (type == QEvent::Leave && (watched == m_e.GroupStroke || watched == m_e.ChkCaptureShadow))
        SetCaptureEffectHover(false);
    if ((type == QEvent::Enter || type == QEvent::Leave) && (watched == m_e.GroupRadius || watched == m_e.GroupStroke))
        FadeChip(static_cast<QWidget*>(watched), type == QEvent::Enter);
    if (type == QEvent::Wheel && (watched == m_e.GroupRadius || watched == m_e.GroupStroke)) {
        const int direction = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? 1 : -1;
        m_fine->Bump(watched == m_e.GroupRadius ? m_radiusSlot : m_strokeSlot, direction);
        return true;
    }
    return false;
}

} // namespace Ostrane::Windows
