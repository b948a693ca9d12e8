#include "windows/sticker/StickerTranslateController.h"

#include "base/logging/AppLogger.h"
#include "core/capture/selection/SelectionEffects.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "core/translation/TranslationService.h"
#include "platform/native/NativeMethods.h"
#include "services/translation/TranslationFlow.h"
#include "windows/sticker/StickerCutoutController.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"
#include "windows/translation/TranslateMiniWindow.h"
#include "windows/translation/TranslationResultWindow.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroTask>
#include <QPointer>
#include <QtConcurrent>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

QString Bool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void ToastAtTop(const QString& text)
{
    StickerToastWindow::ShowAtTop(text);
}

} // namespace

StickerTranslateController::StickerTranslateController(StickerWindow& sticker)
    : m_sticker(sticker)
{}

void StickerTranslateController::SetTranslationImages(QImage original, QImage translated)
{
    m_original = std::move(original);
    m_translation = std::move(translated);
    m_showingTranslation = true;
}

void StickerTranslateController::EndTranslate()
{
    m_sticker.m_translateBusy.exchange(0);
}

void StickerTranslateController::OnClosed()
{
    m_original = QImage();
    m_translation = QImage();
}

QRect StickerTranslateController::GetScreenRect() const
{
    const double ratio = m_sticker.devicePixelRatioF();
    const double k = ratio > 0 ? ratio : 1.0;
    if (m_sticker.IsEnvelopeActive()) {
        const QRectF fitted = m_sticker.GetFittedClientRectDip();
        const QPoint origin = m_sticker.GetWindowOriginPx();
        return QRect(origin.x() + qRound(fitted.x() * k), origin.y() + qRound(fitted.y() * k),
                     qRound(fitted.width() * k), qRound(fitted.height() * k));
    }
    const QRect window = m_sticker.WindowRectPx();
    return QRect(window.topLeft(), QSize(qRound(m_sticker.width() * k), qRound(m_sticker.height() * k)));
}

void StickerTranslateController::OpenTextWindow(const QString& text)
{
    TranslationResultWindow* window = TranslationResultWindow::ForText(text, *Core::AppSettings::Load());
    window->show();
    // The window manager raises it on request (_NET_ACTIVE_WINDOW).
    Platform::NativeMethods::SetForegroundWindow(static_cast<Platform::NativeHandle>(window->winId()));
}

void StickerTranslateController::OnTranslateClick()
{
    if (m_sticker.IsClosingOrClosed())
        return;
    // Both pictures known: the action only toggles, no service, no busy flag.
    if (!m_original.isNull() && !m_translation.isNull()) {
        const bool wasShowing = m_showingTranslation;
        QImage picture = (wasShowing ? m_original : m_translation).copy();
        const Core::Capture::CardGeometry card = m_sticker.m_bakedCard;
        m_sticker.ReplaceImage(std::move(picture), m_sticker.IsTransparentImage(),
                               std::make_pair(card.RadiusPx, card.StrokePx), m_sticker.m_bakedShadowBand,
                               m_sticker.m_bakedEffects, m_sticker.m_bakedBandWidth);
        m_showingTranslation = !wasShowing;
        ToastAtTop(wasShowing ? QStringLiteral("已恢复原图") : QStringLiteral("已显示译文"));
        return;
    }
    m_sticker.FinalizeAnnotationForGeometryChange(QStringLiteral("翻译"));
    m_sticker.Cutout().DropPreCutoutImage();
    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
    const Core::TranslationConfig config = settings->ToTranslationConfig();
    if (!config.IsValid()) {
        ToastAtTop(QStringLiteral("请先在设置中配置翻译服务 API 密钥"));
        return;
    }
    const std::optional<QString> text = m_sticker.Text();
    const bool hasText = text && !text->isEmpty();
    if (hasText && m_sticker.TextBlock() && m_sticker.TextBlock()->isVisibleTo(&m_sticker)) {
        OpenTextWindow(*text);
        return;
    }
    if (!m_sticker.Image().isNull()) {
        int idle = 0;
        if (!m_sticker.m_translateBusy.compare_exchange_strong(idle, 1)) {
            AppLogger::Info(config.ImageToImage
                                ? QStringLiteral("[翻译] 贴图入口拒绝重入：该贴图已有进行中的流水线")
                                : QStringLiteral("[翻译] 贴图入口拒绝重入（图片到文本）：该贴图已有进行中的流水线"));
            ToastAtTop(QStringLiteral("正在翻译中，请稍候…"));
            return;
        }
        try {
            if (config.ImageToImage)
                StartPictureTranslation(config);
            else
                StartRecognizeAndTranslate();
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("StickerWindow.OnTranslateClick 异常"), exception);
            EndTranslate();
            ToastAtTop(QStringLiteral("翻译失败: ") + QString::fromUtf8(exception.what()));
        }
        return;
    }
    if (hasText)
        OpenTextWindow(*text);
}

