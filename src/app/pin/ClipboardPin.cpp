#include "app/pin/ClipboardPin.h"

#include "app/tray/ThemeResourceLookup.h"
#include "base/logging/AppLogger.h"
#include "core/HtmlToMarkdownConverter.h"
#include "core/TextStickerRenderer.h"
#include "core/capture/selection/LastCaptureMemory.h"
#include "core/capture/selection/SelectionEffects.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/clipboard/SelectedTextGrabber.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/monitors/MonitorHelper.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerDedup.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"

#include <QCoroFuture>
#include <QPointer>
#include <QRegularExpression>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>

namespace Ostrane::App {

using Core::AppLogger;
using Platform::SelectedTextGrabResult;
using Platform::SelectedTextGrabStatus;
using Platform::UiDispatcher;
using Windows::StickerWindow;

namespace {

constexpr float WideCharWidth = 18.0f;
// The single-precision value the estimate has always used for other characters.
const float NarrowCharWidth = std::bit_cast<float>(std::uint32_t{0x411E6667});
constexpr float LinePadding = 32.0f;
constexpr int SmallestFittingWidth = 120;
constexpr int SmallestWrappedWidth = 200;
constexpr int TransparentCornerAlpha = 0x20;

QString MessageOf(const std::exception& exception)
{
    return QString::fromUtf8(exception.what());
}

void Present(StickerWindow* sticker)
{
    sticker->show();
    sticker->raise();
    sticker->activateWindow();
    Windows::StickerFocusManager::SetFocus(sticker);
}

QString PointText(const QPoint& point)
{
    return QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y());
}

} // namespace

ClipboardPin::ClipboardPin(Shell shell, QObject* parent)
    : QObject(parent)
    , m_shell(std::move(shell))
{
    if (!m_shell.GrabSelectedText)
        m_shell.GrabSelectedText = [] { return Platform::SelectedTextGrabber::Grab(); };
}

void ClipboardPin::ShowToast(const QString& text) const
{
    if (m_shell.ShowToast)
        m_shell.ShowToast(text);
    else
        Windows::StickerToastWindow::Show(text);
}

void ClipboardPin::HandleQuickSticker()
{
    try {
        if (m_shell.PinCaptureSelection && m_shell.PinCaptureSelection()) {
            AppLogger::Info(QStringLiteral("App.HandleQuickSticker: 截图选区 → 贴图"));
            return;
        }
        if (!Core::AppSettings::Current()->StickerGrabSelectedText) {
            PinFromClipboardContent();
            return;
        }
        if (m_textGrabRunning) {
            AppLogger::Info(QStringLiteral("App.HandleQuickSticker: 上一次抓词仍在进行，忽略本次触发"));
            return;
        }
        (void)GrabSelectedTextThenPinAsync();
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.HandleQuickSticker 异常"), exception);
    }
}

QCoro::Task<void> ClipboardPin::GrabSelectedTextThenPinAsync()
{
    m_textGrabRunning = true;
    const QPointer<ClipboardPin> self(this);
    SelectedTextGrabResult result;
    std::exception_ptr failure;
    try {
        const std::function<SelectedTextGrabResult()> grab = m_shell.GrabSelectedText;
        QFuture<SelectedTextGrabResult> work = QtConcurrent::run(grab);
        result = co_await work;
    } catch (const QUnhandledException& wrapped) {
        // The pool wraps what the grab threw.
        failure = wrapped.exception() ? wrapped.exception() : std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        result = SelectedTextGrabResult{};
        result.Status = SelectedTextGrabStatus::Failed;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("App.GrabSelectedTextThenPinAsync: 抓词任务异常"), exception);
            result.Detail = MessageOf(exception);
        } catch (...) {
            AppLogger::Error(QStringLiteral("App.GrabSelectedTextThenPinAsync: 抓词任务异常"));
        }
    }
    if (!self)
        co_return;
    m_textGrabRunning = false;
    AppLogger::Info(QStringLiteral("App: 选中文本抓词 status=") + Platform::SelectedTextGrabStatusName(result.Status) +
                    QStringLiteral("，") + result.Detail);
    UiDispatcher::Post(UiDispatcher::Priority::Default, [self, result] {
        if (self)
            self->PinGrabResult(result);
    });
}

