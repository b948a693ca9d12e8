#include "windows/sticker/TextDecorLayer.h"

#include <QEvent>
#include <QPainter>

namespace Ostrane::Windows {

TextDecorLayer::TextDecorLayer(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TextDecorLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TextDecorLayer::Follow(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        m_controls.append(control);
        control->installEventFilter(this);
    }
    Track();
}

QWidget* TextDecorLayer::Covered() const
{
    for (const QPointer<QWidget>& control : m_controls) {
        if (control && control->isVisibleTo(parentWidget()))
            return control;
    }
    return nullptr;
}

void TextDecorLayer::Track()
{
    QWidget* control = Covered();
    if (!control) {
        hide();
        return;
    }
    setGeometry(control->geometry());
    // Made after the text controls, it stays above them and below the float
    // elements the sticker raises over it.
    show();
    update();
}

bool TextDecorLayer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        Track();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TextDecorLayer::paintEvent(QPaintEvent*)
{
    if (!m_painter)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_painter(painter);
}

} // namespace Ostrane::Windows
