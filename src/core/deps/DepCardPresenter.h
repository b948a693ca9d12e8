#pragma once

#include <QString>

namespace Ostrane::Core {

// Opens the progress card of a component; the windows layer implements it.
// UI thread only.
class DepCardPresenter
{
public:
    virtual ~DepCardPresenter() = default;

    // Brings the id's open card to the front, or opens one.
    virtual void ShowCard(const QString& componentId) = 0;
    // Shows the failure on the id's card (opening one) when no run will
    // report it.
    virtual void ShowFailure(const QString& componentId, const QString& message) = 0;
};

} // namespace Ostrane::Core
