#include "controls/markdown/SelectableMarkdownTextBlock.h"

#include "base/logging/AppLogger.h"
#include "controls/markdown/MarkdownBorder.h"
#include "controls/markdown/MarkdownInlineEngine.h"
#include "controls/markdown/MarkdownRenderContext.h"
#include "controls/markdown/MarkdownViewScale.h"
#include "controls/text/CrossBlockSelectionController.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "core/net/HttpClient.h"
#include "themes/ThemeResolver.h"

#include <QDesktopServices>
#include <QLayout>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Ostrane::Controls {

using Core::AppLogger;

namespace {

// Whatever it is, the natural width a block control asks for.
double NaturalWidthOf(const QWidget* control)
{
    return std::max(0, control->sizeHint().width());
}

// A block may go while its own event is delivered (a link subscriber sets
// new Markdown): it leaves the control now and is deleted later.
void Discard(QWidget* control)
{
    if (!control)
        return;
    control->hide();
    control->setParent(nullptr);
    control->deleteLater();
}

double HeightAt(const QWidget* control, int width)
{
    return control->hasHeightForWidth() ? control->heightForWidth(width) : control->sizeHint().height();
}

} // namespace

SelectableMarkdownTextBlock::SelectableMarkdownTextBlock(QWidget* parent)
    : QWidget(parent)
    , m_codeFontFamily(QString::fromLatin1(MarkdownRenderContext::DefaultCodeFontFamily))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
    m_selection = new CrossBlockSelectionController(this, [this] { return TextBlocks(); });
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (!m_themeOverride)
            RebuildAll();
    });
}

QList<SelectableDocumentBlock*> SelectableMarkdownTextBlock::TextBlocks() const
{
    QList<SelectableDocumentBlock*> blocks;
    for (const QPointer<QWidget>& child : m_children)
        blocks.append(EnumerateTextBlocks(child));
    return blocks;
}

QList<SelectableDocumentBlock*> SelectableMarkdownTextBlock::EnumerateTextBlocks(QWidget* root)
{
    QList<SelectableDocumentBlock*> blocks;
    if (!root)
        return blocks;
    if (auto* text = qobject_cast<SelectableDocumentBlock*>(root)) {
        if (text->IsSelectable())
            blocks.append(text);
        return blocks;
    }
    if (auto* markdown = qobject_cast<SelectableMarkdownTextBlock*>(root))
        return markdown->TextBlocks();
    const std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* widget = item->widget())
                blocks.append(EnumerateTextBlocks(widget));
            else if (QLayout* inner = item->layout())
                walk(inner);
        }
    };
    if (QLayout* layout = root->layout())
        walk(layout);
    return blocks;
}

void SelectableMarkdownTextBlock::ApplySelectionBrushToAll()
{
    m_selection->SetSelectionBrush(m_selectionBrush);
    m_selection->ApplySelectionBrushToAll();
    if (!m_selectionBrush)
        return;
    for (SelectableDocumentBlock* block : TextBlocks())
        block->SetSelectionBrush(*m_selectionBrush);
}

void SelectableMarkdownTextBlock::SetSelectionBrush(const std::optional<QColor>& brush)
{
    m_selectionBrush = brush;
    ApplySelectionBrushToAll();
}

