#pragma once

#include "core/recording/RecordPreset.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace Ostrane::Controls {
class StyledButton;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The modal dialog in which a quality preset is made or edited. It edits a
// copy and never writes the presets file: the caller reads Saved, Deleted,
// Adjusted and Preset after it closed. UI thread only.
class RecordPresetEditWindow final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int WindowWidth = 460;
    static constexpr int MaxWindowHeight = 560;

    RecordPresetEditWindow(const Core::RecordPreset& preset, bool isNew, QWidget* owner = nullptr);
    ~RecordPresetEditWindow() override;

    const Core::RecordPreset& Preset() const { return m_preset; }
    bool IsNew() const { return m_isNew; }
    bool Saved() const { return m_saved; }
    bool Deleted() const { return m_deleted; }
    // The last save normalised an entered rate, height or bit rate.
    bool Adjusted() const { return m_adjusted; }

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void InitializeComponent();
    void FitHeight();
    void Place();
    void LoadFields();
    void SetupActionButton();
    void OnActionClick();
    void OnSaveClick();
    void OnCancelClick();

    Core::RecordPreset m_preset;
    bool m_isNew = false;
    bool m_saved = false;
    bool m_deleted = false;
    bool m_adjusted = false;
    bool m_mappedBefore = false;

    QWidget* m_titleBar = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_bottomBar = nullptr;
    Controls::TextBlock* m_title = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_fps = nullptr;
    QComboBox* m_height = nullptr;
    QLineEdit* m_bitrate = nullptr;
    Controls::TextBlock* m_nameHint = nullptr;
    Controls::TextBlock* m_fpsHint = nullptr;
    Controls::TextBlock* m_bitrateHint = nullptr;
    Controls::StyledButton* m_action = nullptr;
};

} // namespace Ostrane::Windows
