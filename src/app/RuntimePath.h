#pragma once

#include <QStandardPaths>
#include <QString>

namespace Ostrane::App {

// <user's runtime folder>/<file name>, or the empty text when there is no
// usable runtime folder (Qt refuses one that is not the user's own), so that
// a missing folder never turns into a path at the root.
inline QString RuntimePath(const QString& fileName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + u'/' + fileName;
}

} // namespace Ostrane::App
