#include "windows/sticker/StickerToastWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace Ostrane::Windows {
namespace {

constexpr int PaddingX = 18;
constexpr int PaddingY = 10;
constexpr qreal Radius = 8;

} // namespace

StickerToastWindow::StickerToastWindow(const QString& text)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_text(text)
{
    setObjectName(QStringLiteral("stickerToast"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont toastFont = font();
    toastFont.setPixelSize(13);
    setFont(toastFont);
    const QFontMetrics metrics(toastFont);
    resize(metrics.horizontalAdvance(m_text) + 2 * PaddingX, metrics.height() + 2 * PaddingY);
}

StickerToastWindow* StickerToastWindow::Show(const QString& text, QWidget* owner)
{
    auto* toast = new StickerToastWindow(text);
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Centred, in the lower part of the owner, clear of its footer.
    const QPoint centre(area.center().x(), area.top() + area.height() * 4 / 5);
    toast->move(centre - QPoint(toast->width() / 2, toast->height() / 2));
    toast->show();
    QTimer::singleShot(ShowMs, toast, &QWidget::close);
    return toast;
}

StickerToastWindow* StickerToastWindow::ShowAtTopCore(const QString& text, bool autoClose)
{
    auto* toast = new StickerToastWindow(text);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        toast->move(area.center().x() - toast->width() / 2, area.top() + area.height() * 15 / 100);
    }
    toast->show();
    if (autoClose)
        QTimer::singleShot(ShowMs, toast, &QWidget::close);
    return toast;
}

StickerToastWindow* StickerToastWindow::ShowAtTop(const QString& text)
{
    return ShowAtTopCore(text, true);
}

QString StickerToastWindow::Text() const
{
    return m_text;
}

void StickerToastWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    painter.fillPath(path, QColor(32, 32, 32, 230));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace Ostrane::Windows
