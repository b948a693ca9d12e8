#include "core/history/CaptureHistoryStore.h"
#include "base/util/ExceptionText.h"

#include "base/logging/AppLogger.h"
#include "base/util/AtomicFile.h"
#include "base/util/Numeric.h"
#include "core/history/HistoryIndexFile.h"
#include "core/history/OcrBoxFile.h"
#include "core/settings/AppSettings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QStringDecoder>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <functional>
#include <stdexcept>

namespace Ostrane::Core {
namespace {

constexpr int ThumbnailSide = 320;
constexpr int ThumbnailQuality = 82;
constexpr qint64 BytesPerMegabyte = 1024 * 1024;

struct StoreState
{
    QMutex SyncRoot;
    QList<CaptureHistoryItemPtr> Items;
    bool IndexLoaded = false;
    bool LayoutMigrated = false;
    int IdSequence = 0;
};

StoreState& State()
{
    static StoreState state;
    return state;
}

// One writer: records join the index in the order they were taken, never in
// the order their images happen to finish encoding.
// The pool outlives every static, but a write still running when the process
// ends would be cut off and would touch the store's state while it is being
// destroyed: the application's end waits for it.
QThreadPool& Writers()
{
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool();
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(10000);
        qAddPostRoutine([] { Writers().waitForDone(); });
        return created;
    }();
    return *pool;
}

// A 32-bit copy of its own: a shared copy would follow the caller's later
// changes. Throws std::bad_alloc when the copy could not be made.
QImage DetachedArgbCopy(const QImage& image)
{
    QImage copy = image.convertToFormat(QImage::Format_ARGB32);
    copy.detach();
    if (copy.isNull())
        throw std::bad_alloc();
    return copy;
}

QString FolderPath(const QString& relative)
{
    return QDir(CaptureHistoryStore::HistoryDirectory()).filePath(relative);
}

QString IndexPath()
{
    return FolderPath(QStringLiteral("index.ini"));
}

void EnsureParentDirectory(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("无法创建文件夹：%1").arg(folder).toStdString());
}

QByteArray Encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        throw std::runtime_error(QString(QStringLiteral("图片编码失败：") + writer.errorString()).toStdString());
    return bytes;
}

// Written beside the target and renamed over it: a crash leaves the old file
// or the new one, never a part.
void WriteWhole(const QString& path, const QByteArray& bytes)
{
    EnsureParentDirectory(path);
    AtomicFile::Write(path, bytes);
}

void SaveThumbnail(const QImage& image, const QString& path)
{
    WriteWhole(path, Encode(CaptureHistoryStore::MakeThumbnail(image), "jpeg", ThumbnailQuality));
}

void TryDeleteFile(const QString& path)
{
    QFile::remove(path);
}

struct Limits
{
    int MaxCount = 200;
    qint64 MaxBytes = 800 * BytesPerMegabyte;
};

Limits LimitsOf(const AppSettings& settings)
{
    return Limits{AppSettings::NormalizeCaptureHistoryMaxCount(settings.CaptureHistoryMaxCount),
                  AppSettings::NormalizeCaptureHistoryMaxMegabytes(settings.CaptureHistoryMaxMegabytes) *
                      BytesPerMegabyte};
}

bool IsOn(const AppSettings& settings)
{
    return AppSettings::NormalizeCaptureHistoryMode(settings.CaptureHistoryMode) == u"On";
}

void SaveIndexNoLock()
{
    try {
        WriteWhole(IndexPath(), HistoryIndexFile::Format(State().Items).toUtf8());
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore: 写入历史索引失败。") + ExceptionText(error));
    }
}

void EnsureLoadedNoLock()
{
    StoreState& state = State();
    if (state.IndexLoaded)
        return;
    state.IndexLoaded = true;
    const QString path = IndexPath();
    if (!QFileInfo::exists(path))
        return;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw std::runtime_error(file.errorString().toStdString());
        QStringDecoder decoder(QStringConverter::Utf8);
        for (CaptureHistoryItem& item : HistoryIndexFile::Parse(decoder.decode(bytes)))
            state.Items.append(std::make_shared<const CaptureHistoryItem>(std::move(item)));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore: 读取历史索引失败，按空表起算。") + ExceptionText(error));
        // Kept aside, so the next save does not replace the user's records.
        const QString aside = path + QStringLiteral(".unreadable");
        QDir(aside).removeRecursively();
        QFile::remove(aside);
        QFile::rename(path, aside);
    }
}

