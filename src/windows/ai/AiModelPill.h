#pragma once

#include <QComboBox>
#include <QSize>

namespace Ostrane::Windows {

// The model drop-down of the AI windows' bottom bars. It sizes itself to
// its widest row as a plain drop-down does (measured for the first show,
// kept from then on), but the width of each row's name is measured once per
// process and font: a card opened again, and each layout before its show,
// reads the widths instead of shaping every name again. Rows with icons,
// other size policies or a minimum contents length are measured by the
// plain drop-down. UI thread only (a shared cache).
class AiModelPill final : public QComboBox
{
    Q_OBJECT

public:
    explicit AiModelPill(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // False when a row has an icon or the policy is not one this measures.
    bool Measures() const;
    QSize Measure() const;

    bool m_shownOnce = false;
    // The measure kept from the first show on; none before it and after a
    // font or style change.
    mutable QSize m_kept;
};

} // namespace Ostrane::Windows
