#include "core/cloudsync/CloudRevisionArchive.h"

#include "base/util/JsonTree.h"
#include "base/util/OperationCanceledError.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/cloudsync/CloudJsonMembers.h"
#include "core/cloudsync/CloudSyncErrors.h"

#include <QUuid>

#include <algorithm>

namespace Ostrane::Core::CloudSync {
namespace {

using namespace CloudJsonMembers;

constexpr qsizetype VersionDigit = 12;

[[noreturn]] void Invalid(const char* message)
{
    throw CloudInvalidDataError(message);
}

// Newest first; equal times by id.
bool NewerFirst(const CloudRevision* a, const CloudRevision* b)
{
    if (a->PublishedAt().Time != b->PublishedAt().Time)
        return a->PublishedAt().Time > b->PublishedAt().Time;
    return a->Id() < b->Id();
}

} // namespace

bool CloudRevisionArchive::IsArchiveId(const QString& text)
{
    return CloudRevision::IsGuidN(text) && text.at(VersionDigit) == u'8';
}

QString CloudRevisionArchive::NewArchiveId()
{
    QString id = QUuid::createUuid().toString(QUuid::Id128);
    id[VersionDigit] = u'8';
    return id;
}

QCoro::Task<QList<CloudRemoteFile>> CloudRevisionArchive::ExpandAsync(QList<CloudRemoteFile> files, ReadFile read,
                                                                      std::stop_token cancel)
{
    m_keptTexts.clear();
    m_listed.clear();
    m_knownIds.clear();
    QList<CloudRemoteFile> expanded;
    for (const CloudRemoteFile& file : files) {
        if (file.IsArchive) {
            const QString text = co_await read(file, cancel);
            for (const CloudRevision& revision : Parse(text, file.RevisionId)) {
                const QString key = file.Key + u'#' + revision.Id();
                if (m_keptTexts.contains(key))
                    Invalid("同步归档在目录中重复出现，无法展开其中的修订。");
                m_keptTexts.insert(key, revision.ToJson());
                m_knownIds.insert(revision.Id());
                expanded.append(CloudRemoteFile{key, revision.Id(), false});
            }
        } else {
            expanded.append(file);
            m_knownIds.insert(file.RevisionId);
        }
        m_listed.append(file);
    }
    co_return expanded;
}

std::optional<QString> CloudRevisionArchive::KeptText(const QString& key) const
{
    const auto kept = m_keptTexts.constFind(key);
    if (kept == m_keptTexts.constEnd())
        return std::nullopt;
    return *kept;
}

bool CloudRevisionArchive::Created(const CloudRemoteFile& file)
{
    m_listed.append(file);
    const bool known = m_knownIds.contains(file.RevisionId);
    m_knownIds.insert(file.RevisionId);
    return !known;
}

QList<CloudRevision> CloudRevisionArchive::Parse(const QString& text, const QString& expectedId)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > MaxArchiveBytes)
        Invalid("同步归档超过 16 MB 限制。");
    const JsonTree root = JsonTree::Parse(utf8);
    if (!root.IsObject())
        throw CloudJsonFormatError("JSON archive is not an object");
    const QString app = RequiredString(root, u"app");
    const qint32 protocol = RequiredInt32(root, u"protocol");
    const qint32 archive = RequiredInt32(root, u"archive");
    const QString id = RequiredString(root, u"id");
    if (app != u"Tamrix" || protocol != 2 || archive != 1 || id != expectedId)
        Invalid("同步归档标识或格式无效。");

    const JsonTree& members = Required(root, u"revisions", u"an array");
    if (!members.IsArray())
        ThrowBadMember(u"revisions", u"an array");
    QList<CloudRevision> revisions;
    QSet<QString> ids;
    for (const JsonTree& member : members.Elements()) {
        revisions.append(CloudRevision::Read(member));
        ids.insert(revisions.constLast().Id());
    }
    if (revisions.isEmpty() || ids.size() != revisions.size())
        Invalid("同步归档为空或有重复修订。");
    return revisions;
}