void StickerTranslateController::StartPictureTranslation(const Core::TranslationConfig& config)
{
    if (m_original.isNull())
        m_original = m_sticker.Image().copy();
    m_sticker.ShowTranslatingOverlay(QStringLiteral("翻译中…"));
    const QImage source = m_sticker.Image().copy();
    const float radius = m_sticker.m_bakedEffects ? m_sticker.m_bakedCard.RadiusPx : 0.0f;
    const float stroke = m_sticker.m_bakedEffects ? m_sticker.m_bakedCard.StrokePx : 0.0f;
    [](QPointer<StickerWindow> self, StickerTranslateController* controller,
       QCoro::Task<Outcome> translation) -> QCoro::Task<void> {
        Outcome outcome = co_await translation;
        // The controller lives as long as its sticker.
        if (self)
            controller->ApplyOutcome(std::move(outcome));
    }(QPointer<StickerWindow>(&m_sticker), this, TranslatePictureAsync(source, config, radius, stroke));
}

namespace {

// The picture without its baked shell, as sent to the service.
struct ShellCut
{
    QRect Content;
    bool HasShell = false;
    QByteArray Png;
};

ShellCut CutShell(const QImage& source, float radiusPx, float strokePx)
{
    ShellCut cut;
    cut.Content = Core::Capture::SelectionEffects::ContentRectOf(source, {radiusPx, strokePx});
    const QRect& rect = cut.Content;
    const bool crop = rect.x() > 0 || rect.y() > 0 || rect.width() < source.width() || rect.height() < source.height();
    cut.HasShell = crop || StickerWindow::HasTransparentPixels(source);
    AppLogger::Info(QStringLiteral("StickerWindow: 翻译剥壳 画布%1x%2 内容矩形(%3,%4,%5,%6) 裁壳=%7 有壳=%8")
                        .arg(source.width())
                        .arg(source.height())
                        .arg(rect.x())
                        .arg(rect.y())
                        .arg(rect.width())
                        .arg(rect.height())
                        .arg(Bool(crop), Bool(cut.HasShell)));
    const QImage sent = crop ? source.copy(rect).convertToFormat(QImage::Format_ARGB32) : source;
    QBuffer buffer(&cut.Png);
    buffer.open(QIODevice::WriteOnly);
    if (!sent.save(&buffer, "PNG"))
        throw std::runtime_error("PNG 编码失败");
    return cut;
}

// The answer decoded and put back into the shell it was cut from.
StickerTranslateController::Outcome WrapAnswer(const QImage& source, const ShellCut& cut,
                                               const Core::ImageTranslationResult& result)
{
    using Outcome = StickerTranslateController::Outcome;
    Outcome outcome;
    QImage translated = QImage::fromData(result.ImageBytes);
    if (translated.isNull())
        throw std::runtime_error("译文图片无法解码");
    translated = translated.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool wrapped = false;
    if (cut.HasShell) {
        QImage shell = Core::Capture::SelectionEffects::WrapContentIntoShell(source, translated, cut.Content);
        if (!shell.isNull()) {
            translated = std::move(shell);
            wrapped = true;
        } else {
            AppLogger::Warn(QStringLiteral("StickerWindow: 译文套回原图外壳失败，本次按产商原样直角图落地"));
        }
    }
    AppLogger::Info(
        QStringLiteral("StickerWindow: 译文套壳 ") +
        (!cut.HasShell ? QStringLiteral("跳过（该图无外壳）")
         : wrapped ? QStringLiteral("成功，成品 %1x%2（与原图同画布）").arg(translated.width()).arg(translated.height())
                   : QStringLiteral("失败，本次按产商直角图落地")));
    outcome.Result = Outcome::Kind::Success;
    outcome.Translated = std::move(translated);
    outcome.Wrapped = wrapped;
    outcome.Message = result.UserMessage();
    return outcome;
}

// A failure of the pool work arrives wrapped by the future.
StickerTranslateController::Outcome FailedOutcome(std::exception_ptr failure)
{
    using Outcome = StickerTranslateController::Outcome;
    Outcome outcome;
    outcome.Result = Outcome::Kind::Exception;
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const QUnhandledException& unhandled) {
            if (!unhandled.exception())
                throw;
            std::rethrow_exception(unhandled.exception());
        }
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("贴图图片到图片翻译异常"), exception);
        outcome.Message = QStringLiteral("翻译失败: ") + QString::fromUtf8(exception.what());
    } catch (...) {
        outcome.Message = QStringLiteral("翻译失败: 未知错误");
    }
    return outcome;
}

} // namespace