bool MoveIntoPlace(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isFile() || QFileInfo::exists(to))
        return false;
    EnsureParentDirectory(to);
    return QFile::rename(from, to);
}

void MigrateLegacyLayoutNoLock()
{
    StoreState& state = State();
    if (state.LayoutMigrated)
        return;
    state.LayoutMigrated = true;
    int moved = 0;
    for (const CaptureHistoryItemPtr& item : std::as_const(state.Items)) {
        try {
            moved += MoveIntoPlace(FolderPath(item->Id() + QStringLiteral(".png")),
                                   CaptureHistoryStore::GetFullImagePath(item->Id(), item->Source()));
            moved += MoveIntoPlace(FolderPath(QStringLiteral("thumbs/") + item->Id() + QStringLiteral(".jpg")),
                                   CaptureHistoryStore::GetThumbPath(item->Id(), item->Source()));
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("CaptureHistoryStore: 历史图片搬迁失败，留在原位。") + item->Id() +
                            QStringLiteral(" — ") + ExceptionText(error));
        }
    }
    if (moved > 0)
        AppLogger::Info(QStringLiteral("CaptureHistoryStore: 已把 %1 个历史图片文件搬进类型子目录。").arg(moved));
}

void EnsureLoaded()
{
    QMutexLocker locker(&State().SyncRoot);
    EnsureLoadedNoLock();
    MigrateLegacyLayoutNoLock();
}

void DeleteFilesNoLock(const CaptureHistoryItem& item)
{
    const QString& id = item.Id();
    for (const QString& path : CaptureHistoryStore::FullImageCandidates(id))
        TryDeleteFile(path);
    for (const QString& path : CaptureHistoryStore::ThumbCandidates(id))
        TryDeleteFile(path);
    TryDeleteFile(FolderPath(QStringLiteral("贴图存档/") + id + QStringLiteral(".json")));
    TryDeleteFile(FolderPath(QStringLiteral("clean/") + id + QStringLiteral(".png")));
    TryDeleteFile(CaptureHistoryStore::GetOcrBoxPath(id));
}

void TrimNoLock(const Limits& limits)
{
    QList<CaptureHistoryItemPtr>& items = State().Items;
    while (items.size() > 1) {
        qint64 total = 0;
        for (const CaptureHistoryItemPtr& item : std::as_const(items))
            total += item->Bytes();
        if (items.size() <= limits.MaxCount && total <= limits.MaxBytes)
            return;
        const CaptureHistoryItemPtr oldest = items.takeFirst();
        DeleteFilesNoLock(*oldest);
        AppLogger::Info(QStringLiteral("CaptureHistoryStore: 历史超限，已裁剪最旧记录 ") + oldest->Id());
    }
}

qsizetype IndexOfNoLock(const QString& id)
{
    const QList<CaptureHistoryItemPtr>& items = State().Items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i)->Id() == id)
            return i;
    }
    return -1;
}

void AddNoLock(const CaptureHistoryItemPtr& item, const Limits& limits)
{
    EnsureLoadedNoLock();
    State().Items.append(item);
    TrimNoLock(limits);
    SaveIndexNoLock();
}

void Raise(void (CaptureHistoryStore::*signal)(CaptureHistoryItemPtr), const CaptureHistoryItemPtr& item,
           const QString& failure)
{
    try {
        (CaptureHistoryStore::Instance().*signal)(item);
    } catch (const std::exception& error) {
        AppLogger::Warn(failure + ExceptionText(error));
    } catch (...) {
        AppLogger::Warn(failure);
    }
}

QString KiloBytes(qint64 bytes)
{
    return QString::number(bytes / 1024);
}

