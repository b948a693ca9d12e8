#include "windows/ai/AiAnswerImageCard.h"

#include "controls/ContinuousBorder.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiWindowFont.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::CornerRadius;
using Controls::TextBlock;

namespace {

constexpr int CardPaddingX = 24;
constexpr int OuterPaddingX = 18;

// The card's colours, light or dark.
struct Palette
{
    QColor Outer, Card, Border, FrameBackground, Title, Muted, Badge, BadgeText;
};

Palette ColoursOf(bool dark)
{
    if (dark)
        return {QColor(0x28, 0x28, 0x28), QColor(0x28, 0x28, 0x28), QColor(0x55, 0x55, 0x55), QColor(0x2B, 0x2B, 0x2B),
                QColor(0xA0, 0x8B, 0xF8), QColor(0x9F, 0x9F, 0xA1), QColor(0x79, 0x7E, 0xFE), Qt::white};
    return {QColor(0xF2, 0xF2, 0xF2), Qt::white,
            QColor(0xDC, 0xDC, 0xDC), QColor(0xF5, 0xF5, 0xF5),
            QColor(0x79, 0x7E, 0xFE), QColor(0x6E, 0x6E, 0x73),
            QColor(0x79, 0x7E, 0xFE), Qt::white};
}

// The picture could not be drawn at the size the card needs.
class CardRenderError : public std::runtime_error
{
public:
    explicit CardRenderError(const QSize& size)
        : std::runtime_error(("the card image of " + std::to_string(size.width()) + "x" +
                              std::to_string(size.height()) + " pixels could not be allocated")
                                 .c_str())
    {}
};

// The captured picture scaled into the frame; drawn from the full picture so
// the export scale keeps its detail.
class CardPicture final : public QWidget
{
public:
    CardPicture(QImage image, QSize size)
        : m_image(std::move(image))
    {
        setObjectName(QStringLiteral("CardPicture"));
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
};

TextBlock* Text(const QString& text, double size, int weight, const QColor& colour)
{
    auto* block = new TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    block->setFont(AiWindowFont(block->font()));
    block->SetFontSize(size);
    block->SetFontWeight(weight);
    block->SetForeground(colour);
    return block;
}

QBoxLayout* Stack(QWidget* owner, Qt::Orientation orientation, int spacing)
{
    QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(owner))
                                                     : static_cast<QBoxLayout*>(new QHBoxLayout(owner));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A widget inside margins, for the layout's left, top, right, bottom.
QWidget* WithMargin(QWidget* child, const QMargins& margin)
{
    auto* room = new QWidget;
    QBoxLayout* layout = Stack(room, Qt::Vertical, 0);
    layout->setContentsMargins(margin);
    layout->addWidget(child);
    return room;
}

} // namespace

AiAnswerImageCard::Layout AiAnswerImageCard::ChooseLayout(QSize imageSize)
{
    Layout layout;
    const int width = imageSize.width();
    const int height = imageSize.height();
    if (width < 1 || height < 1) {
        layout.Name = QStringLiteral("TextOnly");
        layout.TextWidth = layout.ContentWidth = 520;
    } else if (height < width) {
        layout.Name = QStringLiteral("TopBottom");
        layout.TextWidth = layout.ContentWidth = 640;
    } else {
        layout.Name = QStringLiteral("LeftRight");
        layout.TextWidth = LeftRightColumns[2];
        layout.ContentWidth = LeftRightColumns[0] + LeftRightColumns[1] + LeftRightColumns[2];
    }
    layout.CardWidth = layout.ContentWidth + 2 * CardPaddingX;
    layout.OuterWidth = layout.CardWidth + 2 * OuterPaddingX;
    if (layout.Name != u"TextOnly") {
        const bool topBottom = layout.Name == u"TopBottom";
        const double maxWidth = topBottom ? 640 : LeftRightColumns[0];
        const double maxHeight = topBottom ? 420 : 480;
        layout.ImageScale = std::min({maxWidth / width, maxHeight / height, 1.5});
        layout.Frame = QSize(int(std::floor(width * layout.ImageScale)), int(std::floor(height * layout.ImageScale)));
    }
    return layout;
}

double AiAnswerImageCard::ExportScale(int cardHeight)
{
    if (cardHeight * 2.0 <= MaxExportPixels)
        return 2;
    return std::max(1.0, double(MaxExportPixels) / cardHeight);
}

QString AiAnswerImageCard::LeftRightColumnsText()
{
    QStringList widths;
    for (const int width : LeftRightColumns)
        widths << QString::number(width, 'f', 0);
    return widths.join(u',');
}

AiAnswerImageCard::AiAnswerImageCard(Input input)
    : m_layout(ChooseLayout(input.Image.size()))
    , m_dark(input.Dark)
{
    const Palette colours = ColoursOf(m_dark);
    m_outer = std::make_unique<QWidget>();
    m_outer->setObjectName(QStringLiteral("AnswerCardOuter"));
    m_outer->setAttribute(Qt::WA_DontShowOnScreen);
    // Whatever the card takes from the theme follows the card's look.
    Themes::ThemeResolver::SetRequestedVariant(m_outer.get(),
                                               m_dark ? Themes::ThemeVariant::Dark : Themes::ThemeVariant::Light);
    m_outer->setAutoFillBackground(true);
    QPalette background = m_outer->palette();
    background.setColor(QPalette::Window, colours.Outer);
    m_outer->setPalette(background);
    m_outer->setFixedWidth(m_layout.OuterWidth);
    QBoxLayout* outerStack = Stack(m_outer.get(), Qt::Vertical, 12);
    outerStack->setContentsMargins(OuterPaddingX, 22, OuterPaddingX, 22);
    outerStack->setSizeConstraint(QLayout::SetMinAndMaxSize);

    auto* card = new ContinuousBorder;
    card->setObjectName(QStringLiteral("AnswerCard"));
    card->setFixedWidth(m_layout.CardWidth);
    card->SetCornerRadius(CornerRadius(16));
    card->SetPadding(QMarginsF(CardPaddingX, 20, CardPaddingX, 20));
    card->SetBackground(colours.Card);
    card->SetBorderBrush(colours.Border);
    card->SetBorderThickness(1);
    auto* content = new QWidget;
    QBoxLayout* contentStack = Stack(content, Qt::Vertical, 12);
    contentStack->addWidget(BuildHeader(input));
    contentStack->addWidget(WithMargin(Divider(1, -1), QMargins(0, 2, 0, 4)));
    contentStack->addWidget(BuildBody(input));
    card->SetChild(content);
    outerStack->addWidget(card);
    outerStack->addWidget(BuildFooter(input));

    m_outer->ensurePolished();
    outerStack->activate();
    m_height = std::max(1, m_outer->heightForWidth(m_layout.OuterWidth));
    if (m_outer->heightForWidth(m_layout.OuterWidth) < 0)
        m_height = std::max(1, m_outer->sizeHint().height());
    m_outer->resize(m_layout.OuterWidth, m_height);
}

AiAnswerImageCard::~AiAnswerImageCard() = default;

QWidget* AiAnswerImageCard::Divider(int height, int width) const
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("CardDivider"));
    line->setAutoFillBackground(true);
    QPalette colour = line->palette();
    colour.setColor(QPalette::Window, ColoursOf(m_dark).Border);
    line->setPalette(colour);
    if (height > 0)
        line->setFixedHeight(height);
    if (width > 0)
        line->setFixedWidth(width);
    return line;
}

