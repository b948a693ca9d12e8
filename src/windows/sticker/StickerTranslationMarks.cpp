#include "windows/sticker/StickerTranslationMarks.h"

#include "base/logging/AppLogger.h"
#include "core/statistics/UsageStatistics.h"
#include "core/translation/LanguageDetector.h"
#include "core/translation/TranslationService.h"
#include "services/translation/TranslationFlow.h"
#include "windows/sticker/StickerSharedText.h"

#include <QHash>

#include <algorithm>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::TranslationProvider;

namespace {

void Stop(StickerTransMark& mark)
{
    if (mark.Cancellation)
        mark.Cancellation->request_stop();
    mark.Cancellation.reset();
}

bool SameRanges(const QList<StickerSelRange>& a, const QList<StickerSelRange>& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(), [](const auto& x, const auto& y) {
               return x.SameRangeAs(y) && x.Text == y.Text;
           });
}

} // namespace

StickerTranslationMarks::StickerTranslationMarks(std::function<bool()> isClosed, QObject* parent)
    : QObject(parent)
    , m_isClosed(std::move(isClosed))
{}

StickerTranslationMarks::~StickerTranslationMarks()
{
    DisposeTranslateMarks();
}

StickerTranslationMarks::MarkPtr StickerTranslationMarks::FindSameTransMark(const StickerTransMark& mark) const
{
    for (const MarkPtr& other : m_marks) {
        if (mark.WordIndices) {
            if (other->WordIndices && other->WordText == mark.WordText && *other->WordIndices == *mark.WordIndices)
                return other;
        } else if (!other->WordIndices && SameRanges(other->Ranges, mark.Ranges)) {
            return other;
        }
    }
    return nullptr;
}

bool StickerTranslationMarks::Remove(const MarkPtr& mark)
{
    if (!mark)
        return false;
    Stop(*mark);
    return m_marks.removeOne(mark);
}

void StickerTranslationMarks::DisposeTranslateMarks()
{
    for (const MarkPtr& mark : m_marks)
        Stop(*mark);
    m_marks.clear();
}

bool StickerTranslationMarks::HasWordTransMarks() const
{
    return std::any_of(m_marks.cbegin(), m_marks.cend(), [](const MarkPtr& mark) { return bool(mark->WordIndices); });
}

QList<StickerTranslationMarks::MarkPtr> StickerTranslationMarks::TakeWordTransMarks()
{
    QList<MarkPtr> taken;
    for (const MarkPtr& mark : m_marks) {
        if (mark->WordIndices)
            taken.append(mark);
    }
    for (const MarkPtr& mark : taken)
        Remove(mark);
    return taken;
}

StickerTranslationMarks::MarkPtr StickerTranslationMarks::BuildWordMark(const QList<int>& orderedWords,
                                                                        const StickerWordModel& model,
                                                                        const QString& sourceText)
{
    if (orderedWords.isEmpty())
        return nullptr;
    auto mark = std::make_shared<StickerTransMark>();
    mark->WordIndices = orderedWords;
    mark->WordText = model.TextOf(IndexSet(orderedWords));
    if (const QList<QRectF> runs = model.RunsInOcrPixels(IndexSet(orderedWords)); !runs.isEmpty())
        mark->WordRuns = runs;
    mark->SourceText = sourceText;
    if (mark->WordText.isEmpty() || sourceText.trimmed().isEmpty())
        return nullptr;
    return mark;
}

StickerTranslationMarks::MarkPtr StickerTranslationMarks::BuildBlockMark(const QList<StickerSelRange>& ranges,
                                                                         const QString& sourceText)
{
    auto mark = std::make_shared<StickerTransMark>();
    mark->SourceText = sourceText;
    for (const StickerSelRange& taken : ranges) {
        const StickerSelRange range = taken.ClampedTo(taken.Text.size());
        if (range.Length > 0)
            mark->Ranges.append(range);
    }
    if (mark->Ranges.isEmpty() || sourceText.trimmed().isEmpty())
        return nullptr;
    return mark;
}

bool StickerTranslationMarks::IsWordTransMarkStillValid(const StickerTransMark& mark, const StickerWordModel& model)
{
    return model.StillReads(mark.WordIndices, mark.WordText);
}

