#pragma once

#include "windows/ocr/OcrLineItem.h"

#include <QChar>
#include <QList>
#include <QString>

namespace Ostrane::Windows {

// One line card kept aside while the window shows the first recognition:
// its texts, its region and its reflow attributes. Its region list is not
// kept; a restored card covers its own region alone.
struct StashedLineState
{
    QString Current;
    QString Original;
    qint32 BoxIndex = -1;
    QChar Role = QLatin1Char('P');
    QString Plain;
    QList<Core::ReflowEditView> Edits;
    qint32 TitleLevel = 0;
    qint32 ListDepth = 0;
    bool ListOrdered = false;
    qint32 ListOrdinal = 0;
    QString CodeLang;

    static StashedLineState Of(const OcrLineItem& item);
    // Copies everything but the texts and the region back onto a card.
    void ApplyAttributesTo(OcrLineItem& item) const;

    bool operator==(const StashedLineState& other) const = default;

    // "StashedLineState { Current = a, Original = a, BoxIndex = 0, ... }".
    QString ToString() const;
};

} // namespace Ostrane::Windows
