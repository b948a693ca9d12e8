#include "services/actions/ActionWorkflowContext.h"
#include "core/deps/ComponentNames.h"

#include "base/logging/AppLogger.h"
#include "core/capture/DirectSaveName.h"
#include "core/capture/ImageExportService.h"
#include "core/deps/DependencyGate.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/matting/MattingService.h"
#include "core/scripting/ScriptCommand.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "core/translation/LanguageDetector.h"
#include "core/translation/TranslationService.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/native/InvalidOperationError.h"
#include "services/actions/IActionWorkflowHost.h"
#include "services/ai/AiVisionEntry.h"
#include "services/capture/CaptureSession.h"
#include "services/translation/TranslationFlow.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent>

namespace Ostrane::Services {

using Core::AppLogger;
using Platform::InvalidOperationError;

namespace {

using Core::MattingComponent;
using Core::OcrComponent;
// A translated picture larger than this (256 MB as 32-bit pixels) is
// refused before it is decoded.
constexpr qint64 MaxTranslatedPixels = 8192LL * 8192LL;
constexpr int MaxTranslatedSide = 32768;

[[noreturn]] void Fail(const QString& message)
{
    throw InvalidOperationError(message);
}

bool Is(const QString& value, QLatin1StringView word)
{
    return value.compare(word, Qt::CaseInsensitive) == 0;
}

QByteArray EncodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        Fail(QStringLiteral("无法编码本次图片。"));
    return bytes;
}

// The service's picture, read only when its stated size is sane.
QImage DecodeTranslatedPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxTranslatedSide || size.height() > MaxTranslatedSide ||
        qint64(size.width()) * size.height() > MaxTranslatedPixels)
        return QImage();
    return reader.read();
}

void WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(file.errorString().toStdString());
}

std::shared_ptr<Core::AppSettings> Settings()
{
    if (std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current())
        return settings;
    return std::make_shared<Core::AppSettings>();
}

} // namespace

const QImage& ActionWorkflowContext::WorkflowResult::RequireImage() const
{
    if (Image.isNull())
        Fail(QStringLiteral("所选输入不是图片。"));
    return Image;
}

const QString& ActionWorkflowContext::WorkflowResult::RequireText() const
{
    if (!Text || Text->trimmed().isEmpty())
        Fail(QStringLiteral("所选输入没有文字。"));
    return *Text;
}

ActionWorkflowContext::ActionWorkflowContext(std::shared_ptr<IActionWorkflowHost> host, Gesture gesture)
    : m_host(std::move(host))
    , m_gesture(std::move(gesture))
{}

ActionWorkflowContext::~ActionWorkflowContext() = default;

IActionWorkflowHost& ActionWorkflowContext::Host() const
{
    if (!m_host)
        Fail(QStringLiteral("无法识别这一步操作。"));
    return *m_host;
}

std::unique_ptr<IPendingNotice> ActionWorkflowContext::Pending(const QString& text)
{
    return Host().ShowPendingNotice(text);
}

ActionWorkflowContext::WorkflowResult ActionWorkflowContext::GetResult(const QString& name) const
{
    const auto found = m_results.constFind(name);
    if (name.isEmpty() || found == m_results.constEnd())
        Fail(QStringLiteral("找不到输入结果：") + name);
    return *found;
}

void ActionWorkflowContext::AddResult(const QString& name, WorkflowResult result)
{
    if (m_results.contains(name)) {
        result.Image = QImage();
        Fail(QStringLiteral("结果名称已使用：") + name);
    }
    m_results.insert(name, std::move(result));
    m_latest = name;
}

void ActionWorkflowContext::Dispose()
{
    m_results.clear();
    m_latest.clear();
}

