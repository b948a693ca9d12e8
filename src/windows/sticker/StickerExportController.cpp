#include "windows/sticker/StickerExportController.h"

#include "base/logging/AppLogger.h"
#include "base/util/PrivateTempFolder.h"
#include "core/capture/ImageExportService.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QtConcurrent>

#include <stdexcept>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

// Opened and left to the event loop: the sticker deletes itself on close,
// and a dialog run on a stack of its own would outlive it. Closed with the
// sticker, the dialog goes with it and nothing is chosen.
void OpenSaveDialog(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                    const StickerExportController::ChosenPath& chosen)
{
    auto* dialog = new QFileDialog(parent, title, suggested, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(suggested);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, chosen);
    dialog->open();
}

StickerExportController::FilePicker& Picker()
{
    static StickerExportController::FilePicker picker = OpenSaveDialog;
    return picker;
}

StickerExportController::Clock& ClockSlot()
{
    static StickerExportController::Clock clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

QPointer<StickerWindow>& SourceSlot()
{
    static QPointer<StickerWindow> source;
    return source;
}

QString& PathSlot()
{
    static QString path;
    return path;
}

} // namespace

StickerExportController::StickerExportController(StickerWindow& sticker)
    : m_sticker(sticker)
{}

StickerExportController::Export StickerExportController::BuildExportPicture()
{
    Export result;
    QImage composite = m_sticker.AcquireAnnotationCompositeForExport();
    if (!composite.isNull()) {
        m_sticker.BakeImageSelectionMarks(composite);
        result.Annotated = true;
        result.Transparent = StickerWindow::HasTransparentPixels(composite);
        result.Picture = std::move(composite);
        return result;
    }
    const StickerLayer* swatch = m_sticker.Layer(u"StickerColorSwatch"_qs);
    if (!m_sticker.m_sourceImage.isNull() && !(swatch && swatch->Visible)) {
        if (m_sticker.HasImageSelectionMarks()) {
            // A copy of its own pixels: the sticker's picture stays unmarked.
            QImage marked = m_sticker.m_sourceImage.copy();
            m_sticker.BakeImageSelectionMarks(marked);
            result.Picture = std::move(marked);
        } else {
            result.Picture = m_sticker.m_sourceImage;
        }
        result.Transparent = StickerWindow::HasTransparentPixels(result.Picture);
        return result;
    }
    result.Picture = m_sticker.SnapshotTextSticker();
    if (result.Picture.isNull())
        throw std::runtime_error("文本贴图快照不可用");
    return result;
}

void StickerExportController::OnCopyImageClick()
{
    if (m_sticker.IsClosed())
        return;
    try {
        Export picture = BuildExportPicture();
        const bool annotated = picture.Annotated;
        QImage pixels = Core::ClipboardService::DetachPixels(picture.Picture);
        Core::ClipboardService::SetImageAsyncCore(pixels, picture.Transparent)
            .then(&m_sticker,
                  [annotated](bool written) {
                      if (!written)
                          return;
                      AppLogger::Info(annotated ? QStringLiteral("StickerWindow: 带有标注的贴图已复制到剪贴板")
                                                : QStringLiteral("StickerWindow: 贴图已复制到剪贴板"));
                      StickerToastWindow::ShowAtTop(QStringLiteral("已复制图片到剪贴板"));
                  })
            .onFailed(&m_sticker, [](const std::exception& exception) {
                AppLogger::Error(QStringLiteral("StickerWindow: 复制贴图失败"), exception);
                StickerToastWindow::ShowAtTop(QStringLiteral("复制图片失败"));
            });
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow: 复制贴图失败"), exception);
        StickerToastWindow::ShowAtTop(QStringLiteral("复制图片失败"));
    }
}

void StickerExportController::OnSaveImageClick()
{
    if (m_sticker.IsClosed())
        return;
    const QString suggested =
        QStringLiteral("Sticker_") + Now().toString(u"yyyyMMdd_HHmmss"_qs) + QStringLiteral(".png");
    const QPointer<StickerWindow> alive(&m_sticker);
    Picker()(&m_sticker, QStringLiteral("另存为贴图"), suggested,
             QStringLiteral("PNG Image (*.png);;JPEG Image (*.jpg *.jpeg);;"
                            "Bitmap Image (*.bmp)"),
             [alive](const QString& path) {
                 if (alive && !alive->IsClosed() && !path.trimmed().isEmpty())
                     alive->Export().SaveTo(path);
             });
}

void StickerExportController::SaveTo(const QString& path)
{
    const auto failed = [](const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow: 另存贴图失败"), exception);
    };
    try {
        // The encode of a large picture runs on the pool, not in the sticker's thread.
        (void)QtConcurrent::run([picture = BuildExportPicture(), path, failed] {
            try {
                Core::Capture::ImageExportService::Save(picture.Picture, path);
                AppLogger::Info((picture.Annotated ? QStringLiteral("StickerWindow: 带有标注的贴图已另存为 ")
                                                   : QStringLiteral("StickerWindow: 贴图已另存为 ")) +
                                path);
            } catch (const std::exception& exception) {
                failed(exception);
            }
        });
    } catch (const std::exception& exception) {
        failed(exception);
    }
}

std::optional<QString> StickerExportController::CreateTemporaryExportFile()
{
    try {
        const QString folder = DragOutFolder();
        if (folder.isEmpty())
            throw std::runtime_error("私有临时目录不可用");
        const QDateTime now = Now();
        CleanOldDragDropTempFiles(folder, now);
        const Export picture = BuildExportPicture();
        if (picture.Picture.isNull())
            return std::nullopt;
        const QString path = folder + u'/' + DragOutFileName(now);
        Core::Capture::ImageExportService::Save(picture.Picture, path);
        return path;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("StickerWindow: 创建拖放临时图片文件失败"), exception);
        return std::nullopt;
    }
}

QString StickerExportController::DragOutFolder()
{
    return Core::PrivateTempFolder::Subfolder(QStringLiteral("Tamrix/DragDrop"));
}

void StickerExportController::CleanOldDragDropTempFiles(const QString& folder, const QDateTime& now)
{
    const QDateTime limit = now.addDays(-1);
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("Sticker_*.png")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (file.lastModified() < limit)
            QFile::remove(file.absoluteFilePath());
    }
}

QString StickerExportController::DragOutFileName(const QDateTime& now)
{
    return QStringLiteral("Sticker_") + now.toString(u"yyyyMMdd_HHmmss_zzz"_qs) + QStringLiteral(".png");
}

void StickerExportController::SetFilePicker(FilePicker picker)
{
    Picker() = picker ? std::move(picker) : FilePicker(OpenSaveDialog);
}

void StickerExportController::SetClock(Clock clock)
{
    ClockSlot() = std::move(clock);
}

QDateTime StickerExportController::Now()
{
    return ClockSlot()();
}

StickerWindow* StickerExportController::DragOutSource()
{
    return SourceSlot();
}

QString StickerExportController::DragOutPath()
{
    return PathSlot();
}

void StickerExportController::SetDragOut(StickerWindow* source, const QString& path)
{
    SourceSlot() = source;
    PathSlot() = path;
}

void StickerExportController::ClearDragOutIf(StickerWindow* source)
{
    if (SourceSlot() == source) {
        SourceSlot() = nullptr;
        PathSlot().clear();
    }
}

} // namespace Ostrane::Windows
