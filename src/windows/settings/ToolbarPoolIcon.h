#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Ostrane::Windows {

// A tool's pool icon drawn from the paths of its bar control: copies of
// the paths, centred in one panel, scaled uniformly into a square.
class ToolbarPoolIcon : public QWidget
{
    Q_OBJECT

public:
    // None when the control shows no path.
    static std::unique_ptr<ToolbarPoolIcon> CopyOf(QWidget* control, const QString& id, int size);

    // The copied paths' panel, never shown itself: the icon paints it.
    QWidget* Panel() const { return m_panel; }
    // The widest and the highest copy.
    QSizeF Extent() const { return m_extent; }
    QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ToolbarPoolIcon(int size, QSizeF extent);

    QWidget* m_panel;
    QSizeF m_extent;
};

} // namespace Ostrane::Windows
