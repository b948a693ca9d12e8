#pragma once

#include "core/deps/DepCardPresenter.h"
#include "windows/deps/DepProgressWindow.h"

#include <QList>
#include <QPointer>

namespace Ostrane::Windows {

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

private:
    DepProgressWindow::SettingsOpener m_openSettings;
    DepProgressWindow::Scheduler m_scheduler;
    QList<QPointer<DepProgressWindow>> m_cards;
};

} // namespace Ostrane::Windows
