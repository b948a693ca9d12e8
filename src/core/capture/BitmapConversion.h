#pragma once

#include <QImage>
#include <QSize>

#include <stop_token>

namespace Ostrane::Core::Capture {

class CapturedFrame;

// Turns pictures from the system side into images the windows show, all at
// 96 DPI and owned by the caller:
// - a captured frame: one block copy into an opaque Format_RGB32 image, taken
//   from a blank target prepared ahead when one of the frame's size waits;
// - any other image: a Format_ARGB32_Premultiplied copy, with two slower
//   fallbacks should the fast copy fail.
// Any thread may call; the prepared target goes to exactly one capture.
class BitmapConversion
{
public:
    BitmapConversion() = delete;

    // Larger blank targets are not prepared.
    static constexpr qint64 MaxPreparedTargetBytes = 64 * 1024 * 1024;

    // The frame as an opaque image; the general road when the frame holds no
    // opaque pixel block or the block copy fails.
    static QImage ToAvaloniaCaptureBitmap(const CapturedFrame& frame);
    // A premultiplied copy; null for a null image and when every road failed.
    static QImage ToAvaloniaBitmap(const QImage& bitmap);
    // The fast road alone: null for an empty picture, throws on failure.
    static QImage ToAvaloniaBitmapCore(const QImage& bitmap);

    // Allocates and clears an opaque image of size for the next capture,
    // replacing one prepared before. Nothing happens when cancelled, for an
    // empty size, above MaxPreparedTargetBytes or after shutdown.
    static void PrepareCaptureTarget(const QSize& size, std::stop_token cancellation = {});
    // Drops the prepared image; no image is prepared afterwards.
    static void ShutdownCaptureTargetPreparation();

    // Copies rows pixel rows from source (its top row; a negative stride walks
    // upwards through memory) to destination. Equal positive strides make one
    // block copy; otherwise each row copies min(destinationStride, |sourceStride|) bytes.
    static void CopyPixelRows(const uchar* source, qsizetype sourceStride, uchar* destination,
                              qsizetype destinationStride, int rows);
};

} // namespace Ostrane::Core::Capture
