#include "core/reflow/ReflowPolish.h"

#include "core/reflow/OcrReflowEngine.h"

namespace Ostrane::Core {

QList<LocatedEdit> ReflowPolish::LocateEdits(const QString& text, const QList<ReflowEditView>& fixes)
{
    QList<LocatedEdit> located;
    qsizetype from = 0;
    for (qsizetype i = 0; i < fixes.size(); ++i) {
        const ReflowEditView& fix = fixes.at(i);
        if (!fix.Applied)
            continue;
        const qsizetype at = text.indexOf(fix.Orig, from, Qt::CaseSensitive);
        if (at < 0)
            continue;
        located.append({i, at});
        from = at + fix.Orig.size();
    }
    return located;
}

QString ReflowPolish::RebuildPolishedText(const PolishCard& card)
{
    if (card.Edits.isEmpty())
        return card.CurrentText;
    const QString& base = card.Plain.isNull() ? card.CurrentText : card.Plain;
    QString text;
    qsizetype copied = 0;
    for (const LocatedEdit& located : LocateEdits(base, card.Edits)) {
        const ReflowEditView& fix = card.Edits.at(located.FixIndex);
        text += QStringView(base).mid(copied, located.Position - copied);
        text += fix.Fix;
        copied = located.Position + fix.Orig.size();
    }
    text += QStringView(base).mid(copied);
    return text;
}

int ReflowPolish::PlaceEdits(QList<PolishCard>& cards, const QMap<int, QList<int>>& blockCardIndex, int blockCount,
                             const QList<AiReflowEdit>& edits)
{
    int placed = 0;
    for (const AiReflowEdit& edit : edits) {
        if (edit.Block < 0 || edit.Block >= blockCount)
            continue;
        const auto block = blockCardIndex.constFind(edit.Block);
        if (block == blockCardIndex.cend())
            continue;
        const QString stripped = OcrReflowEngine::StripListMarker(edit.Orig);
        for (int index : *block) {
            if (index < 0 || index >= cards.size())
                continue;
            PolishCard& card = cards[index];
            if (card.Plain.isNull())
                card.Plain = card.CurrentText.isNull() ? QStringLiteral("") : card.CurrentText;
            QString found;
            if (card.Plain.contains(edit.Orig, Qt::CaseSensitive))
                found = edit.Orig;
            else if (!stripped.isEmpty() && card.Plain.contains(stripped, Qt::CaseSensitive))
                found = stripped;
            else
                continue;
            card.Edits.append({found, edit.Fix, edit.Why, true});
            ++placed;
            break;
        }
    }
    for (PolishCard& card : cards) {
        if (!card.Edits.isEmpty())
            card.CurrentText = RebuildPolishedText(card);
    }
    return placed;
}

} // namespace Ostrane::Core
