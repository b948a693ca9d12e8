#include "services/translation/TranslationFlow.h"
#include "core/deps/ComponentNames.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "core/deps/DependencyGate.h"
#include "core/translation/LocalImageTranslation.h"
#include "core/translation/TaskFuture.h"
#include "services/capture/CaptureSession.h"
#include "services/translation/ITranslationFlowWindows.h"

#include <QCoroFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace Ostrane::Services {

using Core::AppLogger;

namespace {

using Core::OcrComponent;
using Core::ThrowIfCanceled;

struct WindowsHolder
{
    QMutex Lock;
    std::shared_ptr<ITranslationFlowWindows> Windows;
};

WindowsHolder& Holder()
{
    static WindowsHolder holder;
    return holder;
}

std::shared_ptr<ITranslationFlowWindows> CurrentWindows()
{
    QMutexLocker locker(&Holder().Lock);
    return Holder().Windows;
}

// The same function object serves every line request of one picture.
QFuture<QList<Core::Capture::OcrLineRegion>> RecognizeOnSharedEngine(const QImage& bitmap)
{
    return CaptureSession::GetSharedOcrService()->ExtractLinesWithBoxesAsync(bitmap);
}

} // namespace

void TranslationFlow::SetWindows(std::shared_ptr<ITranslationFlowWindows> windows)
{
    QMutexLocker locker(&Holder().Lock);
    Holder().Windows = std::move(windows);
}

QFuture<Core::ImageTranslationResult>
TranslationFlow::TranslateImageAsync(std::shared_ptr<Core::TranslationService> service, const QByteArray& bytes,
                                     std::stop_token cancel)
{
    return Core::ToFuture(TranslateImageTask(std::move(service), bytes, std::move(cancel)));
}

QCoro::Task<Core::ImageTranslationResult>
TranslationFlow::TranslateImageTask(std::shared_ptr<Core::TranslationService> service, QByteArray bytes,
                                    std::stop_token cancel)
{
    if (!service || !service->Provider()) {
        co_return Core::ImageTranslationResult::Fail(Core::ImageTranslationFailure::NotConfigured,
                                                     NotConfiguredMessage);
    }
    if (service->Config().Provider != Core::TranslationProvider::BilibiliIndex) {
        QFuture<Core::ImageTranslationResult> remote = service->TranslateImageAsync(bytes, cancel);
        co_return co_await remote;
    }
    // The free service returns no pictures: recognised and typeset here.
    ThrowIfCanceled(cancel);
    const bool ready = co_await Core::DependencyGate::EnsureAsync(OcrComponent);
    if (!ready)
        co_return Core::ImageTranslationResult::Fail(Core::ImageTranslationFailure::Unknown, ComponentMissingMessage);
    ThrowIfCanceled(cancel);
    QFuture<Core::ImageTranslationResult> local =
        Core::LocalImageTranslation::TranslateAsync(bytes, service, RecognizeOnSharedEngine, cancel);
    co_return co_await local;
}

QFuture<void> TranslationFlow::RunOcrAndDispatchAsync(const QImage& bitmap,
                                                      std::shared_ptr<const Core::AppSettings> settings,
                                                      const QRect& anchor)
{
    return Core::ToFuture(RunOcrAndDispatchTask(bitmap, std::move(settings), anchor));
}

QCoro::Task<void>
TranslationFlow::RunOcrAndDispatchTask(QImage bitmap, std::shared_ptr<const Core::AppSettings> settings, QRect anchor)
{
    std::exception_ptr failure;
    try {
        // The flow's own copy, made on the pool; the caller's bitmap is only read.
        QFuture<QImage> copying = QtConcurrent::run([bitmap] {
            QImage copy = bitmap.copy();
            if (copy.isNull() && !bitmap.isNull())
                throw std::runtime_error("图片复制失败");
            return copy;
        });
        bitmap = QImage();
        const QImage copy = co_await copying;
        const bool ready = co_await Core::DependencyGate::EnsureAsync(OcrComponent);
        if (!ready)
            co_return;
        QFuture<QList<Core::Capture::OcrLineRegion>> recognizing =
            CaptureSession::GetSharedOcrService()->ExtractLinesWithBoxesAsync(copy);
        const QList<Core::Capture::OcrLineRegion> lines = co_await recognizing;
        const QString text = lines.isEmpty() ? QString() : JoinOcrLines(lines);
        DispatchOcrText(text, *settings, anchor);
    } catch (...) {
        failure = Core::UnwrapPoolFailure(std::current_exception());
    }
    if (!failure)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        AppLogger::Error(RecognitionErrorLog, error);
    } catch (...) {
        AppLogger::Error(RecognitionErrorLog);
    }
    ShowTopToast(RecognitionFailedPrefix + Core::ExceptionText(failure));
}

void TranslationFlow::DispatchOcrText(const QString& text, const Core::AppSettings& settings, const QRect& anchor)
{
    try {
        if (text.trimmed().isEmpty()) {
            ShowTopToast(NoTextToast);
            return;
        }
        if (!settings.ToTranslationConfig().IsValid()) {
            ShowTopToast(NotValidToast);
            return;
        }
        if (const std::shared_ptr<ITranslationFlowWindows> windows = CurrentWindows())
            windows->ShowTranslatePopup(text, settings, anchor);
        else
            AppLogger::Warn(QStringLiteral("TranslationFlow.DispatchOcrText: 没有翻译弹窗"));
    } catch (const std::exception& error) {
        AppLogger::Error(DispatchErrorLog, error);
        ShowTopToast(TranslationFailedPrefix + QString::fromUtf8(error.what()));
    }
}

QString TranslationFlow::GetEngineName(const Core::TranslationConfig& config)
{
    switch (config.Provider) {
    case Core::TranslationProvider::Baidu:
        return QStringLiteral("百度翻译");
    case Core::TranslationProvider::Youdao:
        return QStringLiteral("有道翻译");
    case Core::TranslationProvider::BilibiliIndex:
        return QStringLiteral("bilibili-index");
    case Core::TranslationProvider::None:
        break;
    }
    return QStringLiteral("");
}

QString TranslationFlow::JoinOcrLines(const QList<Core::Capture::OcrLineRegion>& lines)
{
    QString text = QStringLiteral("");
    for (const Core::Capture::OcrLineRegion& line : lines) {
        if (!text.isEmpty())
            text += u'\n';
        text += line.Text;
    }
    return text;
}

void TranslationFlow::ShowTopToast(const QString& text)
{
    try {
        if (const std::shared_ptr<ITranslationFlowWindows> windows = CurrentWindows())
            windows->ShowTopToast(text);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("TranslationFlow: 提示失败：") + QString::fromUtf8(error.what()));
    }
}

} // namespace Ostrane::Services
