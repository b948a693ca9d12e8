#include "windows/history/HistoryTitleBar.h"

#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TitleCloseButton.h"
#include "windows/history/HistoryPalette.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace Ostrane::Windows {

HistoryTitleBar::HistoryTitleBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TitleBarBorder"));
    setFixedHeight(BarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 0, 1);
    row->setSpacing(0);
    m_leading = new QHBoxLayout;
    m_leading->setSpacing(8);
    row->addLayout(m_leading);
    row->addStretch(1);
    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(0);
    row->addLayout(m_buttons);
}

QAbstractButton* HistoryTitleBar::AddButton(const QString& text, const QString& toolTip, const QString& objectName,
                                            bool close)
{
    auto* button = new Controls::StyledButton(this);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    Controls::StyleClasses::Set(button, QStringLiteral("titleIcon"));
    Controls::StyleClasses::Set(button, QStringLiteral("titleBarBtn"));
    Controls::StyleClasses::Set(button, QStringLiteral("closeBtn"), close);
    button->setFixedSize(46, BarHeight - 1);
    // The close cross is a workspace icon directly inside the button, so the
    // hovered button recolours it.
    if (close) {
        button->setAccessibleName(text);
        button->SetContent(Controls::MakeWorkspaceCloseIcon());
    }
    m_buttons->addWidget(button);
    return button;
}

void HistoryTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void HistoryTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void HistoryTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), HistoryPalette::Color(this, QStringLiteral("OztTitleBarBrush")));
    painter.fillRect(QRect(0, height() - 1, width(), 1),
                     HistoryPalette::Color(this, QStringLiteral("OztSoftBorderBrush")));
}

Qt::Edges HistoryTitleBar::EdgesAt(const QWidget* window, const QPoint& pos)
{
    Qt::Edges edges;
    if (window->isMaximized())
        return edges;
    if (pos.x() < ResizeGrip)
        edges |= Qt::LeftEdge;
    if (pos.x() >= window->width() - ResizeGrip)
        edges |= Qt::RightEdge;
    if (pos.y() < ResizeGrip)
        edges |= Qt::TopEdge;
    if (pos.y() >= window->height() - ResizeGrip)
        edges |= Qt::BottomEdge;
    return edges;
}

bool HistoryTitleBar::HandleEdgePress(QWidget* window, QMouseEvent* event)
{
    const Qt::Edges edges = EdgesAt(window, event->position().toPoint());
    if (event->button() != Qt::LeftButton || !edges || !window->windowHandle())
        return false;
    window->windowHandle()->startSystemResize(edges);
    event->accept();
    return true;
}

void HistoryTitleBar::UpdateEdgeCursor(QWidget* window, const QPoint& pos)
{
    const Qt::Edges edges = EdgesAt(window, pos);
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
        window->setCursor(Qt::SizeFDiagCursor);
    else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
        window->setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        window->setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        window->setCursor(Qt::SizeVerCursor);
    else
        window->unsetCursor();
}

} // namespace Ostrane::Windows