QFuture<void> StickerTranslationMarks::RunSelectionTranslationAsync(const MarkPtr& mark,
                                                                    const Core::TranslationConfig& config)
{
    Stop(*mark);
    mark->Cancellation.emplace();
    const std::stop_token token = mark->Cancellation->get_token();
    mark->IsDone = false;
    mark->IsFailed = false;
    mark->ResultText.clear();
    mark->Provider = config.Provider;
    emit MarkChanged(mark.get());

    try {
        const Core::ResolvedLanguages pair = Core::LanguageDetector::ResolveLanguages(
            mark->SourceText, config.SourceLanguage, config.TargetLanguage, config.SecondaryTargetLanguage);
        const auto service = std::make_shared<Core::TranslationService>(config);
        const std::pair<QString, QString> languages{pair.From, pair.To};
        return service->TranslateTextAsync(mark->SourceText, pair.From, pair.To, token)
            .then(this,
                  [this, mark, token, languages, service](QFuture<Core::TextTranslationResult> answer) {
                      if (answer.resultCount() == 0) {
                          // Rethrows the provider's exception; a request it
                          // cancelled has nothing to show.
                          answer.waitForFinished();
                          if (answer.isCanceled())
                              return;
                      }
                      // A provider that ends without an answer failed.
                      const Core::TextTranslationResult result =
                          answer.resultCount() > 0 ? answer.result() : Core::TextTranslationResult{};
                      if (result.Success) {
                          const QString text =
                              result.Text.trimmed().isEmpty() ? QStringLiteral("没有返回译文") : result.Text;
                          Land(mark, token, false, text, languages);
                      } else {
                          // Without a provider for it, a valid configuration is
                          // still no service: say so, not "configure a key".
                          const QString message = result.ErrorCode == u"NOT_CONFIGURED"
                                                      ? Services::TranslationFlow::NotConfiguredMessage
                                                  : result.ErrorMessage.isEmpty() ? QStringLiteral("未知错误")
                                                                                  : result.ErrorMessage;
                          Land(mark, token, true, QStringLiteral("翻译失败：") + message, languages);
                      }
                  })
            .onFailed(this, [this, mark, token](const std::exception& exception) {
                AppLogger::Error(QStringLiteral("贴图划词翻译异常"), exception);
                Land(mark, token, true, QStringLiteral("翻译失败：") + QString::fromUtf8(exception.what()),
                     std::nullopt);
            });
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("贴图划词翻译异常"), exception);
        Land(mark, token, true, QStringLiteral("翻译失败：") + QString::fromUtf8(exception.what()), std::nullopt);
        return QtFuture::makeReadyFuture();
    }
}

void StickerTranslationMarks::Land(const MarkPtr& mark, const std::stop_token& token, bool failed, const QString& text,
                                   const std::optional<std::pair<QString, QString>>& languages)
{
    if ((m_isClosed && m_isClosed()) || token.stop_requested())
        return;
    if (!failed) {
        try {
            Core::UsageStatistics::RecordTranslate();
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("翻译次数记录失败：") + QString::fromUtf8(exception.what()));
        }
    }
    mark->IsFailed = failed;
    mark->ResultText = text;
    if (languages) {
        mark->FromLang = languages->first;
        mark->ToLang = languages->second;
    }
    mark->IsDone = true;
    emit MarkChanged(mark.get());
}

std::optional<QString> StickerTranslationMarks::LangName(const std::optional<QString>& code)
{
    if (!code)
        return std::nullopt;
    static const QHash<QString, QString> names{
        {u"zh"_qs, u"中"_qs},     {u"en"_qs, u"英"_qs},     {u"ja"_qs, u"日"_qs}, {u"ko"_qs, u"韩"_qs},
        {u"fr"_qs, u"法"_qs},     {u"de"_qs, u"德"_qs},     {u"es"_qs, u"西"_qs}, {u"ru"_qs, u"俄"_qs},
        {u"auto"_qs, u"自动"_qs}, {u"zh-CHT"_qs, u"繁"_qs},
    };
    return names.value(*code, *code);
}

QString StickerTranslationMarks::ProviderName(TranslationProvider provider)
{
    switch (provider) {
    case TranslationProvider::Baidu:
        return QStringLiteral("百度翻译");
    case TranslationProvider::Youdao:
        return QStringLiteral("有道智云");
    case TranslationProvider::BilibiliIndex:
        return QStringLiteral("bilibili-index");
    default:
        return QStringLiteral("翻译");
    }
}

QString StickerTranslationMarks::MetaText(const StickerTransMark& mark)
{
    return LangName(mark.FromLang).value_or(QString()) + QStringLiteral(" → ") +
           LangName(mark.ToLang).value_or(QString()) + QStringLiteral(" · ") + ProviderName(mark.Provider);
}

} // namespace Ostrane::Windows
