// The finished reflow as a document: one selectable block per block card in
// a paper card, or the cards as rendered Markdown; the polish fixes in effect
// as orange words whose pop-up restores the recognised words.

#include "windows/ocr/OcrWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "controls/text/CrossBlockSelectionController.h"
#include "core/reflow/ReflowPolish.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/ReflowDocTextBlock.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <memory>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::CrossBlockSelectionController;
using Controls::SelectableDocumentBlock;
using Controls::SelectableMarkdownTextBlock;
using Controls::StyleClasses;
using Controls::TextBlock;
using Core::ReflowPolish;

namespace {

constexpr int FixWordTransitionMs = 120;

// A bordered chip that reports the pointer entering, leaving and pressing it.
class PointerChip final : public ContinuousBorder
{
public:
    std::function<void(bool)> Hovered;
    // Returns whether the press was handled.
    std::function<bool()> Pressed;
    std::function<void()> Clicked;

    PointerChip() { setCursor(Qt::PointingHandCursor); }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        if (Hovered)
            Hovered(true);
        ContinuousBorder::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        if (Hovered)
            Hovered(false);
        ContinuousBorder::leaveEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && ((Pressed && Pressed()) || Clicked)) {
            event->accept();
            return;
        }
        ContinuousBorder::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && Clicked && rect().contains(event->position().toPoint())) {
            event->accept();
            Clicked();
            return;
        }
        ContinuousBorder::mouseReleaseEvent(event);
    }
};

TextBlock* ReflowText(const QString& text, double size, int weight, const QString& brushKey)
{
    auto* block = new TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    block->SetFontSize(size);
    block->SetFontWeight(weight);
    block->SetForegroundResource(brushKey);
    return block;
}

QWidget* Boxed(ContinuousBorder* border, QWidget* child)
{
    border->SetChild(child);
    return border;
}

} // namespace

Controls::CrossBlockSelectionController* OcrWindow::ReflowDocSelection() const
{
    return static_cast<CrossBlockSelectionController*>(m_reflowDocSelection.data());
}

// ---- frame

