#include "windows/history/HistoryItemActions.h"

#include "base/logging/AppLogger.h"
#include "core/capture/ImageExportService.h"
#include "core/capture/selection/SelectionEffects.h"
#include "core/history/CaptureHistoryStore.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "windows/sticker/StickerDedup.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <stdexcept>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::CaptureHistoryStore;

namespace {

HistoryItemActions::SaveFilePicker& InstalledPicker()
{
    static HistoryItemActions::SaveFilePicker picker;
    return picker;
}

bool StartsWithPngSignature(const QString& path)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(signature.size()) == signature;
}

void CopyBytes(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + source.toStdString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + target.toStdString());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0)
            throw std::runtime_error("cannot read " + source.toStdString());
        if (read == 0)
            break;
        if (out.write(buffer, read) != read)
            throw std::runtime_error("cannot write " + target.toStdString());
    }
    if (!out.commit())
        throw std::runtime_error("cannot write " + target.toStdString());
}

} // namespace

std::optional<QString> HistoryItemActions::FullImagePath(const QString& id)
{
    return CaptureHistoryStore::FirstExisting(CaptureHistoryStore::FullImageCandidates(id));
}

std::optional<QString> HistoryItemActions::ResolveRevealPath(const Core::CaptureHistoryItem& item)
{
    const QString source = item.SourcePath();
    if (!source.trimmed().isEmpty() && QFileInfo(source).isFile())
        return source;
    return FullImagePath(item.Id());
}

void HistoryItemActions::SaveImageFile(const QString& source, const QString& target)
{
    // A ".png" target may only take the bytes of a real PNG: an imported
    // record keeps its own format under a .png name.
    if (target.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) && StartsWithPngSignature(source)) {
        CopyBytes(source, target);
        return;
    }
    const QImage image = CaptureHistoryStore::LoadBitmapDetached(source);
    if (image.isNull())
        throw std::runtime_error("cannot decode " + source.toStdString());
    Core::Capture::ImageExportService::Save(image, target);
}

void HistoryItemActions::PickSaveFile(QWidget* parent, const SaveFileRequest& request, const ChosenPath& chosen)
{
    if (InstalledPicker()) {
        InstalledPicker()(parent, request, chosen);
        return;
    }
    auto* dialog = new QFileDialog(parent, request.Title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters(request.Filters);
    dialog->setDefaultSuffix(request.DefaultSuffix);
    dialog->selectFile(request.SuggestedName);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) {
        if (!path.trimmed().isEmpty())
            chosen(path.trimmed());
    });
    dialog->open();
}

void HistoryItemActions::SetSaveFilePicker(SaveFilePicker picker)
{
    InstalledPicker() = std::move(picker);
}

HistoryItemActions::PinOutcome HistoryItemActions::PinAsSticker(const Core::CaptureHistoryItem& item,
                                                                const PinOptions& options)
{
    const auto reveal = [&](StickerWindow* sticker) {
        if (options.RevealReason) {
            StickerDedup::Reveal(sticker, *options.RevealReason);
            return;
        }
        if (!sticker->isVisible())
            sticker->show();
        Services::WindowPresentationHelper::BringToForeground(sticker);
        StickerFocusManager::SetFocus(sticker);
    };

    if (StickerWindow* open = StickerDedup::FindSameHistory(item.Id())) {
        reveal(open);
        return PinOutcome::Revealed;
    }
    const std::optional<QString> full = FullImagePath(item.Id());
    if (!full)
        return PinOutcome::ImageMissing;

    QImage clean;
    if (const std::optional<QString> cleanPath = CaptureHistoryStore::ResolveCleanImagePath(item.Id()))
        clean = CaptureHistoryStore::LoadBitmapDetached(*cleanPath);
    const QImage image = CaptureHistoryStore::LoadBitmapDetached(*full);
    if (image.isNull())
        return PinOutcome::LoadFailed;
    if (options.RevealSameImage) {
        if (StickerWindow* same = StickerDedup::FindSameImage(image)) {
            reveal(same);
            return PinOutcome::Revealed;
        }
    }

    // Sticker archives have no file form yet, so the card effects baked into
    // the picture are probed from its pixels.
    const float radius = Core::Capture::SelectionEffects::ProbeOuterRadiusPx(image);
    const bool shadow = Core::Capture::SelectionEffects::HasBakedShadowBand(image);
    if (shadow || radius > 0)
        AppLogger::Info(QStringLiteral("CaptureHistoryWindow: 历史贴图 外沿圆角=") + QString::number(radius, 'f', 0) +
                        QStringLiteral("px 描边=未知按0 自带阴影带=") +
                        (shadow ? QStringLiteral("True") : QStringLiteral("False")));

    auto* sticker = new StickerWindow(image, std::nullopt, std::nullopt, clean, {}, 0);
    if (!item.Id().isEmpty())
        sticker->SetHistoryId(item.Id());
    sticker->show();
    Services::WindowPresentationHelper::BringToForeground(sticker);
    QPointer<StickerWindow> guard(sticker);
    QTimer::singleShot(0, sticker, [guard] {
        if (guard)
            guard->CenterStickerOnWorkArea();
    });
    StickerFocusManager::SetFocus(sticker);
    return PinOutcome::Pinned;
}

} // namespace Ostrane::Windows
