#include "windows/history/HistoryItemActions.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/capture/ImageExportService.h"
#include "core/capture/selection/SelectionEffects.h"
#include "core/history/CaptureHistoryStore.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "services/sticker/StickerArchiveStore.h"
#include "windows/sticker/StickerDedup.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerRestoreService.h"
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

// The card effects kept in the archive, else those found in the pixels.
void ApplyCardEffects(StickerWindow& sticker, const QImage& image,
                      const std::optional<Services::StickerArchive>& archive)
{
    if (archive) {
        const Services::StickerArchive::CardFields& card = archive->Card;
        if (card.ContentRadiusPx > 0 || card.StrokeWidthPx > 0 || card.BakedShadow) {
            sticker.ApplyBakedCaptureEffects(
                Core::Capture::CardGeometry{float(card.ContentRadiusPx), float(card.StrokeWidthPx)}, card.BakedShadow);
            return;
        }
    }
    const float radius = Core::Capture::SelectionEffects::ProbeOuterRadiusPx(image);
    const bool shadow = Core::Capture::SelectionEffects::HasBakedShadowBand(image);
    if (!shadow && radius <= 0)
        return;
    sticker.ApplyBakedCaptureEffects(Core::Capture::CardGeometry{radius, 0}, shadow);
    AppLogger::Info(QStringLiteral("CaptureHistoryWindow: 历史贴图 外沿圆角=") + QString::number(radius, 'f', 0) +
                    QStringLiteral("px 描边=未知按0 自带阴影带=") +
                    (shadow ? QStringLiteral("True") : QStringLiteral("False")));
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

    // A sticker that was pinned before comes back as it was left.
    std::optional<Services::StickerArchive> archive =
        item.Id().isEmpty() ? std::nullopt : Services::StickerArchiveStore::TryRead(item.Id());
    auto* sticker =
        new StickerWindow(image, std::nullopt, std::nullopt, clean,
                          archive ? archive->Shapes : QList<Core::Capture::Annotations::AnnotationShapePtr>{}, 0);
    if (archive) {
        StickerRestoreService::ClampArchivedGeometry(*archive, image.size(), sticker->SafeScaling());
        sticker->SetRestoredTexts(archive->Texts);
    }
    if (!item.Id().isEmpty())
        sticker->SetHistoryId(item.Id());
    ApplyCardEffects(*sticker, image, archive);

    bool placed = false;
    if (archive && archive->State.W > 0) {
        const QRect stored(archive->State.X, archive->State.Y, archive->State.W, std::max(1, archive->State.H));
        const QRect desktop = Platform::MonitorHelper::GetWorkAreaUnion();
        if (desktop.width() > 0 && desktop.intersects(stored)) {
            const int m = Core::SaturatingRoundToInt(StickerWindow::ShadowMarginDip * sticker->SafeScaling());
            sticker->SetStickerScreenPosition(stored.topLeft() + QPoint(m, m));
            placed = true;
        }
    }
    sticker->show();
    Services::WindowPresentationHelper::BringToForeground(sticker);
    QPointer<StickerWindow> guard(sticker);
    if (!placed) {
        QTimer::singleShot(0, sticker, [guard] {
            if (guard)
                guard->CenterStickerOnWorkArea();
        });
    }
    if (archive) {
        Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Loaded, [guard, state = *archive] {
            if (guard)
                guard->ApplyArchiveState(state);
        });
    }
    StickerFocusManager::SetFocus(sticker);
    return PinOutcome::Pinned;
}

} // namespace Ostrane::Windows
