// Placement of the toolbar's two bars, the embedded mode and the user's
// button layout.

#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyledPath.h"
#include "controls/ToolbarLayoutView.h"
#include "controls/annotations/AnnotationBarPlacement.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"

#include <QEvent>
#include <QLayout>
#include <QtMath>

#include <algorithm>

namespace Ostrane::Controls {

namespace {

// A control measured anew, at unbounded size, then laid out at that size
// so that its children's widths are current.
QSize MeasureAndLayOut(QWidget* control)
{
    const QSize size = LayoutMetrics::MeasureNow(control);
    if (control->size() != size) {
        control->resize(size);
        LayoutMetrics::MeasureNow(control);
    }
    return size;
}

} // namespace

double AnnotationToolbar::OwnWidth(QWidget* control)
{
    return control == nullptr ? 0 : std::max(0, LayoutMetrics::MeasureNow(control).width());
}

QMarginsF AnnotationToolbar::ShadowInset() const
{
    return {m_column0, m_row0, m_column2, m_row4};
}

void AnnotationToolbar::SetIsEmbedded(bool embedded)
{
    if (embedded == m_isEmbedded)
        return;
    m_isEmbedded = embedded;
    ApplyLayoutMode();
}

void AnnotationToolbar::ApplyLayoutMode()
{
    m_iconBar->setVisible(!m_isEmbedded);
    m_column0 = m_column2 = m_isEmbedded ? 0 : NormalShadowInset.left();
    m_row0 = m_isEmbedded ? 0 : NormalShadowInset.top();
    m_row4 = m_isEmbedded ? 0 : NormalShadowInset.bottom();
    ReflowBars();
}

double AnnotationToolbar::PrimaryBarRight() const
{
    return m_column0 + m_iconBarLeft + OwnWidth(m_iconBar);
}

double AnnotationToolbar::ActiveToolCenterX() const
{
    constexpr double BarPaddingBeforeTools = 9;
    QWidget* anchor = m_layoutView && m_activeToolKey ? m_layoutView->Anchor(*m_activeToolKey) : nullptr;
    double room = 0;
    QLayout* layout = m_tools->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* child = layout->itemAt(i)->widget();
        if (child == nullptr || !child->isVisibleTo(m_tools))
            continue;
        const auto* button = qobject_cast<AnnotationToolButton*>(child);
        const bool laidOut = child->testAttribute(Qt::WA_Resized) && child->width() > 0;
        const double width = laidOut ? child->width() : button != nullptr ? 28.0 : 1.0;
        const bool active = (anchor != nullptr && child == anchor) ||
                            (button != nullptr && m_activeToolKey && button->ToolKey() == *m_activeToolKey);
        if (active)
            return BarPaddingBeforeTools + room + width / 2;
        room += width;
    }
    return BarPaddingBeforeTools + std::max(0.0, room) / 2;
}

bool AnnotationToolbar::IsActiveToolOnIconBar() const
{
    if (!m_activeToolKey)
        return false;
    if (m_layoutView)
        return m_layoutView->ContainsVisibleId(*m_activeToolKey);
    for (QWidget* child : m_tools->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* button = qobject_cast<AnnotationToolButton*>(child);
        if (button != nullptr && child->isVisibleTo(m_tools) && button->ToolKey() == *m_activeToolKey)
            return true;
    }
    return false;
}

void AnnotationToolbar::ReflowBars()
{
    if (m_layoutView && m_layoutView->HasGroups() && window()->windowHandle() == nullptr)
        return;
    if (m_inReflow)
        return;
    m_inReflow = true;
    const bool iconShown = m_iconBar->isVisibleTo(this);
    const double iconWidth = iconShown ? MeasureAndLayOut(m_iconBar).width() : 0;
    const bool optionsShown = m_optionsBar->isVisibleTo(this);
    const double optionsWidth = optionsShown ? MeasureAndLayOut(m_optionsBar).width() : 0;
    const AnnotationBarPlacement placement =
        AnnotationBarPlacement::Compute(iconWidth, optionsWidth, optionsWidth > 0 ? ActiveToolCenterX() : 0);
    m_arrowRow = !m_isEmbedded && optionsWidth > 0 ? 6 : 0;
    m_iconBarLeft = placement.IconShift;
    m_optionsBarLeft = placement.OptionsLeft;
    m_arrowLeft = placement.ArrowX - AnnotationBarPlacement::ArrowHalfWidth;
    m_optionsArrow->setVisible(!m_isEmbedded && optionsWidth > 0 && IsActiveToolOnIconBar());
    LayOutRoot();
    m_inReflow = false;
    emit LayoutChanged();
}

void AnnotationToolbar::LayOutRoot()
{
    // A hidden bar takes no room (an invalid size would count -1).
    const QSize icon = m_iconBar->isVisibleTo(this) ? LayoutMetrics::MeasureNow(m_iconBar) : QSize(0, 0);
    const QSize options = m_optionsBar->isVisibleTo(this) ? LayoutMetrics::MeasureNow(m_optionsBar) : QSize(0, 0);
    const int left = qRound(m_column0);
    const int top = qRound(m_row0);
    m_iconBar->setGeometry(left + qRound(m_iconBarLeft), top, icon.width(), icon.height());
    const int arrowTop = top + icon.height();
    const int optionsTop = arrowTop + qRound(m_arrowRow);
    m_optionsBar->setGeometry(left + qRound(m_optionsBarLeft), optionsTop, options.width(), options.height());
    m_optionsArrow->setGeometry(left + qRound(m_arrowLeft), arrowTop + 2, 14, 7);
    for (auto [bar, shadow] : {std::pair{m_iconBar, m_iconBarShadow}, std::pair{m_optionsBar, m_optionsBarShadow}}) {
        shadow->setGeometry(bar->geometry());
        shadow->setVisible(bar->isVisibleTo(this));
    }
    m_optionsArrow->raise();
    const int content = std::max(icon.isEmpty() ? 0 : qRound(m_iconBarLeft) + icon.width(),
                                 options.isEmpty() ? 0 : qRound(m_optionsBarLeft) + options.width());
    const int height = optionsTop + options.height() + qRound(m_row4);
    m_root->setFixedSize(left + content + qRound(m_column2), height);
}

void AnnotationToolbar::ApplyCustomLayout(const Core::AppSettings* settings)
{
    if (m_isEmbedded || settings == nullptr)
        return;
    if (!m_layoutView) {
        ToolbarLayoutView::ToolMap tools;
        for (QWidget* child : m_tools->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (auto* button = qobject_cast<AnnotationToolButton*>(child))
                tools.emplace_back(button->ToolKey(), QList<QWidget*>{button});
        }
        m_layoutView =
            std::make_unique<ToolbarLayoutView>(m_tools, Core::ToolbarScene::StickerAnnotation, std::move(tools));
    }
    m_layoutView->Apply(*settings);
    ReflowBars();
}

bool AnnotationToolbar::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show && m_layoutView && m_layoutView->HasGroups())
        ReflowBars();
    return handled;
}

void AnnotationToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ReflowBars();
}

} // namespace Ostrane::Controls
