#pragma once

#include <QRect>

#include <memory>

namespace Ostrane::Services {

// How a sticker writes and reads back its native window rectangle (px).
class StickerWindowRectOps
{
public:
    virtual ~StickerWindowRectOps() = default;
    virtual bool SetWindowPos(quint64 window, int x, int y, int width, int height, quint32 flags) = 0;
    virtual bool GetWindowRect(quint64 window, QRect& rect) = 0;
    // The error code of the last failed call.
    virtual int LastError() = 0;
};

} // namespace Ostrane::Services
