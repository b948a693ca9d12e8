#include "controls/PathData.h"

#include <QtMath>

#include <cmath>

namespace Ostrane::Controls {

namespace {

class Reader
{
public:
    explicit Reader(const QString& text)
        : m_text(text)
    {}

    void SkipSeparators()
    {
        while (m_at < m_text.size() && (m_text[m_at].isSpace() || m_text[m_at] == u','))
            ++m_at;
    }
    bool AtEnd()
    {
        SkipSeparators();
        return m_at >= m_text.size();
    }
    bool AtCommand()
    {
        SkipSeparators();
        return m_at < m_text.size() && m_text[m_at].isLetter();
    }
    QChar TakeCommand() { return m_text[m_at++]; }

    std::optional<double> Number()
    {
        SkipSeparators();
        const qsizetype start = m_at;
        if (m_at < m_text.size() && (m_text[m_at] == u'+' || m_text[m_at] == u'-'))
            ++m_at;
        bool digits = false, dot = false;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at];
            if (c.isDigit()) {
                digits = true;
            } else if (c == u'.' && !dot) {
                dot = true;
            } else {
                break;
            }
            ++m_at;
        }
        if (digits && m_at < m_text.size() && (m_text[m_at] == u'e' || m_text[m_at] == u'E')) {
            const qsizetype mark = m_at++;
            if (m_at < m_text.size() && (m_text[m_at] == u'+' || m_text[m_at] == u'-'))
                ++m_at;
            if (m_at >= m_text.size() || !m_text[m_at].isDigit())
                m_at = mark;
            while (m_at < m_text.size() && m_text[m_at].isDigit())
                ++m_at;
        }
        if (!digits) {
            m_at = start;
            return std::nullopt;
        }
        bool ok = false;
        const double value = m_text.mid(start, m_at - start).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }

    // Arc flags may be written without separators ("11").
    std::optional<bool> Flag()
    {
        SkipSeparators();
        if (m_at < m_text.size() && (m_text[m_at] == u'0' || m_text[m_at] == u'1'))
            return m_text[m_at++] == u'1';
        return std::nullopt;
    }

private:
    const QString& m_text;
    qsizetype m_at = 0;
};

// The endpoint arc of SVG as cubic pieces of at most a quarter turn.
void ArcTo(QPainterPath& path, QPointF from, double rx, double ry, double rotation, bool large, bool sweep, QPointF to)
{
    if (from == to)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const double phi = qDegreesToRadians(rotation);
    const double c = std::cos(phi), s = std::sin(phi);
    const double hx = (from.x() - to.x()) / 2, hy = (from.y() - to.y()) / 2;
    const double x1 = c * hx + s * hy, y1 = -s * hx + c * hy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double factor = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    if (large == sweep)
        factor = -factor;
    const double cx1 = factor * rx * y1 / ry, cy1 = -factor * ry * x1 / rx;
    const double cx = c * cx1 - s * cy1 + (from.x() + to.x()) / 2;
    const double cy = s * cx1 + c * cy1 + (from.y() + to.y()) / 2;
    const auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && delta > 0)
        delta -= 2 * M_PI;
    else if (sweep && delta < 0)
        delta += 2 * M_PI;
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (M_PI / 2) - 1e-9)));
    const double step = delta / pieces;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto point = [&](double t) {
        const double ex = rx * std::cos(t), ey = ry * std::sin(t);
        return QPointF(cx + c * ex - s * ey, cy + s * ex + c * ey);
    };
    const auto derivative = [&](double t) {
        const double ex = -rx * std::sin(t), ey = ry * std::cos(t);
        return QPointF(c * ex - s * ey, s * ex + c * ey);
    };
    double t = theta;
    for (int i = 0; i < pieces; ++i) {
        const double next = t + step;
        const QPointF end = i == pieces - 1 ? to : point(next);
        path.cubicTo(point(t) + k * derivative(t), point(next) - k * derivative(next), end);
        t = next;
    }
}

} // namespace

std::optional<QPainterPath> PathData::Parse(const QString& data)
{
    Reader in(data);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    QPointF current, start, lastControl;
    QChar previous;
    QChar command;
    while (!in.AtEnd()) {
        if (in.AtCommand())
            command = in.TakeCommand();
        else if (command.isNull())
            return std::nullopt;
        const bool relative = command.isLower();
        const QPointF origin = relative ? current : QPointF();
        const auto pointArg = [&]() -> std::optional<QPointF> {
            const auto x = in.Number();
            const auto y = x ? in.Number() : std::nullopt;
            if (!y)
                return std::nullopt;
            return origin + QPointF(*x, *y);
        };
        const QChar upper = command.toUpper();
        if (upper == u'Z') {
            path.closeSubpath();
            current = start;
            previous = command;
            command = QChar();
            continue;
        }
        if (upper == u'M') {
            const auto p = pointArg();
            if (!p)
                return std::nullopt;
            path.moveTo(*p);
            current = start = *p;
            command = relative ? u'l' : u'L'; // further pairs are lines
        } else if (upper == u'L') {
            const auto p = pointArg();
            if (!p)
                return std::nullopt;
            path.lineTo(*p);
            current = *p;
        } else if (upper == u'H' || upper == u'V') {
            const auto v = in.Number();
            if (!v)
                return std::nullopt;
            if (upper == u'H')
                current.setX(relative ? current.x() + *v : *v);
            else
                current.setY(relative ? current.y() + *v : *v);
            path.lineTo(current);
        } else if (upper == u'C' || upper == u'S') {
            std::optional<QPointF> c1;
            if (upper == u'C') {
                c1 = pointArg();
            } else {
                const QChar p = previous.toUpper();
                c1 = (p == u'C' || p == u'S') ? 2 * current - lastControl : current;
            }
            const auto c2 = c1 ? pointArg() : std::nullopt;
            const auto end = c2 ? pointArg() : std::nullopt;
            if (!end)
                return std::nullopt;
            path.cubicTo(*c1, *c2, *end);
            lastControl = *c2;
            current = *end;
        } else if (upper == u'Q' || upper == u'T') {
            std::optional<QPointF> c1;
            if (upper == u'Q') {
                c1 = pointArg();
            } else {
                const QChar p = previous.toUpper();
                c1 = (p == u'Q' || p == u'T') ? 2 * current - lastControl : current;
            }
            const auto end = c1 ? pointArg() : std::nullopt;
            if (!end)
                return std::nullopt;
            path.quadTo(*c1, *end);
            lastControl = *c1;
            current = *end;
        } else if (upper == u'A') {
            const auto rx = in.Number();
            const auto ry = rx ? in.Number() : std::nullopt;
            const auto rotation = ry ? in.Number() : std::nullopt;
            const auto large = rotation ? in.Flag() : std::nullopt;
            const auto sweep = large ? in.Flag() : std::nullopt;
            const auto end = sweep ? pointArg() : std::nullopt;
            if (!end)
                return std::nullopt;
            ArcTo(path, current, *rx, *ry, *rotation, *large, *sweep, *end);
            current = *end;
        } else {
            return std::nullopt;
        }
        previous = upper == u'M' ? QChar(u'M') : command;
    }
    return path;
}

} // namespace Ostrane::Controls
