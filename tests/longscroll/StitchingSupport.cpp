#include "StitchingSupport.h"

#include "core/settings/AppSettings.h"
#include "longscroll/LongScrollOptions.h"

#include <QRandomGenerator>

using namespace Ostrane::LongScroll;

namespace Tamrix::Test::Stitching {
namespace {

QImage LinesPage(ScrollAxis axis, int cross, int length, const std::function<QRgb(int)>& colour)
{
    const bool horizontal = axis == ScrollAxis::Horizontal;
    QImage page(horizontal ? QSize(length, cross) : QSize(cross, length), QImage::Format_RGB32);
    for (int line = 0; line < length; ++line) {
        const QRgb value = colour(line);
        if (horizontal)
            for (int y = 0; y < cross; ++y)
                page.setPixel(line, y, value);
        else
            std::fill_n(reinterpret_cast<QRgb*>(page.scanLine(line)), cross, value);
    }
    return page;
}

} // namespace

QImage UniformLinesPage(ScrollAxis axis, int cross, int length, int repeatFrom)
{
    return LinesPage(axis, cross, length, [repeatFrom](int line) {
        const int code = repeatFrom >= 0 && line >= repeatFrom ? repeatFrom : line;
        return qRgb(code & 0xff, (code >> 8) & 0xff, 77);
    });
}

QImage RandomLinesPage(ScrollAxis axis, int cross, int length, quint32 seed)
{
    QRandomGenerator random(seed);
    return LinesPage(axis, cross, length, [&random](int) {
        const int gray = random.bounded(256);
        return qRgb(gray, gray, gray);
    });
}

QImage Crop(const QImage& page, ScrollAxis axis, int at, int along)
{
    return axis == ScrollAxis::Horizontal ? page.copy(at, 0, along, page.height())
                                          : page.copy(0, at, page.width(), along);
}

std::unique_ptr<LegacyLongScrollSession> StitchingSession(ScrollAxis axis, const QSize& region,
                                                          LegacyLongScrollSession::Environment environment,
                                                          const std::function<void(LongScrollOptions&)>& adjust)
{
    LongScrollOptions options(QRect(QPoint(0, 0), region));
    options.Axis = axis;
    if (adjust)
        adjust(options);
    auto session =
        std::make_unique<LegacyLongScrollSession>(options, Ostrane::Core::AppSettings::Load(), std::move(environment));
    session->BeginStitching();
    return session;
}

} // namespace Tamrix::Test::Stitching
