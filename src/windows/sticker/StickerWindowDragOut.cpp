// Ctrl-drag of a sticker: its picture leaves as a PNG file of the private
// temporary folder, dragged as a file list with the copy action only, while
// a thumbnail card follows the cursor.
#include "windows/sticker/StickerWindow.h"

#include "base/logging/AppLogger.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerDragAdorner.h"
#include "windows/sticker/StickerExportController.h"
#include "windows/sticker/StickerLayer.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

namespace Ostrane::Windows {

using Core::AppLogger;

QString StickerWindow::DragOutFolder()
{
    return StickerExportController::DragOutFolder();
}

void StickerWindow::CleanOldDragDropTempFiles(const QString& folder, const QDateTime& now)
{
    StickerExportController::CleanOldDragDropTempFiles(folder, now);
}

// Every sticker takes drops; only another sticker's Ctrl-drag is accepted.
void StickerWindow::dragEnterEvent(QDragEnterEvent* event)
{
    m_canvas->OnCanvasDragOver(*event);
}

void StickerWindow::dragMoveEvent(QDragMoveEvent* event)
{
    m_canvas->OnCanvasDragOver(*event);
}

void StickerWindow::dropEvent(QDropEvent* event)
{
    m_canvas->OnCanvasDrop(*event);
}

void StickerWindow::StartCtrlDragDropAsync()
{
    if (m_dragOutRunning)
        return;
    m_dragOutRunning = true;
    std::unique_ptr<StickerDragAdorner> adorner;
    try {
        const std::optional<QString> path = m_export->CreateTemporaryExportFile();
        if (!path || path->isEmpty() || !QFileInfo::exists(*path)) {
            AppLogger::Warn(QStringLiteral("StickerWindow: 拖拽导出文件未能成功创建。"));
        } else {
            auto* mime = new QMimeData;
            mime->setUrls({QUrl::fromLocalFile(*path)});
            StickerExportController::SetDragOut(this, *path);
            m_closeAfterDragOut = false;
            try {
                adorner = StickerDragAdorner::TryCreate(*path, SafeScaling());
            } catch (const std::exception& exception) {
                AppLogger::Warn(QStringLiteral("StickerWindow: 贴图拖拽缩略图创建失败: ") +
                                QString::fromUtf8(exception.what()));
            }
            AppLogger::Info(QStringLiteral("StickerWindow: 启动 Ctrl 拖拽贴图文件: ") + *path);
            auto* drag = new QDrag(this);
            drag->setMimeData(mime);
            // The card at the cursor is the picture; the toolkit shows none.
            QPixmap none(1, 1);
            none.fill(Qt::transparent);
            drag->setPixmap(none);
            // No asynchronous drag exists: the close of this window waits for
            // its end (closeEvent), and the guard covers a delete meanwhile.
            const QPointer<StickerWindow> self(this);
            const Qt::DropAction effect = drag->exec(Qt::CopyAction, Qt::CopyAction);
            if (!self) {
                if (adorner)
                    adorner->Dispose();
                return;
            }
            AppLogger::Info(QStringLiteral("StickerWindow: 贴图文件拖放完成，执行效果: ") +
                            (effect == Qt::CopyAction ? u"Copy"_qs : u"None"_qs));
        }
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow: 贴图拖放执行异常"), exception);
    }
    if (adorner)
        adorner->Dispose();
    StickerExportController::ClearDragOutIf(this);
    m_windowDrag = false;
    m_pendingFileDrag = false;
    m_dragOutRunning = false;
    if (!m_edgeResizeActive)
        unsetCursor();
    if (m_closeAfterDragOut) {
        m_closeAfterDragOut = false;
        close();
    }
}

} // namespace Ostrane::Windows