QCoro::Task<bool> ActionWorkflowContext::RunAsync(QString method, QStringList arguments)
{
    const Core::Scripting::ScriptCommand command(method.toLower(), arguments);
    const QString name = command.Method();
    QString key;
    if (const std::optional<QString> resultName = command.ResultName())
        key = *resultName;
    else
        key = QStringLiteral("#result") + QString::number(++m_unnamed);

    const QString option = arguments.isEmpty() ? QString() : arguments.first();
    if (name == u"captureimage")
        co_return co_await CaptureAsync(key);
    if (name == u"readclipboard") {
        ReadClipboard(arguments, key);
        co_return true;
    }
    if (!command.NeedsInput())
        Fail(QStringLiteral("无法识别这一步操作。"));

    const QString inputName = command.InputName().value_or(m_latest);
    WorkflowResult input = GetResult(inputName);
    if (name == u"recognizeresult")
        co_return co_await RecognizeAsync(std::move(input), key);
    if (name == u"translateresult")
        co_return co_await TranslateAsync(option, std::move(input), key);
    if (name == u"mattingresult")
        co_return co_await MattingAsync(option, std::move(input), key);
    if (name == u"visionresult")
        co_return co_await VisionAsync(option, std::move(input));
    if (name == u"copyresult")
        co_return co_await CopyAsync(std::move(input), inputName);
    if (name == u"pinresult") {
        Pin(input);
        co_return true;
    }
    if (name == u"saveresult")
        co_return co_await SaveAsync(std::move(input));
    if (name == u"showresult") {
        Show(input);
        co_return true;
    }
    Fail(QStringLiteral("无法识别这一步操作。"));
    co_return false;
}

QCoro::Task<bool> ActionWorkflowContext::CaptureAsync(QString key)
{
    Gesture gesture;
    if (!m_gestureHandedOver) {
        gesture = m_gesture;
        m_gestureHandedOver = true;
    }
    QCoro::Task<std::optional<WorkflowCapture>> capturing = Host().CaptureImageAsync(std::move(gesture));
    std::optional<WorkflowCapture> captured = co_await capturing;
    if (!captured || captured->Image.isNull())
        co_return false;
    AddResult(key, WorkflowResult{std::move(captured->Image), std::nullopt, captured->Region, std::nullopt});
    co_return true;
}

void ActionWorkflowContext::ReadClipboard(const QStringList& arguments, const QString& key)
{
    if (!arguments.isEmpty() && Is(arguments.first(), QLatin1StringView("Image"))) {
        QImage image = Core::ClipboardService::TryGetImageFromClipboardFile();
        if (image.isNull())
            image = Core::ClipboardService::TryGetImage();
        if (image.isNull())
            Fail(QStringLiteral("剪贴板中没有图片。"));
        AddResult(key, WorkflowResult{std::move(image), std::nullopt, std::nullopt, std::nullopt});
        return;
    }
    const std::optional<QString> text = Core::ClipboardService::TryGetText();
    if (!text || text->trimmed().isEmpty())
        Fail(QStringLiteral("剪贴板中没有文字。"));
    AddResult(key, WorkflowResult{QImage(), text, std::nullopt, std::nullopt});
}

QCoro::Task<bool> ActionWorkflowContext::RecognizeAsync(WorkflowResult input, QString key)
{
    const QImage image = input.RequireImage();
    QCoro::Task<bool> ensure = Core::DependencyGate::EnsureAsync(OcrComponent);
    if (!co_await ensure)
        co_return false;
    const std::unique_ptr<IPendingNotice> pending = Pending(QStringLiteral("正在识别本次图片..."));
    QFuture<QString> reading = CaptureSession::GetSharedOcrService()->ExtractTextAsync(image);
    const QString text = co_await reading;
    if (text.trimmed().isEmpty())
        Fail(QStringLiteral("这张图片没有识别到文字。"));
    AddResult(key, WorkflowResult{QImage(), text, std::nullopt, std::nullopt});
    Core::UsageStatistics::RecordOcr();
    co_return true;
}

