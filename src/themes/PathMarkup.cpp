#include "themes/PathMarkup.h"

#include <QtMath>

#include <algorithm>

#include <cmath>

namespace Ostrane::Controls {

namespace {

class Reader
{
public:
    explicit Reader(QStringView text)
        : m_text(text)
    {}

    void SkipSeparators()
    {
        while (m_pos < m_text.size() && (m_text[m_pos].isSpace() || m_text[m_pos] == u','))
            ++m_pos;
    }

    bool AtEnd()
    {
        SkipSeparators();
        return m_pos >= m_text.size();
    }

    QChar Peek() const { return m_text[m_pos]; }
    QChar Take() { return m_text[m_pos++]; }

    bool NextIsNumber()
    {
        if (AtEnd())
            return false;
        const QChar c = Peek();
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }

    std::optional<double> Number()
    {
        if (!NextIsNumber())
            return std::nullopt;
        const qsizetype start = m_pos;
        if (Peek() == u'-' || Peek() == u'+')
            ++m_pos;
        bool dot = false;
        bool digits = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c.isDigit()) {
                digits = true;
            } else if (c == u'.' && !dot) {
                dot = true;
            } else {
                break;
            }
            ++m_pos;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == u'-' || m_text[m_pos] == u'+'))
                ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                ++m_pos;
        }
        if (!digits)
            return std::nullopt;
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }

    // An arc flag may be written without a separator before the next number.
    std::optional<bool> Flag()
    {
        if (AtEnd())
            return std::nullopt;
        const QChar c = Take();
        if (c == u'0')
            return false;
        if (c == u'1')
            return true;
        return std::nullopt;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

double AngleBetween(double ux, double uy, double vx, double vy)
{
    const double dot = ux * vx + uy * vy;
    const double length = std::hypot(ux, uy) * std::hypot(vx, vy);
    double angle = std::acos(std::clamp(dot / length, -1.0, 1.0));
    if (ux * vy - uy * vx < 0)
        angle = -angle;
    return angle;
}

// Adds an elliptical arc from the path's current point as cubic Beziers,
// from the endpoint form through the centre form.
void AddArc(QPainterPath& path, double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, QPointF end)
{
    const QPointF start = path.currentPosition();
    if (start == end)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(end);
        return;
    }
    const double phi = qDegreesToRadians(rotationDegrees);
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    const double dx = (start.x() - end.x()) / 2;
    const double dy = (start.y() - end.y()) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double factor = std::sqrt(std::max(0.0, numerator / denominator));
    if (largeArc == sweep)
        factor = -factor;
    const double cx1 = factor * rx * y1 / ry;
    const double cy1 = -factor * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (start.x() + end.x()) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (start.y() + end.y()) / 2;
    const double theta1 = AngleBetween(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = AngleBetween((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && delta > 0)
        delta -= 2 * M_PI;
    else if (sweep && delta < 0)
        delta += 2 * M_PI;

    const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (M_PI / 2) - 1e-9)));
    const double step = delta / segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto pointAt = [&](double angle, double ox, double oy) {
        const double ex = rx * (std::cos(angle) + ox);
        const double ey = ry * (std::sin(angle) + oy);
        return QPointF(cosPhi * ex - sinPhi * ey + cx, sinPhi * ex + cosPhi * ey + cy);
    };
    double angle = theta1;
    for (int i = 0; i < segments; ++i) {
        const double next = angle + step;
        const QPointF c1 = pointAt(angle, -k * std::sin(angle), k * std::cos(angle));
        const QPointF c2 = pointAt(next, k * std::sin(next), -k * std::cos(next));
        const QPointF to = i == segments - 1 ? end : pointAt(next, 0, 0);
        path.cubicTo(c1, c2, to);
        angle = next;
    }
}

} // namespace

