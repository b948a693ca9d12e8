#include "controls/annotations/NotchedSlider.h"

#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/TextBlock.h"
#include "themes/ThemeResolver.h"
#include "themes/WorkspaceMenus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <stdexcept>

namespace Ostrane::Controls {

// The row of cells: each a 4 by 20 bar centred in its equal column; the
// hovered one grows by a quarter above its neighbours.
class NotchCells : public QWidget
{
public:
    explicit NotchCells(NotchedSlider* owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setFixedHeight(20);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
                qOverload<>(&QWidget::update));
        for (QVariantAnimation* animation : {&m_grow, &m_shrink}) {
            animation->setDuration(120);
            connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        }
    }

    int Count = 0;

    QSize sizeHint() const override { return QSize(160, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (Count <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const auto& theme = Themes::ThemeResolver::Instance();
        const QColor empty = theme.BrushColorOr(this, QStringLiteral("OztNotchEmptyBrush"), QColor(0xC9, 0xCB, 0xD3));
        const QColor filled =
            theme.BrushColorOr(this, QStringLiteral("OztSegmentedCheckedBgBrush"), QColor(0x79, 0x7E, 0xFE));
        const double column = static_cast<double>(width()) / Count;
        for (int i = 0; i < Count; ++i) {
            QRectF cell(column * i + (column - 4) / 2, 0, 4, 20);
            double scale = 1;
            if (i == m_hovered)
                scale = ScaleOf(m_grow);
            else if (i == m_left)
                scale = ScaleOf(m_shrink);
            if (scale != 1)
                cell = QRectF(cell.center().x() - 2 * scale, cell.center().y() - 10 * scale, 4 * scale, 20 * scale);
            painter.setBrush(m_owner->IsCellFilled(i) ? filled : empty);
            painter.drawRoundedRect(cell, 1, 1);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_dragging = true;
        m_owner->UpdateValueFromPointer(event->position().x());
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        SetHovered(event->position().x());
        if (m_dragging)
            m_owner->UpdateValueFromPointer(event->position().x());
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        if (rect().contains(event->position().toPoint()))
            m_owner->UpdateValueFromPointer(event->position().x());
        event->accept();
    }

    void leaveEvent(QEvent*) override { SetHoveredIndex(-1); }

    void hideEvent(QHideEvent*) override { m_dragging = false; }

private:
    static double ScaleOf(const QVariantAnimation& animation)
    {
        const double scale = animation.currentValue().toDouble();
        return scale > 0 ? scale : 1.0;
    }

    void SetHovered(double x)
    {
        const int index = Count > 0 && width() > 0 ? static_cast<int>(x / width() * Count) : -1;
        SetHoveredIndex(index >= 0 && index < Count && rect().contains(QPoint(qRound(x), 1)) ? index : -1);
    }

    // The hovered cell grows by a quarter above its neighbours, the one left
    // shrinks back, each over 120 ms.
    void SetHoveredIndex(int hovered)
    {
        if (hovered == m_hovered)
            return;
        m_left = m_hovered;
        m_shrink.stop();
        m_shrink.setStartValue(m_left >= 0 ? ScaleOf(m_grow) : 1.0);
        m_shrink.setEndValue(1.0);
        m_hovered = hovered;
        m_grow.stop();
        m_grow.setStartValue(1.0);
        m_grow.setEndValue(1.25);
        if (m_left >= 0)
            m_shrink.start();
        if (m_hovered >= 0)
            m_grow.start();
        update();
    }

    NotchedSlider* m_owner;
    bool m_dragging = false;
    int m_hovered = -1;
    int m_left = -1;
    QVariantAnimation m_grow;
    QVariantAnimation m_shrink;
};

NotchedSlider::NotchedSlider(QWidget* parent)
    : QWidget(parent)
    , m_cells(new NotchCells(this))
    , m_inputPanel(new ContinuousBorder(this))
    , m_inputBox(new QLineEdit(QStringLiteral("0")))
    , m_suffixText(new TextBlock)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_cells, 1, Qt::AlignVCenter);

    m_inputPanel->setContentsMargins(12, 0, 0, 0);
    m_inputPanel->SetBackgroundResource(QStringLiteral("OztComboBoxBgBrush"));
    m_inputPanel->SetBorderBrushResource(QStringLiteral("OztControlOuterBrush"));
    m_inputPanel->SetBorderThickness(1);
    m_inputPanel->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
    m_inputPanel->SetPadding(QMarginsF(6, 2, 6, 2));
    m_inputPanel->setFixedHeight(26);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_inputBox->setObjectName(QStringLiteral("InputBox"));
    Themes::WorkspaceMenus::IncludeInto(m_inputBox);
    m_inputBox->setFixedWidth(36);
    m_inputBox->setFrame(false);
    m_inputBox->setAlignment(Qt::AlignCenter);
    QFont boxFont = m_inputBox->font();
    boxFont.setPixelSize(12);
    boxFont.setWeight(QFont::Bold);
    m_inputBox->setFont(boxFont);
    m_inputBox->setAttribute(Qt::WA_TranslucentBackground);
    QPalette boxPalette = m_inputBox->palette();
    boxPalette.setColor(QPalette::Base, Qt::transparent);
    m_inputBox->setPalette(boxPalette);
    m_inputBox->installEventFilter(this);
    m_suffixText->SetFontSize(11);
    m_suffixText->SetFontWeight(700);
    m_suffixText->SetForegroundResource(QStringLiteral("OztTextMutedBrush"));
    row->addWidget(m_inputBox, 0, Qt::AlignVCenter);
    row->addWidget(m_suffixText, 0, Qt::AlignVCenter);
    m_inputPanel->SetChild(inner);
    layout->addWidget(m_inputPanel, 0, Qt::AlignVCenter);

    RebuildCells();
    SyncInputText();
}

QWidget* NotchedSlider::CellsHost() const
{
    return m_cells;
}

void NotchedSlider::SetValue(double value)
{
    if (m_minimum > m_maximum)
        throw std::invalid_argument("minimum above maximum");
    const double coerced = std::clamp(value, m_minimum, m_maximum);
    const double old = m_value;
    m_value = coerced;
    m_cells->update();
    SyncInputText();
    if (old != coerced)
        emit ValueChanged(coerced);
}

void NotchedSlider::SetMinimum(double minimum)
{
    m_minimum = minimum;
    Coerce();
}

void NotchedSlider::SetMaximum(double maximum)
{
    m_maximum = maximum;
    Coerce();
}

void NotchedSlider::SetCellCount(int count)
{
    m_cellCount = count;
    Coerce();
}

void NotchedSlider::Coerce()
{
    SetValue(m_value);
    RebuildCells();
}

void NotchedSlider::SetSuffix(const QString& suffix)
{
    m_suffix = suffix;
    m_suffixText->setText(suffix);
}

void NotchedSlider::SetShowInput(bool show)
{
    m_showInput = show;
    m_inputPanel->setVisible(show);
}

double NotchedSlider::Step() const
{
    const int n = m_cellCount < 2 ? 1 : m_cellCount;
    return (m_maximum - m_minimum) / n;
}

double NotchedSlider::GetCellThreshold(int index, int count, double minimum, double maximum)
{
    const int n = count < 2 ? 1 : count;
    return (index + 1) * (maximum - minimum) / n + minimum;
}

int NotchedSlider::PresentCellCount() const
{
    return m_cells->Count;
}

bool NotchedSlider::IsCellFilled(int index) const
{
    const int n = m_cells->Count;
    if (index < 0 || index >= n)
        return false;
    return m_value >= GetCellThreshold(index, n, m_minimum, m_maximum) - 0.0001;
}

void NotchedSlider::RebuildCells()
{
    m_cells->Count = m_cellCount < 2 ? 1 : m_cellCount;
    m_cells->update();
}

void NotchedSlider::UpdateValueFromPointer(double x)
{
    const double w = m_cells->width();
    const double step = Step();
    if (w <= 0 || step <= 0)
        return;
    const double r = std::clamp(x / w, 0.0, 1.0);
    const double k = Core::RoundHalfEven((m_maximum - m_minimum) * r / step);
    SetValue(std::clamp(step * k + m_minimum, m_minimum, m_maximum));
}

QString NotchedSlider::GetDisplayText() const
{
    return QLocale::c().toString(static_cast<qlonglong>(Core::RoundHalfEven(m_value)));
}

void NotchedSlider::SyncInputText()
{
    if (!m_inputBox->hasFocus())
        m_inputBox->setText(GetDisplayText());
}

void NotchedSlider::CommitInput()
{
    bool ok = false;
    const qlonglong typed = QLocale::c().toLongLong(m_inputBox->text().trimmed(), &ok);
    const double value = ok ? static_cast<double>(typed) : m_value;
    SetValue(std::clamp(Core::RoundHalfEven(value), m_minimum, m_maximum));
    m_inputBox->setText(GetDisplayText());
}

bool NotchedSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_inputBox)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CommitInput();
            if (window() != nullptr)
                m_inputBox->clearFocus();
            return true;
        }
        // Typed text passes only as digits; keys without text (arrows,
        // deletion) stay with the box.
        const QString text = key->text();
        const bool printable =
            !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
        if (printable && !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        CommitInput();
    }
    return false;
}

} // namespace Ostrane::Controls
