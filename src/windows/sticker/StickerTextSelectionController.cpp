#include "windows/sticker/StickerTextSelectionController.h"

#include "controls/markdown/SelectableMarkdownTextBlock.h"

#include "base/logging/AppLogger.h"
#include "core/statistics/UsageStatistics.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/capture/CaptureSession.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerOcrPrewarmQueue.h"
#include "windows/sticker/StickerSelectionToolbar.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerTextDecorations.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::Capture::OcrWordRegion;
using Platform::UiDispatcher;

namespace {

void ToastAtTopCore(const QString& text)
{
    StickerToastWindow::ShowAtTopCore(text, true);
}

QString ErrorText(const std::exception& exception)
{
    return QString::fromUtf8(exception.what());
}

} // namespace

StickerTextSelectionController::StickerTextSelectionController(StickerWindow& sticker)
    : m_sticker(sticker)
    , m_toolbar(new StickerSelectionToolbar(sticker))
    , m_decorations(new StickerTextDecorations(sticker, *this))
{
    if (StickerLayer* canvas = m_sticker.Layer(u"StickerCanvas"_qs))
        canvas->Paint = [this](QPainter& painter, const StickerLayer& layer) { PaintCanvas(painter, layer); };
}

StickerTextSelectionController::~StickerTextSelectionController()
{
    // The decorations read this controller: they go first.
    delete m_decorations;
}

StickerWordModel& StickerTextSelectionController::Words()
{
    SyncScales();
    return m_words;
}

bool StickerTextSelectionController::IsTextSelectable() const
{
    return m_sticker.m_textSelectable;
}

void StickerTextSelectionController::SyncScales()
{
    // A canvas's characters are in board px: its scale counts as 1.
    m_words.SetScales(m_sticker.m_canvasMode ? 1.0 : m_sticker.Scale(), m_sticker.SafeScaling());
}

bool StickerTextSelectionController::HasSource() const
{
    return !m_sticker.m_sourceImage.isNull();
}

QPointF StickerTextSelectionController::ToCanvas(const QPointF& windowDip) const
{
    const StickerLayer* canvas = m_sticker.Layer(u"StickerCanvas"_qs);
    const QPointF origin = canvas ? canvas->Geometry.topLeft() + canvas->Translate : QPointF();
    return windowDip - QPointF(StickerContentView::RootMargin, StickerContentView::RootMargin) - origin;
}

QFuture<QList<OcrWordRegion>> StickerTextSelectionController::RecognizeWordRegionsAsync()
{
    if (!HasSource())
        return QtFuture::makeReadyFuture(QList<OcrWordRegion>());
    if (m_sticker.m_canvasMode)
        return m_sticker.Canvas().RecognizeCanvasWordsAsync();
    // The engine shares the pixels: a later edit detaches the sticker's picture
    // or replaces it, so a queued run still reads the picture it was given.
    return Services::CaptureSession::GetSharedOcrService()->ExtractTextRegionsAsync(m_sticker.m_sourceImage);
}

void StickerTextSelectionController::PreWarmStickerOcr()
{
    if (IsTextSelectable() || m_words.WordRegions())
        return;
    const QPointer<StickerWindow> self(&m_sticker);
    UiDispatcher::Post(UiDispatcher::Priority::Background, [this, self] {
        StickerOcrPrewarmQueue::Enqueue([this, self]() -> std::optional<QFuture<void>> {
            const StickerLayer* image = self ? self->Layer(u"StickerImage"_qs) : nullptr;
            if (!self || self->IsClosingOrClosed() || !HasSource() || !image || !image->Visible)
                return std::nullopt;
            const int generation = m_generation;
            return RecognizeWordRegionsAsync().then(
                QCoreApplication::instance(), [this, self, generation](const QFuture<QList<OcrWordRegion>>& done) {
                    QList<OcrWordRegion> words;
                    try {
                        words = done.result();
                    } catch (const std::exception& exception) {
                        AppLogger::Warn(QStringLiteral("StickerWindow: 贴图 OCR 预热失败: ") + ErrorText(exception));
                        return;
                    }
                    if (!self || self->IsClosingOrClosed() || generation != m_generation || m_words.WordRegions())
                        return;
                    m_words.SetRegions(words);
                    if (!words.isEmpty())
                        self->m_text = StickerWordModel::BuildTextFromWordRegions(words);
                });
        });
    });
}

