// The sources section under a search-grounded answer: the numbered pages
// the answer cites, with a strip of their pictures that arrive one by one.

#include "controls/ContinuousBorder.h"
#include "controls/TextBlock.h"
#include "core/ai/AiThumbnailFetch.h"
#include "core/ai/AiWebSearchService.h"
#include "windows/ai/AiSourceWidgets.h"
#include "windows/ai/AiVisionResultWindow.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace Ostrane::Windows {

using Controls::TextBlock;
using Core::AiSearchResult;

namespace {

constexpr int StripHeight = 78;
constexpr int DescriptionChars = 140;

QString Description(const AiSearchResult& result)
{
    const QString text = result.Snippet.trimmed().isEmpty() ? result.Url : result.Snippet;
    return text.size() > DescriptionChars ? text.left(DescriptionChars) + QStringLiteral("...") : text;
}

TextBlock* WrappingText(const QString& text, double size, int weight)
{
    auto* block = new TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    block->setWordWrap(true);
    block->SetFontSize(size);
    block->SetFontWeight(weight);
    // Presses reach the entry, which opens the page.
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    return block;
}

} // namespace

QCoro::Task<void> AiVisionResultWindow::AppendSourcesSectionAsync(QList<AiSearchResult> results, std::stop_token token)
{
    if (results.isEmpty() || !m_bubble.ContentStack)
        co_return;
    const QPointer<AiVisionResultWindow> self(this);

    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("SourcesSection"));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 12, 0, 0);
    stack->setSpacing(8);

    auto* dividerRoom = new QWidget;
    auto* dividerLayout = new QVBoxLayout(dividerRoom);
    dividerLayout->setContentsMargins(0, 0, 0, 8);
    auto* divider = new Controls::ContinuousBorder;
    divider->setObjectName(QStringLiteral("SourcesDivider"));
    divider->setFixedHeight(1);
    SetThemeBrush(divider, "Background", QStringLiteral("OztSoftBorderBrush"), QStringLiteral("#DCDCDC"),
                  QStringLiteral("#444444"));
    dividerLayout->addWidget(divider);
    stack->addWidget(dividerRoom);

    auto* header =
        new TextBlock(QStringLiteral("🔗 参考来源 · ") + QString::number(results.size()) + QStringLiteral(" 个网页"));
    header->setObjectName(QStringLiteral("SourcesHeader"));
    header->setTextFormat(Qt::PlainText);
    header->SetFontSize(12);
    header->SetFontWeight(600);
    SetThemeBrush(header, "Foreground", QStringLiteral("OztCardTitleBrush"), QStringLiteral("#797EFE"),
                  QStringLiteral("#A08BF8"));
    stack->addWidget(header);

    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("SourcesStrip"));
    strip->setFixedHeight(StripHeight);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->viewport()->setAutoFillBackground(false);
    auto* thumbnails = new QWidget;
    thumbnails->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(thumbnails);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QList<QPointer<AiSourceThumbnail>> images;
    for (const AiSearchResult& result : results) {
        auto* slot = new AiSourceThumbnail;
        connect(slot, &AiSourcePressable::Pressed, this, [this, url = result.Url] { OpenUrl(url); });
        row->addWidget(slot, 0, Qt::AlignTop);
        images.append(slot);
    }
    row->addStretch(1);
    strip->setWidget(thumbnails);
    thumbnails->setAutoFillBackground(false);
    stack->addWidget(strip);

    for (qsizetype i = 0; i < results.size(); ++i) {
        const AiSearchResult& result = results.at(i);
        auto* entry = new AiSourcePressable;
        entry->setObjectName(QStringLiteral("SourceEntry"));
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        TextBlock* title = WrappingText(QString::number(i + 1) + QStringLiteral(". ") + result.Title, 13, 500);
        title->setObjectName(QStringLiteral("SourceTitle"));
        QFont underlined = title->font();
        underlined.setUnderline(true);
        title->setFont(underlined);
        SetThemeBrush(title, "Foreground", QStringLiteral("OztTextPrimaryBrush"), QStringLiteral("#222222"),
                      QStringLiteral("#FFFFFF"));
        TextBlock* description = WrappingText(Description(result), 12, 400);
        description->setObjectName(QStringLiteral("SourceDescription"));
        SetThemeBrush(description, "Foreground", QStringLiteral("OztTextMutedBrush"), QStringLiteral("#6E6E73"),
                      QStringLiteral("#9F9FA1"));
        lines->addWidget(title);
        lines->addWidget(description);
        connect(entry, &AiSourcePressable::Pressed, this, [this, url = result.Url] { OpenUrl(url); });
        stack->addWidget(entry);
    }
    m_bubble.ContentStack->layout()->addWidget(section);
    ScrollChatToEnd();

    QCoro::Task<QList<AiSearchResult>> enriching = WebSearch().EnrichWithThumbnailsAsync(results, token);
    const QList<AiSearchResult> enriched = co_await enriching;
    if (token.stop_requested() || !self)
        co_return;
    const qsizetype count = std::min(enriched.size(), images.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString url = enriched.at(i).ThumbnailUrl;
        if (!url.trimmed().isEmpty()) [[maybe_unused]]
            QCoro::Task<void> loading = LoadImageAsync(url, images.at(i));
    }
}

QCoro::Task<void> AiVisionResultWindow::LoadImageAsync(QString url, QPointer<AiSourceThumbnail> slot)
{
    try {
        QFuture<QByteArray> downloading = Core::AiThumbnailFetch::DownloadAsync(url);
        const QByteArray bytes = co_await downloading;
        if (bytes.isEmpty())
            co_return;
        if (!slot)
            co_return;
        const QSize box = slot->size() * slot->devicePixelRatioF();
        QFuture<QImage> decoding =
            QtConcurrent::run([bytes, box] { return Core::AiThumbnailFetch::DecodeToFill(bytes, box); });
        const QImage image = co_await decoding;
        // Back on the UI thread; the window may have gone meanwhile.
        if (!image.isNull() && slot)
            slot->SetImage(image);
    } catch (...) {
        // A picture that cannot be had leaves its slot empty.
    }
}

} // namespace Ostrane::Windows
