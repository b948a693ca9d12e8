#pragma once

#include <QString>
#include <QtGlobal>

namespace Ostrane::Windows {

// The usage statistics page of the settings window.
class SettingsStatsPage
{
public:
    // Digits grouped by thousands with commas, whatever the culture.
    static QString FormatCount(qint64 count);
};

} // namespace Ostrane::Windows