void OcrWindow::ShowReflowRich(QWidget* content, std::function<QList<SelectableDocumentBlock*>()> blocks)
{
    TxtReflowBox->hide();
    ClearReflowRichHost();
    if (ReflowRichHost->layout() == nullptr) {
        auto* layout = new QVBoxLayout(ReflowRichHost);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ReflowRichHost->show();

    auto* paper = new ContinuousBorder;
    paper->setObjectName(QStringLiteral("ReflowDocView"));
    StyleClasses::Set(paper, QStringLiteral("ocrPaperCard"));
    StyleClasses::Set(paper, QStringLiteral("rfDocView"));
    QScrollArea* scroll = Scroller(content, "ReflowDocScroll", false);
    auto* margin = new QWidget;
    auto* margins = new QVBoxLayout(margin);
    margins->setContentsMargins(0, 0, 5, 5);
    margins->addWidget(scroll);
    paper->SetChild(margin);

    auto* selection = new CrossBlockSelectionController(paper, std::move(blocks));
    selection->SetSelectionBrush(ResBrush(QStringLiteral("OztOcrSelectionBrush")).color());
    selection->ApplySelectionBrushToAll();
    m_reflowDocSelection = selection;
    ReflowRichHost->layout()->addWidget(paper);
    paper->show();
    StyleClasses::RestyleDescendants(paper);
}

void OcrWindow::ShowReflowDocumentView()
{
    QWidget* document = BuildReflowDocument();
    ShowReflowRich(document, [document] { return document->findChildren<SelectableDocumentBlock*>(); });
}

void OcrWindow::ShowReflowMarkdownView()
{
    auto* markdown = new SelectableMarkdownTextBlock;
    markdown->setObjectName(QStringLiteral("ReflowMarkdown"));
    markdown->SetBaseFontSize(13);
    markdown->SetMarkdown(BuildMarkdownFromItems());
    markdown->setFocusPolicy(Qt::StrongFocus);
    markdown->SetSelectionBrush(ResBrush(QStringLiteral("OztOcrSelectionBrush")).color());
    markdown->ApplySelectionBrushToAll();
    const QPointer<SelectableMarkdownTextBlock> shown(markdown);
    ShowReflowRich(markdown, [shown] { return shown ? shown->TextBlocks() : QList<SelectableDocumentBlock*>(); });
}

// ---- document

QWidget* OcrWindow::BuildReflowDocument()
{
    auto* document = new QWidget;
    document->setObjectName(QStringLiteral("ReflowDocument"));
    auto* rows = new QVBoxLayout(document);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (OcrLineItem* card : m_reflowCards) {
        ReflowDocTextBlock* text = BuildBlockText(card);
        QWidget* element = text;
        switch (card->Role.unicode()) {
        case u'C': {
            StyleClasses::Set(text, QStringLiteral("rfDocCode"));
            auto* box = new ContinuousBorder;
            StyleClasses::Set(box, QStringLiteral("rfDocCodeBox"));
            element = Boxed(box, text);
            break;
        }
        case u'L': {
            StyleClasses::Set(text, QStringLiteral("rfDocPara"));
            text->SetLocalMargin(QMarginsF(0, 0, 0, 5));
            const bool ordered = card->ListOrdered;
            auto* grid = new QWidget;
            grid->setObjectName(QStringLiteral("ReflowListItem"));
            auto* cells = new QGridLayout(grid);
            cells->setSpacing(0);
            cells->setContentsMargins(int(std::min(std::max(card->ListDepth, 0), 2) * 18), 0, 0, 0);
            TextBlock* marker =
                ReflowText(ordered ? QString::number(card->ListOrdinal) + QLatin1Char('.') : QStringLiteral("•"),
                           ordered ? 12.5 : 14, ordered ? 600 : 700, ResBrushKey(QStringLiteral("OcrTextMutedBrush")));
            marker->setObjectName(QStringLiteral("ReflowListMarker"));
            marker->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            marker->setContentsMargins(0, ordered ? 2 : 1, 6, 0);
            const int markerWidth = ordered ? 22 : 14;
            marker->setFixedWidth(markerWidth);
            cells->setColumnMinimumWidth(0, markerWidth);
            cells->setColumnStretch(1, 1);
            cells->addWidget(marker, 0, 0, Qt::AlignTop);
            cells->addWidget(text, 0, 1);
            element = grid;
            break;
        }
        case u'P':
            StyleClasses::Set(text, QStringLiteral("rfDocPara"));
            break;
        case u'Q': {
            StyleClasses::Set(text, QStringLiteral("rfDocQuoteText"));
            auto* quote = new ContinuousBorder;
            StyleClasses::Set(quote, QStringLiteral("rfDocQuote"));
            element = Boxed(quote, text);
            break;
        }
        case u'T': {
            const int level = card->TitleLevel < 1 ? 2 : std::min(card->TitleLevel, 3);
            StyleClasses::Set(text, QStringLiteral("rfDocTitle") + QString::number(level));
            break;
        }
        default:
            StyleClasses::Set(text, QStringLiteral("rfDocLine"));
            break;
        }
        rows->addWidget(element);
    }
    rows->addStretch(1);
    return document;
}

ReflowDocTextBlock* OcrWindow::BuildBlockText(OcrLineItem* card)
{
    auto* block = new ReflowDocTextBlock;
    block->SetSelectionBrush(ResBrush(QStringLiteral("OztOcrSelectionBrush")).color());
    if (card->Plain.isNull() || card->Edits.isEmpty()) {
        block->AppendText(card->CurrentText());
        return block;
    }
    const double size = card->Role == u'T'                                               ? 16
                        : card->Role == u'P' || card->Role == u'L' || card->Role == u'Q' ? 13.5
                                                                                         : 12.5;
    const QString& plain = card->Plain;
    qsizetype at = 0;
    for (const Core::LocatedEdit& located : ReflowPolish::LocateEdits(plain, card->Edits)) {
        block->AppendText(plain.mid(at, located.Position - at));
        block->AppendEmbeddedControl(BuildFixWordPresenter(card, int(located.FixIndex), size));
        at = located.Position + card->Edits.at(located.FixIndex).Orig.size();
    }
    block->AppendText(plain.mid(at));
    return block;
}

// ---- fixes

QString OcrWindow::RebuildPolishedText(const OcrLineItem& card)
{
    return ReflowPolish::RebuildPolishedText({card.CurrentText(), card.Plain, card.Edits});
}

void OcrWindow::ApplyPolishEditsToItems(const Core::ReflowResult& result, const QList<Core::AiReflowEdit>& edits)
{
    if (edits.isEmpty() || !m_blockCardIndex)
        return;
    QList<Core::PolishCard> cards;
    cards.reserve(m_reflowCards.size());
    for (const OcrLineItem* card : m_reflowCards)
        cards.append({card->CurrentText(), card->Plain, card->Edits});
    ReflowPolish::PlaceEdits(cards, *m_blockCardIndex, int(result.Blocks.size()), edits);
    for (qsizetype i = 0; i < m_reflowCards.size(); ++i) {
        OcrLineItem* card = m_reflowCards.at(i);
        card->Plain = cards.at(i).Plain;
        card->Edits = cards.at(i).Edits;
        if (!card->Edits.isEmpty())
            card->SetCurrentText(cards.at(i).CurrentText);
    }
}

int OcrWindow::ReflowFixCount() const
{
    int fixes = 0;
    for (const OcrLineItem* card : m_reflowCards)
        fixes += int(card->Edits.size());
    return fixes;
}

int OcrWindow::ReflowAppliedFixCount() const
{
    int fixes = 0;
    for (const OcrLineItem* card : m_reflowCards)
        fixes += int(std::count_if(card->Edits.cbegin(), card->Edits.cend(),
                                   [](const Core::ReflowEditView& fix) { return fix.Applied; }));
    return fixes;
}

QWidget* OcrWindow::BuildFixWordPresenter(OcrLineItem* card, int fixIndex, double fontSize)
{
    const Core::ReflowEditView& fix = card->Edits.at(fixIndex);
    const bool tight = fontSize >= 15 || fontSize <= 13;
    auto* word = new TextBlock(fix.Fix);
    word->setObjectName(QStringLiteral("ReflowFixText"));
    word->setTextFormat(Qt::PlainText);
    QFont font = word->font();
    font.setFamilies(this->font().families());
    word->setFont(font);
    word->SetFontSize(fontSize);
    word->SetFontWeight(700);
    word->SetForegroundResource(ResBrushKey(QStringLiteral("OztOcrEditBrush")));
    if (fontSize >= 15)
        word->setFixedHeight(16);
    else if (fontSize <= 13)
        word->setFixedHeight(12);

    auto* chip = new PointerChip;
    chip->setObjectName(QStringLiteral("ReflowFixWord"));
    StyleClasses::Set(chip, QStringLiteral("rfFixWord"));
    chip->SetCornerRadius(ResRadius(QStringLiteral("OztRadiusSmall")));
    chip->SetPadding(tight ? QMarginsF(6, 3, 6, 1) : QMarginsF(6, 2, 6, 2));
    const QString soft = ResBrushKey(QStringLiteral("OztOcrEditSoftBrush"));
    const QString hover = ResBrushKey(QStringLiteral("OztOcrEditHoverBrush"));
    chip->SetBackgroundResource(soft);
    chip->SetChild(word);

    auto* transition = new QVariantAnimation(chip);
    transition->setDuration(FixWordTransitionMs);
    // The end rests on the resource, so a theme switch restyles it.
    auto restKey = std::make_shared<QString>(soft);
    connect(transition, &QVariantAnimation::valueChanged, chip,
            [chip](const QVariant& value) { chip->SetBackground(QBrush(value.value<QColor>())); });
    connect(transition, &QVariantAnimation::finished, chip, [chip, restKey] { chip->SetBackgroundResource(*restKey); });
    // The chip lives inside the window's document.
    chip->Hovered = [this, chip, transition, restKey, soft, hover](bool entered) {
        *restKey = entered ? hover : soft;
        transition->stop();
        transition->setStartValue(chip->Background().color());
        transition->setEndValue(ResBrush(*restKey).color());
        transition->start();
    };
    const QPointer<OcrLineItem> target(card);
    chip->Pressed = [this, target, fixIndex, chip] {
        if (!target || fixIndex >= target->Edits.size() || !target->Edits.at(fixIndex).Applied)
            return false;
        OpenFixPopup(target, fixIndex, chip);
        return true;
    };
    return chip;
}

void OcrWindow::OpenFixPopup(OcrLineItem* card, int fixIndex, QWidget* word)
{
    if (m_fixPopup)
        m_fixPopup->Dismiss();
    auto* flyout = new StyledFlyout(this);
    flyout->setObjectName(QStringLiteral("FixPopup"));
    flyout->ConfigurePresenter = [](Controls::FlyoutPresenter* presenter) {
        presenter->SetBackground(QBrush(Qt::transparent));
        presenter->SetBorderThickness(0);
        presenter->SetPadding(QMarginsF(16, 14, 16, 20));
    };
    flyout->Surface()->SetContent(BuildFixPopContent(card, fixIndex, flyout));
    StyleClasses::RestyleDescendants(flyout->Surface());
    // Below the word, centred on it.
    const QSize size = Controls::LayoutMetrics::MeasureNow(flyout->Surface());
    m_fixPopup = flyout;
    flyout->OpenBelow(word, QPointF((word->width() - size.width()) / 2.0, 0));
}

QWidget* OcrWindow::BuildFixPopContent(OcrLineItem* card, int fixIndex, StyledFlyout* flyout)
{
    const Core::ReflowEditView& fix = card->Edits.at(fixIndex);
    const Controls::CornerRadius small = ResRadius(QStringLiteral("OztRadiusSmall"));
    const Controls::CornerRadius control = ResRadius(QStringLiteral("OztRadiusControl"));

    TextBlock* orig = ReflowText(fix.Orig, 12, 400, ResBrushKey(QStringLiteral("OcrDangerBrush")));
    orig->setObjectName(QStringLiteral("FixPopOrig"));
    orig->setWordWrap(true);
    QFont struck = orig->font();
    struck.setStrikeOut(true);
    orig->setFont(struck);
    auto* origBox = new ContinuousBorder;
    origBox->setObjectName(QStringLiteral("FixPopOrigBox"));
    origBox->SetBackgroundResource(ResBrushKey(QStringLiteral("OcrDangerSoftBrush")));
    origBox->SetCornerRadius(small);
    origBox->SetPadding(QMarginsF(6, 1, 6, 1));
    origBox->setMaximumWidth(150);
    origBox->SetChild(orig);

    TextBlock* arrow = ReflowText(QStringLiteral("▶"), 8, 400, ResBrushKey(QStringLiteral("OcrTextMutedBrush")));
    arrow->setObjectName(QStringLiteral("FixPopArrow"));
    arrow->setContentsMargins(5, 1, 5, 0);
    arrow->setAlignment(Qt::AlignCenter);

    TextBlock* correction = ReflowText(fix.Fix, 12, 700, ResBrushKey(QStringLiteral("OcrOkBrush")));
    correction->setObjectName(QStringLiteral("FixPopFix"));
    correction->setWordWrap(true);
    auto* fixBox = new ContinuousBorder;
    fixBox->setObjectName(QStringLiteral("FixPopFixBox"));
    fixBox->SetBackgroundResource(ResBrushKey(QStringLiteral("OcrOkSoftBrush")));
    fixBox->SetCornerRadius(small);
    fixBox->SetPadding(QMarginsF(6, 1, 6, 1));
    fixBox->SetChild(correction);

    auto* words = new QWidget;
    auto* wordCells = new QGridLayout(words);
    wordCells->setContentsMargins(0, 0, 0, 0);
    wordCells->setSpacing(0);
    wordCells->addWidget(origBox, 0, 0, Qt::AlignVCenter);
    wordCells->addWidget(arrow, 0, 1, Qt::AlignCenter);
    wordCells->addWidget(fixBox, 0, 2, Qt::AlignLeft | Qt::AlignVCenter);
    wordCells->setColumnStretch(2, 1);

    const QString edit = ResBrushKey(QStringLiteral("OztOcrEditBrush"));
    const QString panel = ResBrushKey(QStringLiteral("OcrPanelBrush"));
    TextBlock* label = ReflowText(QStringLiteral("↺ 恢复原文"), 10.5, 700, edit);
    auto* restore = new PointerChip;
    restore->setObjectName(QStringLiteral("BtnFixRestore"));
    restore->setFixedHeight(24);
    restore->SetPadding(QMarginsF(10, 0, 10, 0));
    restore->SetCornerRadius(control);
    restore->SetBackground(QBrush(Qt::transparent));
    restore->SetBorderBrushResource(edit);
    restore->SetBorderThickness(1);
    label->setAlignment(Qt::AlignCenter);
    restore->SetChild(label);
    restore->Hovered = [restore, label, edit, panel](bool entered) {
        if (entered)
            restore->SetBackgroundResource(edit);
        else
            restore->SetBackground(QBrush(Qt::transparent));
        label->SetForegroundResource(entered ? panel : edit);
    };
    const QPointer<OcrLineItem> target(card);
    const QPointer<StyledFlyout> shown(flyout);
    restore->Clicked = [this, target, fixIndex, shown] {
        if (target)
            RestoreFix(target, fixIndex, shown);
    };

    auto* row = new QWidget;
    auto* rowCells = new QGridLayout(row);
    rowCells->setContentsMargins(0, 0, 0, 0);
    rowCells->setSpacing(0);
    rowCells->addWidget(words, 0, 0);
    rowCells->addItem(new QSpacerItem(10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);
    rowCells->addWidget(restore, 0, 2, Qt::AlignVCenter);
    rowCells->setColumnStretch(0, 1);

    auto* stack = new QWidget;
    auto* rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    rows->addWidget(row);
    if (!fix.Why.trimmed().isEmpty()) {
        TextBlock* why = ReflowText(fix.Why, 10.5, 400, ResBrushKey(QStringLiteral("OcrTextMutedBrush")));
        why->setObjectName(QStringLiteral("FixPopWhy"));
        why->setWordWrap(true);
        why->setMinimumHeight(15);
        rows->addWidget(why);
    }

    auto* plate = new ContinuousBorder;
    plate->setObjectName(QStringLiteral("FixPopPlate"));
    plate->SetBackgroundResource(panel);
    plate->SetBorderBrushResource(edit);
    plate->SetBorderThickness(1);
    plate->SetCornerRadius(control);
    plate->SetPadding(QMarginsF(12, 10, 12, 10));
    plate->setMinimumWidth(208);
    plate->setMaximumWidth(350);
    // Looked up from the window: a missing key, or one of another kind, leaves no shadow.
    plate->SetBoxShadow(Themes::ThemeResolver::Instance()
                            .ResolveBoxShadows(this, QStringLiteral("OztOcrFixShadow"))
                            .value_or(Controls::BoxShadows()));
    plate->SetChild(stack);
    return plate;
}

void OcrWindow::RestoreFix(OcrLineItem* card, int fixIndex, StyledFlyout* flyout)
{
    if (fixIndex < 0 || fixIndex >= card->Edits.size())
        return;
    card->Edits[fixIndex].Applied = false;
    card->SetCurrentText(RebuildPolishedText(*card));
    if (flyout)
        flyout->Dismiss();
    RenderReflowStage();
    SyncEditedIndicesToOverlay();
    RefreshStatusBar();
    ShowToast(QStringLiteral("已恢复原文"));
}

} // namespace Ostrane::Windows