QCoro::Task<StickerTranslateController::Outcome>
StickerTranslateController::TranslatePictureAsync(QImage source, Core::TranslationConfig config, float radiusPx,
                                                  float strokePx)
{
    Outcome outcome;
    try {
        // The pixel work runs on the pool; the reply is awaited here, so no
        // pool thread sits blocked on the service.
        // Futures are awaited as named values: the compiler ends a temporary
        // of the await expression too early.
        QFuture<ShellCut> cutting =
            QtConcurrent::run([source, radiusPx, strokePx] { return CutShell(source, radiusPx, strokePx); });
        const ShellCut cut = co_await cutting;
        const auto service = std::make_shared<Core::TranslationService>(config);
        QFuture<Core::ImageTranslationResult> pending =
            Services::TranslationFlow::TranslateImageAsync(service, cut.Png);
        QFuture<void> answered(pending);
        co_await answered;
        // A provider that ends without an answer failed.
        const Core::ImageTranslationResult result =
            pending.resultCount() > 0 ? pending.result() : Core::ImageTranslationResult{};
        if (!result.Success || result.ImageBytes.isEmpty()) {
            outcome.Result = Outcome::Kind::Failure;
            // Without a provider the sticker says so in its own words.
            outcome.Message = result.Failure == Core::ImageTranslationFailure::NotConfigured
                                  ? Services::TranslationFlow::NotConfiguredMessage
                                  : result.UserMessage();
            co_return outcome;
        }
        QFuture<Outcome> wrapping =
            QtConcurrent::run([source, cut, result] { return WrapAnswer(source, cut, result); });
        outcome = co_await wrapping;
    } catch (...) {
        outcome = FailedOutcome(std::current_exception());
    }
    co_return outcome;
}

void StickerTranslateController::ApplyOutcome(Outcome outcome)
{
    // The sticker may have closed while the service worked: nothing lands on
    // it then, the picture is let go and the flag released.
    if (m_sticker.IsClosingOrClosed()) {
        AppLogger::Info(QStringLiteral("[翻译] 贴图已关闭，译文丢弃"));
        EndTranslate();
        return;
    }
    if (outcome.Result != Outcome::Kind::Success) {
        m_sticker.HideTranslatingOverlay();
        ToastAtTop(outcome.Message);
        EndTranslate();
        return;
    }
    Core::UsageStatistics::RecordTranslate();
    m_translation = outcome.Translated.copy();
    m_showingTranslation = true;
    if (outcome.Wrapped) {
        const Core::Capture::CardGeometry card = m_sticker.m_bakedCard;
        m_sticker.ReplaceImage(std::move(outcome.Translated), m_sticker.IsTransparentImage(),
                               std::make_pair(card.RadiusPx, card.StrokePx), m_sticker.m_bakedShadowBand,
                               m_sticker.m_bakedEffects, m_sticker.m_bakedBandWidth);
    } else {
        m_sticker.ReplaceImage(std::move(outcome.Translated), m_sticker.IsTransparentImage());
    }
    ToastAtTop(outcome.Message + QStringLiteral("（再次点击可切换原文/译文）"));
    EndTranslate();
}

void StickerTranslateController::StartRecognizeAndTranslate()
{
    ToastAtTop(QStringLiteral("识别中…"));
    const QPointer<StickerWindow> self(&m_sticker);
    // The flow tells the user itself what became of the picture.
    Services::TranslationFlow::RunOcrAndDispatchAsync(m_sticker.Image(), Core::AppSettings::Load(), GetScreenRect())
        .then(&m_sticker, [this, self] {
            if (self)
                EndTranslate();
        });
}

} // namespace Ostrane::Windows
