#include "windows/deps/DepProgressCards.h"

#include "core/deps/DependencyGate.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "services/capture/CaptureOverlay.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/capture/ModalOverOverlay.h"

#include <QCoreApplication>

namespace Ostrane::Windows {

// The cards brought above one overlay; each card's placement ends with the
// card or with this scope, whichever goes first.
class CardsOverOverlay final : public QObject, public Services::OverlayScope
{
public:
    explicit CardsOverOverlay(CaptureWindow& overlay)
        : m_overlay(&overlay)
    {}

    ~CardsOverOverlay() override
    {
        for (const QPointer<ModalOverOverlay>& placement : std::as_const(m_placements))
            delete placement.data();
    }

    // False when the overlay has gone: the card then shows as usual.
    bool Cover(DepProgressWindow& card)
    {
        if (!m_overlay)
            return false;
        m_placements.removeAll(nullptr);
        for (const QPointer<ModalOverOverlay>& placement : std::as_const(m_placements)) {
            if (placement->parent() == &card)
                return true;
        }
        auto* placement = new ModalOverOverlay(m_overlay, card);
        placement->setParent(&card);
        m_placements.append(placement);
        return true;
    }

private:
    QPointer<CaptureWindow> m_overlay;
    QList<QPointer<ModalOverOverlay>> m_placements;
};

DepProgressCards::DepProgressCards(DepProgressWindow::SettingsOpener openSettings,
                                   DepProgressWindow::Scheduler scheduler)
    : m_openSettings(std::move(openSettings))
    , m_scheduler(std::move(scheduler))
{}

DepProgressCards::~DepProgressCards()
{
    // At process exit the application has already taken its windows.
    if (!QCoreApplication::instance())
        return;
    for (const QPointer<DepProgressWindow>& card : m_cards) {
        if (card)
            card->close();
    }
}

DepProgressWindow* DepProgressCards::Find(const QString& componentId) const
{
    // A closed card is deleted on the next pass of the loop: raising it would
    // leave the ask without a card.
    for (const QPointer<DepProgressWindow>& card : m_cards) {
        if (card && !card->IsClosed() && card->ComponentId().compare(componentId, Qt::CaseInsensitive) == 0)
            return card.data();
    }
    return nullptr;
}

void DepProgressCards::ShowCard(const QString& componentId)
{
    if (DepProgressWindow* open = Find(componentId)) {
        if (!m_over || !m_over->Cover(*open))
            Services::WindowPresentationHelper::BringToForeground(open);
        return;
    }
    m_cards.removeAll(nullptr);
    auto* card = new DepProgressWindow(componentId, m_openSettings, m_scheduler);
    // A card that closed at once (a cancel it saw before showing) is simply gone.
    m_cards.append(card);
    if (m_over)
        m_over->Cover(*card);
    card->show();
}

void DepProgressCards::Install(const std::shared_ptr<DepProgressCards>& cards)
{
    Core::DependencyGate::SetCardPresenter(cards);
    if (!cards) {
        CaptureWindow::SetComponentCardHost({});
        return;
    }
    CaptureWindow::SetComponentCardHost([weak = std::weak_ptr<DepProgressCards>(cards)](
                                            CaptureWindow& overlay) -> std::unique_ptr<Services::OverlayScope> {
        const std::shared_ptr<DepProgressCards> shared = weak.lock();
        return shared ? shared->ShowOver(overlay) : nullptr;
    });
}

std::unique_ptr<Services::OverlayScope> DepProgressCards::ShowOver(CaptureWindow& overlay)
{
    auto scope = std::make_unique<CardsOverOverlay>(overlay);
    m_over = scope.get();
    for (const QPointer<DepProgressWindow>& card : std::as_const(m_cards)) {
        if (card && card->isVisible())
            scope->Cover(*card);
    }
    return scope;
}

void DepProgressCards::ShowFailure(const QString& componentId, const QString& message)
{
    ShowCard(componentId);
    if (DepProgressWindow* card = Find(componentId))
        card->ShowFailed(message);
}

} // namespace Ostrane::Windows