void WriteEntry(const QImage& copy, const QString& id, CaptureHistorySource source, const QString& sourcePath,
                const Limits& limits, const QString& text)
{
    const QString imagePath = CaptureHistoryStore::GetFullImagePath(id, source);
    WriteWhole(imagePath, Encode(copy, "png"));
    try {
        SaveThumbnail(copy, CaptureHistoryStore::GetThumbPath(id, source));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore: 生成缩略图失败。") + ExceptionText(error));
    }
    const qint64 bytes = QFileInfo(imagePath).size();
    auto item = std::make_shared<const CaptureHistoryItem>(id, QDateTime::currentDateTime(), copy.width(),
                                                           copy.height(), source, sourcePath, bytes, text);
    {
        QMutexLocker locker(&State().SyncRoot);
        AddNoLock(item, limits);
    }
    AppLogger::Info(QStringLiteral("CaptureHistoryStore: 已记录历史（%1）→ %2（%3×%4，%5 KB）")
                        .arg(item->SourceDisplayName(), id)
                        .arg(copy.width())
                        .arg(copy.height())
                        .arg(KiloBytes(bytes)));
    Raise(&CaptureHistoryStore::ItemRecorded, item, QStringLiteral("CaptureHistoryStore: 历史新增通知失败。"));
}

} // namespace

CaptureHistoryStore::CaptureHistoryStore()
{
    qRegisterMetaType<CaptureHistoryItemPtr>();
}

CaptureHistoryStore& CaptureHistoryStore::Instance()
{
    static CaptureHistoryStore store;
    return store;
}

QString CaptureHistoryStore::NextId()
{
    int sequence = 0;
    {
        QMutexLocker locker(&State().SyncRoot);
        State().IdSequence = (State().IdSequence + 1) % 1000;
        sequence = State().IdSequence;
    }
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd_HHmmss_zzz")) + u'_' +
           QStringLiteral("%1").arg(sequence, 3, 10, QChar(u'0'));
}

std::optional<QString> CaptureHistoryStore::TryRecord(const QImage& image, CaptureHistorySource source,
                                                      const std::optional<QString>& sourcePath,
                                                      const AppSettings* settings, const std::optional<QString>& text)
{
    try {
        if (image.isNull() || !settings || !IsOn(*settings) || image.width() <= 0 || image.height() <= 0)
            return std::nullopt;
        QImage copy;
        try {
            copy = DetachedArgbCopy(image);
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TryRecord: 克隆位图失败，本条历史跳过。") +
                            ExceptionText(error));
            return std::nullopt;
        }
        const QString id = NextId();
        const Limits limits = LimitsOf(*settings);
        const QString path = sourcePath.value_or(QString());
        const QString clamped = HistoryIndexFile::ClampText(text.value_or(QString()));
        Writers().start([copy, id, source, path, limits, clamped] {
            try {
                WriteEntry(copy, id, source, path, limits, clamped);
            } catch (const std::exception& error) {
                AppLogger::Warn(QStringLiteral("CaptureHistoryStore: 后台写入历史失败。") + ExceptionText(error));
            }
        });
        return id;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TryRecord 异常（已忽略，不影响截图流程）。") +
                        ExceptionText(error));
        return std::nullopt;
    }
}

