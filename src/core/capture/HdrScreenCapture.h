#pragma once

#include <QList>
#include <QRect>
#include <QSet>
#include <QString>

#include <memory>

namespace Ostrane::Core::Capture {

// Overwrites, inside a caller's 32-bit top-down frame, the rectangles that lie
// on monitors in HDR mode with their tone-mapped desktop image (see
// HdrToneMapper). X11 reports no output in HDR mode, so no display is ever
// found and the frame keeps the pixels it was given; the interface stays the
// one that the grab, recording and long scroll use. Problems are only logged,
// never raised, except a bad destination.
class HdrScreenCapture
{
public:
    // One active display whose target runs in HDR mode.
    struct Display
    {
        QString Name;
        float WhiteScale = 1.0f; // SDR white level / 1000: pixel values are divided by it
    };

    // An instance for the region with no outputs to read.
    explicit HdrScreenCapture(const QRect& region);
    ~HdrScreenCapture();

    HdrScreenCapture(const HdrScreenCapture&) = delete;
    HdrScreenCapture& operator=(const HdrScreenCapture&) = delete;

    // None when no HDR output can be read in the region (the cheap path).
    // retry is set when reading was incomplete in a way a fresh attempt may cure.
    static std::unique_ptr<HdrScreenCapture> TryCreate(const QRect& region, const QSet<QString>& excludedOutputs,
                                                       bool& retry);

    // The one-shot use of the screen grab: at most two rounds of TryCreate and
    // TryCopyTo.
    static void CopySnapshot(const QRect& region, uchar* destination, qsizetype destinationStride);

    // The displays in HDR mode; incomplete is set when the configuration could
    // not be read in full.
    static QList<Display> ReadDisplays(bool& incomplete);

    // True when at least one output wrote its pixels. Throws
    // std::invalid_argument "HDR 目标 DIB 非法" for a null destination or a
    // stride below region width x 4, std::logic_error once disposed.
    bool TryCopyTo(uchar* destination, qsizetype destinationStride);

    const QRect& Region() const { return m_region; }

    void Dispose();

private:
    QRect m_region;
    bool m_disposed = false;
};

} // namespace Ostrane::Core::Capture
