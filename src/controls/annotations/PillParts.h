#pragma once

#include <QWidget>

class QHBoxLayout;
class QMouseEvent;
class QWheelEvent;

namespace Ostrane::Controls {

class ContinuousBorder;
class TextBlock;

// The row of a pill: a horizontal stack panel ("StackPanel.pillContent");
// the pill's styles dim its direct children while it carries "fineDim".
class PillContentPanel final : public QWidget
{
    Q_OBJECT

public:
    explicit PillContentPanel(int spacing, QWidget* parent = nullptr);

    QHBoxLayout* Row() const { return m_row; }

private:
    QHBoxLayout* m_row;
};

// A floating value pill over a canvas: its own pointer input never reaches
// the canvas below it, and it stands at whole DIPs.
class PillWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PillWidget(QWidget* parent = nullptr);

protected:
    void MoveRounded(QPointF topLeft);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// The parts both value pills are built from.
class PillParts
{
public:
    PillParts() = delete;

    // A centred text of a pill class; the class's styles give its look.
    static TextBlock* Text(const QString& text, const QString& styleClass, const QString& name = {});
    // The black capsule around the pill's row.
    static ContinuousBorder* Capsule(QWidget* parent, QWidget* content);
    // A draggable value: its caption and its value text, over a chip.
    static ContinuousBorder* ValueGroup(const QString& name, const QString& caption, TextBlock* value,
                                        const QString& toolTip);
    // A draggable value made of these parts in a row, over a chip
    // ("pillChip") that the pointer lights up.
    static ContinuousBorder* ValueGroup(const QString& name, const QList<QWidget*>& parts, const QString& toolTip);
    // A vertical separator line ("pillSep"), 1 by 14.
    static ContinuousBorder* Separator(const QString& name = {});

    struct FineTexts
    {
        QWidget* Layer = nullptr;
        TextBlock* MinusTwo = nullptr;
        TextBlock* MinusOne = nullptr;
        TextBlock* Current = nullptr;
        TextBlock* PlusOne = nullptr;
        TextBlock* PlusTwo = nullptr;
    };
    // The hidden layer of the fine-adjust scale, over the whole pill.
    static FineTexts FineLayer(QWidget* parent);
};

} // namespace Ostrane::Controls
