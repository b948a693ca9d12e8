#include "windows/ocr/StashedLineState.h"

#include <QStringList>

namespace Ostrane::Windows {

namespace {

QString Flag(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

QString EditsText(const QList<Core::ReflowEditView>& edits)
{
    QStringList entries;
    for (const Core::ReflowEditView& edit : edits)
        entries.append(QStringLiteral("ReflowEditView { Orig = %1, Fix = %2, Why = %3, Applied = %4 }")
                           .arg(edit.Orig, edit.Fix, edit.Why, Flag(edit.Applied)));
    return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

StashedLineState StashedLineState::Of(const OcrLineItem& item)
{
    StashedLineState state;
    state.Current = item.CurrentText();
    state.Original = item.Original();
    state.BoxIndex = item.BoxIndex();
    state.Role = item.Role;
    state.Plain = item.Plain;
    state.Edits = item.Edits;
    state.TitleLevel = item.TitleLevel;
    state.ListDepth = item.ListDepth;
    state.ListOrdered = item.ListOrdered;
    state.ListOrdinal = item.ListOrdinal;
    state.CodeLang = item.CodeLang;
    return state;
}

void StashedLineState::ApplyAttributesTo(OcrLineItem& item) const
{
    item.Role = Role;
    item.Plain = Plain;
    item.Edits = Edits;
    item.TitleLevel = TitleLevel;
    item.ListDepth = ListDepth;
    item.ListOrdered = ListOrdered;
    item.ListOrdinal = ListOrdinal;
    item.CodeLang = CodeLang;
}

QString StashedLineState::ToString() const
{
    const QStringList members{
        QStringLiteral("Current = ") + Current,
        QStringLiteral("Original = ") + Original,
        QStringLiteral("BoxIndex = ") + QString::number(BoxIndex),
        QStringLiteral("Role = ") + QString(Role),
        QStringLiteral("Plain = ") + Plain,
        QStringLiteral("Edits = ") + EditsText(Edits),
        QStringLiteral("TitleLevel = ") + QString::number(TitleLevel),
        QStringLiteral("ListDepth = ") + QString::number(ListDepth),
        QStringLiteral("ListOrdered = ") + Flag(ListOrdered),
        QStringLiteral("ListOrdinal = ") + QString::number(ListOrdinal),
        QStringLiteral("CodeLang = ") + CodeLang,
    };
    return QStringLiteral("StashedLineState { ") + members.join(QStringLiteral(", ")) + QStringLiteral(" }");
}

} // namespace Ostrane::Windows
