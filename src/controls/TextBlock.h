#pragma once

#include "controls/DeferredRecolour.h"
#include "controls/OpacityLayer.h"
#include "themes/StyleValue.h"

#include <QFont>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QPair>

#include <memory>
#include <optional>

class QTextLayout;

namespace Ostrane::Controls {

class PaintedTextLines;

// A line of text whose colour comes from the styles of "TextBlock" and its
// classes (else its own resource key, else the primary text brush), and
// follows the theme variant. Font family, size, weight and minimum width set
// from code win over the styled ones, and the styled family over the one it
// inherits; the styled letter spacing widens or
// narrows the font, a styled line height sets each line's box (the line
// centred in it) for plain text, and the styled opacity is painted (by
// layers inside a box dimmed that way).
class TextBlock : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QColor Foreground READ Foreground WRITE SetForeground)

public:
    explicit TextBlock(const QString& text = {}, QWidget* parent = nullptr);
    ~TextBlock() override;

    void SetForegroundResource(const QString& key);
    void SetForeground(const QColor& color);
    // The colour set from code; invalid when the styles give it.
    QColor Foreground() const { return m_foreground; }
    QString ForegroundResource() const { return m_foregroundKey; }
    // Fractions are kept (13.5 stays 13.5 pixels).
    void SetFontSize(double pixelSize);
    // The size set from code; 0 when none was.
    double FontSize() const { return m_fontSize; }
    void SetFontWeight(int weight);
    // The weight set from code; 0 when none was.
    int FontWeight() const { return m_fontWeight; }
    // Wrapping text asks for the width of its unwrapped text and the
    // height it takes there; the layout narrows it through heightForWidth.
    QSize sizeHint() const override;
    // The tooltip repeats the whole text, whatever it is changed to.
    void SetToolTipFollowsText(bool on);
    bool ToolTipFollowsText() const { return m_toolTipFollowsText; }
    // A single line cut at the right with an ellipsis when it does not fit;
    // the text asks for no width of its own then.
    void SetCharacterEllipsis(bool on);
    bool CharacterEllipsis() const { return m_characterEllipsis; }
    // The text as it is drawn at the current width.
    QString ShownText() const;
    // The styled height of each line; 0: the font's own.
    double LineHeight() const { return m_lineHeight; }
    QSize minimumSizeHint() const override;
    void setText(const QString& text);

    int heightForWidth(int width) const override;

    // The font a text block of pixelSize and weight (0: as inherited) takes
    // over base on a device of logicalDpi; a fraction of a pixel is kept.
    static QFont SizedFont(QFont base, double pixelSize, int weight, int logicalDpi);

    // The colour its own value, resource or styles give; inside a button a
    // styled colour leaves the button's text colour to show.
    QColor ResolvedForeground() const { return m_colour; }
    // The colour the text is painted in: its own or styled colour, else the
    // one its button hands down, else its palette's.
    QColor TextColour() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void initPainter(QPainter* painter) const override;
    QPaintDevice* redirected(QPoint* offset) const override;
    QPainter* sharedPainter() const override;
    // Draws the text, inside the styled opacity's layer.
    virtual void PaintText(QPaintEvent* event);
    // TextColour() with shown's colour group where the palette gives it.
    QColor TextColour(const QPalette& shown) const;

