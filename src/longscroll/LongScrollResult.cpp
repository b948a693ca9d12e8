#include "longscroll/LongScrollResult.h"

#include "longscroll/LongScrollErrors.h"

namespace Ostrane::LongScroll {

LongScrollResult LongScrollResult::FromBitmap(QImage bitmap, const QString& message)
{
    if (bitmap.isNull())
        throw ArgumentNullError(QStringLiteral("bitmap"));
    LongScrollResult result;
    result.Bitmap = std::move(bitmap);
    result.Message = message;
    return result;
}

LongScrollResult LongScrollResult::Cancel(const QString& message)
{
    LongScrollResult result;
    result.Message = message;
    result.IsCancelled = true;
    return result;
}

LongScrollResult LongScrollResult::Saved(const QString& path, const QString& message)
{
    LongScrollResult result;
    result.SavedPath = path;
    result.Message = message;
    return result;
}

void LongScrollResult::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    Bitmap = QImage();
}

} // namespace Ostrane::LongScroll
