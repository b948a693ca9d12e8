#include "windows/ai/AiModelPill.h"
#include "windows/ai/AiTextSizes.h"

#include "themes/StyleElement.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>

#include <algorithm>

namespace Ostrane::Windows {

AiModelPill::AiModelPill(QWidget* parent)
    : QComboBox(parent)
{
    // Styled by the rules of a plain drop-down, not as a type of its own.
    setProperty(Themes::StyleElement::TypeKeyProperty, QStringLiteral("ComboBox"));
    WatchRows();
}

QSize AiModelPill::sizeHint() const
{
    if (!MeasuresPolicy())
        return QComboBox::sizeHint();
    // A layout asks many times before the show; the plain drop-down keeps
    // its measure between changes too.
    if (!m_kept.isValid() || (!m_shownOnce && m_keptPlaceholder != placeholderText())) {
        m_keptIcons = HasIcons();
        m_kept = m_keptIcons ? QSize(0, 0) : Measure();
        m_keptPlaceholder = placeholderText();
    }
    return m_keptIcons ? QComboBox::sizeHint() : m_kept;
}

QSize AiModelPill::minimumSizeHint() const
{
    // Without a minimum contents length the plain drop-down measures its
    // smallest size as its size.
    const QSize size = sizeHint();
    return MeasuresPolicy() && !m_keptIcons ? size : QComboBox::minimumSizeHint();
}

void AiModelPill::setModel(QAbstractItemModel* model)
{
    QComboBox::setModel(model);
    WatchRows();
    OnRowsChanged();
}

void AiModelPill::KeepMeasureForFirstShow()
{
    m_keepForFirstShow = !m_shownOnce;
}

void AiModelPill::showEvent(QShowEvent* event)
{
    // Measured anew for the first show and kept from then on, as the plain
    // drop-down does; a measure taken right before the show is that one.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (!m_keepForFirstShow)
            m_kept = QSize();
        m_keepForFirstShow = false;
    }
    QComboBox::showEvent(event);
}

void AiModelPill::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_kept = QSize();
    QComboBox::changeEvent(event);
}

bool AiModelPill::MeasuresPolicy() const
{
    return sizeAdjustPolicy() == AdjustToContentsOnFirstShow && minimumContentsLength() <= 0;
}

bool AiModelPill::HasIcons() const
{
    for (int i = 0; i < count(); ++i) {
        if (!itemIcon(i).isNull())
            return true;
    }
    return false;
}

void AiModelPill::WatchRows()
{
    QAbstractItemModel* rows = model();
    if (rows == m_watched)
        return;
    if (m_watched != nullptr)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = rows;
    if (rows == nullptr)
        return;
    connect(rows, &QAbstractItemModel::rowsInserted, this, &AiModelPill::OnRowsChanged);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &AiModelPill::OnRowsChanged);
    connect(rows, &QAbstractItemModel::rowsMoved, this, &AiModelPill::OnRowsChanged);
    connect(rows, &QAbstractItemModel::dataChanged, this, &AiModelPill::OnRowsChanged);
    connect(rows, &QAbstractItemModel::modelReset, this, &AiModelPill::OnRowsChanged);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &AiModelPill::OnRowsChanged);
}

void AiModelPill::OnRowsChanged()
{
    // After the first show the plain drop-down keeps its size whatever the
    // rows become.
    if (!m_shownOnce)
        m_kept = QSize();
}

QSize AiModelPill::Measure() const
{
    // The plain drop-down's measure: the widest name (seven x's without
    // rows), the placeholder, the font's height; then the style's frame.
    const QFontMetrics metrics = fontMetrics();
    const QString fontKey = AiTextSizes::FontKey(font(), metrics);
    QSize size;
    if (count() == 0)
        size.rwidth() = 7 * metrics.horizontalAdvance(u'x');
    for (int i = 0; i < count(); ++i)
        size.setWidth(std::max(size.width(), AiTextSizes::InkWidth(fontKey, metrics, itemText(i))));
    if (!placeholderText().isEmpty())
        size.setWidth(std::max(size.width(), AiTextSizes::InkWidth(fontKey, metrics, placeholderText())));
    size.setHeight(std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this);
}

} // namespace Ostrane::Windows
