#pragma once

#include <QComboBox>
#include <QPointer>
#include <QSize>
#include <QString>

class QAbstractItemModel;

namespace Ostrane::Windows {

// The model drop-down of the AI windows' bottom bars. It sizes itself to
// its widest row as a plain drop-down does: measured again when its rows,
// placeholder, font or style change until its first show, measured anew for
// that show and kept from then on. The width of each row's name is measured
// once per process and font: a card opened again, and each layout before its
// show, reads the widths instead of shaping every name again. Rows with
// icons, other size policies or a minimum contents length are measured by
// the plain drop-down. The style rules see it as a plain drop-down. UI
// thread only (a shared cache).
class AiModelPill final : public QComboBox
{
    Q_OBJECT

public:
    explicit AiModelPill(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

    // The measure taken now holds for the coming first show: the caller lays
    // its window out right before showing it. A change in between measures
    // again as before.
    void KeepMeasureForFirstShow();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // False when the policy is not one this measures.
    bool MeasuresPolicy() const;
    bool HasIcons() const;
    QSize Measure() const;
    void WatchRows();
    void OnRowsChanged();

    bool m_shownOnce = false;
    bool m_keepForFirstShow = false;
    // The last measure, with whether the rows had icons (measured by the
    // plain drop-down then) and the placeholder it counted; invalid after a
    // change that measures again.
    mutable QSize m_kept;
    mutable bool m_keptIcons = false;
    mutable QString m_keptPlaceholder;
    QPointer<QAbstractItemModel> m_watched;
};

} // namespace Ostrane::Windows
