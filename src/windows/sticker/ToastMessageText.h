#pragma once

#include <QWidget>

class QTextLayout;

namespace Ostrane::Windows {

// The toast's text: one paragraph, centred, wrapping before its maximum
// width. Its size hint is the laid-out text, so the toast can be measured
// before it is shown.
class ToastMessageText final : public QWidget
{
    Q_OBJECT

public:
    explicit ToastMessageText(QWidget* parent = nullptr);

    QString Text() const { return m_text; }
    // A line wider than the maximum width loses its middle (long paths keep
    // their drive and file name).
    QString ShownText() const { return m_shown; }
    void SetText(const QString& text);
    void SetForeground(const QColor& color);
    // A brush key resolved from the text at paint time; the colour above is
    // the fallback.
    void SetForegroundResource(const QString& key);
    // DIP; 0 or less: no limit.
    void SetMaxTextWidth(double width);

    QSize sizeHint() const override;
    QSizeF DesiredSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the text out at most width wide; returns the size it takes.
    QSizeF LayOut(QTextLayout& layout, double width) const;

    void Elide();
    QString LaidOutText() const;

    QString m_text;
    QString m_shown;
    QColor m_foreground = Qt::white;
    QString m_foregroundKey;
    double m_maxTextWidth = 0;
};

} // namespace Ostrane::Windows
