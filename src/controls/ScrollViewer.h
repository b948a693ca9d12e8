#pragma once

#include <QScrollArea>

namespace Ostrane::Controls {

// A scroll area without a frame whose content follows its width (a
// disabled horizontal bar) and which asks for its content's size, so that
// with a MaxHeight it is as high as its content up to that height and
// scrolls beyond it.
class ScrollViewer : public QScrollArea
{
    Q_OBJECT

public:
    explicit ScrollViewer(QWidget* parent = nullptr, Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded,
                          Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff);

    // Takes ownership. The content is placed by its margin and alignments
    // inside the scrolled area, so its margin scrolls with it.
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_content = nullptr;
};

} // namespace Ostrane::Controls