void ClipboardPin::PinGrabResult(const SelectedTextGrabResult& result)
{
    try {
        if (result.Status == SelectedTextGrabStatus::GrabbedText && result.Text && !result.Text->isEmpty()) {
            AppLogger::Info(QStringLiteral("App.HandleQuickSticker: 选区文本 → 贴图，长度=") +
                            QString::number(result.Text->size()));
            ShowStickerFromClipboardText(*result.Text, result.Html, false);
        } else if (result.Status == SelectedTextGrabStatus::BlockedElevation) {
            ShowToast(result.UserMessage.value_or(ElevatedTargetToast));
        } else {
            PinFromClipboardContent();
        }
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.HandleQuickSticker 异常"), exception);
    }
}

void ClipboardPin::PinFromClipboardContent()
{
    try {
        QImage image = Core::ClipboardService::TryGetImageFromClipboardFile();
        if (image.isNull())
            image = Core::ClipboardService::TryGetImage();
        if (image.isNull()) {
            const QString text = Core::ClipboardService::TryGetText().value_or(QString());
            if (text.isEmpty()) {
                ShowToast(NothingToPinToast);
                return;
            }
            AppLogger::Info(QStringLiteral("App.HandleQuickSticker: 剪贴板文本 → 贴图，长度=") +
                            QString::number(text.size()));
            ShowStickerFromClipboardText(text, std::nullopt);
            return;
        }
        const qint64 pixels = qint64(image.width()) * image.height();
        AppLogger::Info(QStringLiteral("App.HandleQuickSticker: 剪贴板图片 → 贴图，尺寸=") +
                        QString::number(image.width()) + QLatin1Char('x') + QString::number(image.height()) +
                        QStringLiteral("，像素=") + QString::number(pixels));
        const QSize limited = LimitedStickerSize(image.size());
        if (limited != image.size()) {
            AppLogger::Info(QStringLiteral("App.HandleQuickSticker: 大图缩放 ") + QString::number(image.width()) +
                            QLatin1Char('x') + QString::number(image.height()) + QStringLiteral(" → ") +
                            QString::number(limited.width()) + QLatin1Char('x') + QString::number(limited.height()) +
                            QStringLiteral("（避免 OOM）"));
            QImage scaled = image.scaled(limited, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
            image = QImage();
            ShowStickerFromClipboardImage(std::move(scaled));
            return;
        }
        ShowStickerFromClipboardImage(std::move(image));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.PinFromClipboardContent 异常"), exception);
    }
}

void ClipboardPin::ShowStickerFromClipboardImage(QImage bitmap)
{
    if (StickerWindow* same = Windows::StickerDedup::FindSameImage(bitmap)) {
        Windows::StickerDedup::Reveal(same, QStringLiteral("剪贴板贴图"));
        return;
    }
    const std::optional<QString> historyId = Core::CaptureHistoryStore::TryRecord(
        bitmap, Core::CaptureHistorySource::Sticker, std::nullopt, Core::AppSettings::Current().get());
    auto* sticker = new StickerWindow(bitmap);
    if (historyId)
        sticker->SetHistoryId(*historyId);

    const std::optional<QPoint> remembered =
        Core::Capture::LastCaptureMemory::TryMatch(bitmap.width(), bitmap.height());
    try {
        if (Core::ClipboardService::LastImageHadAlpha() && IsCornerTransparent(bitmap)) {
            const Core::Capture::CardGeometry card =
                remembered
                    ? Core::Capture::LastCaptureMemory::LastCardGeometry()
                    : Core::Capture::CardGeometry{Core::Capture::SelectionEffects::ProbeOuterRadiusPx(bitmap), 0.0f};
            sticker->ApplyBakedCaptureEffects(card, Core::Capture::SelectionEffects::HasBakedShadowBand(bitmap));
        }
    } catch (...) {
        // The sticker then draws its own card; nothing else depends on it.
    }

    if (remembered) {
        AppLogger::Info(QStringLiteral("App.ShowStickerFromClipboardImage: 匹配到最近截图，还原原位置 ") +
                        PointText(*remembered));
        sticker->SetStickerScreenPosition(*remembered);
    } else {
        const QRect monitor = Platform::MonitorHelper::GetMonitorAtCursor();
        const QSize placed = FittedPlacementSize(bitmap.size(), monitor);
        PositionStickerCentered(sticker, monitor, placed.width(), placed.height());
    }
    bitmap = QImage();
    Present(sticker);
}

void ClipboardPin::ShowStickerFromClipboardText(const QString& text, const std::optional<QString>& givenHtml,
                                                bool clipboardHtmlFallback)
{
    if (StickerWindow* same = Windows::StickerDedup::FindSameText(text)) {
        Windows::StickerDedup::Reveal(same, QStringLiteral("文本贴图"));
        return;
    }
    const QRect monitor = Platform::MonitorHelper::GetMonitorAtCursor();
    const int width = EstimateOptimalStickerWidth(text, monitor.width() * 2 / 3);
    std::optional<QString> html = givenHtml;
    if (!html && clipboardHtmlFallback)
        html = Core::ClipboardService::TryGetHtml();
    const bool hasHtml = html && !html->isEmpty();

    std::optional<Core::HtmlColor> htmlBackground;
    bool multiColour = false;
    if (hasHtml)
        multiColour = Core::TextStickerRenderer::HasMultipleColors(
            Core::TextStickerRenderer::ParseHtmlToLines(*html, htmlBackground));
    const bool markdown = Core::TextStickerRenderer::IsMarkdown(text);
    const bool dark = Themes::ThemeResolver::Instance().ActualVariant() == Themes::ThemeVariant::Dark;
    AppLogger::Info(QStringLiteral("App.ShowStickerFromClipboardText: text.Length=") + QString::number(text.size()) +
                    QStringLiteral(", htmlText.Length=") + QString::number(hasHtml ? html->size() : 0) +
                    QStringLiteral(", isHighlyColored=") + (multiColour ? u"True"_qs : u"False"_qs) +
                    QStringLiteral(", isMarkdown=") + (markdown ? u"True"_qs : u"False"_qs) +
                    QStringLiteral(", theme=") + (dark ? u"Dark"_qs : u"Light"_qs));

    const auto canvas = [&]() -> std::optional<QColor> {
        if (!htmlBackground)
            return std::nullopt;
        return ComposeStickerCanvas(htmlBackground->ToColor());
    };
    StickerWindow* sticker = nullptr;
    QSize size;
    if (!multiColour && markdown) {
        AppLogger::Info(QStringLiteral("App.ShowStickerFromClipboardText: 路由 → Markdown 贴图"));
        sticker = StickerWindow::FromMarkdown(text, width, canvas());
    } else if (QString converted;
               !multiColour && hasHtml && HasStructuralTags(*html) &&
               Core::TextStickerRenderer::IsMarkdown(converted = Core::HtmlToMarkdownConverter::Convert(*html))) {
        AppLogger::Info(QStringLiteral("App.ShowStickerFromClipboardText: 路由 → HTML→Markdown 转换贴图"));
        sticker = StickerWindow::FromMarkdown(converted, width, canvas());
    } else {
        Core::TextStickerResult rendered;
        if (hasHtml) {
            AppLogger::Info(QStringLiteral("App.ShowStickerFromClipboardText: 路由 → HTML 富文本位图贴图"));
            rendered = Core::TextStickerRenderer::RenderHtml(*html, text, width, ResolveStickerPalette());
        } else {
            AppLogger::Info(QStringLiteral("App.ShowStickerFromClipboardText: 路由 → 纯文本位图贴图"));
            rendered = Core::TextStickerRenderer::Render(text, width, ResolveStickerPalette());
        }
        sticker = new StickerWindow(rendered.Bitmap, text, rendered.Layout, QImage(), {}, 0);
        size = rendered.Bitmap.size();
    }
    const auto place = [monitor](StickerWindow* created, const QSize& by) {
        PositionStickerCentered(created, monitor, by.width(), by.height());
        Present(created);
        created->ScheduleHistoryRecord(HistoryRecordAttempts);
    };
    if (!size.isEmpty()) {
        place(sticker, size);
        return;
    }
    // A Markdown sticker measures its text on the UI thread's next pass
    // (posted when it was made): its height is known after that.
    const QPointer<StickerWindow> created(sticker);
    UiDispatcher::Post(UiDispatcher::Priority::Default, [created, place] {
        if (created && !created->IsClosed())
            place(created, QSize(created->SourceWidth(), created->SourceHeight()));
    });
}

QSize ClipboardPin::LimitedStickerSize(const QSize& size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= MaxStickerPixels)
        return size;
    const double scale = std::sqrt(double(MaxStickerPixels) / double(pixels));
    return QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
}

