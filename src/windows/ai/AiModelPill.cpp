#include "windows/ai/AiModelPill.h"
#include "windows/ai/AiTextSizes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>

#include <algorithm>

namespace Ostrane::Windows {

AiModelPill::AiModelPill(QWidget* parent)
    : QComboBox(parent)
{}

QSize AiModelPill::sizeHint() const
{
    if (!Measures())
        return QComboBox::sizeHint();
    if (!m_shownOnce)
        return Measure();
    if (!m_kept.isValid())
        m_kept = Measure();
    return m_kept;
}

QSize AiModelPill::minimumSizeHint() const
{
    // Without a minimum contents length the plain drop-down measures its
    // smallest size as its size.
    return Measures() ? sizeHint() : QComboBox::minimumSizeHint();
}

void AiModelPill::showEvent(QShowEvent* event)
{
    // Measured anew for the first show and kept from then on, as the plain
    // drop-down does.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_kept = QSize();
    }
    QComboBox::showEvent(event);
}

void AiModelPill::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_kept = QSize();
    QComboBox::changeEvent(event);
}

bool AiModelPill::Measures() const
{
    if (sizeAdjustPolicy() != AdjustToContentsOnFirstShow || minimumContentsLength() > 0)
        return false;
    for (int i = 0; i < count(); ++i) {
        if (!itemIcon(i).isNull())
            return false;
    }
    return true;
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
