#pragma once

namespace Ostrane::Services {

// A host's annotation toolbar as the editing classes see it; the toolbar
// widget implements it. Drawing, shape editing and the history ask nothing
// of it: the classes that follow the toolbar's style add what they call.
class IAnnotationToolbar
{
public:
    virtual ~IAnnotationToolbar() = default;
};

} // namespace Ostrane::Services
