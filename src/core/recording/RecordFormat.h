#pragma once

namespace Ostrane::Core {

// The file format a finished clip is exported to.
enum class RecordFormat
{
    Mp4 = 0,
    Gif = 1,
    WebP = 2,
};

} // namespace Ostrane::Core
