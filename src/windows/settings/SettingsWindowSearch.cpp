#include "windows/settings/SettingsWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "themes/ThemeResolver.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace Ostrane::Windows {
namespace {

using Controls::StyleClasses;

const QString SelectedClass = QStringLiteral("sel");
const QString FlashClass = QStringLiteral("searchMatchFlash");

// Pointer enter and release on one result row.
class ResultRowInput : public QObject
{
public:
    ResultRowInput(QWidget* row, std::function<void()> entered, std::function<void()> released)
        : QObject(row)
        , m_entered(std::move(entered))
        , m_released(std::move(released))
    {
        row->setAttribute(Qt::WA_Hover);
        row->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter)
            m_entered();
        else if (event->type() == QEvent::MouseButtonRelease)
            m_released();
        return false;
    }

private:
    std::function<void()> m_entered;
    std::function<void()> m_released;
};

void ClearPanel(QWidget* panel)
{
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
}

} // namespace

void SettingsWindow::BuildSearchIndex()
{
    // Made on the first search: the window opens without it.
    if (m_searchIndex.isEmpty())
        m_searchIndex = SettingsSearchIndex::Build();
}

void SettingsWindow::OnSearchBoxTextChanged(QObject*)
{
    const QString query = m_ui.TxtSearchBox->text().trimmed();
    if (query.isEmpty())
        ClearSearchState();
    else
        ExecuteSearch(query);
}

void SettingsWindow::OnSearchBoxKeyDown(QObject*, QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        event->accept();
        m_ui.TxtSearchBox->clear();
        ClearSearchState();
        m_ui.TxtSearchBox->clearFocus();
        return;
    }
    if (m_searchResults.isEmpty())
        return;
    const int count = int(m_searchResults.size());
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        const int chosen = m_selectedResult >= 0 && m_selectedResult < count ? m_selectedResult : 0;
        const SettingSearchItem item = m_searchIndex.at(m_searchResults.at(chosen));
        m_ui.SearchResultPopup->Close();
        NavigateToSearchItem(item);
    } else if (key == Qt::Key_Up) {
        event->accept();
        SelectResult(m_selectedResult <= 0 ? count - 1 : m_selectedResult - 1);
    } else if (key == Qt::Key_Down) {
        event->accept();
        SelectResult(m_selectedResult < 0 || m_selectedResult >= count - 1 ? 0 : m_selectedResult + 1);
    }
}

void SettingsWindow::OnSearchBoxGotFocus(QObject*)
{
    if (!m_ui.TxtSearchBox->text().isEmpty() && !m_searchResults.isEmpty() && !m_ui.SearchResultPopup->IsOpen())
        RebuildSearchPopup();
}

bool SettingsWindow::IsSourceInSearchPopup(const QObject* source) const
{
    const Controls::ToolPopup* popup = m_ui.SearchResultPopup;
    if (!popup || !popup->IsOpen() || !popup->Child())
        return false;
    for (const QObject* each = source; each; each = each->parent()) {
        if (each == popup->Child())
            return true;
    }
    return false;
}

void SettingsWindow::ExecuteSearch(const QString& query)
{
    m_searchResults.clear();
    m_selectedResult = -1;
    const QStringList terms = SettingsSearchIndex::SplitTerms(query);
    if (terms.isEmpty()) {
        ClearSearchState();
        return;
    }
    BuildSearchIndex();
    m_searchResults = SettingsSearchIndex::Search(m_searchIndex, terms);
    m_searchTerms = terms;
    m_selectedResult = m_searchResults.isEmpty() ? -1 : 0;
    RebuildSearchPopup();
}

void SettingsWindow::RebuildSearchPopup()
{
    Controls::StackPanel* headers = m_ui.SearchResultHeaderList;
    Controls::StackPanel* list = m_ui.SearchResultList;
    if (!headers || !list)
        return;
    ClearPanel(headers);
    ClearPanel(list);
    m_resultRows.clear();

    auto* header = new Controls::ContinuousBorder(headers);
    SettingsLayoutBuilder::Name(header, {}, {QStringLiteral("searchRHeader")});
    auto* title = new Controls::TextBlock({}, header);
    SettingsLayoutBuilder::Name(title, {}, {QStringLiteral("searchRHeaderTitle")});
    header->SetChild(title);
    headers->Add(header);
    // Children added to a shown list stay hidden until shown.
    header->show();
    m_searchHeaderTitle = title;

    for (int i = 0; i < m_searchResults.size(); ++i) {
        QWidget* row = CreateSearchResultRow(i, m_searchIndex.at(m_searchResults.at(i)));
        list->Add(row);
        row->show();
        m_resultRows.append(row);
    }
    Controls::LayoutProperties::ApplyStyledDeep(m_ui.SearchResultPopup->Child());
    if (m_selectedResult >= 0 && m_selectedResult < m_resultRows.size())
        StyleClasses::Set(m_resultRows.at(m_selectedResult), SelectedClass);
    UpdateResultHeader();
    m_ui.SearchResultPopup->Open();
    m_ui.SearchScrim->setVisible(true);
}

