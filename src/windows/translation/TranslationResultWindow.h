#pragma once

#include "core/settings/AppSettings.h"
#include "core/translation/TranslationResults.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPlainTextEdit;

namespace Ostrane::Windows {

// The translation window: the source text above, its translation below,
// both plain text. Translating starts as the window is made.
class TranslationResultWindow final : public QWidget
{
    Q_OBJECT

public:
    // A window for the text with the settings' language pair; the caller shows it.
    static TranslationResultWindow* ForText(const QString& text, const Core::AppSettings& settings);

    QString SourceText() const;
    QString ResultText() const;
    // The finished translation; empty until it has finished.
    const std::optional<Core::TranslationResult>& Result() const { return m_translation; }

signals:
    void TranslationFinished();

private:
    explicit TranslationResultWindow(QWidget* parent = nullptr);
    void StartTranslate(const Core::AppSettings& settings);

    QPlainTextEdit* m_source = nullptr;
    QPlainTextEdit* m_result = nullptr;
    std::optional<Core::TranslationResult> m_translation;
};

} // namespace Ostrane::Windows