QSize ClipboardPin::FittedPlacementSize(const QSize& size, const QRect& monitor)
{
    if (size.isEmpty())
        return size;
    // Floating-point: an integer division gives 0 for any large picture.
    const double fit = std::min(double(int(0.6 * monitor.width())) / size.width(),
                                double(int(0.7 * monitor.height())) / size.height());
    if (fit >= 1.0)
        return size;
    return QSize(std::max(1, int(size.width() * fit)), std::max(1, int(size.height() * fit)));
}

bool ClipboardPin::IsCjkCharForEstimation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0x3040 && u <= 0x309F) || (u >= 0x30A0 && u <= 0x30FF) || (u >= 0xAC00 && u <= 0xD7AF) ||
           (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF);
}

int ClipboardPin::EstimateOptimalStickerWidth(const QString& text, int maxWidth)
{
    float widest = 0.0f;
    // "\r\n" and "\n" end a line; a lone "\r" is skipped below.
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        float width = 0.0f;
        for (const QChar c : line) {
            if (c == u'\r')
                continue;
            width += IsCjkCharForEstimation(c) ? WideCharWidth : NarrowCharWidth;
        }
        widest = std::max(widest, width);
    }
    const float longest = widest + LinePadding;
    if (float(maxWidth) >= longest)
        return std::max(SmallestFittingWidth, int(longest));
    return std::max(SmallestWrappedWidth, maxWidth);
}

