#include "controls/StyledComboBox.h"

#include "controls/ContinuousBorder.h"
#include "controls/ContinuousCorners.h"
#include "controls/PathMarkup.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ComboBoxLook.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QDynamicPropertyChangeEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

namespace {

const QString ComboTypeKey = QStringLiteral("ComboBox");

// The glyph column of the template: the chevron sits at its right.
constexpr double GlyphColumn = 32;

QPainterPath Band(const QRectF& outer, double radius, double thickness)
{
    QPainterPath band = ContinuousCorners::Create(outer, CornerRadius(radius));
    band.addPath(ContinuousCorners::Create(outer.adjusted(thickness, thickness, -thickness, -thickness),
                                           CornerRadius(std::max(0.0, radius - thickness))));
    band.setFillRule(Qt::OddEvenFill);
    return band;
}

bool Paints(const QBrush& brush)
{
    return brush.style() != Qt::NoBrush && brush.color().alpha() != 0;
}

// The items of the drop-down, as the rules draw a combo box's items.
class DropDownItemDelegate final : public QStyledItemDelegate
{
public:
    DropDownItemDelegate(const StyledComboBox* combo, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_combo(combo)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        const auto look = Themes::ComboBoxItemLook::Of(m_combo, selected);
        const QRectF row = QRectF(option.rect).marginsRemoved(look ? look->Margin : QMarginsF());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (look && Paints(look->Background)) {
            QPainterPath outline;
            outline.addRoundedRect(row, look->Radius, look->Radius);
            painter->fillPath(outline, look->Background);
        }
        const QColor text =
            look && look->Foreground && selected
                ? look->Foreground->color()
                : Themes::ThemeResolver::Instance().BrushColorOr(m_combo, QStringLiteral("OztTextPrimaryBrush"),
                                                                 option.palette.color(QPalette::Text));
        painter->setPen(text);
        painter->setFont(m_combo->font());
        const QRectF content = row.marginsRemoved(look ? look->Padding : QMarginsF(12, 8, 12, 8));
        painter->drawText(content, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto look = Themes::ComboBoxItemLook::Of(m_combo, false);
        const QMarginsF around = look ? look->Margin + look->Padding : QMarginsF(12, 8, 12, 8);
        const QFontMetrics metrics(m_combo->font());
        const QString text = index.data(Qt::DisplayRole).toString();
        return QSizeF(metrics.horizontalAdvance(text) + around.left() + around.right(),
                      metrics.height() + around.top() + around.bottom())
            .toSize();
    }

private:
    const StyledComboBox* m_combo;
};

} // namespace

// The drop-down: a popup window (closed by a press outside it) holding the
// surface and the list of the combo box's items.
class StyledComboBoxDropDown final : public QWidget
{
public:
    explicit StyledComboBoxDropDown(StyledComboBox* combo)
        : QWidget(combo, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_combo(combo)
        , m_surface(new ContinuousBorder)
        , m_list(new QListView)
    {
        setObjectName(QStringLiteral("PART_Popup"));
        // The surface's corners are rounded: a compositor blends what lies
        // outside them, else the window is cut to the outline.
        if (Platform::WindowHelper::HasCompositor())
            setAttribute(Qt::WA_TranslucentBackground);
        m_surface->setObjectName(QStringLiteral("PopupBorder"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_surface);
        m_list->setObjectName(QStringLiteral("PART_ItemsPresenter"));
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setMouseTracking(true);
        m_list->viewport()->setAttribute(Qt::WA_Hover);
        m_list->setAutoFillBackground(false);
        m_list->viewport()->setAutoFillBackground(false);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_list->setItemDelegate(new DropDownItemDelegate(combo, m_list));
        m_list->setModel(combo->model());
        m_list->setRootIndex(combo->rootModelIndex());
        m_list->setModelColumn(combo->modelColumn());
        m_list->installEventFilter(this);
        m_list->viewport()->installEventFilter(this);
        connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { Choose(index); });
        m_surface->SetChild(m_list);
    }

    ContinuousBorder* Surface() const { return m_surface; }
    QListView* List() const { return m_list; }

    // The surface from the template's part, its size from the items and the
    // box, and its place below (or above) the box.
    void Place(const StyleValues& surface, double maxHeight)
    {
        m_surface->SetBackground(surface.BrushOr(QStringLiteral("Background"), QBrush()));
        m_surface->SetBorderBrush(surface.BrushOr(QStringLiteral("BorderBrush"), QBrush()));
        m_surface->SetBorderThickness(surface.Thickness(QStringLiteral("BorderThickness")).value_or(QMarginsF()));
        m_surface->SetPadding(surface.Thickness(QStringLiteral("Padding")).value_or(QMarginsF()));
        m_surface->SetCornerRadius(surface.Radius(QStringLiteral("CornerRadius")).value_or(CornerRadius()));
        if (m_list->model() != m_combo->model())
            m_list->setModel(m_combo->model());
        m_list->setRootIndex(m_combo->rootModelIndex());
        m_list->setModelColumn(m_combo->modelColumn());
        const QMarginsF chrome = m_surface->Padding() + m_surface->BorderThickness();
        int itemsHeight = 0;
        int itemsWidth = 0;
        for (int row = 0; row < m_list->model()->rowCount(m_list->rootIndex()); ++row) {
            const QSize item =
                m_list->sizeHintForIndex(m_list->model()->index(row, m_combo->modelColumn(), m_list->rootIndex()));
            itemsHeight += item.height();
            itemsWidth = std::max(itemsWidth, item.width());
        }
        const double chromeHeight = chrome.top() + chrome.bottom();
        const double height = std::min(maxHeight, itemsHeight + chromeHeight);
        const bool scrolls = itemsHeight + chromeHeight > maxHeight;
        const int scrollBar = scrolls ? m_list->verticalScrollBar()->sizeHint().width() : 0;
        const int width = std::max(
            m_combo->width(), static_cast<int>(std::ceil(itemsWidth + scrollBar + chrome.left() + chrome.right())));
        m_list->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        resize(width, std::max(1, static_cast<int>(std::floor(height))));

        QPoint at = m_combo->mapToGlobal(QPoint(0, m_combo->height()));
        if (const QScreen* screen = m_combo->screen()) {
            const QRect area = screen->availableGeometry();
            if (at.y() + this->height() > area.bottom() + 1)
                at.setY(m_combo->mapToGlobal(QPoint(0, 0)).y() - this->height());
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - this->width())));
        }
        move(at);
        if (m_combo->currentIndex() >= 0) {
            const QModelIndex current =
                m_list->model()->index(m_combo->currentIndex(), m_combo->modelColumn(), m_list->rootIndex());
            m_list->setCurrentIndex(current);
            m_list->scrollTo(current);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
                Choose(m_list->currentIndex());
                return true;
            }
            if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F4) {
                hide();
                return true;
            }
        }
        // The row under the pointer is the current one, as in a menu.
        if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
            const QModelIndex under = m_list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (under.isValid() && under != m_list->currentIndex())
                m_list->setCurrentIndex(under);
        }
        return QWidget::eventFilter(watched, event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on the box that closes the list must not open it again.
        if (!rect().contains(event->position().toPoint())) {
            const QPoint onBox = m_combo->mapFromGlobal(event->globalPosition().toPoint());
            setAttribute(Qt::WA_NoMouseReplay, m_combo->rect().contains(onBox));
        }
        QWidget::mousePressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (testAttribute(Qt::WA_TranslucentBackground))
            return;
        const QPainterPath outline = ContinuousCorners::Create(QRectF(rect()), m_surface->CornerRadius());
        setMask(QRegion(outline.toFillPolygon().toPolygon()));
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        m_list->setFocus(Qt::PopupFocusReason);
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        m_combo->OnDropDownHidden();
    }

