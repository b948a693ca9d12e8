#include "windows/translation/TranslationResultWindow.h"

#include "core/translation/LanguageDetector.h"
#include "core/translation/TranslationService.h"

#include <QElapsedTimer>

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace Ostrane::Windows {

TranslationResultWindow::TranslationResultWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_source(new QPlainTextEdit(this))
    , m_result(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("TranslationResultWindow"));
    setWindowTitle(QStringLiteral("翻译"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_result->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_source);
    layout->addWidget(m_result);
    resize(520, 420);
}

TranslationResultWindow* TranslationResultWindow::ForText(const QString& text, const Core::AppSettings& settings)
{
    auto* window = new TranslationResultWindow;
    window->m_source->setPlainText(text);
    window->StartTranslate(settings);
    return window;
}

QString TranslationResultWindow::SourceText() const
{
    return m_source->toPlainText();
}

QString TranslationResultWindow::ResultText() const
{
    return m_result->toPlainText();
}

void TranslationResultWindow::StartTranslate(const Core::AppSettings& settings)
{
    const Core::TranslationConfig config = settings.ToTranslationConfig();
    const auto service = std::make_shared<Core::TranslationService>(config);
    const QString text = SourceText();
    const Core::ResolvedLanguages pair = Core::LanguageDetector::ResolveLanguages(
        text, config.SourceLanguage, config.TargetLanguage, config.SecondaryTargetLanguage);
    m_result->setPlainText(QStringLiteral("翻译中…"));
    const QPointer<TranslationResultWindow> self(this);
    QElapsedTimer watch;
    watch.start();
    service->TranslateTextAsync(text, pair.From, pair.To)
        .then(this,
              [self, service, text, pair, watch](const Core::TextTranslationResult& result) {
                  if (!self)
                      return;
                  const QString provider = Core::ToString(service->Config().Provider);
                  self->m_translation = result.Success
                                            ? Core::TranslationResult::Ok(
                                                  text, result.Text, pair.From, pair.To, result.DetectedLanguage,
                                                  provider, static_cast<double>(watch.elapsed()) / 1000.0, result.Pairs)
                                            : Core::TranslationResult::Fail(text, pair.From, pair.To, provider,
                                                                            result.ErrorCode, result.ErrorMessage);
                  // Service texts stay plain: setPlainText never reads markup.
                  self->m_result->setPlainText(
                      result.Success
                          ? result.Text
                          : (result.ErrorMessage.isEmpty() ? QStringLiteral("翻译失败") : result.ErrorMessage));
                  emit self->TranslationFinished();
              })
        .onFailed(this, [self](const std::exception& exception) {
            if (!self)
                return;
            self->m_result->setPlainText(QStringLiteral("翻译失败: ") + QString::fromUtf8(exception.what()));
            emit self->TranslationFinished();
        });
}

} // namespace Ostrane::Windows
