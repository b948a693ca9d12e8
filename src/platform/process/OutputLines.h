#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Ostrane::Platform {

// Cuts a child's output into lines as it arrives: a line ends at LF, CR or
// CR LF (ffmpeg ends its progress lines with a bare CR). Bytes are UTF-8.
class OutputLines
{
public:
    // The lines completed by these bytes.
    QStringList Feed(const QByteArray& bytes);
    // The last line when the output ended without a line end.
    QStringList Finish();

    // All lines of a finished output.
    static QStringList Split(const QByteArray& bytes);

private:
    QByteArray m_pending;
    bool m_afterCr = false;
};

} // namespace Ostrane::Platform
