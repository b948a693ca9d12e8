#include "longscroll/stitching/ImageStitcher.h"

namespace Ostrane::LongScroll {

// No still bands are told apart yet.
void ImageStitcher::DetectStaticBoundsForPair(const QImage&, const QImage&, ScrollAxis, int& leading, int& trailing)
{
    leading = 0;
    trailing = 0;
}

} // namespace Ostrane::LongScroll