private:
    void Choose(const QModelIndex& index)
    {
        const int row = index.isValid() ? index.row() : -1;
        hide();
        if (row >= 0)
            m_combo->ChooseFromDropDown(row);
    }

    StyledComboBox* m_combo;
    ContinuousBorder* m_surface;
    QListView* m_list;
};

StyledComboBox::StyledComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, ComboTypeKey);
    setAttribute(Qt::WA_Hover);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            RefreshStyle();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &StyledComboBox::RefreshStyle);
    connect(this, &QComboBox::currentIndexChanged, this, qOverload<>(&QWidget::update));
    RefreshStyle();
}

StyledComboBox::~StyledComboBox() = default;

bool StyledComboBox::IsDropDownOpen() const
{
    return m_open;
}

void StyledComboBox::SetDropDownOpen(bool open)
{
    if (open)
        showPopup();
    else
        hidePopup();
}

void StyledComboBox::SetMaxDropDownHeight(double height)
{
    m_maxDropDownHeight = std::max(1.0, height);
}

QWidget* StyledComboBox::DropDown() const
{
    return m_open ? m_dropDown.data() : nullptr;
}

ContinuousBorder* StyledComboBox::PopupBorder() const
{
    return m_dropDown ? m_dropDown->Surface() : nullptr;
}

