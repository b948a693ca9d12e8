#pragma once

#include <QIcon>
#include <QLabel>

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

private:
    void Render();

    QIcon m_source;
};

} // namespace Ostrane::Controls
