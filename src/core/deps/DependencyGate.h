#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace Ostrane::Core {

class DepCardPresenter;

// Makes sure a downloadable component is installed before a feature uses it,
// showing one progress card per component while it downloads.
class DependencyGate
{
public:
    DependencyGate() = delete;

    // True at once for a ready component, with no card. Otherwise opens the
    // card and waits for the manager's run: true when the component became
    // ready, false when the run failed or was cancelled. Callers waiting for
    // the same component share its card and run. A failure of the manager
    // (an id the loaded manifest lacks) is shown on the card and faults the
    // task. Any thread.
    static QCoro::Task<bool> EnsureAsync(QString componentId);
    // Opens the card and starts the run without waiting; callers check
    // readiness first.
    static void KickOff(const QString& componentId);
    // Opens the id's card, or brings the open one forward; from another
    // thread it is posted to the UI thread.
    static void ShowCard(const QString& componentId);

    // The application's cards; none shows nothing. UI thread.
    static void SetCardPresenter(std::shared_ptr<DepCardPresenter> presenter);
};

} // namespace Ostrane::Core