QStringList StyledComboBox::States() const
{
    QStringList states = StyleValues::StatesOf(this);
    if (m_open)
        states << QStringLiteral("dropdownopen");
    return states;
}

void StyledComboBox::showPopup()
{
    if (!m_template) {
        QComboBox::showPopup();
        return;
    }
    if (m_open || count() == 0)
        return;
    StyleValues style(this, ComboTypeKey, States());
    const Themes::TemplatePart* surfacePart = m_template->Part(QStringLiteral("PopupBorder"));
    const Themes::TemplatePart* popupPart = m_template->Part(QStringLiteral("PART_Popup"));
    if (surfacePart == nullptr || popupPart == nullptr) {
        QComboBox::showPopup();
        return;
    }
    if (!m_dropDown)
        m_dropDown = new StyledComboBoxDropDown(this);
    style.SetLocal(QStringLiteral("MaxDropDownHeight"), Themes::StyleValue::Of(m_maxDropDownHeight));
    const StyleValues popup(style, *popupPart);
    const double maxHeight = popup.NumberOr(QStringLiteral("MaxHeight"), m_maxDropDownHeight);
    m_dropDown->Place(StyleValues(style, *surfacePart), maxHeight > 0 ? maxHeight : m_maxDropDownHeight);
    m_open = true;
    m_dropDown->show();
    RefreshStyle();
    emit DropDownOpenChanged(true);
}

void StyledComboBox::hidePopup()
{
    if (!m_template) {
        QComboBox::hidePopup();
        return;
    }
    if (m_dropDown && m_dropDown->isVisible())
        m_dropDown->hide();
    else
        OnDropDownHidden();
}

void StyledComboBox::OnDropDownHidden()
{
    if (!m_open)
        return;
    m_open = false;
    RefreshStyle();
    emit DropDownOpenChanged(false);
}

void StyledComboBox::ChooseFromDropDown(int row)
{
    setCurrentIndex(row);
    emit activated(row);
    emit textActivated(itemText(row));
}

bool StyledComboBox::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        RefreshStyle();
    switch (event->type()) {
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::Polish:
    case QEvent::ParentChange: // styles of the new ancestors may apply
    case QEvent::StyleChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::EnabledChange: {
        const bool handled = QComboBox::event(event);
        RefreshStyle();
        return handled;
    }
    default:
        break;
    }
    return QComboBox::event(event);
}

void StyledComboBox::Settle() const
{
    if (m_recolour.Waiting())
        const_cast<StyledComboBox*>(this)->RefreshStyle();
}