QCoro::Task<bool> ActionWorkflowContext::TranslateAsync(QString mode, WorkflowResult input, QString key)
{
    const std::shared_ptr<Core::AppSettings> settings = Settings();
    const Core::TranslationConfig config = settings->ToTranslationConfig();
    if (!Core::TranslationService::CreateProvider(config))
        Fail(QStringLiteral("请先在设置中配置翻译服务。"));
    const auto service = std::make_shared<Core::TranslationService>(config);

    if (Is(mode, QLatin1StringView("Image"))) {
        const QImage image = input.RequireImage();
        const std::unique_ptr<IPendingNotice> pending = Pending(QStringLiteral("正在翻译本次图片..."));
        QFuture<Core::ImageTranslationResult> translating =
            TranslationFlow::TranslateImageAsync(service, EncodePng(image));
        const Core::ImageTranslationResult answer = co_await translating;
        if (!answer.Success || answer.ImageBytes.isEmpty())
            Fail(answer.UserMessage());
        const QImage translated = DecodeTranslatedPicture(answer.ImageBytes);
        if (translated.isNull()) {
            AppLogger::Warn(QStringLiteral("ActionWorkflowContext: 译文图片无法解码，字节数=") +
                            QString::number(answer.ImageBytes.size()));
            Fail(QStringLiteral("翻译服务返回的图片无法读取。"));
        }
        AddResult(key, WorkflowResult{translated.copy(), std::nullopt, input.Region, std::nullopt});
        Core::UsageStatistics::RecordTranslate();
        co_return true;
    }

    const bool fromImage = !input.Image.isNull();
    if (fromImage) {
        QCoro::Task<bool> ensure = Core::DependencyGate::EnsureAsync(OcrComponent);
        if (!co_await ensure)
            co_return false;
    }
    const std::unique_ptr<IPendingNotice> pending = Pending(QStringLiteral("正在翻译本次内容..."));
    QString source;
    if (fromImage) {
        QFuture<QString> reading = CaptureSession::GetSharedOcrService()->ExtractTextAsync(input.Image);
        source = co_await reading;
    } else {
        source = input.Text.value_or(QString());
    }
    if (source.trimmed().isEmpty())
        Fail(QStringLiteral("本次图片没有识别到可翻译的文字。"));

    const Core::ResolvedLanguages languages = Core::LanguageDetector::ResolveLanguages(
        source, config.SourceLanguage, config.TargetLanguage, config.SecondaryTargetLanguage);
    QElapsedTimer stopwatch;
    stopwatch.start();
    QFuture<Core::TextTranslationResult> translating =
        service->TranslateDocumentAsync(source, languages.From, languages.To, {});
    const Core::TextTranslationResult answer = co_await translating;
    if (!answer.Success || answer.Text.trimmed().isEmpty())
        Fail(answer.ErrorMessage.isEmpty() ? QStringLiteral("没有得到译文。") : answer.ErrorMessage);
    const QString detected = answer.DetectedLanguage.isEmpty() ? languages.DetectedLanguage : answer.DetectedLanguage;
    Core::TranslationResult result = Core::TranslationResult::Ok(
        source, answer.Text, languages.From, languages.To, detected, Core::ToString(config.Provider),
        static_cast<double>(stopwatch.elapsed()) / 1000.0, answer.Pairs);
    AddResult(key, WorkflowResult{QImage(), answer.Text, std::nullopt, std::move(result)});
    Core::UsageStatistics::RecordTranslate();
    co_return true;
}

QCoro::Task<bool> ActionWorkflowContext::MattingAsync(QString model, WorkflowResult input, QString key)
{
    const QImage image = input.RequireImage();
    QCoro::Task<bool> ensure = Core::DependencyGate::EnsureAsync(MattingComponent);
    if (!co_await ensure)
        co_return false;
    const std::unique_ptr<IPendingNotice> pending = Pending(QStringLiteral("正在处理本次图片背景..."));
    Core::MattingModelType type = Settings()->GetMattingModelType();
    if (Is(model, QLatin1StringView("General")))
        type = Core::MattingModelType::General;
    else if (Is(model, QLatin1StringView("Portrait")))
        type = Core::MattingModelType::Portrait;

    std::optional<QString> failure;
    std::optional<Core::MattingResult> result;
    try {
        QCoro::Task<Core::MattingResult> cutting = Core::MattingService::Instance().CutoutAsync(image, type);
        result.emplace(co_await cutting);
    } catch (const std::exception& exception) {
        failure = QString::fromUtf8(exception.what());
    }
    if (failure)
        Fail(failure->isEmpty() ? QStringLiteral("抠图失败。") : *failure);
    if (!result->Success() || result->Bitmap().isNull())
        Fail(result->Error().value_or(QString()).isEmpty() ? QStringLiteral("抠图失败。") : *result->Error());
    AddResult(key, WorkflowResult{result->Bitmap(), std::nullopt, input.Region, std::nullopt});
    co_return true;
}