QString SelectableMarkdownTextBlock::SelectedText() const
{
    QStringList parts;
    for (const SelectableDocumentBlock* block : TextBlocks()) {
        if (const QString part = block->SelectedText(); !part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("\r\n"));
}

bool SelectableMarkdownTextBlock::HasSelection() const
{
    const QList<SelectableDocumentBlock*> blocks = TextBlocks();
    return std::any_of(blocks.cbegin(), blocks.cend(), [](const auto* block) { return block->HasSelection(); });
}

void SelectableMarkdownTextBlock::ClearSelection()
{
    for (SelectableDocumentBlock* block : TextBlocks())
        block->SetSelection(block->SelectionStart(), block->SelectionStart());
}

void SelectableMarkdownTextBlock::SetSelectionPainted(bool painted)
{
    for (SelectableDocumentBlock* block : TextBlocks())
        block->SetSelectionPainted(painted);
}

bool SelectableMarkdownTextBlock::IsDarkTheme() const
{
    if (m_themeOverride)
        return *m_themeOverride == Themes::ThemeVariant::Dark;
    return Themes::ThemeResolver::Instance().VariantOf(this) == Themes::ThemeVariant::Dark;
}

void SelectableMarkdownTextBlock::SetMarkdown(const QString& markdown)
{
    m_markdown = markdown.isNull() ? QStringLiteral("") : markdown;
    UpdateInlines();
}

void SelectableMarkdownTextBlock::SetBaseFontSize(double pixelSize)
{
    if (pixelSize == m_baseFontSize)
        return;
    m_baseFontSize = pixelSize;
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetCompactLayout(bool compact)
{
    if (compact == m_compactLayout)
        return;
    m_compactLayout = compact;
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetLineHeightRatio(double ratio)
{
    if (ratio == m_lineHeightRatio)
        return;
    m_lineHeightRatio = ratio;
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetUseWorkspaceAppearance(bool use)
{
    if (use == m_useWorkspaceAppearance)
        return;
    m_useWorkspaceAppearance = use;
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetThemeVariantOverride(std::optional<Themes::ThemeVariant> variant)
{
    if (variant == m_themeOverride)
        return;
    m_themeOverride = variant;
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetPanelSpacing(int spacing)
{
    m_panelSpacing = std::max(0, spacing);
    LayOutBlocks();
}

void SelectableMarkdownTextBlock::SetMaxTextWidth(double width)
{
    m_maxTextWidth = width;
    updateGeometry();
    LayOutBlocks();
}

void SelectableMarkdownTextBlock::SetMargin(const QMarginsF& margin)
{
    m_margin = margin;
    updateGeometry();
    LayOutBlocks();
}

void SelectableMarkdownTextBlock::SetViewScale(double scale)
{
    const double viewScale = scale > 0 ? scale : 1.0;
    if (viewScale == m_viewScale)
        return;
    m_viewScale = viewScale;
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        ApplyMarkdownViewScale(m_children.at(i), m_viewScale);
        m_measured[i].Width = -1;
    }
    updateGeometry();
    LayOutBlocks();
    update();
}

void SelectableMarkdownTextBlock::RebuildAll()
{
    m_signatures.clear();
    for (const QPointer<QWidget>& child : std::exchange(m_children, {}))
        Discard(child);
    m_measured.clear();
    UpdateInlines();
}

void SelectableMarkdownTextBlock::UpdateInlines()
{
    const QList<MdBlock> blocks = MarkdownInlineEngine::ParseBlocks(m_markdown);
    QStringList signatures;
    signatures.reserve(blocks.size());
    for (const MdBlock& block : blocks)
        signatures.append(block.Signature());

    qsizetype kept = 0;
    while (kept < blocks.size() && kept < m_signatures.size() && kept < m_children.size() &&
           signatures.at(kept) == m_signatures.at(kept))
        ++kept;
    while (m_children.size() > kept)
        Discard(m_children.takeLast());
    m_measured.resize(kept);
    // The palette is resolved only when a block is built.
    std::optional<MarkdownRenderContext> context;
    if (kept < blocks.size()) {
        const double base = m_baseFontSize > 0 ? m_baseFontSize : DefaultBaseFontSize;
        const Themes::ThemeVariant variant =
            m_themeOverride.value_or(Themes::ThemeResolver::Instance().VariantOf(this));
        context.emplace(this, IsDarkTheme(), variant, base, m_codeFontFamily, m_compactLayout, m_lineHeightRatio,
                        m_useWorkspaceAppearance);
    }
    for (qsizetype i = kept; i < blocks.size(); ++i) {
        QWidget* control = MarkdownInlineEngine::CreateBlockControl(blocks.at(i), *context, m_selectionBrush);
        control->setParent(this);
        if (m_viewScale != 1.0)
            ApplyMarkdownViewScale(control, m_viewScale);
        WatchPointer(control);
        control->show();
        m_children.append(control);
        m_measured.append({MarkdownBorder::MarginOf(control), -1, 0});
    }
    m_signatures = signatures;
    m_lastKept = kept;
    updateGeometry();
    LayOutBlocks();
    emit BlocksChanged();
}

double SelectableMarkdownTextBlock::ContentWidth(double width) const
{
    const double s = m_viewScale;
    double content = width - (m_margin.left() + m_margin.right()) * s;
    if (m_maxTextWidth > 0)
        content = std::min(content, m_maxTextWidth * s);
    return std::max(1.0, content);
}

int SelectableMarkdownTextBlock::MeasuredHeight(qsizetype index, int width) const
{
    Measure& measured = m_measured[index];
    if (measured.Width != width) {
        measured.Width = width;
        measured.Height = int(std::ceil(HeightAt(m_children.at(index), width)));
    }
    return measured.Height;
}

double SelectableMarkdownTextBlock::BlocksHeight(double width) const
{
    double height = 0;
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        const QWidget* child = m_children.at(i);
        if (!child)
            continue;
        const QMarginsF margin = m_measured.at(i).Margin * m_viewScale;
        const int inner = std::max(1, int(std::floor(width - margin.left() - margin.right())));
        height += margin.top() + MeasuredHeight(i, inner) + margin.bottom();
        if (i > 0)
            height += m_panelSpacing * m_viewScale;
    }
    return height;
}

void SelectableMarkdownTextBlock::LayOutBlocks()
{
    if (width() <= 0)
        return;
    const double s = m_viewScale;
    const double content = ContentWidth(width());
    double y = m_margin.top() * s;
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        QWidget* child = m_children.at(i);
        if (!child)
            continue;
        if (i > 0)
            y += m_panelSpacing * s;
        const QMarginsF margin = m_measured.at(i).Margin * s;
        const int inner = std::max(1, int(std::floor(content - margin.left() - margin.right())));
        const int height = MeasuredHeight(i, inner);
        child->setGeometry(int(std::lround(m_margin.left() * s + margin.left())), int(std::lround(y + margin.top())),
                           inner, height);
        y += margin.top() + height + margin.bottom();
    }
}

QSizeF SelectableMarkdownTextBlock::NaturalSize() const
{
    // The blocks measure as drawn; the size is given back unscaled.
    const double s = m_viewScale;
    double widest = 0;
    for (const QPointer<QWidget>& child : m_children) {
        if (!child)
            continue;
        const QMarginsF margin = MarkdownBorder::MarginOf(child);
        widest = std::max(widest, NaturalWidthOf(child) / s + margin.left() + margin.right());
    }
    const double content = m_maxTextWidth > 0 ? std::min(widest, m_maxTextWidth) : widest;
    return QSizeF(content + m_margin.left() + m_margin.right(),
                  BlocksHeight(std::max(1.0, content) * s) / s + m_margin.top() + m_margin.bottom());
}

QSizeF SelectableMarkdownTextBlock::MeasureAt(double width)
{
    const double previous = m_maxTextWidth;
    const double available = width - m_margin.left() - m_margin.right();
    m_maxTextWidth = previous > 0 ? std::min(previous, available) : available;
    const QSizeF size = NaturalSize();
    m_maxTextWidth = previous;
    return size;
}

QSize SelectableMarkdownTextBlock::sizeHint() const
{
    const QSizeF natural = NaturalSize() * m_viewScale;
    return QSize(int(std::ceil(natural.width())), int(std::ceil(natural.height())));
}

int SelectableMarkdownTextBlock::heightForWidth(int width) const
{
    return int(std::ceil(BlocksHeight(ContentWidth(width)) + (m_margin.top() + m_margin.bottom()) * m_viewScale));
}

void SelectableMarkdownTextBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOutBlocks();
}

void SelectableMarkdownTextBlock::WatchPointer(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool SelectableMarkdownTextBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* source = qobject_cast<QWidget*>(watched);
    if (!source || mouse->button() != Qt::LeftButton)
        return false;
    const QPointF atControl = source->mapTo(this, mouse->position());
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = atControl;
        return false;
    }
    const std::optional<QPointF> pressed = std::exchange(m_pressAt, std::nullopt);
    if (!pressed)
        return false;
    const QPointF moved = atControl - *pressed;
    if (std::abs(moved.x()) > ClickSlop || std::abs(moved.y()) > ClickSlop)
        return false;
    OnLinkReleased(source, atControl);
    return false;
}

void SelectableMarkdownTextBlock::OnLinkReleased(QObject* source, const QPointF& atControl)
{
    SelectableDocumentBlock* text = nullptr;
    for (QObject* at = source; at && at != this; at = at->parent()) {
        if ((text = qobject_cast<SelectableDocumentBlock*>(at)))
            break;
    }
    if (!text)
        return;
    const QList<MdInlineLink> links = text->Tag().value<QList<MdInlineLink>>();
    if (links.isEmpty())
        return;
    const int position = text->CharacterAt(text->mapFrom(this, atControl));
    if (position < 0)
        return;
    const auto link = std::find_if(links.cbegin(), links.cend(), [position](const MdInlineLink& candidate) {
        return candidate.Start <= position && position < candidate.End;
    });
    if (link == links.cend())
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&SelectableMarkdownTextBlock::LinkClicked))) {
        emit LinkClicked(link->Url);
        return;
    }
    // Answers come from outside, and the desktop's opener also runs files.
    const QUrl url(link->Url.trimmed());
    if (link->Url.trimmed().isEmpty() || !Core::Net::HttpClient::IsHttpUrl(url))
        return;
    if (!QDesktopServices::openUrl(url))
        AppLogger::Warn(QStringLiteral("SelectableMarkdownTextBlock: 打开超链接失败: ") +
                        QStringLiteral("the desktop could not open ") + url.toDisplayString());
}

} // namespace Ostrane::Controls