QString CloudRevisionArchive::ToJson(const QString& archiveId, const QList<CloudRevision>& revisions)
{
    OrderedJsonWriter writer;
    writer.BeginObject();
    writer.Name(u"app").String(u"Tamrix");
    writer.Name(u"protocol").Int(2);
    writer.Name(u"archive").Int(1);
    writer.Name(u"id").String(archiveId);
    writer.Name(u"revisions").BeginArray();
    for (const CloudRevision& revision : revisions)
        writer.Raw(revision.ToJson());
    writer.EndArray();
    writer.EndObject();
    return writer.Text();
}

QCoro::Task<void> CloudRevisionArchive::CompactAsync(QList<CloudRevision> revisions, StillValid stillValid,
                                                     UploadArchive upload, ReadFile read, DeleteFile remove,
                                                     std::stop_token cancel)
{
    QSet<QString> parents;
    for (const CloudRevision& revision : revisions) {
        for (const QString& parent : revision.Parents())
            parents.insert(parent);
    }
    QList<const CloudRevision*> heads;
    for (const CloudRevision& revision : revisions) {
        if (!parents.contains(revision.Id()))
            heads.append(&revision);
    }
    if (heads.size() != 1 || heads.constFirst()->IsPruned() || !stillValid())
        co_return;
    const QString headId = heads.constFirst()->Id();

    const auto fullCount = std::count_if(revisions.begin(), revisions.end(),
                                         [](const CloudRevision& revision) { return !revision.IsPruned(); });
    const bool archived =
        std::any_of(m_listed.begin(), m_listed.end(), [](const CloudRemoteFile& file) { return file.IsArchive; });
    // Once the store holds an archive, any file beside it is folded in.
    if (fullCount <= FullRevisionsKept && (!archived || m_listed.size() == 1))
        co_return;

    QSet<QString> givenIds;
    for (const CloudRevision& revision : revisions)
        givenIds.insert(revision.Id());
    if (givenIds != m_knownIds)
        Invalid("归档输入未完整覆盖已列举的源修订，未清理任何文件。");

    QList<const CloudRevision*> others;
    for (const CloudRevision& revision : revisions) {
        if (!revision.IsPruned() && revision.Id() != headId)
            others.append(&revision);
    }
    std::sort(others.begin(), others.end(), NewerFirst);
    QSet<QString> keptIds{headId};
    for (qsizetype i = 0; i < std::min<qsizetype>(others.size(), FullRevisionsKept - 1); ++i)
        keptIds.insert(others.at(i)->Id());

    QList<CloudRevision> packed;
    for (const CloudRevision& revision : revisions)
        packed.append(keptIds.contains(revision.Id()) ? revision : revision.WithoutSnapshot());
    std::sort(packed.begin(), packed.end(),
              [](const CloudRevision& a, const CloudRevision& b) { return a.Id() < b.Id(); });

    const QString archiveId = NewArchiveId();
    const QString json = ToJson(archiveId, packed);
    if (json.toUtf8().size() > MaxArchiveBytes)
        throw CloudIoError("同步历史归档超过 16 MB，未清理任何源文件。");
    const QList<CloudRemoteFile> sources = m_listed;
    if (!stillValid())
        co_return;

    const CloudRemoteFile archiveFile = co_await upload(archiveId, json, cancel);
    // The new archive stays even when it does not read back: it holds only
    // revisions that are still in place elsewhere.
    const QString readBack = co_await read(archiveFile, cancel);
    if (readBack != json || Parse(readBack, archiveId).size() != packed.size())
        throw CloudIoError("同步归档回读校验失败，未清理任何源文件。");

    for (const CloudRemoteFile& source : sources) {
        if (cancel.stop_requested())
            throw OperationCanceledError();
        if (!stillValid())
            co_return;
        co_await remove(source, cancel);
    }
    m_listed = {archiveFile};
}

} // namespace Ostrane::Core::CloudSync