void CaptureHistoryStore::TryImportFile(const QString& path, CaptureHistorySource source, const AppSettings* settings)
{
    try {
        if (!settings || path.trimmed().isEmpty() || !IsOn(*settings) || !QFileInfo(path).isFile())
            return;
        const QString id = NextId();
        const Limits limits = LimitsOf(*settings);
        Writers().start([path, id, source, limits] {
            try {
                const QString target = GetFullImagePath(id, source);
                QFile input(path);
                if (!input.open(QIODevice::ReadOnly))
                    throw std::runtime_error(input.errorString().toStdString());
                WriteWhole(target, input.readAll());
                int width = 0;
                int height = 0;
                try {
                    const QImage copy = LoadBitmapDetached(target);
                    if (copy.isNull())
                        throw std::runtime_error("无法打开导入的图片");
                    width = copy.width();
                    height = copy.height();
                    SaveThumbnail(copy, GetThumbPath(id, source));
                } catch (const std::exception& error) {
                    AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TryImportFile: 生成缩略图失败。") +
                                    ExceptionText(error));
                }
                auto item = std::make_shared<const CaptureHistoryItem>(
                    id, QDateTime::currentDateTime(), width, height, source, path, QFileInfo(target).size(), QString());
                {
                    QMutexLocker locker(&State().SyncRoot);
                    AddNoLock(item, limits);
                }
                AppLogger::Info(
                    QStringLiteral("CaptureHistoryStore: 已导入历史（%1）→ %2").arg(item->SourceDisplayName(), id));
                Raise(&CaptureHistoryStore::ItemRecorded, item,
                      QStringLiteral("CaptureHistoryStore: 历史新增通知失败。"));
            } catch (const std::exception& error) {
                AppLogger::Warn(QStringLiteral("CaptureHistoryStore: 后台导入历史文件失败。") + ExceptionText(error));
            }
        });
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TryImportFile 异常（已忽略）。") + ExceptionText(error));
    }
}

bool CaptureHistoryStore::TryUpdateImage(const QString& id, const QImage& image)
{
    if (!HistoryIndexFile::IsSafeId(id) || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    QImage copy;
    try {
        copy = DetachedArgbCopy(image);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TryUpdateImage: 克隆位图失败。") + ExceptionText(error));
        return false;
    }
    Writers().start([id, copy] {
        try {
            const std::optional<QString> existingImage = FirstExisting(FullImageCandidates(id));
            const std::optional<QString> existingThumb = FirstExisting(ThumbCandidates(id));
            CaptureHistorySource source = CaptureHistorySource::Save;
            {
                QMutexLocker locker(&State().SyncRoot);
                if (const qsizetype at = IndexOfNoLock(id); at >= 0)
                    source = State().Items.at(at)->Source();
            }
            const QString imagePath = existingImage.value_or(GetFullImagePath(id, source));
            WriteWhole(imagePath, Encode(copy, "png"));
            try {
                SaveThumbnail(copy, existingThumb.value_or(GetThumbPath(id, source)));
            } catch (const std::exception& error) {
                AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TryUpdateImage: 生成缩略图失败。") +
                                ExceptionText(error));
            }
            const qint64 bytes = QFileInfo(imagePath).size();
            CaptureHistoryItemPtr updated;
            {
                QMutexLocker locker(&State().SyncRoot);
                EnsureLoadedNoLock();
                if (const qsizetype at = IndexOfNoLock(id); at >= 0) {
                    updated = std::make_shared<const CaptureHistoryItem>(
                        State().Items.at(at)->WithImage(copy.width(), copy.height(), bytes));
                    State().Items[at] = updated;
                    SaveIndexNoLock();
                }
            }
            AppLogger::Info(QStringLiteral("CaptureHistoryStore: 已更新历史图片 %1 (%2×%3，%4 KB)")
                                .arg(id)
                                .arg(copy.width())
                                .arg(copy.height())
                                .arg(KiloBytes(bytes)));
            if (updated)
                Raise(&CaptureHistoryStore::ItemUpdated, updated,
                      QStringLiteral("CaptureHistoryStore: 历史更新通知失败。"));
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TryUpdateImage 后台写盘异常: ") + ExceptionText(error));
        }
    });
    return true;
}

std::optional<QString> CaptureHistoryStore::SaveCleanImage(const QString& id, const QImage& image)
{
    if (!HistoryIndexFile::IsSafeId(id) || image.isNull())
        return std::nullopt;
    try {
        const QString path = FolderPath(QStringLiteral("clean/") + id + QStringLiteral(".png"));
        WriteWhole(path, Encode(image, "png"));
        return path;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.SaveCleanImage 失败: ") + ExceptionText(error));
        return std::nullopt;
    }
}

bool CaptureHistoryStore::QueueCleanImage(const QString& id, const QImage& image)
{
    if (!HistoryIndexFile::IsSafeId(id) || image.isNull())
        return false;
    // Shared, not copied: a later change on the caller's side detaches.
    Writers().start([id, image] { SaveCleanImage(id, image); });
    return true;
}

