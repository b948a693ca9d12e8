#pragma once

namespace Ostrane::Core {

// The downloadable components (models, encoder, native helpers).
class DependencyManager
{
public:
    DependencyManager() = delete;

    // Starts adopting component folders of earlier versions on a worker
    // task. This build knows no earlier folder layout, so there is nothing
    // to adopt.
    static void StartAdoption();
};

} // namespace Ostrane::Core
