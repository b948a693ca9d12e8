#pragma once

#include "controls/ToolPopup.h"
#include "services/annotation/IPanelPopup.h"

#include <QWidget>

#include <memory>

namespace Ostrane::Controls {

class ContinuousBorder;

// A popup that stands in a panel's tree and takes no room there: it shows
// its content in a frameless tool window below its placement target. The
// content sits in a transparent frame of padding 16 (room for the panel's
// shadow), so offsets of -16 and -12 put the panel's edge on the target's
// edge and its top 4 px below the target. No light dismiss: only its owner
// closes it.
class AnchoredPopup : public QWidget, public Services::IPanelPopup
{
    Q_OBJECT

public:
    static constexpr double FramePadding = 16;

    explicit AnchoredPopup(QWidget* parent = nullptr);
    ~AnchoredPopup() override;

    // Takes ownership of the visible panel.
    void SetContent(QWidget* panel);
    QWidget* Content() const { return m_content; }
    ContinuousBorder* Frame() const { return m_frame; }
    ToolPopup* Presenter() const { return m_popup.get(); }

    void SetPlacementTarget(QWidget* target) { m_popup->SetPlacementTarget(target); }
    QWidget* PlacementTarget() const { return m_popup->PlacementTarget(); }
    void SetPlacement(ToolPopup::Placement placement) { m_popup->SetPlacement(placement); }
    void SetOffsets(double horizontal, double vertical) { m_popup->SetOffsets(horizontal, vertical); }

    bool IsOpen() const override { return m_popup->IsOpen(); }
    void Open() override { m_popup->Open(); }
    void Close() override { m_popup->Close(); }
    // The window that shows the content while open, else null.
    QWidget* Host() const;

    QSize sizeHint() const override { return {0, 0}; }

signals:
    void Opened();
    void Closed();

private:
    ContinuousBorder* m_frame;
    QWidget* m_content = nullptr;
    std::unique_ptr<ToolPopup> m_popup;
};

} // namespace Ostrane::Controls