void StickerTextSelectionController::OnSelectableTextClick()
{
    if (!IsTextSelectable())
        m_sticker.FinalizeAnnotationForGeometryChange(QStringLiteral("文本可选择"));
    SetTextSelectable(!IsTextSelectable());
}

void StickerTextSelectionController::SetTextSelectable(bool on)
{
    m_sticker.m_textSelectable = on;
    m_altQuickSelect = false;
    m_toolbar->HideToolbar();
    m_sticker.m_selectedText.reset();
    m_sticker.UpdateSelectableTextMenuItem();
    const StickerLayer* image = m_sticker.Layer(u"StickerImage"_qs);
    const bool imageShown = (image && image->Visible) || m_sticker.m_canvasMode;
    if (!on) {
        m_selecting = false;
        m_anchor = -1;
        m_selected.clear();
        m_boxes.clear();
        if (StickerTextBlock* block = m_sticker.TextBlock())
            block->ClearSelection();
        ClearWordOverlay();
        RetainWordMarkLayer();
        return;
    }
    if (!imageShown)
        return; // text stickers select natively in their text control
    if (!m_words.WordRegions()) {
        ToastAtTopCore(QStringLiteral("识别文本..."));
        const QPointer<StickerWindow> self(&m_sticker);
        UiDispatcher::Post(UiDispatcher::Priority::Default, [this, self] {
            if (self)
                StartPersistentRecognition();
        });
        return;
    }
    if (m_words.WordRegions()->isEmpty()) {
        ToastAtTopCore(QStringLiteral("未识别到文本"));
        m_sticker.m_textSelectable = false;
        m_sticker.UpdateSelectableTextMenuItem();
        return;
    }
    m_selected.clear();
    BuildWordOverlay();
    ShowCanvas(true);
    ToastAtTopCore(QStringLiteral("请拖选要复制的文本"));
}

void StickerTextSelectionController::StartPersistentRecognition()
{
    const auto turnOff = [this] {
        m_sticker.m_textSelectable = false;
        m_sticker.UpdateSelectableTextMenuItem();
    };
    if (!HasSource()) {
        ToastAtTopCore(QStringLiteral("该贴图不支持提取文本"));
        turnOff();
        return;
    }
    const QPointer<StickerWindow> self(&m_sticker);
    const int generation = m_generation;
    RecognizeWordRegionsAsync()
        .then(self,
              [this, self, generation, turnOff](const QList<OcrWordRegion>& words) {
                  if (!self || self->IsClosingOrClosed() || generation != m_generation || !IsTextSelectable())
                      return;
                  m_words.SetRegions(words);
                  if (words.isEmpty()) {
                      ToastAtTopCore(QStringLiteral("未识别到文本"));
                      turnOff();
                      return;
                  }
                  Core::UsageStatistics::RecordOcr();
                  self->m_text = StickerWordModel::BuildTextFromWordRegions(words);
                  m_selected.clear();
                  BuildWordOverlay();
                  ShowCanvas(true);
                  ToastAtTopCore(QStringLiteral("请拖选要复制的文本"));
              })
        .onFailed(self, [self, turnOff](const std::exception& exception) {
            AppLogger::Error(QStringLiteral("StickerWindow: OCR 识别开启失败"), exception);
            StickerToastWindow::ShowAtTop(QStringLiteral("OCR 识别失败"));
            if (self)
                turnOff();
        });
}

