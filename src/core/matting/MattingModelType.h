#pragma once

namespace Ostrane::Core {

// The background-removal models.
enum class MattingModelType
{
    Portrait = 0,
    General = 1,
};

} // namespace Ostrane::Core
