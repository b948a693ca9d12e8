// Ctrl-drag of a sticker: its picture leaves as a PNG file of the private
// temporary folder, dragged as a file list with the copy action only, while
// a thumbnail card follows the cursor.
#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/PrivateTempFolder.h"
#include "core/capture/ImageExportService.h"
#include "windows/sticker/StickerDragAdorner.h"
#include "windows/sticker/StickerLayer.h"

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

namespace Ostrane::Windows {

using Core::AppLogger;

QString StickerWindow::DragOutFolder()
{
    return Core::PrivateTempFolder::Subfolder(QStringLiteral("Tamrix/DragDrop"));
}

void StickerWindow::CleanOldDragDropTempFiles(const QString& folder, const QDateTime& now)
{
    const QDateTime limit = now.addDays(-1);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("Sticker_*.png")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
    }
}

void StickerWindow::StartCtrlDragDropAsync()
{
    if (m_dragOutRunning)
        return;
    m_dragOutRunning = true;
    std::unique_ptr<StickerDragAdorner> adorner;
    try {
        QString path;
        try {
            const bool swatch = Layer(u"StickerColorSwatch"_qs)->Visible;
            const QImage picture = !m_sourceImage.isNull() && !swatch ? m_sourceImage : SnapshotTextSticker();
            const QString folder = DragOutFolder();
            if (folder.isEmpty())
                throw std::runtime_error("私有临时目录不可用");
            if (!picture.isNull()) {
                const QDateTime now = QDateTime::currentDateTime();
                CleanOldDragDropTempFiles(folder, now);
                path = folder + QStringLiteral("/Sticker_") + now.toString(u"yyyyMMdd_HHmmss_zzz"_qs) +
                       QStringLiteral(".png");
                Core::Capture::ImageExportService::Save(picture, path);
            }
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("StickerWindow: 创建拖放临时图片文件失败"), exception);
            path.clear();
        }
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            AppLogger::Warn(QStringLiteral("StickerWindow: 拖拽导出文件未能成功创建。"));
        } else {
            auto* mime = new QMimeData;
            mime->setUrls({QUrl::fromLocalFile(path)});
            adorner = StickerDragAdorner::TryCreate(path, SafeScaling());
            AppLogger::Info(QStringLiteral("StickerWindow: 启动 Ctrl 拖拽贴图文件: ") + path);
            auto* drag = new QDrag(this);
            drag->setMimeData(mime);
            // The card at the cursor is the picture; the toolkit shows none.
            QPixmap none(1, 1);
            none.fill(Qt::transparent);
            drag->setPixmap(none);
            const Qt::DropAction effect = drag->exec(Qt::CopyAction, Qt::CopyAction);
            AppLogger::Info(QStringLiteral("StickerWindow: 贴图文件拖放完成，执行效果: ") +
                            (effect == Qt::CopyAction ? u"Copy"_qs : u"None"_qs));
        }
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow: 贴图拖放执行异常"), exception);
    }
    if (adorner)
        adorner->Dispose();
    m_windowDrag = false;
    m_pendingFileDrag = false;
    m_dragOutRunning = false;
    if (!m_edgeResizeActive)
        unsetCursor();
}

} // namespace Ostrane::Windows
