#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QTextEdit>

class QScrollArea;

namespace Ostrane::Controls {

// A plain-text box for a pane that a scroll area around it scrolls: its
// height follows its wrapped text, its own scroll bars stay off, and it
// keeps the caret inside the scroll area's view while typing. Its look
// comes from the styles for its style key ("TextBox", "SelectableTextBlock")
// and its classes: background, foreground, selection colours, font size and
// line height; it follows the theme variant.
//
// The document keeps line breaks as its own separators, so a text reads
// back exactly as set once its breaks are LF: CR LF, a lone CR, U+2029 and
// the frame markers U+FDD0 and U+FDD1 become LF; everything else, U+2028
// and no-break spaces included, stays.
class PlainTextPane : public QTextEdit
{
    Q_OBJECT

public:
    // A text as the pane keeps it, and where each offset of the given text
    // lands in it.
    class Form
    {
    public:
        explicit Form(const QString& given);

        const QString& Text() const { return m_text; }
        // Offsets from 0 to the given text's length; others are clamped. The
        // LF of a CR LF pair maps to the end of the break it became.
        int Map(int givenOffset) const;

    private:
        QString m_text;
        QList<int> m_offsets;
    };

    PlainTextPane(const QString& styleKey, bool readOnly, QWidget* parent = nullptr);

    // The text as typed or set, line breaks as LF.
    QString Text() const;
    // Keeps Form(text).Text(); clears the undo history.
    void SetText(const QString& text);

    // Offsets in Text(); start <= end, both the caret without a selection.
    int SelectionStart() const;
    int SelectionEnd() const;
    QString SelectedText() const;
    // Selects from anchor to position (clamped); equal: places the caret.
    void SetSelection(int anchor, int position);
    // The caret rectangle before the character at offset, in this widget's
    // coordinates.
    QRect CaretRect(int offset) const;

    // Re-evaluates the styles, as on a class or variant change.
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;

private:
    QScrollArea* ScrollAreaAround() const;
    void FollowDocumentHeight();
    void ApplyLineHeight();
    void KeepCaretInView();

    QString m_styleKey;
    double m_lineHeight = 0;
};

} // namespace Ostrane::Controls
