#include "controls/MenuEntry.h"

#include "controls/ContinuousCorners.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/TextBlock.h"
#include "themes/ThemeResolver.h"

#include <QAbstractButton>
#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

namespace Ostrane::Controls {

MenuEntry::MenuEntry(const QString& text, QWidget* parent)
    : QWidget(parent)
{
    m_text = new TextBlock(text);
    m_text->SetFontSize(13);
    Build(m_text);
}

MenuEntry::MenuEntry(QWidget* header, QWidget* parent)
    : QWidget(parent)
{
    Build(header);
}

void MenuEntry::Build(QWidget* header)
{
    m_header = header;
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(30);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(header, 1, Qt::AlignCenter);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            RefreshStyle();
    });
    RefreshStyle();
}

QWidgetAction* MenuEntry::AddTo(QMenu* menu, MenuEntry* entry)
{
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(entry);
    menu->addAction(action);
    return action;
}

void MenuEntry::OpenUnder(QMenu* menu, QWidget* anchor)
{
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void MenuEntry::AttachFlyout(QAbstractButton* button, QMenu* menu)
{
    QObject::connect(button, &QAbstractButton::clicked, menu, [button, menu] { OpenUnder(menu, button); });
}

void MenuEntry::Click()
{
    QPointer<MenuEntry> self(this);
    emit Clicked();
    if (!self)
        return;
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            menu->hide();
            return;
        }
    }
}

bool MenuEntry::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        RefreshStyle();
    switch (event->type()) {
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        RefreshStyle();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void MenuEntry::RefreshStyle()
{
    m_recolour.Done();
    const StyleValues style(this, QStringLiteral("MenuItem"), StyleValues::StatesOf(this));
    m_background = style.BrushOr(QStringLiteral("Background"), QBrush());
    if (m_text != nullptr) {
        if (const auto foreground = style.Brush(QStringLiteral("Foreground")))
            m_text->SetForeground(foreground->color());
    }
    update();
}

void MenuEntry::paintEvent(QPaintEvent*)
{
    if (m_background.style() == Qt::NoBrush)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousCorners::Create(QRectF(rect()).adjusted(0, 1, 0, -1), CornerRadius(5)), m_background);
}

void MenuEntry::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void MenuEntry::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

} // namespace Ostrane::Controls
