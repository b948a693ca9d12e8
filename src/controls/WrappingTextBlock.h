#pragma once

#include <QString>
#include <QWidget>

class QTextLayout;

namespace Ostrane::Controls {

// A plain-text block that wraps at word boundaries and, inside a word longer
// than the line (paths, links), anywhere. With a maximum height it shows
// only the lines that fit whole. The text colour is the palette's
// WindowText.
class WrappingTextBlock : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE SetText)

public:
    explicit WrappingTextBlock(const QString& text = {}, QWidget* parent = nullptr);

    QString Text() const { return m_text; }
    void SetText(const QString& text);

    // 0: no limit.
    void SetMaximumTextHeight(int height);

    // How many lines show at the given width.
    int VisibleLineCount(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Lays the text out at width; returns the height of the lines that fit.
    int LayOut(QTextLayout& layout, int width, int* visibleLines) const;

    QString m_text;
    int m_maximumTextHeight = 0;
};

} // namespace Ostrane::Controls