QPoint ClipboardPin::CenteredPosition(const QRect& rect, int width, int height)
{
    const int x = rect.x() + (rect.width() - width) / 2;
    const int y = rect.y() + (rect.height() - height) / 2;
    return QPoint(std::max(0, x), std::max(0, y));
}

void ClipboardPin::PositionStickerCentered(StickerWindow* sticker, const QRect& rect, int width, int height)
{
    sticker->SetStickerScreenPosition(CenteredPosition(rect, width, height));
}

bool ClipboardPin::IsCornerTransparent(const QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.width() < 2 || bitmap.height() < 2)
        return false;
    const int right = bitmap.width() - 1;
    const int bottom = bitmap.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
        if (qAlpha(bitmap.pixel(corner)) < TransparentCornerAlpha)
            return true;
    }
    return false;
}

Core::TextStickerPalette ClipboardPin::ResolveStickerPalette()
{
    Core::TextStickerPalette palette;
    palette.Text = ThemeResourceLookup::ResolveGdiColor(QStringLiteral("OztStickerTextColor"));
    palette.Back = ThemeResourceLookup::ResolveGdiColor(QStringLiteral("OztStickerBgColor"));
    palette.CodeBack = ThemeResourceLookup::ResolveGdiColor(QStringLiteral("OztStickerCodeBgColor"));
    palette.CodeBorder = ThemeResourceLookup::ResolveGdiColor(QStringLiteral("OztStickerCodeBorderColor"));
    return palette;
}

std::optional<QColor> ClipboardPin::ComposeStickerCanvas(const std::optional<QColor>& colour)
{
    if (!colour)
        return std::nullopt;
    if (colour->alpha() >= 255)
        return colour;
    const QColor background =
        ThemeResourceLookup::ResolveThemeColor(QStringLiteral("OztStickerBgColor")).value_or(QColor(Qt::white));
    return Core::TextStickerRenderer::CompositeOver(*colour, background);
}

bool ClipboardPin::HasStructuralTags(const QString& html)
{
    static const QRegularExpression Structure(
        QStringLiteral(R"(<(h[1-6]|b\b|strong\b|i\b|em\b|ul\b|ol\b|li\b|blockquote\b|table\b))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return html.contains(Structure);
}

} // namespace Ostrane::App
