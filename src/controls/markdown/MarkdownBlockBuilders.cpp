#include "base/logging/AppLogger.h"
#include "controls/markdown/MarkdownBorder.h"
#include "controls/markdown/MarkdownInlineEngine.h"
#include "controls/markdown/MarkdownRenderContext.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "platform/clipboard/ClipboardService.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace Ostrane::Controls {

namespace {

using Core::AppLogger;

double PointsOf(double pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / (dpi > 0 ? dpi : 96.0);
}

// A wrapping text block; selectable ones take the selection colour.
SelectableDocumentBlock* NewText(double size, bool selectable, const QColor& selection,
                                 const QStringList& families = {})
{
    auto* text = new SelectableDocumentBlock;
    QFont font = text->font();
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPointSizeF(PointsOf(size));
    text->Document().setDefaultFont(font);
    text->SetSelectable(selectable);
    text->SetSelectionBrush(selection);
    text->SetFillsWidth(selectable);
    text->setSizePolicy(selectable ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Preferred);
    return text;
}

void StoreLinks(SelectableDocumentBlock& text, const QList<MdInlineLink>& links)
{
    if (!links.isEmpty())
        text.SetTag(QVariant::fromValue(links));
}

void AddPlain(SelectableDocumentBlock& text, const QString& content, double size, int weight, const QBrush& foreground)
{
    QTextCharFormat format;
    format.setFontPointSize(PointsOf(size));
    format.setFontWeight(weight);
    format.setForeground(foreground);
    QTextCursor cursor(&text.Document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(content, format);
    text.ContentChanged();
}

void Align(SelectableDocumentBlock& text, Qt::Alignment alignment)
{
    QTextOption option = text.Document().defaultTextOption();
    option.setAlignment(alignment);
    text.Document().setDefaultTextOption(option);
}

QMarginsF Margin(double left, double top, double right, double bottom)
{
    return QMarginsF(left, top, right, bottom);
}

} // namespace

QColor MarkdownInlineEngine::ResolveSelection(const std::optional<QColor>& brush)
{
    return brush.value_or(QColor::fromRgba(0x8C4219F2));
}

QWidget* MarkdownInlineEngine::CreateBlockControl(const MdBlock& block, const MarkdownRenderContext& context,
                                                  const std::optional<QColor>& selectionBrush)
{
    const QColor selection = ResolveSelection(selectionBrush);
    switch (block.Kind) {
    case MdBlockKind::Heading:
        return CreateHeading(block, context, selection);
    case MdBlockKind::List:
        return CreateList(block, context, selection);
    case MdBlockKind::Quote:
        return CreateQuote(block, context, selection);
    case MdBlockKind::Code:
        return CreateCodeBlock(block, context, selection);
    case MdBlockKind::Table:
        return CreateTable(block, context, selection);
    case MdBlockKind::Rule:
        return CreateRule(context);
    case MdBlockKind::Paragraph:
        break;
    }
    return CreateParagraph(block, context, selection);
}

QWidget* MarkdownInlineEngine::CreateParagraph(const MdBlock& block, const MarkdownRenderContext& context,
                                               const QColor& selection)
{
    const double b = context.BaseFontSize();
    SelectableDocumentBlock* text = NewText(b, true, selection);
    QList<MdInlineLink> links;
    ParseInlineFormatting(block.Text, *text, context, b, 400, false, context.PrimaryBrush, &links);
    StoreLinks(*text, links);
    text->SetLineHeight(context.BodyLineHeight());
    MarkdownBorder::SetMargin(text, Margin(0, 0, 0, context.Compact() ? 0 : 4));
    return text;
}

QWidget* MarkdownInlineEngine::CreateHeading(const MdBlock& block, const MarkdownRenderContext& context,
                                             const QColor& selection)
{
    const double b = context.BaseFontSize();
    const bool compact = context.Compact();
    double size = b;
    if (compact) {
        size = block.Level <= 2 ? RoundHalfEven(b * 1.1) : b;
    } else {
        static constexpr double Scales[] = {1.42, 1.25, 1.12, 1.05};
        if (block.Level >= 1 && block.Level <= 4)
            size = b * Scales[block.Level - 1];
    }
    const int weight = block.Level <= 3 ? 700 : 600;
    const QBrush& foreground = !compact && block.Level <= 2 ? context.AccentBrush : context.PrimaryBrush;
    SelectableDocumentBlock* text = NewText(size, true, selection);
    ParseInlineFormatting(block.Text, *text, context, size, weight, false, foreground, nullptr);
    text->SetLineHeight(RoundHalfEven(size * (compact ? 1.55 : 1.4)));
    MarkdownBorder::SetMargin(text, Margin(0, 8, 0, compact ? 2 : 4));
    return text;
}

QWidget* MarkdownInlineEngine::CreateList(const MdBlock& block, const MarkdownRenderContext& context,
                                          const QColor& selection)
{
    const double b = context.BaseFontSize();
    const bool compact = context.Compact();
    const double lineHeight = RoundHalfEven(b * (compact ? 1.62 : 1.55));
    auto* list = new QWidget;
    auto* stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(compact ? 4 : 3);
    for (const MdListItem& item : block.Items) {
        auto* row = new QWidget;
        auto* columns = new QHBoxLayout(row);
        columns->setContentsMargins(item.Level * 18, 1, 0, 1);
        columns->setSpacing(0);
        SelectableDocumentBlock* marker = NewText(b, false, selection);
        AddPlain(*marker, item.Marker, b, 600, compact ? context.PrimaryBrush : context.AccentBrush);
        marker->SetLineHeight(lineHeight);
        marker->SetMargin(Margin(0, 0, 6, 0));
        SelectableDocumentBlock* text = NewText(b, true, selection);
        QList<MdInlineLink> links;
        ParseInlineFormatting(item.Text, *text, context, b, 400, false, context.PrimaryBrush, &links);
        StoreLinks(*text, links);
        text->SetLineHeight(lineHeight);
        columns->addWidget(marker, 0, Qt::AlignTop);
        columns->addWidget(text, 1, Qt::AlignTop);
        stack->addWidget(row);
    }
    MarkdownBorder::SetMargin(list, Margin(0, compact ? 2 : 0, 0, 4));
    return list;
}

QWidget* MarkdownInlineEngine::CreateQuote(const MdBlock& block, const MarkdownRenderContext& context,
                                           const QColor& selection)
{
    const double b = context.BaseFontSize();
    const bool compact = context.Compact();
    auto* border = new MarkdownBorder;
    border->SetBackground(context.Workspace() ? context.TintBrush
                                              : QBrush(QColor::fromRgba(context.IsDark() ? 0x20A08BF8 : 0x0E4219F2)));
    border->SetBorderBrush(context.AccentBrush);
    border->SetBorderThickness(Margin(3, 0, 0, 0));
    CornerRadius radius;
    radius.TopRight = radius.BottomRight = 6;
    border->SetCornerRadius(radius);
    border->SetPadding(compact ? Margin(8, 2, 8, 2) : Margin(10, 4, 10, 4));
    MarkdownBorder::SetMargin(border, Margin(0, 2, 0, compact ? 4 : 6));
    SelectableDocumentBlock* text = NewText(b, true, selection);
    QList<MdInlineLink> links;
    ParseInlineFormatting(block.Text, *text, context, b, 400, true, context.SecondaryBrush, &links);
    StoreLinks(*text, links);
    text->SetLineHeight(context.BodyLineHeight());
    border->SetChild(text);
    return context.Surface(border, true);
}

QWidget* MarkdownInlineEngine::CreateRule(const MarkdownRenderContext& context)
{
    auto* rule = new MarkdownBorder;
    rule->SetBackground(context.RuleBrush);
    rule->setFixedHeight(1);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    MarkdownBorder::SetMargin(rule, context.Compact() ? Margin(0, 4, 0, 4) : Margin(0, 6, 0, 6));
    return rule;
}

QWidget* MarkdownInlineEngine::CreateCodeBlock(const MdBlock& block, const MarkdownRenderContext& context,
                                               const QColor& selection)
{
    const bool compact = context.Compact();
    auto* outer = new MarkdownBorder;
    outer->SetBackground(context.CodeBackgroundBrush);
    outer->SetBorderBrush(context.CodeBorderBrush);
    outer->SetBorderThickness(Margin(1, 1, 1, 1));
    outer->SetCornerRadius(CornerRadius(8));
    outer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    MarkdownBorder::SetMargin(outer, compact ? Margin(0, 2, 0, 4) : Margin(0, 4, 0, 8));

    SelectableDocumentBlock* code = NewText(12.5, true, selection, context.CodeFontFamilies());
    AddPlain(*code, QString(block.Code).replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator)), 12.5, 400,
             context.PrimaryBrush);
    code->SetLineHeight(compact ? 20 : 19);
    code->SetMargin(Margin(12, 10, 12, 10));
    if (compact) {
        outer->SetChild(code);
        return context.Surface(outer, false);
    }

    auto* header = new MarkdownBorder;
    header->setObjectName(QStringLiteral("MarkdownCodeHeader"));
    header->SetBackground(context.Workspace() ? context.HeaderBackgroundBrush
                                              : QBrush(QColor::fromRgb(context.IsDark() ? 0xFF20202E : 0xFFF1F5F9)));
    header->SetBorderBrush(context.CodeBorderBrush);
    header->SetBorderThickness(Margin(0, 0, 0, 1));
    header->SetPadding(Margin(12, 4, 8, 4));
    auto* bar = new QWidget;
    auto* columns = new QHBoxLayout(bar);
    columns->setContentsMargins(0, 0, 0, 0);
    SelectableDocumentBlock* label = NewText(11, false, selection);
    label->setObjectName(QStringLiteral("MarkdownCodeLabel"));
    const QString language = block.Language.trimmed().isEmpty() ? QStringLiteral("CODE") : block.Language.toUpper();
    AddPlain(*label, language, 11, 600, context.SecondaryBrush);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    columns->addWidget(label, 1, Qt::AlignVCenter);

    const QString idle = context.Workspace() ? QStringLiteral("复制") : QStringLiteral("📋 复制");
    auto* copy = new QPushButton(idle);
    copy->setObjectName(QStringLiteral("MarkdownCodeCopy"));
    copy->setCursor(Qt::PointingHandCursor);
    copy->setFlat(true);
    QFont font = copy->font();
    font.setPointSizeF(PointsOf(11));
    copy->setFont(font);
    const auto paint = [copy](const QBrush& foreground) {
        copy->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:0;padding:2px 8px;color:%1;}")
                                .arg(foreground.color().name(QColor::HexArgb)));
    };
    paint(context.SecondaryBrush);
    const QString source = block.Code;
    QObject::connect(copy, &QPushButton::clicked, copy,
                     [copy, paint, idle, source, secondary = context.SecondaryBrush, accent = context.AccentBrush] {
                         try {
                             Core::ClipboardService::SetText(source);
                         } catch (const std::exception& exception) {
                             AppLogger::Warn(QStringLiteral("MarkdownInlineEngine: 复制代码失败: ") +
                                             QString::fromUtf8(exception.what()));
                             return;
                         }
                         copy->setText(QStringLiteral("✓ 已复制"));
                         paint(accent);
                         // Each click restores the idle label on its own timer.
                         QTimer::singleShot(CopiedLabelMs, copy, [copy, paint, idle, secondary] {
                             copy->setText(idle);
                             paint(secondary);
                         });
                     });
    columns->addWidget(copy, 0, Qt::AlignVCenter);
    header->SetChild(bar);

    auto* rows = new QWidget;
    auto* grid = new QVBoxLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(header);
    grid->addWidget(code);
    outer->SetChild(rows);
    return context.Surface(outer, false);
}