void StickerTextSelectionController::BeginAltQuickSelect(const QPointF& windowDip, int clickCount)
{
    m_altQuickSelect = true;
    m_sticker.setCursor(Qt::IBeamCursor);
    if (m_words.WordRegions() && m_words.WordRegions()->isEmpty()) {
        ToastAtTopCore(QStringLiteral("未识别到文本"));
        EndAltQuickSelect();
        return;
    }
    const QPointF point = ToCanvas(windowDip);
    m_altStart = m_altLast = point;
    if (m_words.HasCharacters()) {
        BuildWordOverlay();
        ShowCanvas(true);
        if (clickCount > 1 && SelectWholeLineAt(point))
            return;
        TryAnchorAltSelectionAt(point);
        return;
    }
    ToastAtTopCore(QStringLiteral("识别文本..."));
    m_selecting = true;
    m_anchor = -1;
    ClearSelection();
    const QPointer<StickerWindow> self(&m_sticker);
    UiDispatcher::Post(UiDispatcher::Priority::Default, [this, self] {
        if (self)
            StartAltRecognition();
    });
}

void StickerTextSelectionController::StartAltRecognition()
{
    const QPointer<StickerWindow> self(&m_sticker);
    const int generation = m_generation;
    RecognizeWordRegionsAsync()
        .then(self,
              [this, self, generation](const QList<OcrWordRegion>& words) {
                  if (!self || self->IsClosingOrClosed() || generation != m_generation)
                      return;
                  m_words.SetRegions(words);
                  if (words.isEmpty()) {
                      ToastAtTopCore(QStringLiteral("未识别到文本"));
                      EndAltQuickSelect();
                      return;
                  }
                  Core::UsageStatistics::RecordOcr();
                  self->m_text = StickerWordModel::BuildTextFromWordRegions(words);
                  m_selected.clear();
                  BuildWordOverlay();
                  ShowCanvas(true);
                  if (m_selecting && m_altQuickSelect) {
                      // The drag made while recognising shows at once.
                      if (TryAnchorAltSelectionAt(m_altStart))
                          UpdateSelectionTo(m_altLast);
                  } else {
                      ToastAtTopCore(QStringLiteral("已识别文本，按住 Alt 拖选"));
                      EndAltQuickSelect();
                  }
              })
        .onFailed(self, [this, self](const std::exception& exception) {
            AppLogger::Error(QStringLiteral("StickerWindow: Alt 快速选词 OCR 失败"), exception);
            StickerToastWindow::ShowAtTop(QStringLiteral("OCR 识别失败"));
            if (self)
                EndAltQuickSelect();
        });
}

bool StickerTextSelectionController::WordHitAt(const QPointF& windowDip)
{
    const StickerLayer* canvas = m_sticker.Layer(u"StickerCanvas"_qs);
    return IsTextSelectable() && m_words.HasCharacters() && canvas && canvas->Visible && canvas->HitTestVisible &&
           Words().FindWordIndexAt(ToCanvas(windowDip)) >= 0;
}

bool StickerTextSelectionController::OnPress(const QPointF& windowDip)
{
    const int word = WordHitAt(windowDip) ? Words().FindWordIndexAt(ToCanvas(windowDip)) : -1;
    if (!m_selected.isEmpty())
        ClearSelection();
    if (word < 0)
        return false;
    m_selecting = true;
    m_anchor = word;
    return true;
}

bool StickerTextSelectionController::OnMove(const QPointF& windowDip)
{
    if (!m_selecting)
        return false;
    const QPointF point = ToCanvas(windowDip);
    if (m_words.HasCharacters())
        UpdateSelectionTo(point);
    else if (m_altQuickSelect)
        m_altLast = point;
    return true;
}

void StickerTextSelectionController::OnRelease()
{
    m_selecting = false;
    m_blankAnchor = false;
    if (!m_selected.isEmpty())
        m_toolbar->ScheduleUpdate();
}

bool StickerTextSelectionController::IsInToolbar(const QWidget* widget) const
{
    return widget &&
           (widget == m_toolbar || m_toolbar->isAncestorOf(widget) || m_decorations->IsInTranslateElements(widget));
}

