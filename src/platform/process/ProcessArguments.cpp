#include "platform/process/ProcessArguments.h"

namespace Ostrane::Platform {

ProcessArguments& ProcessArguments::Add(const QString& argument)
{
    m_arguments.append(argument);
    m_quoted.append(false);
    return *this;
}

ProcessArguments& ProcessArguments::Add(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        Add(argument);
    return *this;
}

ProcessArguments& ProcessArguments::AddQuoted(const QString& argument)
{
    m_arguments.append(argument);
    m_quoted.append(true);
    return *this;
}

QString ProcessArguments::Text() const
{
    QString text;
    for (qsizetype i = 0; i < m_arguments.size(); ++i) {
        if (i > 0)
            text += u' ';
        if (m_quoted.at(i))
            text += u'"' + m_arguments.at(i) + u'"';
        else
            text += m_arguments.at(i);
    }
    return text;
}

} // namespace Ostrane::Platform
