#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Ostrane::Platform {

// One format of a clipboard snapshot or of a clipboard write. On X11 every
// format is a named target (a MIME type such as "image/png", or a target atom
// such as "UTF8_STRING"); Format is that target's atom on the server when it
// was read.
struct ClipboardFormatEntry
{
    std::optional<QString> Name;
    quint32 Format = 0;
    QByteArray Data;
};

} // namespace Ostrane::Platform