void SettingsWindow::UpdateResultHeader()
{
    if (m_searchHeaderTitle)
        m_searchHeaderTitle->setText(SearchHeaderText());
}

QString SettingsWindow::SearchHeaderText() const
{
    return SettingsSearchIndex::HeaderText(m_selectedResult, int(m_searchResults.size()));
}

QWidget* SettingsWindow::CreateSearchResultRow(int resultIndex, const SettingSearchItem& item)
{
    auto* row = new Controls::ContinuousBorder(m_ui.SearchResultList);
    SettingsLayoutBuilder::Name(row, {}, {QStringLiteral("searchResultRow")});
    auto* grid = new Controls::Grid(row, {}, QStringLiteral("1*,Auto"));
    auto* texts = new Controls::StackPanel(grid, Qt::Vertical, 2);
    Controls::LayoutProperties::SetMargin(texts, 0, 0, 12, 0);
    texts->Add(BuildHighlightedText(texts, item.Title, true));
    if (!item.Description.isEmpty())
        texts->Add(BuildHighlightedText(texts, item.Description, false));
    grid->Add(texts, 0, 0);
    auto* badge = new Controls::ContinuousBorder(grid);
    SettingsLayoutBuilder::Name(badge, {}, {QStringLiteral("searchRCategory")});
    Controls::LayoutProperties::SetVerticalAlignment(badge, Controls::LayoutProperties::Alignment::Center);
    auto* category = new Controls::TextBlock(item.Category, badge);
    SettingsLayoutBuilder::Name(category, {}, {QStringLiteral("searchRCategoryText")});
    badge->SetChild(category);
    grid->Add(badge, 0, 1);
    row->SetChild(grid);

    const QPointer<SettingsWindow> self(this);
    new ResultRowInput(
        row,
        [self, resultIndex] {
            if (self)
                self->SelectResult(resultIndex);
        },
        [self, resultIndex] {
            if (!self || resultIndex >= self->m_searchResults.size())
                return;
            const SettingSearchItem chosen = self->m_searchIndex.at(self->m_searchResults.at(resultIndex));
            self->m_ui.SearchResultPopup->Close();
            self->NavigateToSearchItem(chosen);
        });
    return row;
}

QWidget* SettingsWindow::BuildHighlightedText(QWidget* parent, const QString& text, bool isTitle) const
{
    const QStringList classes{isTitle ? QStringLiteral("searchRTitle") : QStringLiteral("searchRDesc")};
    const QList<std::pair<int, int>> ranges = SettingsSearchIndex::HighlightRanges(text, m_searchTerms);
    if (ranges.isEmpty()) {
        auto* plain = new Controls::TextBlock(text, parent);
        SettingsLayoutBuilder::Name(plain, {}, classes);
        plain->SetCharacterEllipsis(true);
        return plain;
    }
    // Runs of matched text in the accent colour, bold.
    auto* block = new QLabel(parent);
    SettingsLayoutBuilder::Name(block, {}, classes);
    const std::optional<QColor> accent =
        Themes::ThemeResolver::Instance().ResolveColor(this, QStringLiteral("OztAccentBrush"));
    const QString open = accent ? QStringLiteral("<span style=\"font-weight:700;color:%1\">").arg(accent->name())
                                : QStringLiteral("<span style=\"font-weight:700\">");
    QString html;
    int at = 0;
    for (const auto& [start, end] : ranges) {
        html += text.mid(at, start - at).toHtmlEscaped();
        html += open + text.mid(start, end - start).toHtmlEscaped() + QStringLiteral("</span>");
        at = end;
    }
    html += text.mid(at).toHtmlEscaped();
    block->setTextFormat(Qt::RichText);
    block->setText(html);
    block->setToolTip(text);
    return block;
}

void SettingsWindow::SelectResult(int index)
{
    if (index < 0 || index >= m_resultRows.size())
        return;
    m_selectedResult = index;
    for (int i = 0; i < m_resultRows.size(); ++i)
        StyleClasses::Set(m_resultRows.at(i), SelectedClass, i == index);
    if (auto* scroll = qobject_cast<QScrollArea*>(
            m_ui.SearchResultList->parentWidget() ? m_ui.SearchResultList->parentWidget()->parentWidget() : nullptr))
        scroll->ensureWidgetVisible(m_resultRows.at(index), 0, 0);
    UpdateResultHeader();
}

void SettingsWindow::ClearSearchState()
{
    m_searchResults.clear();
    m_resultRows.clear();
    if (m_ui.SearchResultHeaderList)
        ClearPanel(m_ui.SearchResultHeaderList);
    if (m_ui.SearchResultList)
        ClearPanel(m_ui.SearchResultList);
    m_selectedResult = -1;
    m_searchTerms.clear();
    if (m_ui.SearchResultPopup)
        m_ui.SearchResultPopup->Close();
    ClearSearchHighlight();
}

