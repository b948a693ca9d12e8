#include "windows/ai/AiModelDropDownList.h"

#include "controls/StyleClasses.h"
#include "core/settings/AppSettings.h"
#include "windows/ai/AiModelMenuRows.h"
#include "windows/ai/AiModelPill.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>

namespace Ostrane::Windows {

using Core::AiModelDropDownItem;
using Core::AiModelDropDownItemKind;

AiModelDropDownList::AiModelDropDownList(QObject* parent)
    : QAbstractListModel(parent)
{}

AiModelDropDownList* AiModelDropDownList::Attach(QComboBox* combo)
{
    auto* list = new AiModelDropDownList(combo);
    combo->setModel(list);
    combo->setItemDelegate(new AiModelDropDownDelegate(combo, combo));
    return list;
}

QComboBox* AiModelDropDownList::CreateModelPill()
{
    auto* models = new AiModelPill;
    models->setObjectName(QStringLiteral("CmbModelSelect"));
    Controls::StyleClasses::Set(models, QStringLiteral("modelPillSelect"));
    models->setMinimumWidth(120);
    models->setFixedHeight(28);
    models->setMaxVisibleItems(320 / 28);
    models->setCursor(Qt::PointingHandCursor);
    return models;
}

void AiModelDropDownList::SetItems(QList<AiModelDropDownItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int AiModelDropDownList::FillFromSettings(QComboBox* combo, const QString& wanted)
{
    QList<Core::AiApiConfig> configs;
    QString model = wanted.trimmed();
    QString activeConfigId;
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        settings->EnsureDefaultAiConfigs();
        configs = settings->AiConfigs;
        if (model.isEmpty())
            model = settings->AiModel.trimmed();
        activeConfigId = settings->AiActiveConfigId;
    }
    QList<AiModelDropDownItem> rows = AiModelMenuRows::Build(configs, model, activeConfigId);
    const int selected = AiModelMenuRows::IndexToSelect(rows, model);
    {
        // The rebuilt list starts without a choice, so the one below counts
        // as a change.
        const QSignalBlocker quiet(combo);
        SetItems(std::move(rows));
        combo->setCurrentIndex(-1);
    }
    if (selected >= 0)
        combo->setCurrentIndex(selected);
    return selected;
}

const AiModelDropDownItem* AiModelDropDownList::ItemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

int AiModelDropDownList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant AiModelDropDownList::data(const QModelIndex& index, int role) const
{
    const AiModelDropDownItem* item = ItemAt(index.row());
    if (item == nullptr || index.parent().isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return item->DisplayText;
    if (role == Qt::AccessibleTextRole)
        return item->ToString();
    return {};
}

Qt::ItemFlags AiModelDropDownList::flags(const QModelIndex& index) const
{
    const AiModelDropDownItem* item = ItemAt(index.row());
    if (item == nullptr || !item->IsModel())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- the row look

AiModelDropDownDelegate::AiModelDropDownDelegate(const QWidget* scope, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_brushes(scope)
{}

QColor AiModelDropDownDelegate::Colour(const QString& key) const
{
    const auto fallback = ThemeBrushRegistry::FallbackOf(key);
    return m_brushes.Brush(key, fallback ? fallback->Light : QString(), fallback ? fallback->Dark : QString()).color();
}

QFont AiModelDropDownDelegate::RowFont(const QStyleOptionViewItem& option, AiModelDropDownItemKind kind) const
{
    QFont font = option.font;
    if (kind == AiModelDropDownItemKind::Header) {
        font.setPixelSize(int(HeaderFontSize));
        font.setWeight(QFont::Bold);
    } else {
        font.setPixelSize(int(ModelFontSize));
    }
    return font;
}

QSize AiModelDropDownDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* list = qobject_cast<const AiModelDropDownList*>(index.model());
    const AiModelDropDownItem* item = list != nullptr ? list->ItemAt(index.row()) : nullptr;
    if (item == nullptr)
        return QStyledItemDelegate::sizeHint(option, index);
    if (item->IsSeparator())
        return {1, SeparatorHeight};
    const QFontMetrics metrics(RowFont(option, item->Kind));
    const int textWidth = metrics.horizontalAdvance(item->DisplayText);
    if (item->IsHeader()) {
        const QMargins around = HeaderPadding + HeaderPartPadding;
        return {textWidth + around.left() + around.right(), metrics.height() + around.top() + around.bottom()};
    }
    const QMargins around = ModelPadding + ModelPartMargin;
    return {DotSize + DotSpacing + textWidth + around.left() + around.right(),
            qMax(DotSize, metrics.height()) + around.top() + around.bottom()};
}

void AiModelDropDownDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const auto* list = qobject_cast<const AiModelDropDownList*>(index.model());
    const AiModelDropDownItem* item = list != nullptr ? list->ItemAt(index.row()) : nullptr;
    if (item == nullptr) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (item->IsSeparator()) {
        const int y = option.rect.top() + (option.rect.height() - 1) / 2;
        painter->fillRect(
            QRect(option.rect.left() + SeparatorPartMargin, y, option.rect.width() - 2 * SeparatorPartMargin, 1),
            Colour(QStringLiteral("OztSoftBorderBrush")));
    } else if (item->IsHeader()) {
        painter->setFont(RowFont(option, item->Kind));
        painter->setPen(Colour(QStringLiteral("OztCardTitleBrush")));
        painter->drawText(option.rect - (HeaderPadding + HeaderPartPadding), Qt::AlignLeft | Qt::AlignVCenter,
                          item->DisplayText);
    } else {
        // Hover and selection backgrounds as the view's style draws them.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

        const QRect content = option.rect - (ModelPadding + ModelPartMargin);
        const QRectF dot(content.left(), content.top() + (content.height() - DotSize) / 2.0, DotSize, DotSize);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Colour(QStringLiteral("OztAccentBrush")));
        painter->drawEllipse(dot);
        painter->setFont(RowFont(option, item->Kind));
        painter->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = content.adjusted(DotSize + DotSpacing, 0, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(painter->font()).elidedText(item->DisplayText, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

} // namespace Ostrane::Windows