StickerTextSelectionController::TextSnapshotScope StickerTextSelectionController::BeginTextSnapshot()
{
    TextSnapshotScope scope;
    QList<QWidget*> floating = m_decorations->FloatWidgets();
    floating.append(m_toolbar);
    for (QWidget* widget : floating) {
        if (widget && widget->isVisible()) {
            widget->hide();
            scope.Hidden.append(widget);
        }
    }
    QList<Controls::SelectableDocumentBlock*> blocks{m_sticker.TextBlock()};
    if (m_sticker.MarkdownViewer())
        blocks.append(m_sticker.MarkdownViewer()->TextBlocks());
    for (Controls::SelectableDocumentBlock* block : blocks) {
        if (block) {
            block->SetSelectionPainted(false);
            scope.Blocks.append(block);
        }
    }
    return scope;
}

void StickerTextSelectionController::EndTextSnapshot(const TextSnapshotScope& scope)
{
    for (const QPointer<QWidget>& widget : scope.Hidden) {
        if (widget)
            widget->show();
    }
    for (const QPointer<Controls::SelectableDocumentBlock>& block : scope.Blocks) {
        if (block)
            block->SetSelectionPainted(true);
    }
}

void StickerTextSelectionController::RefreshTextSnapshot()
{
    const StickerLayer* box = m_sticker.Layer(u"TextViewbox"_qs);
    if (m_sticker.IsClosed() || !box || !box->Visible)
        return;
    m_sticker.RefreshTextStickerSnapshotAfterReflow();
}

void StickerTextSelectionController::HideFloatElements()
{
    m_toolbar->HideToolbar();
    m_decorations->HideTranslateBubble();
}

void StickerTextSelectionController::EndAltQuickSelect()
{
    m_altQuickSelect = false;
    m_selecting = false;
    m_blankAnchor = false;
    m_anchor = -1;
    if (!m_selected.isEmpty())
        ClearSelection();
    ClearWordOverlay();
    RetainWordMarkLayer();
    m_sticker.unsetCursor();
}

bool StickerTextSelectionController::TryAnchorAltSelectionAt(const QPointF& point)
{
    const int word = Words().FindWordIndexAt(point);
    if (word >= 0) {
        m_selected.clear();
        m_anchor = word;
        m_selecting = true;
        m_blankAnchor = false;
        UpdateSelectionTo(point);
        return true;
    }
    if (TryBeginBlankAnchorAt(point))
        return true;
    m_selecting = false;
    m_anchor = -1;
    if (!m_selected.isEmpty())
        ClearSelection();
    return false;
}

bool StickerTextSelectionController::TryBeginBlankAnchorAt(const QPointF& point)
{
    const int anchor = Words().FindBlankAnchorIndexAt(point);
    if (anchor < 0)
        return false;
    if (!m_selected.isEmpty())
        ClearSelection();
    m_anchor = anchor;
    m_selecting = true;
    m_blankAnchor = true;
    m_blankAnchorPoint = point;
    return true;
}

bool StickerTextSelectionController::SelectWholeLineAt(const QPointF& point)
{
    const auto [x, y] = Words().CanvasToOcrPx(point);
    const std::optional<WordLineBand> band = m_words.ClaimWordLineAt(x, y);
    if (!band || band->WordIndices.isEmpty())
        return false;
    m_selected = QSet<int>(band->WordIndices.cbegin(), band->WordIndices.cend());
    m_anchor = band->WordIndices.first();
    m_selecting = true;
    ApplyWordSelection();
    AppLogger::Info(QStringLiteral("StickerWindow: Alt+双击选中整行（行 ") + QString::number(band->LineIndex) +
                    QStringLiteral("，") + QString::number(band->WordIndices.size()) + QStringLiteral(" 字）"));
    return true;
}

