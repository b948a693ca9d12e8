#pragma once

#include <QIcon>
#include <QLabel>
#include <QPixmap>

namespace Ostrane::Controls {

// A picture scaled into its box, drawn sharp at the screen's pixel ratio.
class Image : public QLabel
{
    Q_OBJECT

public:
    explicit Image(QWidget* parent = nullptr);

    void SetSource(const QIcon& icon);
    const QIcon& Source() const { return m_source; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Render();

    QIcon m_source;
    // What is drawn; the label keeps the first picture of this size for
    // its measure.
    QPixmap m_picture;
};

} // namespace Ostrane::Controls