QWidget* AiAnswerImageCard::BuildHeader(const Input& input) const
{
    const Palette colours = ColoursOf(m_dark);
    auto* header = new QWidget;
    QBoxLayout* stack = Stack(header, Qt::Vertical, 6);

    auto* titleRow = new QWidget;
    auto* grid = new QGridLayout(titleRow);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(1, 1);
    TextBlock* title = Text(input.TextQuestion ? QStringLiteral("AI 文本解读") : QStringLiteral("AI 识图分析"), 17, 700,
                            colours.Title);
    title->setObjectName(QStringLiteral("CardTitle"));
    TextBlock* date = Text(input.Date.toString(QStringLiteral("yyyy/MM/dd")), 11.5, 400, colours.Muted);
    date->setObjectName(QStringLiteral("CardDate"));
    grid->addWidget(title, 0, 1, Qt::AlignVCenter | Qt::AlignLeft);
    grid->addWidget(date, 0, 2, Qt::AlignVCenter);
    stack->addWidget(titleRow);

    auto* metaRow = new QWidget;
    QBoxLayout* meta = Stack(metaRow, Qt::Horizontal, 7);
    meta->setContentsMargins(0, 1, 0, 0);
    auto* badge = new ContinuousBorder;
    badge->setObjectName(QStringLiteral("CardModelBadge"));
    badge->SetBackground(colours.Badge);
    badge->SetCornerRadius(CornerRadius(5));
    badge->SetPadding(QMarginsF(7, 2.5, 7, 2.5));
    TextBlock* model =
        Text(input.Model.trimmed().isEmpty() ? QStringLiteral("AI") : input.Model, 10.5, 600, colours.BadgeText);
    model->setObjectName(QStringLiteral("CardModelName"));
    badge->SetChild(model);
    meta->addWidget(badge, 0, Qt::AlignVCenter);
    TextBlock* disclaimer = Text(QStringLiteral("AI 生成内容 · 仅供参考"), 11.5, 400, colours.Muted);
    meta->addWidget(disclaimer, 0, Qt::AlignVCenter);
    meta->addStretch(1);
    stack->addWidget(metaRow);
    return header;
}

