#include "core/cloudsync/CloudRevision.h"

#include "base/util/JsonTree.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/cloudsync/CloudJsonMembers.h"
#include "core/cloudsync/CloudSyncErrors.h"

#include <algorithm>

namespace Ostrane::Core::CloudSync {
namespace {

using namespace CloudJsonMembers;

// A required string member; null counts as absent text.
std::optional<QString> NullableString(const JsonTree& root, QStringView name)
{
    const JsonTree& member = Required(root, name, u"a string");
    if (member.IsNull())
        return std::nullopt;
    if (!member.IsString())
        ThrowBadMember(name, u"a string");
    return member.Text();
}

bool IsHexDigits(QStringView text, qsizetype count)
{
    return text.size() == count && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
           });
}

QStringList Sorted(QStringList parents)
{
    std::sort(parents.begin(), parents.end());
    return parents;
}

} // namespace

CloudRevision::CloudRevision(QString id, QStringList parents, QString device, UtcTimestamp::Zoned publishedAt,
                             CloudSnapshot snapshot, std::optional<QString> prunedHash)
    : m_id(std::move(id))
    , m_parents(std::move(parents))
    , m_device(std::move(device))
    , m_publishedAt(publishedAt)
    , m_snapshot(std::move(snapshot))
    , m_prunedHash(std::move(prunedHash))
{}

QString CloudRevision::ToJson() const
{
    OrderedJsonWriter writer;
    writer.BeginObject();
    writer.Name(u"app").String(u"Tamrix");
    writer.Name(u"protocol").Int(IsPruned() ? 2 : 1);
    writer.Name(u"id").String(m_id);
    writer.Name(u"device").String(m_device);
    writer.Name(u"publishedAt").String(m_publishedAt.ToString());
    writer.Name(u"parents").BeginArray();
    for (const QString& parent : Sorted(m_parents))
        writer.String(parent);
    writer.EndArray();
    writer.Name(u"hash").String(IsPruned() ? *m_prunedHash : m_snapshot.Hash());
    if (IsPruned()) {
        writer.Name(u"pruned").Bool(true);
    } else {
        writer.Name(u"snapshot");
        m_snapshot.Write(writer);
    }
    writer.EndObject();
    return writer.Text();
}

CloudRevision CloudRevision::Parse(const QString& text)
{
    if (text.size() > MaxTextLength)
        ThrowInvalidData(QStringLiteral("同步修订超过 16 MB 限制。"));
    return Read(JsonTree::Parse(text.toUtf8()));
}

CloudRevision CloudRevision::Read(const JsonTree& root)
{
    if (!root.IsObject())
        throw CloudJsonFormatError("JSON revision is not an object");

    const qint32 protocol = RequiredInt32(root, u"protocol");
    const QString app = RequiredString(root, u"app");
    if (app != u"Tamrix" || (protocol != 1 && protocol != 2))
        ThrowInvalidData(QStringLiteral("同步协议不受支持，请更新 Tamrix。"));

    const QString id = NullableString(root, u"id").value_or(QString());
    const JsonTree& parentsMember = Required(root, u"parents", u"an array");
    if (!parentsMember.IsArray())
        ThrowBadMember(u"parents", u"an array");
    QStringList parents;
    for (const JsonTree& parent : parentsMember.Elements()) {
        if (!parent.IsString() && !parent.IsNull())
            ThrowBadMember(u"parents", u"an array of strings");
        parents.append(parent.IsNull() ? QString() : parent.Text());
    }

    const bool parentsValid = std::all_of(parents.begin(), parents.end(), [&](const QString& parent) {
        return ValidId(parent) && parent != id && parents.count(parent) == 1;
    });
    if (!IsGuidN(id) || !parentsValid)
        ThrowInvalidData(QStringLiteral("同步修订或父修订标识无效。"));

    const QString hash = NullableString(root, u"hash").value_or(QString());
    bool pruned = false;
    if (protocol == 2) {
        const JsonTree& prunedMember = Required(root, u"pruned", u"a boolean");
        if (!prunedMember.IsBool())
            ThrowBadMember(u"pruned", u"a boolean");
        pruned = prunedMember.BoolValue();
    }
    if (!IsHexDigits(hash, 64) || (protocol == 2 && !pruned))
        ThrowInvalidData(QStringLiteral("同步内容摘要无效。"));

    std::optional<CloudSnapshot> snapshot;
    std::optional<QString> prunedHash;
    if (protocol == 2) {
        prunedHash = hash;
    } else {
        snapshot = CloudSnapshot::Read(Required(root, u"snapshot", u"an object"));
        if (snapshot->Hash() != hash)
            ThrowInvalidData(QStringLiteral("同步内容摘要校验失败。"));
    }

    const QString device = NullableString(root, u"device").value_or(QStringLiteral("未知设备"));
    const JsonTree& publishedMember = Required(root, u"publishedAt", u"a date-time string");
    const std::optional<UtcTimestamp::Zoned> publishedAt =
        publishedMember.IsString() ? UtcTimestamp::ParseZoned(publishedMember.Text()) : std::nullopt;
    if (!publishedAt)
        ThrowBadMember(u"publishedAt", u"an ISO 8601 date-time");

    return CloudRevision(id, parents, device, *publishedAt, snapshot ? *snapshot : Placeholder(), prunedHash);
}

CloudRevision CloudRevision::WithoutSnapshot() const
{
    return CloudRevision(m_id, m_parents, m_device, m_publishedAt, Placeholder(),
                         m_prunedHash.value_or(m_snapshot.Hash()));
}

bool CloudRevision::IsGuidN(QStringView text)
{
    return IsHexDigits(text, 32);
}

bool CloudRevision::ValidId(const QString& text)
{
    static const QString legacy = QStringLiteral("legacy-");
    if (IsGuidN(text))
        return true;
    return text.size() == 71 && text.startsWith(legacy) && IsHexDigits(QStringView(text).mid(legacy.size()), 64);
}

const CloudSnapshot& CloudRevision::Placeholder()
{
    static const CloudSnapshot placeholder({QStringLiteral("ThemeMode=System\n"), QString(), QString(), QString()},
                                           false);
    return placeholder;
}

bool operator==(const CloudRevision& a, const CloudRevision& b)
{
    // The parents are a set; the file lists them sorted.
    return a.m_id == b.m_id && Sorted(a.m_parents) == Sorted(b.m_parents) && a.m_device == b.m_device &&
           a.m_publishedAt == b.m_publishedAt && a.m_snapshot.Hash() == b.m_snapshot.Hash() &&
           a.m_snapshot.IncludeSecrets() == b.m_snapshot.IncludeSecrets() && a.m_prunedHash == b.m_prunedHash;
}

} // namespace Ostrane::Core::CloudSync
