#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Platform {

// The arguments of a child process. They reach the child as a list, each one
// unchanged, never through a shell; Text() is only for logs and error
// reports, where the quoted ones (paths, filter graphs) stand between double
// quotes.
class ProcessArguments
{
public:
    ProcessArguments() = default;

    ProcessArguments& Add(const QString& argument);
    ProcessArguments& Add(const QStringList& arguments);
    ProcessArguments& AddQuoted(const QString& argument);

    const QStringList& List() const { return m_arguments; }
    QString Text() const;

private:
    QStringList m_arguments;
    QList<bool> m_quoted;
};

} // namespace Ostrane::Platform
