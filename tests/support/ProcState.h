#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// What /proc says of a process: alive (not gone, not a zombie) and its group.
namespace ProcState {

inline QStringList Fields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(stat.readAll());
    // The command name in parentheses may hold spaces: fields start after it.
    return text.mid(text.lastIndexOf(u')') + 2).split(u' ');
}

inline bool IsAlive(qint64 pid)
{
    const QStringList fields = Fields(pid);
    return !fields.isEmpty() && fields.first() != u"Z" && fields.first() != u"X";
}

inline qint64 Group(qint64 pid)
{
    const QStringList fields = Fields(pid);
    return fields.size() > 2 ? fields.at(2).toLongLong() : -1;
}

} // namespace ProcState
