#include "platform/process/OutputLines.h"

namespace Ostrane::Platform {

QStringList OutputLines::Feed(const QByteArray& bytes)
{
    QStringList lines;
    for (const char byte : bytes) {
        if (byte == '\n' && m_afterCr) {
            // The LF of a CR LF pair: its line is already out.
            m_afterCr = false;
            continue;
        }
        m_afterCr = byte == '\r';
        if (byte == '\n' || byte == '\r') {
            lines.append(QString::fromUtf8(m_pending));
            m_pending.clear();
        } else {
            m_pending.append(byte);
        }
    }
    return lines;
}

QStringList OutputLines::Finish()
{
    QStringList lines;
    if (!m_pending.isEmpty())
        lines.append(QString::fromUtf8(m_pending));
    m_pending.clear();
    m_afterCr = false;
    return lines;
}

QStringList OutputLines::Split(const QByteArray& bytes)
{
    OutputLines reader;
    QStringList lines = reader.Feed(bytes);
    lines += reader.Finish();
    return lines;
}

} // namespace Ostrane::Platform