QImage CaptureHistoryStore::LoadBitmapDetached(const QString& path)
{
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        return {};
    try {
        QByteArray bytes;
        {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            bytes = file.readAll();
        }
        QImage image;
        if (!image.loadFromData(bytes))
            throw std::runtime_error("无法解码图片");
        return image.convertToFormat(QImage::Format_ARGB32);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.LoadBitmapDetached 失败 ") + path + QStringLiteral(": ") +
                        ExceptionText(error));
        return {};
    }
}

bool CaptureHistoryStore::TrySetText(const QString& id, const QString& text)
{
    if (id.trimmed().isEmpty())
        return false;
    try {
        const QString clamped = HistoryIndexFile::ClampText(text);
        EnsureLoaded();
        CaptureHistoryItemPtr updated;
        {
            QMutexLocker locker(&State().SyncRoot);
            const qsizetype at = IndexOfNoLock(id);
            if (at >= 0) {
                if (State().Items.at(at)->Text() == clamped)
                    return true;
                updated = std::make_shared<const CaptureHistoryItem>(State().Items.at(at)->WithText(clamped));
                State().Items[at] = updated;
                SaveIndexNoLock();
            }
        }
        if (!updated) {
            AppLogger::Info(
                QStringLiteral("CaptureHistoryStore: 回写识别文字落空（条目不在索引里，可能尚未落盘或已被裁剪）") + id);
            return false;
        }
        AppLogger::Info(QStringLiteral("CaptureHistoryStore: 已回写识别文字 %1 字数=%2").arg(id).arg(clamped.size()));
        Raise(&CaptureHistoryStore::ItemUpdated, updated, QStringLiteral("CaptureHistoryStore: 历史更新通知失败。"));
        return true;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TrySetText 失败。") + ExceptionText(error));
        return false;
    }
}

bool CaptureHistoryStore::TrySetOcrBoxes(const QString& id, const QList<Capture::OcrLineRegion>& lines)
{
    if (!HistoryIndexFile::IsSafeId(id) || lines.isEmpty())
        return false;
    try {
        WriteWhole(GetOcrBoxPath(id), OcrBoxFile::Serialize(lines));
        return true;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.TrySetOcrBoxes 失败 ") + id + QStringLiteral("：") +
                        ExceptionText(error));
        return false;
    }
}