void SettingsWindow::SwitchTab(QAbstractButton* tab)
{
    if (tab && !tab->isChecked())
        tab->setChecked(true);
}

QWidget* SettingsWindow::LocateSearchTarget(const SettingSearchItem& item) const
{
    if (!item.RowTag.isEmpty()) {
        if (QWidget* row = FindBuiltinRowById(item.RowTag))
            return row;
    }
    for (int i = 0; i < item.Targets.size(); ++i) {
        QWidget* control = Control(item.Targets.at(i));
        if (!control)
            continue;
        if (i == 0 && item.FirstTargetWhenVisible && !control->isVisible())
            continue;
        return control;
    }
    return nullptr;
}

void SettingsWindow::NavigateToSearchItem(const SettingSearchItem& item)
{
    EnsurePageLoaded(item.Page);
    if (!item.TabRadio.isEmpty())
        SwitchTab(Control<QAbstractButton>(item.TabRadio));
    SetNavActiveOnly(item.Page);
    const int token = m_navigationToken;
    // The page's own layout and offset jobs run first.
    const QPointer<SettingsWindow> self(this);
    m_environment.Delay(30, this, [self, item, token] {
        if (self)
            self->FinishSearchNavigation(item, token);
    });
}

void SettingsWindow::FinishSearchNavigation(const SettingSearchItem& item, int token)
{
    if (token != m_navigationToken || m_closed)
        return;
    QWidget* control = LocateSearchTarget(item);
    if (!control) {
        if (GetPanelByPage(item.Page)) {
            EnsurePageLoaded(item.Page);
            SetNavActiveOnly(item.Page);
        }
        return;
    }
    QWidget* container = GetHighlightContainer(control);
    QWidget* content = m_mainScroll ? m_mainScroll->widget() : nullptr;
    if (!content || !content->isAncestorOf(container)) {
        FlashHighlightTarget(container);
        return;
    }
    const int top = container->mapTo(content, QPoint(0, 0)).y();
    m_programmaticScroll = true;
    m_mainScroll->verticalScrollBar()->setValue(std::max(0, top - ScrollMarginAbove));
    const QPointer<SettingsWindow> self(this);
    const QPointer<QWidget> target(container);
    m_environment.Delay(50, this, [self, target, token] {
        if (!self || token != self->m_navigationToken)
            return;
        self->m_programmaticScroll = false;
        if (target)
            self->FlashHighlightTarget(target);
    });
}

QWidget* SettingsWindow::GetHighlightContainer(QWidget* control) const
{
    static const QStringList rowClasses{QStringLiteral("fieldRow"), QStringLiteral("hotkeyMatrixRow"),
                                        QStringLiteral("hotkeyRow"), QStringLiteral("guideBox")};
    for (QWidget* each = control; each && each != this; each = each->parentWidget()) {
        const QStringList classes = StyleClasses::Of(each);
        if (std::any_of(rowClasses.begin(), rowClasses.end(), [&](const QString& c) { return classes.contains(c); }))
            return each;
        if (each->isWindow())
            break;
    }
    return control;
}

void SettingsWindow::FlashHighlightTarget(QWidget* control)
{
    const int version = ++m_flashVersion;
    if (m_flashCarrier && m_flashCarrier != control)
        StyleClasses::Set(m_flashCarrier, FlashClass, false);
    m_flashCarrier = control;
    if (!control)
        return;
    StyleClasses::Set(control, FlashClass, true);
    const QPointer<SettingsWindow> self(this);
    const QPointer<QWidget> target(control);
    m_environment.Delay(FlashMs, this, [self, target, version] {
        if (!self || version != self->m_flashVersion || !target)
            return;
        StyleClasses::Set(target, FlashClass, false);
        if (self->m_flashCarrier == target)
            self->m_flashCarrier = nullptr;
    });
}

void SettingsWindow::ClearSearchHighlight()
{
    ++m_flashVersion;
    if (m_flashCarrier)
        StyleClasses::Set(m_flashCarrier, FlashClass, false);
    m_flashCarrier = nullptr;
}

QWidget* SettingsWindow::FindBuiltinRowById(const QString& id) const
{
    for (const QString& panel :
         {QStringLiteral("CaptureShortcutGroupPanel"), QStringLiteral("StickerShortcutGroupPanel")}) {
        if (QWidget* found = FindControlByTag(Control(panel), id))
            return found;
    }
    return nullptr;
}

QWidget* SettingsWindow::FindControlByTag(QWidget* root, const QString& tag)
{
    if (!root)
        return nullptr;
    const QVariant own = root->property("tag");
    if (own.userType() == QMetaType::QString && own.toString() == tag)
        return root;
    for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (QWidget* found = FindControlByTag(child, tag))
            return found;
    }
    return nullptr;
}

} // namespace Ostrane::Windows
