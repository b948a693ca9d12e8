#pragma once

#include "controls/ContinuousCornerRenderer.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

namespace Ostrane::Windows {

// What one preset of the "@" list shows inside its button: "@" and the name
// (12.5, weight 600) with the pill "默认" of a default preset beside it, and
// the preview (11.5) below, cut with an ellipsis where it does not fit. Drawn
// by this one widget at the places and sizes the rows of text blocks it
// stands for took: the list is built while the user types, and every text
// block measured its text three times over. UI thread only.
class AiPresetMentionEntry final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double NameFontSize = 12.5;
    static constexpr int NameFontWeight = 600;
    static constexpr double PreviewFontSize = 11.5;
    static constexpr int BadgeFontSize = 10;
    static constexpr int HeadSpacing = 8;
    static constexpr int LineSpacing = 2;
    static constexpr QMargins BadgePadding{7, 1, 7, 1};

    // The colours of the owner's theme; an absent text colour falls back to
    // the primary text brush, an absent accent leaves the pill unfilled.
    struct Colours
    {
        std::optional<QColor> Title;
        std::optional<QColor> Muted;
        std::optional<QBrush> Accent;
    };

    AiPresetMentionEntry(QString name, QString preview, bool isDefault, Colours colours, QWidget* parent = nullptr);

    // "@" and the preset's name.
    const QString& NameText() const { return m_name; }
    const QString& PreviewText() const { return m_preview; }
    bool HasBadge() const { return m_badge; }
    static QString BadgeText();
    // The preview as drawn at the current width.
    QString ShownPreview() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Fonts and sizes of the texts, as a text block in this place takes them.
    struct Measures
    {
        QFont Name;
        QFont Preview;
        QFont Badge;
        QSize NameSize;
        QSize PreviewSize;
        QSize BadgeSize; // the pill, padding included
        QColor TitleColour;
        QColor MutedColour;
    };

    const Measures& Measured() const;
    QSize HeadSize() const;

    QString m_name;
    QString m_preview;
    bool m_badge = false;
    Colours m_colours;
    mutable std::optional<Measures> m_measures;
    Controls::ContinuousCornerRenderer m_pill;
};

} // namespace Ostrane::Windows
