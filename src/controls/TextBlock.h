#pragma once

#include <QLabel>

namespace Ostrane::Controls {

// A line of text whose colour comes from the styles of "TextBlock" and its
// classes (else its own resource key, else the primary text brush), and
// follows the theme variant. Font size and weight are its own.
class TextBlock : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor Foreground READ Foreground WRITE SetForeground)

public:
    explicit TextBlock(const QString& text = {}, QWidget* parent = nullptr);

    void SetForegroundResource(const QString& key);
    void SetForeground(const QColor& color);
    // The colour set from code; invalid when the styles give it.
    QColor Foreground() const { return m_foreground; }
    void SetFontSize(double pixelSize);
    void SetFontWeight(int weight);

protected:
    bool event(QEvent* event) override;

private:
    void RefreshStyle();

    QString m_foregroundKey;
    QColor m_foreground;
};

} // namespace Ostrane::Controls
