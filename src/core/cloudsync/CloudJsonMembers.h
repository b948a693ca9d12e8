#pragma once

#include "base/util/JsonTree.h"
#include "core/cloudsync/CloudSyncErrors.h"

#include <QString>
#include <QStringView>

namespace Ostrane::Core::CloudSync {

// Readers of the members of cloud sync's JSON records; a member that is
// missing or of the wrong type is CloudJsonFormatError.
namespace CloudJsonMembers {

[[noreturn]] inline void ThrowBadMember(QStringView name, QStringView what)
{
    const QString message = QStringLiteral("JSON member \"") + name + QStringLiteral("\" is missing or not ") + what;
    throw CloudJsonFormatError(message.toStdString());
}

inline const JsonTree& Required(const JsonTree& root, QStringView name, QStringView what)
{
    const JsonTree* member = root.Member(name);
    if (!member)
        ThrowBadMember(name, what);
    return *member;
}

inline QString RequiredString(const JsonTree& root, QStringView name)
{
    const JsonTree& member = Required(root, name, u"a string");
    if (!member.IsString())
        ThrowBadMember(name, u"a string");
    return member.Text();
}

inline qint32 RequiredInt32(const JsonTree& root, QStringView name)
{
    const JsonTree& member = Required(root, name, u"a 32-bit integer");
    const std::optional<qint32> value = member.IsNumber() ? member.Int32() : std::nullopt;
    if (!value)
        ThrowBadMember(name, u"a 32-bit integer");
    return *value;
}

} // namespace CloudJsonMembers
} // namespace Ostrane::Core::CloudSync