void StickerTextSelectionController::UpdateSelectionTo(const QPointF& point)
{
    if (!m_words.WordRegions() || m_anchor < 0)
        return;
    if (m_blankAnchor) {
        if (point == m_blankAnchorPoint)
            return;
        m_blankAnchor = false;
    }
    const int word = Words().FindWordIndexAt(point);
    if (word < 0)
        return;
    const QSet<int> range = m_words.RangeBetween(m_anchor, word);
    if (range.isEmpty())
        return;
    if (range != m_selected)
        m_selected = range;
    ApplyWordSelection();
}

void StickerTextSelectionController::ClearSelection()
{
    m_toolbar->HideToolbar();
    m_selected.clear();
    ApplyWordSelection();
}

void StickerTextSelectionController::ApplyWordSelection()
{
    Repaint();
}

QList<QRectF> StickerTextSelectionController::SelectionHighlightRects()
{
    return m_selected.isEmpty() ? QList<QRectF>() : Words().HighlightRuns(m_selected);
}

bool StickerTextSelectionController::CopySelectedText()
{
    QString text;
    if (m_words.HasCharacters() && !m_selected.isEmpty()) {
        text = m_words.TextOf(m_selected);
        if (text.trimmed().isEmpty())
            return true;
    } else {
        text = m_sticker.TextBlockSelectionText();
        if (text.isEmpty())
            return false;
    }
    try {
        Core::ClipboardService::SetText(text);
        ToastAtTopCore(QStringLiteral("已复制 %1 个字符").arg(text.size()));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("StickerWindow: 复制选中文本失败: ") + ErrorText(exception));
    }
    return true;
}

void StickerTextSelectionController::BuildWordOverlay()
{
    ClearWordOverlay();
    if (!m_words.WordRegions() || !m_sticker.Layer(u"StickerCanvas"_qs))
        return;
    m_boxes = Words().WordBoxes();
    m_words.RebuildWordLineBands();
    ApplyWordSelection();
}

void StickerTextSelectionController::ClearWordOverlay()
{
    m_boxes.clear();
    Repaint();
}

void StickerTextSelectionController::ShowCanvas(bool hitTestable)
{
    if (StickerLayer* canvas = m_sticker.Layer(u"StickerCanvas"_qs)) {
        canvas->Visible = true;
        canvas->HitTestVisible = hitTestable;
    }
    Repaint();
}

void StickerTextSelectionController::RetainWordMarkLayer()
{
    StickerLayer* canvas = m_sticker.Layer(u"StickerCanvas"_qs);
    const StickerLayer* image = m_sticker.Layer(u"StickerImage"_qs);
    if (m_sticker.IsClosed() || !canvas || !image || (!image->Visible && !m_sticker.m_canvasMode))
        return;
    const bool selecting = IsTextSelectable() || m_altQuickSelect;
    canvas->Visible = selecting || m_marks.HasWordMarks() || m_decorations->HasWordTransMarks();
    canvas->HitTestVisible = selecting;
    Repaint();
}

void StickerTextSelectionController::OnImageReplaced()
{
    ++m_generation;
    m_words.SetRegions(std::nullopt);
    m_selected.clear();
    m_anchor = -1;
    m_selecting = false;
    ClearWordOverlay();
    m_decorations->DropWordTransMarksForNewPicture();
    m_marks.DropWordMarksForNewPicture();
    RetainWordMarkLayer();
}

void StickerTextSelectionController::OnCanvasTextInvalidated(bool keepMarks)
{
    ++m_generation;
    m_words.SetRegions(std::nullopt);
    m_sticker.m_text.reset();
    m_selected.clear();
    m_anchor = -1;
    m_selecting = false;
    m_blankAnchor = false;
    m_altQuickSelect = false;
    HideFloatElements();
    ClearWordOverlay();
    if (!keepMarks) {
        m_decorations->DropWordTransMarksForNewPicture();
        m_marks.DropWordMarksForNewPicture();
    }
    m_words.RebuildWordLineBands();
}

