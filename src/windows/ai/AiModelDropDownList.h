#pragma once

#include "core/ai/AiModelDropDownItem.h"
#include "windows/ai/ThemeBrushRegistry.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

class QComboBox;

namespace Ostrane::Windows {

// The rows of an AI model menu as an item model: header and separator rows
// are neither enabled nor selectable, so neither mouse nor keys can choose
// them. The display text is the row's DisplayText.
class AiModelDropDownList : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit AiModelDropDownList(QObject* parent = nullptr);

    // Installs a list with the row look into combo, replacing its items.
    static AiModelDropDownList* Attach(QComboBox* combo);

    // The whole list anew: a reset, so views rebuild every row.
    void SetItems(QList<Core::AiModelDropDownItem> items);
    // The menu rows of the settings' providers (the default one made sure
    // of) into combo, which shows this list, with wanted (blank: the saved
    // model) chosen; the choice counts as a change of combo. The chosen row;
    // -1 without one.
    int FillFromSettings(QComboBox* combo, const QString& wanted);
    const QList<Core::AiModelDropDownItem>& Items() const { return m_items; }
    // Null outside the list.
    const Core::AiModelDropDownItem* ItemAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<Core::AiModelDropDownItem> m_items;
};

// The row look of the AI model menus, its colours from the theme of scope:
// a bold group title, a thin rule 7 high, or a dot and the model's name;
// each inside its row container's padding.
class AiModelDropDownDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int SeparatorHeight = 7;
    static constexpr QMargins HeaderPadding{6, 4, 6, 2};
    static constexpr QMargins ModelPadding{8, 4, 8, 4};
    // The parts inside the containers.
    static constexpr QMargins HeaderPartPadding{4, 4, 4, 2};
    static constexpr QMargins ModelPartMargin{4, 1, 4, 1};
    static constexpr int SeparatorPartMargin = 2;
    static constexpr int DotSize = 6;
    static constexpr int DotSpacing = 6;
    static constexpr double HeaderFontSize = 11;
    static constexpr double ModelFontSize = 12;

    AiModelDropDownDelegate(const QWidget* scope, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont RowFont(const QStyleOptionViewItem& option, Core::AiModelDropDownItemKind kind) const;
    QColor Colour(const QString& key) const;

    ThemeBrushRegistry m_brushes;
};

} // namespace Ostrane::Windows
