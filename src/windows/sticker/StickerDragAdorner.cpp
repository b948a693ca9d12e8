#include "windows/sticker/StickerDragAdorner.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11CursorFollower.h"
#include "platform/x11/X11LayeredWindow.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::RoundHalfEven;
using Platform::NativeMethods;
using Platform::X11::X11CursorFollower;
using Platform::X11::X11LayeredWindow;

namespace {

int Round(double value)
{
    return Core::SaturatingRoundToInt(value);
}

constexpr int OverallOpacity = 230;

} // namespace

StickerDragAdorner::Card StickerDragAdorner::Measure(double scale, int w, int h)
{
    Card k;
    const double c = (std::isnan(scale) || scale <= 0.1) ? 1.0 : scale;
    k.Scale = c;
    k.Longest = std::max(48, Round(120 * c));
    const double f = std::min(double(k.Longest) / w, double(k.Longest) / h);
    k.Smallest = std::max(32, Round(36 * c));
    k.ThumbW = std::max(k.Smallest, Round(w * f));
    k.ThumbH = std::max(k.Smallest, Round(h * f));
    k.Margin = std::max(8, Round(12 * c));
    k.Frame = std::max(2, Round(3 * c));
    k.CardRadius = std::max(4, Round(8 * c));
    k.ThumbRadius = std::max(3, Round(5 * c));
    k.Pen = std::max(1.0f, float(1.5 * c));
    k.ShadowStep = float(2.2 * c);
    k.ShadowDrop = float(1.5 * c);
    k.Offset = std::max(12, Round(16 * c));
    k.CardW = k.ThumbW + 2 * k.Frame;
    k.CardH = k.ThumbH + 2 * k.Frame;
    k.Window = QSize(k.CardW + 2 * k.Margin, k.CardH + 2 * k.Margin);
    return k;
}

QPainterPath StickerDragAdorner::CreateRoundedRectanglePath(float x, float y, float width, float height, float radius)
{
    const float d = std::min({2 * radius, width, height});
    QPainterPath path;
    path.arcMoveTo(x, y, d, d, 180);
    path.arcTo(x, y, d, d, 180, -90);
    path.arcTo(x + width - d, y, d, d, 90, -90);
    path.arcTo(x + width - d, y + height - d, d, d, 0, -90);
    path.arcTo(x, y + height - d, d, d, 270, -90);
    path.closeSubpath();
    return path;
}

void StickerDragAdorner::PremultiplyBitmapAlpha(QImage& bitmap)
{
    if (bitmap.format() != QImage::Format_ARGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            if (a == 255)
                continue;
            if (a == 0) {
                row[x] = 0;
                continue;
            }
            const auto mul = [a](int c) { return (c * a + 127) / 255; };
            row[x] = qRgba(mul(qRed(p)), mul(qGreen(p)), mul(qBlue(p)), a);
        }
    }
    // The pixels are premultiplied now; say so without converting again.
    bitmap.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage StickerDragAdorner::Compose(const QImage& picture, const Card& k)
{
    QImage card(k.Window, QImage::Format_ARGB32);
    card.fill(Qt::transparent);
    {
        QPainter painter(&card);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        const double c = k.Scale;
        for (int i = 4; i >= 1; --i) {
            const float grow = float(i) * k.ShadowStep;
            painter.setBrush(QColor(0, 0, 0, 34 - 6 * i));
            painter.drawPath(CreateRoundedRectanglePath(k.Margin - grow, float(k.Margin - grow + 1.5 * c),
                                                        k.CardW + 2 * grow, k.CardH + 2 * grow,
                                                        float(k.CardRadius + 2 * i)));
        }
        const QPainterPath cardPath =
            CreateRoundedRectanglePath(k.Margin, k.Margin, k.CardW, k.CardH, float(k.CardRadius));
        painter.setBrush(QColor(255, 255, 255, 248));
        painter.drawPath(cardPath);
        painter.save();
        painter.setClipPath(CreateRoundedRectanglePath(k.Margin + k.Frame, k.Margin + k.Frame, k.ThumbW, k.ThumbH,
                                                       float(k.ThumbRadius)));
        painter.drawImage(QRectF(k.Margin + k.Frame, k.Margin + k.Frame, k.ThumbW, k.ThumbH), picture);
        painter.restore();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(121, 126, 254, 220), k.Pen));
        painter.drawPath(cardPath);
    }
    PremultiplyBitmapAlpha(card);
    // The window's overall opacity, applied once to the premultiplied card.
    for (int y = 0; y < card.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(card.scanLine(y));
        for (int x = 0; x < card.width(); ++x) {
            const QRgb p = row[x];
            const auto mul = [](int v) { return (v * OverallOpacity + 127) / 255; };
            row[x] = qRgba(mul(qRed(p)), mul(qGreen(p)), mul(qBlue(p)), mul(qAlpha(p)));
        }
    }
    return card;
}

std::unique_ptr<StickerDragAdorner> StickerDragAdorner::TryCreate(const QString& path, double scale)
{
    if (path.isEmpty() || !QFile::exists(path))
        return nullptr;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        AppLogger::Warn(QStringLiteral("StickerDragAdorner: 从文件创建缩略图失败: ") + reader.errorString());
        return nullptr;
    }
    return TryCreate(image, scale);
}

std::unique_ptr<StickerDragAdorner> StickerDragAdorner::TryCreate(const QImage& bitmap, double scale)
{
    if (bitmap.isNull() || bitmap.width() < 1 || bitmap.height() < 1)
        return nullptr;
    try {
        const Card card = Measure(scale, bitmap.width(), bitmap.height());
        const QImage composed = Compose(bitmap, card);
        QPoint cursor;
        NativeMethods::GetCursorPos(cursor);
        const QRect rect(cursor + QPoint(card.Offset, card.Offset), card.Window);
        QString error;
        std::unique_ptr<X11LayeredWindow> window = X11LayeredWindow::Create(WindowClass, rect, error);
        if (!window) {
            AppLogger::Warn(QStringLiteral("StickerDragAdorner: CreateWindowExW 创建跟随窗口失败。"));
            return nullptr;
        }
        if (!window->AllocateBuffer(rect.width(), rect.height()))
            throw std::runtime_error("缩略图像素缓冲分配失败");
        QImage target = window->BufferImage(rect.width(), rect.height());
        {
            QPainter painter(&target);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, composed);
        }
        window->Show();
        window->Present(rect);
        std::unique_ptr<StickerDragAdorner> adorner(new StickerDragAdorner(std::move(window), card));
        adorner->m_tracker =
            std::make_unique<X11CursorFollower>(adorner->m_window->Id(), card.Offset, QByteArray(TrackerName));
        return adorner;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerDragAdorner: 缩略图窗口创建异常"), exception);
        return nullptr;
    }
}

StickerDragAdorner::StickerDragAdorner(std::unique_ptr<X11LayeredWindow> window, const Card& card)
    : m_window(std::move(window))
    , m_card(card)
{}

StickerDragAdorner::~StickerDragAdorner()
{
    Dispose();
}

void StickerDragAdorner::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_tracker) {
        m_tracker->Stop(100);
        m_tracker.reset();
    }
    m_window.reset();
}

quintptr StickerDragAdorner::Handle() const
{
    return m_window ? m_window->Id() : 0;
}

quint64 StickerDragAdorner::TrackerMoves() const
{
    return m_tracker ? m_tracker->Moves() : 0;
}

} // namespace Ostrane::Windows