private:
    // What a wrapped text's height for a width depends on.
    struct Measured
    {
        QString Text;
        QFont Font;
        QMargins Contents;
        int Margin = 0;
        int Indent = 0;
        int FrameWidth = 0;
        bool WordWrap = false;
        Qt::Alignment Alignment;
        Qt::LayoutDirection Direction = Qt::LeftToRight;
        Qt::TextFormat Format = Qt::AutoText;
        Qt::TextInteractionFlags Interaction;
        double LineHeight = 0;
        bool CharacterEllipsis = false;

        bool operator==(const Measured&) const = default;
    };

    void RefreshStyle();
    void ApplyFont(double pixelSize, int weight);
    void ApplyLetterSpacing(std::optional<double> spacing);
    // The styled family, unless code set one of its own.
    void ApplyFontFamily(const std::optional<QVariant>& family);
    // Plain text set in line boxes of the styled line height.
    bool SetsLineBoxes() const;
    // The text laid out in width with its lines placed. The few widths last
    // asked are kept: the paint draws the lines its measure laid out.
    const QTextLayout& LinesAt(double width) const;
    int LineBoxesHeight(int width) const;
    // Paints a plain text as QLabel does, from the lines kept for its width;
    // false (nothing painted) where drawText would place it another way.
    bool PaintKeptLines();
    // QLabel's drawText flags for the plain text: its visual alignment (for
    // the direction of the text, not the widget's), wrap, tabs, direction.
    int PlainTextFlags() const;
    // The lines QLabel's paint lays out for flags in a rectangle width wide.
    const PaintedTextLines& PaintedLinesAt(int flags, int width) const;
    // Where QLabel draws its text: the contents without margin and indent.
    QRect TextRect(int alignment) const;
    // A variant switch resolves the value the rules gave last; nothing is
    // matched anew. A hidden text waits until it is shown or painted.
    void Recolour();
    // Whether the text is drawn by QLabel (a document, a picture, selectable
    // text), which reads the palette: only then does the colour go into it.
    bool PaintsWithPalette() const;
    // Puts the colour into the palette where QLabel paints with it.
    void SyncPalette();
    // Plain text as QLabel draws it, in TextColour().
    void PaintPlainText();
    Measured MeasuredNow() const;
    // Clears what was measured when anything a measure depends on changed.
    void SyncMeasured() const;

    // Whether the label lays its text out as plain text with its font's
    // metrics alone (no document, picture, mnemonic or elided variants).
    bool LaysOutPlainly() const;
    // Then, without a frame, its measures come from the sizes below, each
    // text laid out once.
    bool MeasuresPlainly() const;
    // QLabel's measures, through the kept sizes where the text measures plainly.
    QSize LabelSizeHint() const;
    QSize LabelMinimumSizeHint() const;
    int LabelHeightForWidth(int width) const;
    // The size of the label for a width (-1: its preferred one), as QLabel
    // computes it for plain text.
    QSize PlainSizeForWidth(int width) const;
    // The size of the text laid out in width with the metrics' flags; an
    // unwrapped text's size does not depend on the width, and a wrapped text
    // narrower than the width by more than a glyph's overhang keeps it.
    QSize TextSize(int width, int flags) const;

    QString m_foregroundKey;
    std::optional<Themes::StyleValue> m_styledForeground;
    QColor m_foreground;
    // The resolved colour of the block's own or styled foreground.
    QColor m_colour;
    bool m_paintsOwnColour = false;
    // Whether the paint under way goes through QLabel's.
    bool m_paintsWithPalette = false;
    // QLabel lays its text out anew for every width a layout asks about, and
    // layouts ask the same few widths many times in one pass.
    mutable Measured m_measured;
    mutable QList<QPair<int, int>> m_heights;
    struct TextExtent
    {
        int Width = 0;
        int Flags = 0;
        QSize Size;
    };
    mutable QList<TextExtent> m_textSizes;
    struct LaidOutLines
    {
        double Width = 0;
        std::shared_ptr<const QTextLayout> Layout;
    };
    mutable QList<LaidOutLines> m_lines;
    mutable QList<std::shared_ptr<const PaintedTextLines>> m_paintedLines;
    double m_fontSize = 0;
    int m_fontWeight = 0;
    double m_lineHeight = 0;
    bool m_styledLetterSpacing = false;
    // The families the rules gave last, to tell them from a family set from code.
    QStringList m_styledFamilies;
    bool m_toolTipFollowsText = false;
    bool m_characterEllipsis = false;
    // Restyled by a batch in its final tree and not moved since: its polish
    // finds the styles it has.
    bool m_styledInPlace = false;
    OpacityLayer m_layer{this};
    DeferredRecolour m_recolour;
};

} // namespace Ostrane::Controls
