#include "windows/sticker/StickerSelectionToolbar.h"

#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerFloatPlacement.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerTextDecorations.h"
#include "windows/sticker/StickerTextRanges.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace Ostrane::Windows {

using Platform::UiDispatcher;

StickerSelectionToolbar::StickerSelectionToolbar(StickerWindow& sticker)
    : QWidget(&sticker)
    , m_sticker(sticker)
{
    setObjectName(QStringLiteral("SelectionToolbar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#SelectionToolbar{background:#F7F7F8;border:1px solid #D0D0D5;border-radius:8px}"
                                 "QToolButton{border:none;padding:3px 6px}QToolButton:hover{background:#E6E6EA}"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
    const auto add = [&](const QString& label, const QString& tip, const QString& tag) {
        auto* button = new QToolButton(this);
        button->setText(label);
        button->setToolTip(tip);
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("tag", tag);
        row->addWidget(button);
        return button;
    };
    connect(add(QStringLiteral("复制"), QStringLiteral("复制选中文字 (Ctrl+C)"), {}), &QToolButton::clicked, this,
            &StickerSelectionToolbar::OnCopyClick);
    for (const auto& [label, kind] :
         {std::pair{u"荧光"_qs, u"hl"_qs}, std::pair{u"虚线"_qs, u"dash"_qs}, std::pair{u"波浪线"_qs, u"wave"_qs}}) {
        connect(add(label, label, kind), &QToolButton::clicked, this, [this, kind] { OnMarkClick(kind); });
    }
    connect(add(QStringLiteral("翻译"), QStringLiteral("翻译选中文字"), {}), &QToolButton::clicked, this,
            &StickerSelectionToolbar::OnTranslateClick);
    hide();
}

void StickerSelectionToolbar::ScheduleUpdate()
{
    if (m_sticker.IsClosed())
        return;
    const QPointer<StickerSelectionToolbar> self(this);
    UiDispatcher::Post(UiDispatcher::Priority::Background, [self] {
        if (self)
            self->UpdatePosition();
    });
}

void StickerSelectionToolbar::HideToolbar()
{
    if (!m_shown)
        return;
    m_shown = false;
    hide();
}

void StickerSelectionToolbar::UpdatePosition()
{
    if (m_sticker.IsClosed())
        return;
    StickerTextSelectionController& selection = m_sticker.TextSelection();
    if (!Core::AppSettings::Load()->StickerSelectionToolbar || m_sticker.IsAnnotating() ||
        m_sticker.IsThumbnailMode() || m_sticker.IsClickThrough() || m_sticker.IsLocked()) {
        selection.Decorations().HideTranslateBubble();
        HideToolbar();
        return;
    }
    const StickerTextRanges blocks(m_sticker);
    const QList<StickerSelRange> ranges = blocks.CollectLiveSelectionRanges();
    QList<QRectF> rects;
    if (!ranges.isEmpty()) {
        for (const StickerSelRange& range : ranges) {
            if (const std::optional<StickerTextBlockRef> block = blocks.GetBlockByIndex(range.BlockIndex))
                rects.append(blocks.GetRectsInRoot(*block, range.Start, range.Length));
        }
        if (rects.isEmpty())
            return; // the layout is not ready: the toolbar stays as it is
        m_ranges = ranges;
        m_wordIndices.clear();
        m_wordText.clear();
        selection.RefreshClearMarksMenuItem();
        PlaceAndShow(rects);
        return;
    }
    const QList<int> ordered = selection.Words().OrderedIndices(selection.SelectedWordIndices());
    if (ordered.isEmpty()) {
        HideToolbar();
        return;
    }
    const StickerLayer* canvas = m_sticker.Layer(u"StickerCanvas"_qs);
    const QPointF canvasOrigin = canvas ? canvas->Geometry.topLeft() : QPointF();
    for (const QRectF& run : selection.SelectionHighlightRects())
        rects.append(run.translated(canvasOrigin));
    if (rects.isEmpty())
        return;
    m_ranges.clear();
    m_wordIndices = ordered;
    m_wordText = selection.Words().TextOf(selection.SelectedWordIndices());
    selection.RefreshClearMarksMenuItem();
    PlaceAndShow(rects);
}

void StickerSelectionToolbar::PlaceAndShow(const QList<QRectF>& rects)
{
    const double margin = StickerContentView::RootMargin;
    const QSizeF root(m_sticker.width() - 2 * margin, m_sticker.height() - 2 * margin);
    setMaximumWidth(static_cast<int>(StickerFloatPlacement::ToolbarMaxWidth(root.width())));
    adjustSize();
    const std::optional<QPointF> at = StickerFloatPlacement::PlaceSelectionToolbar(rects, root, QSizeF(size()));
    if (!at)
        return;
    move((*at + QPointF(margin, margin)).toPoint());
    raise();
    show();
    m_shown = true;
}

QList<int> StickerSelectionToolbar::ResolveWordIndicesForAction()
{
    StickerTextSelectionController& selection = m_sticker.TextSelection();
    return StickerFloatPlacement::ResolveWordIndicesForAction(selection.SelectedWordIndices(), m_wordIndices,
                                                              selection.Words());
}

QList<StickerSelRange> StickerSelectionToolbar::ResolveRangesForAction() const
{
    return StickerTextRanges(m_sticker).ResolveRangesForAction(m_ranges);
}

void StickerSelectionToolbar::OnCopyClick()
{
    m_sticker.TextSelection().CopySelectedText();
}

void StickerSelectionToolbar::OnMarkClick(const QString& kind)
{
    StickerTextSelectionController& selection = m_sticker.TextSelection();
    const QList<int> words = ResolveWordIndicesForAction();
    if (words.isEmpty()) {
        if (!selection.Decorations().ApplyBlockMarks(kind, ResolveRangesForAction()))
            StickerToastWindow::ShowAtTop(QStringLiteral("选区已失效，请重新划选文字"));
        return;
    }
    if (selection.Marks().ApplyWordMark(kind, words, selection.Words()) == StickerTextMarks::Toggle::Invalid) {
        StickerToastWindow::ShowAtTop(QStringLiteral("选区已失效，请重新划选文字"));
        return;
    }
    selection.Decorations().RedrawTextDecorations();
    selection.RetainWordMarkLayer();
    selection.RefreshClearMarksMenuItem();
}

void StickerSelectionToolbar::OnTranslateClick()
{
    const Core::TranslationConfig config = Core::AppSettings::Load()->ToTranslationConfig();
    if (!config.IsValid()) {
        StickerToastWindow::ShowAtTop(QStringLiteral("请先在设置中配置翻译服务 API 密钥"));
        return;
    }
    StickerTextSelectionController& selection = m_sticker.TextSelection();
    const QList<int> words = ResolveWordIndicesForAction();
    const QList<StickerSelRange> ranges = words.isEmpty() ? ResolveRangesForAction() : QList<StickerSelRange>();
    const QString text = StickerFloatPlacement::GetSelectedTextForAction(
        selection.SelectedWordIndices(), m_wordIndices, m_wordText, StickerTextRanges::RangeTexts(ranges),
        m_sticker.SelectedText().value_or(QString()), selection.Words());
    if (!selection.Decorations().TranslateSelection(words, ranges, text, config)) {
        StickerToastWindow::ShowAtTop(QStringLiteral("选区已失效，请重新划选文字"));
        return;
    }
    // Clicks on the toolbar schedule no update of it, so it stays hidden
    // under the opening bubble until the next selection.
    HideToolbar();
}

} // namespace Ostrane::Windows