QWidget* AiAnswerImageCard::BuildFrame(const QImage& image) const
{
    const Palette colours = ColoursOf(m_dark);
    auto* frame = new ContinuousBorder;
    frame->setObjectName(QStringLiteral("CardImageFrame"));
    frame->setFixedSize(m_layout.Frame);
    frame->SetCornerRadius(CornerRadius(10));
    frame->SetBorderThickness(1);
    frame->SetBorderBrush(colours.Border);
    frame->SetBackground(colours.FrameBackground);
    frame->SetChild(new CardPicture(image, m_layout.Frame));
    return frame;
}

QWidget* AiAnswerImageCard::BuildBody(const Input& input) const
{
    auto* text = new Controls::SelectableMarkdownTextBlock;
    text->setObjectName(QStringLiteral("CardText"));
    text->SetThemeVariantOverride(m_dark ? Themes::ThemeVariant::Dark : Themes::ThemeVariant::Light);
    text->SetBaseFontSize(14);
    text->SetCompactLayout(true);
    text->SetPanelSpacing(8);
    text->SetMaxTextWidth(m_layout.TextWidth);
    text->setFixedWidth(m_layout.TextWidth);
    text->SetMarkdown(input.Body.trimmed().isEmpty() ? QStringLiteral("（无内容）") : input.Body);

    if (m_layout.Name == u"TextOnly")
        return text;
    auto* body = new QWidget;
    if (m_layout.Name == u"TopBottom") {
        QBoxLayout* stack = Stack(body, Qt::Vertical, 12);
        stack->addWidget(WithMargin(BuildFrame(input.Image), QMargins(0, 2, 0, 6)), 0, Qt::AlignHCenter);
        stack->addWidget(WithMargin(Divider(1, -1), QMargins(0, 4, 0, 8)));
        stack->addWidget(text, 0, Qt::AlignTop);
        return body;
    }
    auto* grid = new QGridLayout(body);
    grid->setObjectName(QStringLiteral("CardColumns"));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int column = 0; column < 3; ++column) {
        grid->setColumnMinimumWidth(column, LeftRightColumns[column]);
        grid->setColumnStretch(column, 0);
    }
    grid->addWidget(BuildFrame(input.Image), 0, 0, Qt::AlignCenter);
    QWidget* line = Divider(-1, 1);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(line, 0, 1, Qt::AlignHCenter);
    grid->addWidget(text, 0, 2, Qt::AlignVCenter);
    return body;
}

QWidget* AiAnswerImageCard::BuildFooter(Input& input) const
{
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("CardFooter"));
    auto* grid = new QGridLayout(footer);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setColumnStretch(1, 1);
    auto* brand = new QWidget;
    QBoxLayout* row = Stack(brand, Qt::Horizontal, 6);
    if (input.BrandIcon) {
        input.BrandIcon->setObjectName(QStringLiteral("CardBrandIcon"));
        row->addWidget(input.BrandIcon.release(), 0, Qt::AlignVCenter);
    }
    row->addWidget(Text(QStringLiteral("Tamrix 智能截图"), 11.5, 600, ColoursOf(m_dark).Title), 0, Qt::AlignVCenter);
    grid->addWidget(brand, 0, 0, Qt::AlignVCenter);
    return footer;
}

QImage AiAnswerImageCard::Render(double scale) const
{
    const QSize pixels(int(m_layout.OuterWidth * scale), int(m_height * scale));
    QImage image;
    try {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    } catch (const std::bad_alloc&) {
        throw CardRenderError(pixels);
    }
    if (image.isNull())
        throw CardRenderError(pixels);
    image.setDevicePixelRatio(scale);
    image.fill(ColoursOf(m_dark).Outer);
    QPainter painter(&image);
    m_outer->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

} // namespace Ostrane::Windows
