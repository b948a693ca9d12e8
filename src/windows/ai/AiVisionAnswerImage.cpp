// The answer as an image: its text cleaned of what only makes sense as
// links, drawn and put on the clipboard.

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/ai/AiAnswerImageCard.h"
#include "windows/ai/AiVisionResultWindow.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDate>
#include <QLabel>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

constexpr auto Unicode = QRegularExpression::UseUnicodePropertiesOption;
// The answer could not be drawn into an image.
class AnswerImageError : public std::runtime_error
{
public:
    AnswerImageError()
        : std::runtime_error("the answer image could not be drawn")
    {}
};

bool EndsAnswer(const QString& line)
{
    static const QRegularExpression bareLink(QStringLiteral(R"(^\s*(?:https?|ftp)://\S+\s*$)"), Unicode);
    static const QRegularExpression note(QStringLiteral(R"(^\s*\[\^?\d+\]\s*\S)"), Unicode);
    static const QRegularExpression linkItem(
        QStringLiteral(R"(^\s*(?:[-*•]|\d+[.、)])?\s*\[[^\]]*\]\(https?://\S+\)\s*$)"), Unicode);
    static const QRegularExpression rule(QStringLiteral(R"(^\s*(?:-{3,}|\*{3,}|_{3,})\s*$)"), Unicode);
    return line.trimmed().isEmpty() || bareLink.match(line).hasMatch() || note.match(line).hasMatch() ||
           linkItem.match(line).hasMatch() || rule.match(line).hasMatch();
}

// The card through PNG, as the clipboard will hold it.
QImage EncodeForClipboard(const QImage& rendered)
{
    QByteArray png;
    QBuffer stream(&png);
    stream.open(QIODevice::WriteOnly);
    if (!rendered.save(&stream, "PNG"))
        throw AnswerImageError();
    QImage decoded = QImage::fromData(png, "PNG");
    if (decoded.isNull())
        throw AnswerImageError();
    return decoded;
}

} // namespace

QString AiVisionResultWindow::CleanMarkdownForImage(const QString& markdown)
{
    if (markdown.trimmed().isEmpty())
        return QStringLiteral("");
    QString text = markdown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');

    static const QRegularExpression sourcesHeading(
        QStringLiteral(
            R"(^\s*(?:#{1,6}\s+|\*\*|【|\d+[.、)]\s+)?\s*(参考来源|参考链接|参考资料|参考文献|引用来源|数据来源|)"
            R"(消息来源|内容来源|相关链接|延伸阅读|来源|引用|Sources?|References?|Citations?|Bibliography))"
            R"(\s*[:：]?\s*(?:\*\*|】)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | Unicode);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sourcesHeading.match(lines.at(i)).hasMatch()) {
            lines.resize(i);
            break;
        }
    }
    while (!lines.isEmpty() && EndsAnswer(lines.constLast()))
        lines.removeLast();
    text = lines.join(u'\n');

    static const QRegularExpression lineBreakTag(QStringLiteral(R"(<br\s*/?>)"),
                                                 QRegularExpression::CaseInsensitiveOption | Unicode);
    static const QRegularExpression paragraphEnd(QStringLiteral(R"(</p\s*>)"),
                                                 QRegularExpression::CaseInsensitiveOption | Unicode);
    static const QRegularExpression tag(QStringLiteral(R"(</?[a-zA-Z][a-zA-Z0-9]*(?:\s+[^<>]*)?/?>)"), Unicode);
    static const QRegularExpression citationLink(QStringLiteral(R"(\[\[\d+\]\]\([^)]+\))"), Unicode);
    // Horizontal space only, so the definition's line breaks stay.
    static const QRegularExpression noteDefinition(
        QStringLiteral(R"(^[^\S\n]*\[\^?\d+\][^\S\n]*:[^\S\n]*https?://\S+[^\S\n]*$)"),
        QRegularExpression::MultilineOption | Unicode);
    static const QRegularExpression noteMarker(QStringLiteral(R"(\[\^?\d+\])"), Unicode);
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));
    text.replace(lineBreakTag, QStringLiteral("\n"));
    text.replace(paragraphEnd, QStringLiteral("\n\n"));
    text.remove(tag);
    text.remove(citationLink);
    text.remove(noteDefinition);
    text.remove(noteMarker);
    text.replace(manyBreaks, QStringLiteral("\n\n"));
    return text.trimmed();
}

QCoro::Task<void> AiVisionResultWindow::CopyAnswerAsImage(QString markdown, QString model,
                                                          QPointer<Controls::StyledButton> chip)
{
    const QPointer<AiVisionResultWindow> self(this);
    if (markdown.trimmed().isEmpty()) {
        ShowToast(QStringLiteral("内容为空，无法生成图片"), false);
        co_return;
    }
    std::exception_ptr failure;
    try {
        AiAnswerImageCard::Input input;
        input.Body = CleanMarkdownForImage(markdown);
        input.Model = model;
        input.Image = m_targetPreview;
        input.TextQuestion = m_targetPreview.isNull();
        input.Dark = m_variant == Themes::ThemeVariant::Dark;
        input.Date = QDate::currentDate();
        input.BrandIcon = TryLoadBrandIcon(input.Dark ? QStringLiteral("White") : QStringLiteral("Black"), 14);
        const AiAnswerImageCard card(std::move(input));
        const double scale = AiAnswerImageCard::ExportScale(card.CardHeight());
        QImage image = EncodeForClipboard(card.Render(scale));
        const QString layout = card.ChosenLayout().Name;
        const int width = card.CardWidth();
        const int height = card.CardHeight();
        const QSize pixels = image.size();
        QFuture<bool> writing = Core::ClipboardService::SetImageAsyncCore(image, false);
        image = QImage();
        const bool written = co_await writing;
        // Superseded by a newer clipboard write: that one tells its own story.
        if (!written || !self)
            co_return;
        AppLogger::Info(QStringLiteral("[AiVisionWindow] CopyAnswerAsImage: Rendered adaptive template card (") +
                        layout + QStringLiteral(") ") + QString::number(width) + u'x' + QString::number(height) +
                        QStringLiteral(" (scaled ") + QString::number(pixels.width()) + u'x' +
                        QString::number(pixels.height()) + QStringLiteral(") to clipboard."));
        self->ShowToast(QStringLiteral("已生成图片，粘贴即可使用"), true);
        if (chip) {
            chip->SetContent(self->CreateCopyImgButtonContent(QStringLiteral("已复制"), true));
            GetEnvironment().Delay(CopyCaptionMilliseconds, chip, [self, chip] {
                if (self && chip)
                    chip->SetContent(self->CreateCopyImgButtonContent(QStringLiteral("复制图片"), false));
            });
        }
    } catch (...) {
        failure = Core::UnwrapPoolFailure(std::current_exception());
    }
    if (!failure || !self)
        co_return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("[AiVisionWindow] CopyAnswerAsImage failed: ") + Core::ExceptionTypeName(error),
                         error);
        self->SetStatus(QStringLiteral("生成图片失败: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        AppLogger::Error(QStringLiteral("[AiVisionWindow] CopyAnswerAsImage failed: unknown"));
        self->SetStatus(QStringLiteral("生成图片失败: ") + Core::ExceptionText(failure));
    }
}

} // namespace Ostrane::Windows