void StyledComboBox::RefreshStyle()
{
    m_recolour.Done();
    const StyleValues style(this, ComboTypeKey, States());
    const Themes::ControlTemplatePtr look = style.Template();
    const Themes::ControlTemplatePtr templated =
        look && look->Part(QStringLiteral("Background")) != nullptr ? look : nullptr;
    if (templated != m_template) {
        const bool was = m_template != nullptr;
        m_template = templated;
        if (was != (m_template != nullptr))
            updateGeometry();
    }
    if (!m_template) {
        update();
        return;
    }
    const QBrush primary(
        Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztTextPrimaryBrush"), Qt::black));
    m_foreground = style.BrushOr(QStringLiteral("Foreground"), primary);
    m_padding = style.Thickness(QStringLiteral("Padding")).value_or(QMarginsF(12, 5, 0, 7));
    m_minHeight = style.NumberOr(QStringLiteral("MinHeight"), 32);

    for (const Themes::TemplatePart& part : m_template->Parts) {
        const StyleValues values(style, part);
        const auto visible = values.Literal(QStringLiteral("IsVisible"));
        const bool shown = !visible || visible->toBool();
        if (part.Name == u"Background") {
            m_background = values.BrushOr(QStringLiteral("Background"), QBrush());
            m_border = values.BrushOr(QStringLiteral("BorderBrush"), QBrush());
            m_borderThickness = values.Thickness(QStringLiteral("BorderThickness")).value_or(QMarginsF()).left();
            m_cornerRadius = values.Radius(QStringLiteral("CornerRadius")).value_or(CornerRadius()).TopLeft;
        } else if (part.Name == u"HighlightBackground") {
            m_highlightShown = shown;
            m_highlightBorder = values.BrushOr(QStringLiteral("BorderBrush"), QBrush());
        } else if (part.Name == u"PlaceholderTextBlock") {
            m_placeholder = values.BrushOr(QStringLiteral("Foreground"), palette().placeholderText());
        } else if (part.Name == u"ContentPresenter") {
            m_foreground = values.BrushOr(QStringLiteral("Foreground"), m_foreground);
        } else if (part.Name == u"DropDownGlyph") {
            m_glyphBrush = values.BrushOr(QStringLiteral("Foreground"), m_foreground);
            m_glyphSize =
                QSizeF(values.NumberOr(QStringLiteral("Width"), 12), values.NumberOr(QStringLiteral("Height"), 12));
            m_glyphMargin = values.Thickness(QStringLiteral("Margin")).value_or(QMarginsF());
            const auto markup = values.Literal(QStringLiteral("Data"));
            m_glyph = shown && markup ? PathMarkup::Parse(markup->toString()).value_or(QPainterPath()) : QPainterPath();
        }
    }
    update();
}

QPainterPath StyledComboBox::GlyphPath() const
{
    if (m_glyph.isEmpty())
        return {};
    // The icon scales its path uniformly into its box, centred.
    const QRectF bounds = m_glyph.boundingRect();
    const double scale = std::min(m_glyphSize.width() / std::max(1e-9, bounds.width()),
                                  m_glyphSize.height() / std::max(1e-9, bounds.height()));
    const QRectF box(width() - m_glyphMargin.right() - m_glyphSize.width(), (height() - m_glyphSize.height()) / 2,
                     m_glyphSize.width(), m_glyphSize.height());
    QTransform place;
    place.translate(box.center().x(), box.center().y());
    place.scale(scale, scale);
    place.translate(-bounds.center().x(), -bounds.center().y());
    return place.map(m_glyph);
}

QSize StyledComboBox::sizeHint() const
{
    if (!m_template)
        return QComboBox::sizeHint();
    const QFontMetrics metrics(font());
    int widest = metrics.horizontalAdvance(placeholderText());
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    const double width = widest + m_padding.left() + m_padding.right() + GlyphColumn;
    const double height = std::max(m_minHeight, metrics.height() + m_padding.top() + m_padding.bottom());
    return QSizeF(std::ceil(width), std::ceil(height)).toSize();
}

QSize StyledComboBox::minimumSizeHint() const
{
    return m_template ? sizeHint() : QComboBox::minimumSizeHint();
}

void StyledComboBox::paintEvent(QPaintEvent* event)
{
    if (!m_template) {
        QComboBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    const QPainterPath surface = ContinuousCorners::Create(outer, CornerRadius(m_cornerRadius));
    if (Paints(m_background))
        painter.fillPath(surface, m_background);
    if (Paints(m_border) && m_borderThickness > 0)
        painter.fillPath(Band(outer, m_cornerRadius, m_borderThickness), m_border);
    if (m_highlightShown && Paints(m_highlightBorder) && m_borderThickness > 0)
        painter.fillPath(Band(outer, m_cornerRadius, m_borderThickness), m_highlightBorder);

    // The selection column: the star column left of the glyph's, inside the padding.
    const QRectF column = QRectF(0, 0, std::max(0.0, width() - GlyphColumn), height()).marginsRemoved(m_padding);
    const bool empty = currentIndex() < 0;
    const QString text = empty ? placeholderText() : currentText();
    if (!text.isEmpty()) {
        painter.setFont(font());
        painter.setPen((empty ? m_placeholder : m_foreground).color());
        painter.drawText(column, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(column.width())));
    }
    const QPainterPath glyph = GlyphPath();
    if (!glyph.isEmpty())
        painter.fillPath(glyph, m_glyphBrush);
}

} // namespace Ostrane::Controls
