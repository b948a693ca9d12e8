#pragma once

#include "core/translation/TranslationConfig.h"
#include "windows/sticker/StickerSelRange.h"
#include "windows/sticker/StickerWordModel.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Ostrane::Windows {

// One translation of a selection, shown as an underline and a dot. A word
// mark holds recognised characters (WordIndices), a block mark character
// ranges of text blocks.
struct StickerTransMark
{
    QList<StickerSelRange> Ranges;
    std::optional<QList<int>> WordIndices;
    QString WordText;
    // OCR pixels.
    std::optional<QList<QRectF>> WordRuns;
    QString SourceText;
    // The translation or the failure message.
    QString ResultText;
    // Of the running request; stopping it drops the request's late answer.
    std::optional<std::stop_source> Cancellation;
    Core::TranslationProvider Provider = Core::TranslationProvider::None;
    bool IsDone = false;
    bool IsFailed = false;
    std::optional<QString> FromLang;
    std::optional<QString> ToLang;
    // Top-left of the dot's 16 x 16 hit area, root grid DIP.
    double DotLeft = 0;
    double DotTop = 0;
};

// The translation marks of one sticker, oldest first, and their requests.
// UI thread; a request's answer comes back to it.
class StickerTranslationMarks final : public QObject
{
    Q_OBJECT

public:
    using MarkPtr = std::shared_ptr<StickerTransMark>;

    // isClosed: the sticker has closed, answers go nowhere.
    explicit StickerTranslationMarks(std::function<bool()> isClosed, QObject* parent = nullptr);
    ~StickerTranslationMarks() override;

    const QList<MarkPtr>& TransMarks() const { return m_marks; }
    void Append(const MarkPtr& mark) { m_marks.append(mark); }
    // The mark over the same selection as this one, if any.
    MarkPtr FindSameTransMark(const StickerTransMark& mark) const;
    // Stops the mark's request; false when it was not here.
    bool Remove(const MarkPtr& mark);
    // The window closes: every request stops, every mark goes.
    void DisposeTranslateMarks();
    bool HasWordTransMarks() const;
    // The word marks go; they belong to the picture that was replaced.
    QList<MarkPtr> TakeWordTransMarks();

    // A word mark for the characters, none without text.
    static MarkPtr BuildWordMark(const QList<int>& orderedWords, const StickerWordModel& model,
                                 const QString& sourceText);
    // A block mark over the ranges (each carrying its block's current text),
    // none without a range or without text.
    static MarkPtr BuildBlockMark(const QList<StickerSelRange>& ranges, const QString& sourceText);
    static bool IsWordTransMarkStillValid(const StickerTransMark& mark, const StickerWordModel& model);

    // Translates the mark's text; the answer lands on the mark unless the
    // sticker closed or the mark's request was stopped meanwhile.
    QFuture<void> RunSelectionTranslationAsync(const MarkPtr& mark, const Core::TranslationConfig& config);

    static std::optional<QString> LangName(const std::optional<QString>& code);
    static QString ProviderName(Core::TranslationProvider provider);
    // "英 → 中 · 百度翻译".
    static QString MetaText(const StickerTransMark& mark);

signals:
    // The mark's request started or its answer landed.
    void MarkChanged(StickerTransMark* mark);

private:
    void Land(const MarkPtr& mark, const std::stop_token& token, bool failed, const QString& text,
              const std::optional<std::pair<QString, QString>>& languages);

    std::function<bool()> m_isClosed;
    QList<MarkPtr> m_marks;
};

} // namespace Ostrane::Windows
