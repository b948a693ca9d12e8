#include "windows/sticker/StickerToastWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace Ostrane::Windows {
namespace {

constexpr int PaddingX = 18;
constexpr int PaddingY = 10;
constexpr qreal Radius = 8;
// Kept free on either side of the widest toast.
constexpr int ScreenMargin = 24;

// The width a toast may take on the screen that holds the point.
int MaxToastWidth(const QPoint& point)
{
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? std::max(screen->availableGeometry().width() - 2 * ScreenMargin, 2 * PaddingX + 1)
                  : std::numeric_limits<int>::max();
}

} // namespace

StickerToastWindow::StickerToastWindow(const QString& text, int maxWidth)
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
    // A long path or message is shortened in the middle, never wider than the screen.
    m_shownText = metrics.elidedText(m_text, Qt::ElideMiddle, maxWidth - 2 * PaddingX);
    resize(metrics.horizontalAdvance(m_shownText) + 2 * PaddingX, metrics.height() + 2 * PaddingY);
}

StickerToastWindow* StickerToastWindow::Show(const QString& text, QWidget* owner)
{
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // Centred, in the lower part of the owner, clear of its footer.
    const QPoint centre(area.center().x(), area.top() + area.height() * 4 / 5);
    auto* toast = new StickerToastWindow(text, MaxToastWidth(centre));
    toast->move(centre - QPoint(toast->width() / 2, toast->height() / 2));
    toast->show();
    QTimer::singleShot(ShowMs, toast, &QWidget::close);
    return toast;
}

StickerToastWindow* StickerToastWindow::ShowAtTopCore(const QString& text, bool autoClose)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    auto* toast = new StickerToastWindow(text, MaxToastWidth(primary ? primary->geometry().center() : QPoint()));
    if (const QScreen* screen = primary) {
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

QString StickerToastWindow::ShownText() const
{
    return m_shownText;
}

void StickerToastWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    painter.fillPath(path, QColor(32, 32, 32, 230));
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_shownText);
}

} // namespace Ostrane::Windows