std::optional<QPainterPath> PathMarkup::Parse(QStringView markup)
{
    Reader reader(markup);
    QPainterPath path;
    QPointF current;
    QPointF figureStart;
    QPointF lastControl;
    QChar lastCommand;
    bool hasFigure = false;

    if (!reader.AtEnd() && (reader.Peek() == u'F' || reader.Peek() == u'f')) {
        reader.Take();
        const auto rule = reader.Flag();
        if (!rule)
            return std::nullopt;
        path.setFillRule(*rule ? Qt::WindingFill : Qt::OddEvenFill);
    }

    QChar command;
    while (!reader.AtEnd()) {
        if (reader.Peek().isLetter()) {
            command = reader.Take();
        } else if (command.isNull()) {
            return std::nullopt;
        }
        const bool relative = command.isLower();
        const QChar op = command.toUpper();
        const auto offset = [&](QPointF p) { return relative ? p + current : p; };
        const auto point = [&]() -> std::optional<QPointF> {
            const auto x = reader.Number();
            const auto y = x ? reader.Number() : std::nullopt;
            if (!y)
                return std::nullopt;
            return offset(QPointF(*x, *y));
        };

        if (op == u'Z') {
            if (hasFigure)
                path.closeSubpath();
            current = figureStart;
            lastCommand = op;
            command = QChar();
            continue;
        }
        // Every other command takes at least one set of numbers, repeated
        // while numbers follow.
        bool first = true;
        do {
            if (op == u'M') {
                const auto p = point();
                if (!p)
                    return std::nullopt;
                if (first) {
                    path.moveTo(*p);
                    figureStart = *p;
                    hasFigure = true;
                } else {
                    path.lineTo(*p);
                }
                current = *p;
            } else if (op == u'L') {
                const auto p = point();
                if (!p)
                    return std::nullopt;
                path.lineTo(*p);
                current = *p;
            } else if (op == u'H' || op == u'V') {
                const auto v = reader.Number();
                if (!v)
                    return std::nullopt;
                QPointF p = current;
                if (op == u'H')
                    p.setX(relative ? current.x() + *v : *v);
                else
                    p.setY(relative ? current.y() + *v : *v);
                path.lineTo(p);
                current = p;
            } else if (op == u'C' || op == u'S') {
                std::optional<QPointF> c1;
                if (op == u'C') {
                    c1 = point();
                } else {
                    const bool smooth = lastCommand == u'C' || lastCommand == u'S';
                    c1 = smooth ? 2 * current - lastControl : current;
                }
                const auto c2 = c1 ? point() : std::nullopt;
                const auto p = c2 ? point() : std::nullopt;
                if (!p)
                    return std::nullopt;
                path.cubicTo(*c1, *c2, *p);
                lastControl = *c2;
                current = *p;
            } else if (op == u'Q' || op == u'T') {
                std::optional<QPointF> c;
                if (op == u'Q') {
                    c = point();
                } else {
                    const bool smooth = lastCommand == u'Q' || lastCommand == u'T';
                    c = smooth ? 2 * current - lastControl : current;
                }
                const auto p = c ? point() : std::nullopt;
                if (!p)
                    return std::nullopt;
                path.quadTo(*c, *p);
                lastControl = *c;
                current = *p;
            } else if (op == u'A') {
                const auto rx = reader.Number();
                const auto ry = rx ? reader.Number() : std::nullopt;
                const auto rotation = ry ? reader.Number() : std::nullopt;
                const auto large = rotation ? reader.Flag() : std::nullopt;
                const auto sweep = large ? reader.Flag() : std::nullopt;
                const auto p = sweep ? point() : std::nullopt;
                if (!p)
                    return std::nullopt;
                AddArc(path, *rx, *ry, *rotation, *large, *sweep, *p);
                current = *p;
            } else {
                return std::nullopt;
            }
            lastCommand = op;
            first = false;
        } while (reader.NextIsNumber());
    }
    return path;
}

} // namespace Ostrane::Controls
