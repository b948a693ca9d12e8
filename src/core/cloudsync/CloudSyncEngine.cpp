#include "core/cloudsync/CloudSyncEngine.h"

#include "base/util/JsonTree.h"
#include "base/util/OperationCanceledError.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudJsonMembers.h"
#include "core/cloudsync/CloudRevisionCache.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/cloudsync/ICloudRevisionMaintenance.h"
#include "core/settings/SecretProtector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <deque>

namespace Ostrane::Core::CloudSync {
namespace {

const QString CloudSyncFolder = QStringLiteral("cloud-sync");
const QString LegacyPrefix = QStringLiteral("legacy-");

[[noreturn]] void ThrowInvalidState(const QString& message)
{
    throw CloudInvalidDataError(message.toStdString());
}

QString NewGuidN()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

UtcTimestamp::Zoned NowZoned()
{
    return {UtcTimestamp::Now(), 0};
}

QStringList IdsOf(const QList<CloudRevision>& revisions)
{
    QStringList ids;
    for (const CloudRevision& revision : revisions)
        ids.append(revision.Id());
    return ids;
}

QStringList SortedIds(QStringList ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The revision's content in the given secrets mode, so that hashes compare.
CloudSnapshot Rebuilt(const CloudRevision& revision, bool includeSecrets)
{
    return CloudSnapshot(revision.Snapshot().Sections(), includeSecrets);
}

// Protected whole files: the conflict copies.
void WriteProtected(const QString& path, const QString& text)
{
    CloudConfigTransaction::AtomicWritePrivateBytes(path, SecretProtector().ProtectBytes(text.toUtf8()));
}

bool IsLegacyId(const QString& id)
{
    return id.size() >= LegacyPrefix.size() && id.startsWith(LegacyPrefix);
}

} // namespace

// What one run works on, all in memory.
struct CloudSyncEngine::Run
{
    const CloudSyncEngine& Engine;
    ICloudRevisionTransport& Transport;
    CaptureLocal Capture;
    StillValid Valid;
    std::stop_token Cancel;
    CloudSnapshot Local;
    QString StorePath;
    std::optional<Baseline> Base;
    QSet<QString> KnownIds;
    QList<CloudRevision> Heads;
    QList<CloudRevision> FullRevisions;
    QList<CloudRevision> AllRevisions;
    QString Token;

    std::optional<UtcTimestamp> BaselineSuccess() const
    {
        return Base ? std::optional<UtcTimestamp>(Base->Success) : std::nullopt;
    }

    static CloudSyncReport Report(CloudSyncState state, const QString& message, std::optional<UtcTimestamp> lastSuccess)
    {
        return CloudSyncReport{state, message, lastSuccess, std::nullopt, QString()};
    }

    QCoro::Task<void> PublishAsync()
    {
        const CloudRevision revision(NewGuidN(), IdsOf(Heads), Engine.DeviceLabel(), NowZoned(), Local);
        co_await Transport.CreateAsync(revision, Cancel);
        AllRevisions.append(revision);
        if (Valid())
            SaveBaseline(StorePath, Local.Hash(), {revision.Id()}, UtcTimestamp::Now());
    }

    CloudSyncReport Published(const QString& message) const
    {
        if (!Valid())
            return Report(CloudSyncState::Disabled, QStringLiteral("同步目标或范围已变化，等待重新检查。"),
                          std::nullopt);
        if (Capture().Hash() == Local.Hash())
            return Report(CloudSyncState::Synced, message, UtcTimestamp::Now());
        return Report(CloudSyncState::PendingUpload, QStringLiteral("本次快照已发布，新的本机修改仍待同步。"),
                      UtcTimestamp::Now());
    }

    CloudSyncReport Conflict(const QString& message) const
    {
        const QDir conflicts(QDir(StorePath).filePath(QStringLiteral("conflicts")));
        const QString localPath = conflicts.filePath(QStringLiteral("local-") + Local.Hash() + QStringLiteral(".json"));
        if (!QFileInfo::exists(localPath))
            WriteProtected(localPath, CloudRevision(NewGuidN(), {}, Engine.DeviceLabel(), NowZoned(), Local).ToJson());
        for (const CloudRevision& head : Heads) {
            const QString headPath = conflicts.filePath(head.Id() + QStringLiteral(".json"));
            if (!QFileInfo::exists(headPath))
                WriteProtected(headPath, head.ToJson());
        }
        return CloudSyncReport{CloudSyncState::Conflict, message, BaselineSuccess(), Heads, Token};
    }