QWidget* MarkdownInlineEngine::CreateTable(const MdBlock& block, const MarkdownRenderContext& context,
                                           const QColor& selection)
{
    const bool compact = context.Compact();
    const double size = compact ? context.BaseFontSize() : context.BaseFontSize() - 0.5;
    auto* outer = new MarkdownBorder;
    outer->SetBorderBrush(context.TableBorderBrush);
    outer->SetBorderThickness(Margin(1, 1, 1, 1));
    outer->SetCornerRadius(CornerRadius(6));
    outer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    MarkdownBorder::SetMargin(outer, compact ? Margin(0, 2, 0, 4) : Margin(0, 6, 0, 8));

    const QStringList header = SplitTableCells(block.Rows.value(0));
    const QStringList separator = SplitTableCells(block.Rows.value(1));
    const qsizetype columns = header.size();
    QList<Qt::Alignment> alignments;
    for (qsizetype c = 0; c < columns; ++c) {
        const QString cell = separator.value(c);
        if (cell.startsWith(u':') && cell.endsWith(u':') && cell.size() > 1)
            alignments.append(Qt::AlignHCenter);
        else if (cell.endsWith(u':'))
            alignments.append(Qt::AlignRight);
        else
            alignments.append(Qt::AlignLeft);
    }

    auto* gridHost = new QWidget;
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const qsizetype lastRow = block.Rows.size() - 2;
    const auto cellBorder = [&](qsizetype row, qsizetype column) {
        auto* cell = new MarkdownBorder;
        cell->SetBorderBrush(context.TableBorderBrush);
        cell->SetBorderThickness(Margin(0, 0, column + 1 < columns ? 1 : 0, row < lastRow ? 1 : 0));
        cell->SetPadding(Margin(10, 6, 10, 6));
        return cell;
    };
    for (qsizetype c = 0; c < columns; ++c) {
        MarkdownBorder* cell = cellBorder(0, c);
        cell->SetBackground(context.HeaderBackgroundBrush);
        SelectableDocumentBlock* text = NewText(size, false, selection);
        text->SetFillsWidth(true);
        AddPlain(*text, header.at(c), size, 700, context.PrimaryBrush);
        Align(*text, alignments.at(c));
        cell->SetChild(text);
        grid->addWidget(cell, 0, int(c));
    }
    for (qsizetype source = 2; source < block.Rows.size(); ++source) {
        const QStringList cells = SplitTableCells(block.Rows.at(source));
        const qsizetype row = source - 1;
        for (qsizetype c = 0; c < columns; ++c) {
            MarkdownBorder* cell = cellBorder(row, c);
            // The first body row (source row 2) is striped.
            cell->SetBackground(source % 2 == 0 ? context.StripeBrush : QBrush(Qt::transparent));
            SelectableDocumentBlock* text = NewText(size, true, selection);
            AddPlain(*text, cells.value(c), size, 400, context.PrimaryBrush);
            Align(*text, alignments.at(c));
            if (compact)
                text->SetLineHeight(RoundHalfEven(context.BaseFontSize() * 1.5));
            cell->SetChild(text);
            grid->addWidget(cell, int(row), int(c));
        }
    }
    outer->SetChild(gridHost);
    return context.Surface(outer, false);
}

} // namespace Ostrane::Controls
