#include "windows/deps/DepProgressCards.h"

#include "platform/windows/WindowPresentationHelper.h"

#include <QCoreApplication>

namespace Ostrane::Windows {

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
    for (const QPointer<DepProgressWindow>& card : m_cards) {
        if (card && card->ComponentId().compare(componentId, Qt::CaseInsensitive) == 0)
            return card.data();
    }
    return nullptr;
}

void DepProgressCards::ShowCard(const QString& componentId)
{
    if (DepProgressWindow* open = Find(componentId)) {
        Services::WindowPresentationHelper::BringToForeground(open);
        return;
    }
    m_cards.removeAll(nullptr);
    auto* card = new DepProgressWindow(componentId, m_openSettings, m_scheduler);
    // A card that closed at once (a cancel it saw before showing) is simply gone.
    m_cards.append(card);
    card->show();
}

void DepProgressCards::ShowFailure(const QString& componentId, const QString& message)
{
    ShowCard(componentId);
    if (DepProgressWindow* card = Find(componentId))
        card->ShowFailed(message);
}

} // namespace Ostrane::Windows
