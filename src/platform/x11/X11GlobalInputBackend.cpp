#include "platform/GlobalInputBackend.h"

#include <stdexcept>

namespace Ostrane::Platform {

std::unique_ptr<GlobalInputBackend> GlobalInputBackend::CreateDefault()
{
    throw std::runtime_error("no input backend");
}

} // namespace Ostrane::Platform
