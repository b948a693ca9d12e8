#pragma once

#include <QImage>
#include <QString>

namespace Ostrane::LongScroll {

// The outcome of one run; the receiver disposes it.
class LongScrollResult
{
public:
    LongScrollResult() = default;

    // Throws ArgumentNullError "bitmap" for a null image.
    static LongScrollResult FromBitmap(QImage bitmap, const QString& message);
    static LongScrollResult Cancel(const QString& message);
    static LongScrollResult Saved(const QString& path, const QString& message);

    // The composed image, only for a sticker; null otherwise.
    QImage Bitmap;
    QString SavedPath;
    QString Message;
    bool IsCancelled = false;

    bool IsDisposed() const { return m_disposed; }
    void Dispose();

private:
    bool m_disposed = false;
};

} // namespace Ostrane::LongScroll
