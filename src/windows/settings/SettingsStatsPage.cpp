#include "windows/settings/SettingsStatsPage.h"

#include <QLocale>

namespace Ostrane::Windows {

QString SettingsStatsPage::FormatCount(qint64 count)
{
    // The C locale leaves out the group separator unless told otherwise.
    QLocale invariant = QLocale::c();
    invariant.setNumberOptions(QLocale::DefaultNumberOptions);
    return invariant.toString(count);
}

} // namespace Ostrane::Windows