    QCoro::Task<CloudSyncReport> FinishAsync(CloudSyncReport report)
    {
        const bool compacts = report.State == CloudSyncState::Synced || report.State == CloudSyncState::PendingUpload;
        if (compacts && Valid()) {
            if (auto* maintenance = dynamic_cast<ICloudRevisionMaintenance*>(&Transport))
                co_await maintenance->CompactAsync(AllRevisions, Valid, Cancel);
        }
        co_return report;
    }
};

CloudSyncEngine::CloudSyncEngine(QString settingsDirectory, const QString& hostName)
    : m_settingsDirectory(std::move(settingsDirectory))
{
    const QString path = QDir(m_settingsDirectory).filePath(CloudSyncFolder + QStringLiteral("/device-id"));
    QString text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll()).trimmed();
    if (CloudRevision::IsGuidN(text)) {
        m_deviceId = text;
    } else {
        m_deviceId = NewGuidN();
        CloudConfigTransaction::AtomicWrite(path, m_deviceId);
    }
    const QString host = hostName.isEmpty() ? QSysInfo::machineHostName() : hostName;
    m_deviceLabel = host + QStringLiteral(" · ") + m_deviceId.left(8);
}

QString CloudSyncEngine::StorePath(const ICloudRevisionTransport& transport) const
{
    return StorePathForScope(transport.Scope());
}

QString CloudSyncEngine::StorePathForScope(const QString& scope) const
{
    return QDir(m_settingsDirectory).filePath(CloudSyncFolder + u'/' + CloudSnapshot::Digest(scope));
}

std::optional<CloudSyncEngine::Baseline> CloudSyncEngine::LoadBaseline(const QString& storeFolder)
{
    QFile file(QDir(storeFolder).filePath(QStringLiteral("baseline.json")));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw CloudIoError(QString(QStringLiteral("无法读取同步基准：") + file.fileName()).toStdString());
    const JsonTree root = JsonTree::Parse(file.readAll());
    if (!root.IsObject())
        throw CloudJsonFormatError("baseline JSON is not an object");
    Baseline baseline;
    const JsonTree& localHash = CloudJsonMembers::Required(root, u"localHash", u"a string");
    if (!localHash.IsString() && !localHash.IsNull())
        CloudJsonMembers::ThrowBadMember(u"localHash", u"a string");
    baseline.LocalHash = localHash.Text();
    const JsonTree& heads = CloudJsonMembers::Required(root, u"heads", u"an array of strings");
    if (!heads.IsArray())
        CloudJsonMembers::ThrowBadMember(u"heads", u"an array of strings");
    for (const JsonTree& head : heads.Elements()) {
        if (!head.IsString())
            CloudJsonMembers::ThrowBadMember(u"heads", u"an array of strings");
        baseline.Heads.append(head.Text());
    }
    const std::optional<UtcTimestamp> success = UtcTimestamp::Parse(CloudJsonMembers::RequiredString(root, u"success"));
    if (!success)
        CloudJsonMembers::ThrowBadMember(u"success", u"a date and time");
    baseline.Success = *success;
    return baseline;
}

void CloudSyncEngine::SaveBaseline(const QString& storeFolder, const QString& localHash, QStringList heads,
                                   UtcTimestamp success)
{
    OrderedJsonWriter writer;
    writer.BeginObject();
    writer.Name(u"localHash").String(localHash);
    writer.Name(u"success").String(success.ToOffsetString(0));
    writer.Name(u"heads").BeginArray();
    for (const QString& head : SortedIds(std::move(heads)))
        writer.String(head);
    writer.EndArray();
    writer.EndObject();
    CloudConfigTransaction::AtomicWrite(QDir(storeFolder).filePath(QStringLiteral("baseline.json")), writer.Text());
}

std::optional<UtcTimestamp> CloudSyncEngine::ReadLastSuccess(const QString& scope) const
{
    const std::optional<Baseline> baseline = LoadBaseline(StorePathForScope(scope));
    return baseline ? std::optional<UtcTimestamp>(baseline->Success) : std::nullopt;
}

QString CloudSyncEngine::ChoiceToken(const ICloudRevisionTransport& transport, const QList<CloudRevision>& heads,
                                     const CloudSnapshot& local)
{
    return CloudSnapshot::Digest(transport.Scope()) + u'\n' + SortedIds(IdsOf(heads)).join(u'\n') + u'\n' +
           local.Hash();
}

QCoro::Task<QList<CloudRevision>> CloudSyncEngine::ReadHeadsAsync(ICloudRevisionTransport& transport,
                                                                  QString storeFolder, CloudSnapshot local,
                                                                  QSet<QString>& knownIds, std::stop_token cancel,
                                                                  QList<CloudRevision>* fullRevisions,
                                                                  QList<CloudRevision>* allRevisions)
{
    const QList<CloudRemoteFile> files = co_await transport.ListAsync(cancel);
    const CloudRevisionCache cache(storeFolder);
    QStringList keys;
    for (const CloudRemoteFile& file : files)
        keys.append(file.Key);
    std::vector<CloudRevisionCache::Parsed> parsed = co_await cache.ReadAsync(keys);
    // What the cache lacks comes from the store, in listing order; a failed
    // read ends the listing there, as it ends the run.
    std::vector<size_t> fetched;
    std::vector<bool> fromStore(parsed.size(), false);
    QStringList fetchedTexts;
    std::exception_ptr failure;
    try {
        for (size_t index = 0; index < parsed.size(); ++index) {
            if (parsed[index].Text)
                continue;
            fetchedTexts.append(co_await transport.ReadAsync(files[qsizetype(index)], cancel));
            fetched.push_back(index);
            fromStore[index] = true;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    std::vector<CloudRevisionCache::Parsed> fetchedParsed = co_await CloudRevisionCache::ParseAsync(fetchedTexts);
    for (size_t at = 0; at < fetched.size(); ++at)
        parsed[fetched[at]] = std::move(fetchedParsed[at]);

    QMap<QString, CloudRevision> byId;
    QList<std::pair<QString, QString>> newlyCached;
    try {
        for (size_t index = 0; index < parsed.size(); ++index) {
            const CloudRevisionCache::Parsed& entry = parsed[index];
            if (!entry.Text)
                break; // the read that failed
            if (entry.Error)
                std::rethrow_exception(entry.Error);
            const CloudRevision& revision = *entry.Revision;
            const CloudRemoteFile& file = files[qsizetype(index)];
            if (revision.Id() != file.RevisionId)
                ThrowInvalidState(QStringLiteral("修订文件名与内容标识不一致。"));
            const auto held = byId.find(revision.Id());
            if (held != byId.end()) {
                const bool bothFull = !held->IsPruned() && !revision.IsPruned();
                if (held->WithoutSnapshot().ToJson() != revision.WithoutSnapshot().ToJson() ||
                    (bothFull && held->ToJson() != revision.ToJson()))
                    ThrowInvalidState(QStringLiteral("同一修订存在不同内容。"));
                if (held->IsPruned())
                    *held = revision; // a full copy wins
            } else {
                byId.insert(revision.Id(), revision);
            }
            if (fromStore[index])
                newlyCached.append({file.Key, *entry.Text});
        }
    } catch (...) {
        // Comes before the failed read in listing order.
        failure = std::current_exception();
    }
    // The files read before a failure stay cached.
    try {
        co_await cache.WriteAsync(newlyCached);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    if (byId.isEmpty()) {
        const std::optional<QString> legacy = co_await transport.ReadLegacyAsync(cancel);
        if (!legacy)
            co_return {};
        // The id depends on the legacy file alone, not on this device.
        const CloudSnapshot base({local.Sections()[0], QString(), QString(), QString()}, true);
        const QString id = LegacyPrefix + CloudSnapshot::ReadLegacy(*legacy, base).Hash();
        const CloudRevision revision(id, {}, LegacyDevice(), UtcTimestamp::Zoned{},
                                     CloudSnapshot::ReadLegacy(*legacy, local));
        knownIds.insert(id);
        if (fullRevisions)
            fullRevisions->append(revision);
        co_return {revision};
    }

    QHash<QString, int> inDegree;
    QHash<QString, QStringList> children;
    QSet<QString> namedAsParent;
    for (const CloudRevision& revision : std::as_const(byId)) {
        knownIds.insert(revision.Id());
        int degree = 0;
        for (const QString& parent : revision.Parents()) {
            namedAsParent.insert(parent);
            if (IsLegacyId(parent)) {
                knownIds.insert(parent);
                continue;
            }
            if (!byId.contains(parent))
                ThrowInvalidState(QStringLiteral("云端修订缺失祖先，请恢复被删除的修订文件。"));
            ++degree;
            children[parent].append(revision.Id());
        }
        inDegree.insert(revision.Id(), degree);
    }
    std::deque<QString> queue;
    for (auto it = inDegree.cbegin(); it != inDegree.cend(); ++it)
        if (it.value() == 0)
            queue.push_back(it.key());
    qsizetype taken = 0;
    while (!queue.empty()) {
        const QString id = queue.front();
        queue.pop_front();
        ++taken;
        for (const QString& child : children.value(id))
            if (--inDegree[child] == 0)
                queue.push_back(child);
    }
    if (taken < byId.size())
        ThrowInvalidState(QStringLiteral("云端修订关系存在循环。"));

    if (fullRevisions) {
        for (const CloudRevision& revision : std::as_const(byId))
            if (!revision.IsPruned())
                fullRevisions->append(revision);
        std::stable_sort(fullRevisions->begin(), fullRevisions->end(),
                         [](const CloudRevision& a, const CloudRevision& b) {
                             if (a.PublishedAt().Time != b.PublishedAt().Time)
                                 return a.PublishedAt().Time > b.PublishedAt().Time;
                             return a.Id() < b.Id();
                         });
    }
    if (allRevisions)
        allRevisions->append(byId.values());

    QList<CloudRevision> heads;
    for (const CloudRevision& revision : std::as_const(byId)) // QMap: sorted by id
        if (!namedAsParent.contains(revision.Id()))
            heads.append(revision);
    for (const CloudRevision& head : heads)
        if (head.IsPruned())
            ThrowInvalidState(QStringLiteral("云端当前分支缺少配置正文，拒绝同步。"));

    co_await cache.KeepOnlyAsync(keys);
    co_return heads;
}

QCoro::Task<CloudSyncReport> CloudSyncEngine::RunAsync(ICloudRevisionTransport& transport, CaptureLocal captureLocal,
                                                       ApplyRemote applyRemote, StillValid stillValid,
                                                       std::stop_token cancel, std::optional<CloudSyncChoice> choice)
{
    OperationLease lease = co_await CloudSnapshot::EnterOperationAsync();
    ThrowIfCanceled(cancel);
    using State = CloudSyncState;
    if (!stillValid())
        co_return Run::Report(State::Disabled, QStringLiteral("同步目标已变化。"), std::nullopt);
    if (auto* maintenance = dynamic_cast<ICloudRevisionMaintenance*>(&transport))
        co_await maintenance->PrepareAsync(stillValid, cancel);

    Run run{*this, transport, captureLocal, stillValid, cancel, captureLocal(), StorePath(transport), {},
            {},    {},        {},           {},         {}};
    run.Base = LoadBaseline(run.StorePath);
    QList<CloudRevision> heads = co_await ReadHeadsAsync(transport, run.StorePath, run.Local, run.KnownIds, cancel,
                                                         &run.FullRevisions, &run.AllRevisions);
    run.Heads = std::move(heads);
    if (!stillValid())
        co_return Run::Report(State::Disabled, QStringLiteral("同步目标或范围已变化，等待重新检查。"), std::nullopt);
    if (captureLocal().Hash() != run.Local.Hash())
        co_return Run::Report(State::PendingUpload, QStringLiteral("检查期间本机配置变化，等待同步最新配置。"),
                              run.BaselineSuccess());

    run.Token = ChoiceToken(transport, run.Heads, run.Local);
    const bool secrets = run.Local.IncludeSecrets();
    const bool localChanged = !run.Base || run.Base->LocalHash != run.Local.Hash();
    const bool headsChanged = !run.Base || QSet<QString>(run.Base->Heads.cbegin(), run.Base->Heads.cend()) != [&] {
        const QStringList ids = IdsOf(run.Heads);
        return QSet<QString>(ids.cbegin(), ids.cend());
    }();
    QSet<QString> headHashes;
    for (const CloudRevision& head : run.Heads)
        headHashes.insert(Rebuilt(head, secrets).Hash());
    const bool allHeadsLocal = !run.Heads.isEmpty() && headHashes == QSet<QString>{run.Local.Hash()};
    const bool divergent = headHashes.size() >= 2;
    const bool vanished = run.Base && std::any_of(run.Base->Heads.cbegin(), run.Base->Heads.cend(),
                                                  [&](const QString& id) { return !run.KnownIds.contains(id); });
    const bool needsChoice =
        divergent || vanished || (localChanged && headsChanged && !run.Heads.isEmpty() && !allHeadsLocal);

    if (choice && choice->ConflictToken != run.Token)
        co_return run.Conflict(QStringLiteral("配置已再次变化，请查看更新后的版本再选择。"));
    if (!choice && needsChoice)
        co_return run.Conflict(run.Base ? QStringLiteral("本机与云端存在不同修改，请选择保留的版本。")
                                        : QStringLiteral("云端已有不同配置，请选择首次同步使用的版本。"));

    if (choice && choice->RevisionId) {
        const auto chosen =
            std::find_if(run.FullRevisions.cbegin(), run.FullRevisions.cend(),
                         [&](const CloudRevision& revision) { return revision.Id() == *choice->RevisionId; });
        if (chosen == run.FullRevisions.cend())
            co_return run.Conflict(QStringLiteral("所选云端修订已变化，请重新选择。"));
        const CloudSnapshot snapshot = Rebuilt(*chosen, secrets && chosen->Snapshot().IncludeSecrets());
        const bool applied = co_await applyRemote(snapshot, run.Local.Hash(), true);
        if (!applied)
            co_return run.Conflict(QStringLiteral("当前有截图、录屏或动作会话，请结束后再选择应用。"));
        if (!stillValid())
            co_return Run::Report(State::Disabled, QStringLiteral("同步目标已变化。"), std::nullopt);
        run.Local = captureLocal();
        co_await run.PublishAsync();
        CloudSyncReport report = run.Published(QStringLiteral("已使用所选云端版本并发布新修订。"));
        co_return co_await run.FinishAsync(std::move(report));
    }

    if (!choice && !run.Heads.isEmpty() && (!localChanged || headsChanged)) {
        if (allHeadsLocal || (!localChanged && !headsChanged)) {
            const bool headCarriesSecrets =
                std::any_of(run.Heads.cbegin(), run.Heads.cend(),
                            [](const CloudRevision& head) { return head.Snapshot().IncludeSecrets(); });
            if (!secrets && headCarriesSecrets) {
                co_await run.PublishAsync();
                CloudSyncReport report = run.Published(QStringLiteral("当前修订已移除共享密钥。"));
                co_return co_await run.FinishAsync(std::move(report));
            }
            const bool changed = !run.Base || localChanged || headsChanged;
            if (changed)
                SaveBaseline(run.StorePath, run.Local.Hash(), IdsOf(run.Heads), UtcTimestamp::Now());
            const std::optional<UtcTimestamp> lastSuccess =
                changed ? std::optional<UtcTimestamp>(UtcTimestamp::Now()) : run.BaselineSuccess();
            CloudSyncReport report = Run::Report(State::Synced, QStringLiteral("配置已同步。"), lastSuccess);
            co_return co_await run.FinishAsync(std::move(report));
        }
        const CloudRevision& first = run.Heads.constFirst();
        const CloudSnapshot snapshot = Rebuilt(first, secrets && first.Snapshot().IncludeSecrets());
        const bool applied = co_await applyRemote(snapshot, run.Local.Hash(), false);
        if (!applied)
            co_return Run::Report(State::PendingApply, QStringLiteral("云端更新已暂存，等待关闭设置页并结束当前会话。"),
                                  run.BaselineSuccess());
        if (!stillValid())
            co_return Run::Report(State::Disabled, QStringLiteral("同步目标已变化。"), std::nullopt);
        SaveBaseline(run.StorePath, captureLocal().Hash(), IdsOf(run.Heads), UtcTimestamp::Now());
        CloudSyncReport report = Run::Report(State::Synced, QStringLiteral("云端配置已应用。"), UtcTimestamp::Now());
        co_return co_await run.FinishAsync(std::move(report));
    }

    if (!stillValid())
        co_return Run::Report(State::Disabled, QStringLiteral("同步目标已变化。"), std::nullopt);
    co_await run.PublishAsync();
    CloudSyncReport report = run.Published(QStringLiteral("本机配置已发布。"));
    co_return co_await run.FinishAsync(std::move(report));
}

QCoro::Task<CloudSyncHistory> CloudSyncEngine::ReadHistoryAsync(CaptureLocal captureLocal,
                                                                ICloudRevisionTransport& transport,
                                                                StillValid stillValid, std::stop_token cancel)
{
    OperationLease lease = co_await CloudSnapshot::EnterOperationAsync();
    ThrowIfCanceled(cancel);
    const CloudSnapshot local = captureLocal();
    QSet<QString> knownIds;
    QList<CloudRevision> revisions;
    const QList<CloudRevision> heads =
        co_await ReadHeadsAsync(transport, StorePath(transport), local, knownIds, cancel, &revisions, nullptr);
    if (!stillValid() || captureLocal().Hash() != local.Hash())
        throw CloudIoError("同步目标或本机配置已变化，请刷新版本列表。");
    CloudSyncHistory history{local, revisions, SortedIds(IdsOf(heads)), ChoiceToken(transport, heads, local)};
    co_return history;
}

} // namespace Ostrane::Core::CloudSync
