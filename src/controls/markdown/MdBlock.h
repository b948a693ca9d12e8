#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace Ostrane::Controls {

enum class MdBlockKind
{
    Paragraph = 0,
    Heading = 1,
    List = 2,
    Quote = 3,
    Code = 4,
    Table = 5,
    Rule = 6,
};

struct MdListItem
{
    // As displayed, always ending in one space ("• ", "☑ ", "3. ").
    QString Marker;
    // The item's text exactly as it stood after the marker.
    QString Text;
    int Level = 0;

    bool operator==(const MdListItem& other) const = default;
};

// A clickable link inside one text block: offsets count characters as the
// block's text layout does, a line break as one.
struct MdInlineLink
{
    QString Url;
    int Start = 0;
    int End = 0;

    bool operator==(const MdInlineLink& other) const = default;
};

struct MdBlock
{
    MdBlockKind Kind = MdBlockKind::Paragraph;
    QString Text = QStringLiteral("");
    int Level = 0;
    QString Language = QStringLiteral("");
    QString Code = QStringLiteral("");
    QList<MdListItem> Items;
    // Trimmed source lines: header row, separator row, then body rows.
    QStringList Rows;

    // What the control compares to keep an already rendered block.
    QString Signature() const;

    bool operator==(const MdBlock& other) const = default;
};

} // namespace Ostrane::Controls

Q_DECLARE_METATYPE(Ostrane::Controls::MdInlineLink)
Q_DECLARE_METATYPE(QList<Ostrane::Controls::MdInlineLink>)
