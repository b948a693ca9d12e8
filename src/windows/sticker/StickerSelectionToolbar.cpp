#include "windows/sticker/StickerSelectionToolbar.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "themes/ToolbarStyleSheet.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerFloatPlacement.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerTextDecorations.h"
#include "windows/sticker/StickerTextRanges.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <tuple>

namespace Ostrane::Windows {

using Platform::UiDispatcher;

namespace {

const QString CopyIcon =
    QStringLiteral("M 4 11.5 A 1.5 1.5 0 0 1 5.5 10 H 12.5 A 1.5 1.5 0 0 1 14 11.5 V 18.5 A 1.5 1.5 0 0 1 12.5 20 "
                   "H 5.5 A 1.5 1.5 0 0 1 4 18.5 Z M 10 10 V 5.5 A 1.5 1.5 0 0 1 11.5 4 H 18.5 A 1.5 1.5 0 0 1 20 5.5 "
                   "V 12.5 A 1.5 1.5 0 0 1 18.5 14 H 14");
const QString HighlightIcon = QStringLiteral("M 4 4 H 20 M 4 12 H 20 M 4 20 H 20");
const QString HighlightFillIcon =
    QStringLiteral("M 4 4 H 20 M 20 4 V 20 M 6 16 H 18 A 2 2 0 0 1 18 20 H 6 A 2 2 0 0 1 6 16 Z");
const QString DashIcon = QStringLiteral("M 4 4 H 20 M 4 12 H 20 M 4 20 H 8.2 M 10.9 20 H 14.1 M 16.8 20 H 20");
const QString WaveIcon = QStringLiteral(
    "M 4 4 H 20 M 4 12 H 20 M 4 18 A 2 2 0 0 1 8 18 A 2 2 0 0 0 12 18 A 2 2 0 0 1 16 18 A 2 2 0 0 0 20 18");
const QString TranslateIcon =
    QStringLiteral("M 16 4 H 17 A 3 3 0 0 1 20 7 V 8 M 8 20 H 7 A 3 3 0 0 1 4 17 V 16 M 4 7 H 12 V 11 H 4 Z M 8 4 V 15 "
                   "M 16 10 L 12 20 M 16 10 L 20 20 M 14 15 H 18");

Controls::StyledPath* IconPath(const QString& markup, QWidget* parent, bool fill)
{
    auto* path = new Controls::StyledPath(parent);
    path->SetData(markup);
    QStringList classes{QStringLiteral("icon")};
    if (fill)
        classes << QStringLiteral("iconFill");
    path->setProperty(Controls::StyleClasses::PropertyName, classes);
    return path;
}

} // namespace

StickerSelectionToolbar::StickerSelectionToolbar(StickerWindow& sticker)
    : QWidget(&sticker)
    , m_sticker(sticker)
{
    setObjectName(QStringLiteral("SelectionToolbar"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new Controls::ContinuousBorder(this);
    Controls::StyleClasses::Set(bar, QStringLiteral("selectionFloatBar"));
    // The outer line and the plate take their look from the two classes.
    Themes::ToolbarStyleSheet::IncludeInto(bar);
    outer->addWidget(bar);
    auto* plate = new Controls::ContinuousBorder(bar);
    plate->setObjectName(QStringLiteral("SelectionToolbarPlate"));
    Controls::StyleClasses::Set(plate, QStringLiteral("selectionFloatBarPlate"));
    bar->SetChild(plate);
    auto* row = new QWidget(plate);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);
    rowLayout->setAlignment(Qt::AlignVCenter);
    plate->SetChild(row);

    const auto add = [&](const QString& tip, const QString& tag, const QStringList& icons) {
        auto* button = new Controls::StyledButton(row);
        Controls::StyleClasses::Set(button, QStringLiteral("toolIcon"));
        button->setToolTip(tip);
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("tag", tag);
        auto* icon = new QWidget(button);
        auto* stack = new QGridLayout(icon);
        stack->setContentsMargins(0, 0, 0, 0);
        for (qsizetype i = 0; i < icons.size(); ++i)
            stack->addWidget(IconPath(icons[i], icon, i > 0), 0, 0, Qt::AlignCenter);
        button->SetContent(icon);
        rowLayout->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    connect(add(QStringLiteral("复制选中文字 (Ctrl+C)"), {}, {CopyIcon}), &QAbstractButton::clicked, this,
            &StickerSelectionToolbar::OnCopyClick);
    for (const auto& [tip, kind, icons] :
         {std::tuple{u"荧光"_qs, u"hl"_qs, QStringList{HighlightIcon, HighlightFillIcon}},
          std::tuple{u"虚线"_qs, u"dash"_qs, QStringList{DashIcon}},
          std::tuple{u"波浪线"_qs, u"wave"_qs, QStringList{WaveIcon}}}) {
        connect(add(tip, kind, icons), &QAbstractButton::clicked, this, [this, kind] { OnMarkClick(kind); });
    }
    connect(add(QStringLiteral("翻译选中文字"), {}, {TranslateIcon}), &QAbstractButton::clicked, this,
            &StickerSelectionToolbar::OnTranslateClick);
    // The styles now reach every element under the bar.
    for (auto* styled : findChildren<Controls::StyledButton*>())
        styled->RefreshStyle();
    for (auto* path : findChildren<Controls::StyledPath*>())
        path->RefreshStyle();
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
    if (!Core::AppSettings::Current()->StickerSelectionToolbar || m_sticker.IsAnnotating() ||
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