std::optional<QList<Capture::OcrLineRegion>> CaptureHistoryStore::TryGetOcrBoxes(const QString& id)
{
    if (!HistoryIndexFile::IsSafeId(id))
        return std::nullopt;
    QFile file(GetOcrBoxPath(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return OcrBoxFile::Deserialize(file.readAll());
}

QList<CaptureHistoryItemPtr> CaptureHistoryStore::LoadAll()
{
    EnsureLoaded();
    QList<CaptureHistoryItemPtr> result;
    bool removed = false;
    {
        QMutexLocker locker(&State().SyncRoot);
        QList<CaptureHistoryItemPtr>& items = State().Items;
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (FirstExisting(FullImageCandidates(items.at(i)->Id()))) {
                result.append(items.at(i));
            } else {
                items.removeAt(i);
                removed = true;
            }
        }
        if (removed)
            SaveIndexNoLock();
    }
    if (removed)
        AppLogger::Info(QStringLiteral("CaptureHistoryStore: 索引自愈，已剔除图片缺失的记录。"));
    return result;
}

int CaptureHistoryStore::Count()
{
    EnsureLoaded();
    QMutexLocker locker(&State().SyncRoot);
    return static_cast<int>(State().Items.size());
}

qint64 CaptureHistoryStore::TotalBytes()
{
    EnsureLoaded();
    QMutexLocker locker(&State().SyncRoot);
    qint64 total = 0;
    for (const CaptureHistoryItemPtr& item : std::as_const(State().Items))
        total += item->Bytes();
    return total;
}

bool CaptureHistoryStore::Delete(const QString& id)
{
    if (id.trimmed().isEmpty())
        return false;
    try {
        EnsureLoaded();
        QMutexLocker locker(&State().SyncRoot);
        const qsizetype at = IndexOfNoLock(id);
        if (at < 0)
            return false;
        DeleteFilesNoLock(*State().Items.at(at));
        State().Items.removeAt(at);
        SaveIndexNoLock();
        return true;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.Delete 失败。") + ExceptionText(error));
        return false;
    }
}

void CaptureHistoryStore::ClearAll()
{
    try {
        {
            QMutexLocker locker(&State().SyncRoot);
            EnsureLoadedNoLock();
            for (const CaptureHistoryItemPtr& item : std::as_const(State().Items))
                DeleteFilesNoLock(*item);
            State().Items.clear();
            SaveIndexNoLock();
        }
        AppLogger::Info(QStringLiteral("CaptureHistoryStore: 已清空截图历史。"));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureHistoryStore.ClearAll 失败。") + ExceptionText(error));
    }
}

QString CaptureHistoryStore::HistoryDirectory()
{
    return QDir(AppSettings::SettingsDirectory()).filePath(QStringLiteral("history"));
}

QString CaptureHistoryStore::SubdirOf(CaptureHistorySource source)
{
    switch (source) {
    case CaptureHistorySource::Sticker:
        return QStringLiteral("贴图");
    case CaptureHistorySource::LongScroll:
        return QStringLiteral("长截图");
    default:
        return QStringLiteral("截图");
    }
}

QString CaptureHistoryStore::GetFullImagePath(const QString& id, CaptureHistorySource source)
{
    return FolderPath(SubdirOf(source) + u'/' + id + QStringLiteral(".png"));
}

QString CaptureHistoryStore::GetThumbPath(const QString& id, CaptureHistorySource source)
{
    return FolderPath(QStringLiteral("thumbs/") + SubdirOf(source) + u'/' + id + QStringLiteral(".jpg"));
}

QString CaptureHistoryStore::GetOcrBoxPath(const QString& id)
{
    return FolderPath(QStringLiteral("ocr/") + id + QStringLiteral(".json"));
}

std::optional<QString> CaptureHistoryStore::ResolveCleanImagePath(const QString& id)
{
    if (!HistoryIndexFile::IsSafeId(id))
        return std::nullopt;
    const QString path = FolderPath(QStringLiteral("clean/") + id + QStringLiteral(".png"));
    return QFileInfo(path).isFile() ? std::optional<QString>(path) : std::nullopt;
}

QStringList CaptureHistoryStore::CandidatePaths(const QString& root, const QString& id, const QString& extension)
{
    const QDir folder(root);
    return {folder.filePath(QStringLiteral("截图/") + id + extension),
            folder.filePath(QStringLiteral("长截图/") + id + extension),
            folder.filePath(QStringLiteral("贴图/") + id + extension), folder.filePath(id + extension)};
}

QStringList CaptureHistoryStore::FullImageCandidates(const QString& id)
{
    return CandidatePaths(HistoryDirectory(), id, QStringLiteral(".png"));
}

QStringList CaptureHistoryStore::ThumbCandidates(const QString& id)
{
    return CandidatePaths(FolderPath(QStringLiteral("thumbs")), id, QStringLiteral(".jpg"));
}

std::optional<QString> CaptureHistoryStore::FirstExisting(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

QImage CaptureHistoryStore::MakeThumbnail(const QImage& image)
{
    const int longest = std::max(image.width(), image.height());
    const double scale = std::min(1.0, static_cast<double>(ThumbnailSide) / longest);
    const int width = std::max(1, SaturatingRoundToInt(image.width() * scale));
    const int height = std::max(1, SaturatingRoundToInt(image.height() * scale));
    QImage canvas(width, height, QImage::Format_ARGB32);
    if (canvas.isNull())
        throw std::bad_alloc();
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRect(0, 0, width, height), image);
    return canvas;
}

void CaptureHistoryStore::WaitForPendingWrites()
{
    Writers().waitForDone();
}

void CaptureHistoryStore::ResetForTesting()
{
    WaitForPendingWrites();
    QMutexLocker locker(&State().SyncRoot);
    State().Items.clear();
    State().IndexLoaded = false;
    State().LayoutMigrated = false;
}

} // namespace Ostrane::Core
