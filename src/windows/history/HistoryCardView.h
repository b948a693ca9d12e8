#pragma once

#include <QListView>

namespace Ostrane::Windows {

class HistoryCardDelegate;

// The wrapping grid of history cards: an icon-mode list that keeps a few
// cards at the left and centres full rows, and tells its delegate which
// card the pointer is over.
class HistoryCardView final : public QListView
{
    Q_OBJECT

public:
    static constexpr int Margin = 16;

    explicit HistoryCardView(QWidget* parent = nullptr);

    void SetCardDelegate(HistoryCardDelegate* delegate);
    // Left when more than one card slot stays free in the row, else centred.
    void UpdateGridHorizontalAlignment();
    int LeftMargin() const { return m_left; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void reset() override;

private:
    HistoryCardDelegate* m_delegate = nullptr;
    int m_left = Margin;
};

} // namespace Ostrane::Windows
