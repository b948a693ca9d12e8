#pragma once

#include <QEvent>

class QWidget;

namespace Ostrane::Windows {

// How the recording windows are polished and laid out before their first
// show, so that the show only maps them. Every widget built posts a request
// to be polished at the next pass of the event loop: once its window is
// polished, or while that window is hidden (showing polishes it), the
// requests only find that in the pass before the first frame. UI thread
// only.
class RecordWindowPolish
{
public:
    RecordWindowPolish() = delete;

    // Polishes the window and everything inside, lays it out at its size and
    // drops the requests that would polish it again.
    static void PolishNow(QWidget& window);
    // Drops the window's and its parts' requests to be polished.
    static void DropPolishRequests(QWidget& window);
    // Drops the posted events of type for the window and its parts.
    static void DropPosted(QWidget& window, QEvent::Type type);
};

} // namespace Ostrane::Windows