QCoro::Task<bool> ActionWorkflowContext::VisionAsync(QString mode, WorkflowResult input)
{
    const QImage image = input.RequireImage();
    QString prompt;
    if (Is(mode, QLatin1StringView("Prompt")) || !Settings()->AiUseDefaultPrompt) {
        QCoro::Task<AiPromptInputResult> asking = AiVisionEntry::AskPromptAsync();
        const AiPromptInputResult answer = co_await asking;
        if (!answer.IsConfirmed)
            co_return false;
        prompt = answer.PromptText;
    }
    if (!AiVisionEntry::Open(image, prompt))
        AppLogger::Warn(QStringLiteral("ActionWorkflowContext: AI 识图窗口未接入"));
    co_return true;
}

QCoro::Task<bool> ActionWorkflowContext::CopyAsync(WorkflowResult input, QString inputName)
{
    if (!input.Image.isNull()) {
        QFuture<bool> copying = Core::ClipboardService::SetImageAsyncCore(input.Image);
        if (!co_await copying)
            co_return false;
        Core::CaptureHistoryStore::TryRecord(input.Image, Core::CaptureHistorySource::Clipboard, std::nullopt,
                                             Settings().get());
    } else {
        Core::ClipboardService::SetText(input.RequireText());
    }
    Host().ShowToast(QStringLiteral("已复制：") + inputName);
    co_return true;
}

void ActionWorkflowContext::Pin(const WorkflowResult& input)
{
    if (input.Image.isNull()) {
        Host().PinText(input.RequireText());
        return;
    }
    const QImage copy = input.Image.copy();
    const std::optional<QString> historyId =
        Core::CaptureHistoryStore::TryRecord(copy, Core::CaptureHistorySource::Sticker, std::nullopt, Settings().get());
    std::optional<QPoint> topLeft;
    if (input.Region)
        topLeft = input.Region->topLeft();
    Host().PinImage(copy, historyId, topLeft);
}

QCoro::Task<bool> ActionWorkflowContext::SaveAsync(WorkflowResult input)
{
    const std::shared_ptr<Core::AppSettings> settings = Settings();
    const bool image = !input.Image.isNull();
    const QString text = image ? QString() : input.RequireText();
    // A save folder that does not exist yet is made, not passed over for another.
    QDir().mkpath(Core::DirectSaveName::Folder(settings->SaveDirectory));
    const QFileInfo resolved(CaptureSession::ResolveActionSavePath(*settings, image ? u".png"_qs : u".txt"_qs));
    if (!QDir().mkpath(resolved.absolutePath()))
        Fail(QStringLiteral("无法创建保存目录：") + resolved.absolutePath());
    QString path;
    try {
        // Taken by an exclusive create: a run started meanwhile gets the next number.
        path = Core::DirectSaveName::ClaimUniquePath(resolved.absolutePath(), resolved.fileName());
    } catch (const std::exception& exception) {
        Fail(QString::fromUtf8(exception.what()));
    }
    std::optional<QString> failure;
    try {
        if (image) {
            Core::Capture::ImageExportService::Save(input.Image, path);
            Core::CaptureHistoryStore::TryRecord(input.Image, Core::CaptureHistorySource::Save, path, settings.get());
        } else {
            QFuture<void> writing = QtConcurrent::run([path, text] { WriteText(path, text); });
            co_await writing;
        }
    } catch (const std::exception& exception) {
        failure = QString::fromUtf8(exception.what());
    }
    if (failure) {
        QFile::remove(path);
        Fail(QStringLiteral("无法保存动作结果：") + *failure);
    }
    Host().ShowToast(QStringLiteral("已保存动作结果：") + QFileInfo(path).fileName());
    co_return true;
}

void ActionWorkflowContext::Show(const WorkflowResult& input)
{
    if (input.Translation) {
        Host().ShowTranslation(*input.Translation);
        return;
    }
    Host().ShowText(input.Text.value_or(QString()), input.Image);
}

} // namespace Ostrane::Services
