#pragma once

#include "core/deps/DepCardPresenter.h"
#include "windows/deps/DepProgressWindow.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace Ostrane::Services {
class OverlayScope;
}

namespace Ostrane::Windows {

class CaptureWindow;
class CardsOverOverlay;

// The open progress cards, one per component id (ignoring case). UI thread.
class DepProgressCards final : public Core::DepCardPresenter
{
public:
    explicit DepProgressCards(DepProgressWindow::SettingsOpener openSettings,
                              DepProgressWindow::Scheduler scheduler = {});
    ~DepProgressCards() override;

    void ShowCard(const QString& componentId) override;
    void ShowFailure(const QString& componentId, const QString& message) override;

    // The open card of the id; null when none.
    DepProgressWindow* Find(const QString& componentId) const;
    // The application's cards: the gate shows them, and a capture overlay
    // waiting for a component brings them above itself. Null removes both.
    static void Install(const std::shared_ptr<DepProgressCards>& cards);

    // Until the scope ends, the open cards and those shown meanwhile stand
    // above the overlay with the keyboard (ModalOverOverlay). A later scope
    // takes over from an earlier one.
    std::unique_ptr<Services::OverlayScope> ShowOver(CaptureWindow& overlay);

private:
    DepProgressWindow::SettingsOpener m_openSettings;
    DepProgressWindow::Scheduler m_scheduler;
    QList<QPointer<DepProgressWindow>> m_cards;
    QPointer<CardsOverOverlay> m_over;
};

} // namespace Ostrane::Windows
