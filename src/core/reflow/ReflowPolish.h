#pragma once

#include "core/ai/AiReflowDecision.h"

#include <QList>
#include <QMap>
#include <QString>

namespace Ostrane::Core {

// One polish fix of a block card: the words it replaces as found in the
// card, the correction, the model's reason, and whether it is in effect.
struct ReflowEditView
{
    QString Orig = QStringLiteral("");
    QString Fix = QStringLiteral("");
    QString Why = QStringLiteral("");
    bool Applied = true;

    bool operator==(const ReflowEditView& other) const = default;
};

// A fix in effect found in a text: its index in the card's fixes and where
// its words start.
struct LocatedEdit
{
    qsizetype FixIndex = 0;
    qsizetype Position = 0;

    bool operator==(const LocatedEdit& other) const = default;
};

// The texts of one block card that fixes are placed into. Plain is null
// until an edit was tried against the card.
struct PolishCard
{
    QString CurrentText;
    QString Plain;
    QList<ReflowEditView> Edits;
};

// Places the AI's polish edits into block cards and rebuilds the cards'
// texts with the fixes in effect.
class ReflowPolish
{
public:
    ReflowPolish() = delete;

    // The fixes in effect, in list order, each searched after the previous
    // one found: located fixes never overlap and come in text order.
    static QList<LocatedEdit> LocateEdits(const QString& text, const QList<ReflowEditView>& fixes);
    // Plain (else the current text) with every located fix's words replaced;
    // without fixes the current text unchanged.
    static QString RebuildPolishedText(const PolishCard& card);
    // Each edit goes to the first card of its block whose Plain holds its
    // words (or those words without a list marker); the others are dropped.
    // Cards that got fixes have their current text rebuilt. Returns how many
    // edits were placed.
    static int PlaceEdits(QList<PolishCard>& cards, const QMap<int, QList<int>>& blockCardIndex, int blockCount,
                          const QList<AiReflowEdit>& edits);
};

} // namespace Ostrane::Core
