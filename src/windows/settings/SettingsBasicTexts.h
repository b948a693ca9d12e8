#pragma once

#include <QString>
#include <QtGlobal>

namespace Ostrane::Windows {

// The texts and checks of the basic and interaction pages that need no window.
class SettingsBasicTexts
{
public:
    SettingsBasicTexts() = delete;

    // Whether typed may join current: digits only, and current followed by
    // typed (wherever the caret is) read as a 32-bit number no greater than
    // limit. A digit string too long for 32 bits is let through; the commit
    // clamps it.
    static bool FilterNumericInput(const QString& current, const QString& typed, int limit);
    // "1024 KB" below one mebibyte, "1.0 MB" from it on, in the user's number format.
    static QString HistorySizeText(qint64 bytes);
    static QString HistoryUsageLine(int count, qint64 bytes, int maxCount, int maxMegabytes);
    static QString ElevationHint(bool elevated, bool runAsAdmin);
};

} // namespace Ostrane::Windows
