#include "controls/ContinuousContentPresenter.h"

#include "themes/StyleElement.h"

#include <QGridLayout>

namespace Ostrane::Controls {

ContinuousContentPresenter::ContinuousContentPresenter(QWidget* parent)
    : ContinuousBorder(parent)
    , m_presenter(new QWidget)
    , m_presenterLayout(new QGridLayout(m_presenter))
{
    m_presenterLayout->setContentsMargins(0, 0, 0, 0);
    m_presenterLayout->setSpacing(0);
    SetChild(m_presenter);
    setProperty(Themes::StyleElement::TypeKeyProperty, StyleKey());
    // The base constructor evaluated styles under its own style key.
    RefreshStyle();
}

QString ContinuousContentPresenter::StyleKey() const
{
    return QStringLiteral("ContentPresenter");
}

void ContinuousContentPresenter::SetContent(QWidget* content)
{
    if (content == m_content)
        return;
    delete m_content;
    m_content = content;
    if (content != nullptr)
        m_presenterLayout->addWidget(content, 0, 0);
    ApplyAlignment();
}

void ContinuousContentPresenter::SetForeground(const QBrush& brush)
{
    m_foreground = brush;
    QPalette palette = m_presenter->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setBrush(role, brush);
    m_presenter->setPalette(palette);
}

void ContinuousContentPresenter::SetHorizontalContentAlignment(Qt::Alignment alignment)
{
    m_horizontal = alignment & Qt::AlignHorizontal_Mask;
    ApplyAlignment();
}

void ContinuousContentPresenter::SetVerticalContentAlignment(Qt::Alignment alignment)
{
    m_vertical = alignment & Qt::AlignVertical_Mask;
    ApplyAlignment();
}

void ContinuousContentPresenter::ApplyAlignment()
{
    if (m_content)
        m_presenterLayout->setAlignment(m_content, m_horizontal | m_vertical);
}

} // namespace Ostrane::Controls