void StickerTextSelectionController::SetCanvasWords(std::optional<QList<OcrWordRegion>> words)
{
    SyncScales();
    const bool known = words.has_value();
    if (known)
        m_sticker.m_text = StickerWordModel::BuildTextFromWordRegions(*words);
    else
        m_sticker.m_text.reset();
    m_words.SetRegions(std::move(words));
    m_words.RebuildWordLineBands();
    if (known) {
        m_marks.RecomputeWordRuns(m_words);
        for (const auto& mark : m_decorations->TranslationMarks().TransMarks()) {
            if (mark->WordIndices)
                mark->WordRuns =
                    m_words.RunsInOcrPixels(QSet<int>(mark->WordIndices->cbegin(), mark->WordIndices->cend()));
        }
        if (IsTextSelectable() || m_altQuickSelect)
            BuildWordOverlay();
    }
    Repaint();
    m_decorations->RedrawTextDecorations();
    // The toolbar follows the characters it stands under.
    m_toolbar->ScheduleUpdate();
}

void StickerTextSelectionController::OnClosed()
{
    m_decorations->DisposeTranslateMarks();
    ++m_generation;
    m_words.SetRegions(std::nullopt);
    m_selected.clear();
    m_boxes.clear();
}

void StickerTextSelectionController::OnClearMarksClick()
{
    if (m_marks.SelMarks().isEmpty())
        return;
    m_marks.Clear();
    Repaint();
    m_decorations->RedrawTextDecorations();
    RefreshTextSnapshot();
    RetainWordMarkLayer();
    RefreshClearMarksMenuItem();
    StickerToastWindow::ShowAtTop(QStringLiteral("已清除划词标注"));
}

void StickerTextSelectionController::RefreshClearMarksMenuItem()
{
    if (QAction* item = m_sticker.MenuItem(u"MenuClearSelectionMarks"_qs))
        item->setVisible(!m_marks.SelMarks().isEmpty());
}

bool StickerTextSelectionController::HasImageSelectionMarks() const
{
    // A canvas's board carries the marks of its pictures.
    const StickerLayer* image = m_sticker.Layer(u"StickerImage"_qs);
    return (m_sticker.m_canvasMode || (image && image->Visible)) && m_marks.HasImageSelectionMarks();
}

void StickerTextSelectionController::BakeImageSelectionMarks(QImage& bitmap) const
{
    if (!HasImageSelectionMarks())
        return;
    const MarkColours colours = ThemeMarkColours();
    m_marks.BakeImageSelectionMarks(bitmap, colours.Highlight, colours.Danger);
}

StickerTextSelectionController::MarkColours StickerTextSelectionController::ThemeMarkColours() const
{
    const Themes::ThemeResolver& themes = Themes::ThemeResolver::Instance();
    return {themes.ResolveColor(&m_sticker, u"OztMarkHlColor"_qs)
                .value_or(QColor::fromRgba(StickerTextMarks::FallbackHighlight)),
            themes.ResolveColor(&m_sticker, u"OztDangerColor"_qs)
                .value_or(QColor::fromRgba(StickerTextMarks::FallbackDanger))};
}

void StickerTextSelectionController::Repaint()
{
    m_sticker.update();
    for (QWidget* child : m_sticker.findChildren<StickerContentView*>())
        child->update();
}

void StickerTextSelectionController::PaintCanvas(QPainter& painter, const StickerLayer& layer)
{
    painter.save();
    painter.translate(layer.Geometry.topLeft());
    SyncScales();
    for (const QRectF& rect : SelectionHighlightRects())
        painter.fillRect(rect, QColor::fromRgba(HighlightColour));
    const MarkColours colours = ThemeMarkColours();
    for (const StickerSelMark& mark : m_marks.SelMarks()) {
        if (!mark.WordIndices || !mark.WordRuns || !StickerTextMarks::IsWordMarkStillValid(mark, m_words))
            continue;
        for (const QRectF& run : *mark.WordRuns)
            StickerTextMarks::PaintMarkShape(painter, mark.Kind, m_words.OcrToDip(run), colours.Highlight,
                                             colours.Danger);
    }
    m_decorations->PaintWordTranslationUnderlines(painter);
    painter.restore();
}

} // namespace Ostrane::Windows
