// How well a stitched image matches the page it was taken from:
//   longscroll_accuracy OUT TRUTH [--axis v|h] [--ignore X,Y,W,H]...
// prints the rows exact at their place, the mean absolute difference and a
// walk over the rows by their hash (breaks, missing, duplicated), then the
// summary line "exact=P% missing=M duplicated=D".
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QTransform>

#include <cstdio>
#include <cstdlib>

namespace {

void Print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

QByteArray RowHash(const QImage& image, int y, const QList<QRect>& ignored)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
        bool skip = false;
        for (const QRect& rect : ignored)
            skip = skip || rect.contains(x, y);
        const quint32 pixel = skip ? 0u : row[x] & 0x00FFFFFFu;
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&pixel), sizeof pixel));
    }
    return hash.result();
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption ignore(QStringLiteral("ignore"),
                                    QStringLiteral("a rectangle X,Y,W,H of the output to leave out"),
                                    QStringLiteral("rect"));
    parser.addOption(ignore);
    // Sideways pages are walked by their columns.
    const QCommandLineOption axis(QStringLiteral("axis"), QStringLiteral("v (rows) or h (columns)"),
                                  QStringLiteral("axis"), QStringLiteral("v"));
    parser.addOption(axis);
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("the stitched image"));
    parser.addPositionalArgument(QStringLiteral("truth"), QStringLiteral("the page"));
    parser.process(app);
    if (parser.positionalArguments().size() != 2) {
        parser.showHelp(2);
    }
    QImage out = QImage(parser.positionalArguments()[0]).convertToFormat(QImage::Format_RGB32);
    QImage truth = QImage(parser.positionalArguments()[1]).convertToFormat(QImage::Format_RGB32);
    if (parser.value(axis) == u"h") {
        const QTransform turn = QTransform().rotate(90);
        out = out.transformed(turn);
        truth = truth.transformed(turn);
    }
    if (out.isNull() || truth.isNull()) {
        Print(QStringLiteral("ERROR cannot read the images"));
        return 2;
    }
    QList<QRect> ignored;
    for (const QString& text : parser.values(ignore)) {
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() == 4)
            ignored.append(QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()));
    }

    int exact = 0;
    qint64 difference = 0;
    qint64 compared = 0;
    const int rows = std::min(out.height(), truth.height());
    const int width = std::min(out.width(), truth.width());
    for (int y = 0; y < rows; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(out.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(truth.constScanLine(y));
        bool same = out.width() == truth.width();
        for (int x = 0; x < width; ++x) {
            bool skip = false;
            for (const QRect& rect : ignored)
                skip = skip || rect.contains(x, y);
            if (skip)
                continue;
            for (int shift = 0; shift < 24; shift += 8) {
                const int delta =
                    std::abs(static_cast<int>((a[x] >> shift) & 0xFF) - static_cast<int>((b[x] >> shift) & 0xFF));
                difference += delta;
                same = same && delta == 0;
            }
            compared += 3;
        }
        exact += same ? 1 : 0;
    }
    Print(QStringLiteral("rowsExact=%1 of %2").arg(exact).arg(truth.height()));
    Print(QStringLiteral("meanAbsDiff=%1")
              .arg(compared > 0 ? static_cast<double>(difference) / compared : 0.0, 0, 'f', 3));

    QHash<QByteArray, int> truthRows;
    for (int y = 0; y < truth.height(); ++y)
        truthRows.insert(RowHash(truth, y, ignored), y);
    QList<int> seen(truth.height(), 0);
    int breaks = 0;
    int previous = -2;
    int unknown = 0;
    for (int y = 0; y < out.height(); ++y) {
        const auto found = truthRows.constFind(RowHash(out, y, ignored));
        if (found == truthRows.constEnd()) {
            ++unknown;
            previous = -2;
            continue;
        }
        if (previous != -2 && *found != previous + 1)
            ++breaks;
        ++seen[*found];
        previous = *found;
    }
    int missing = 0;
    int duplicated = 0;
    for (int count : seen) {
        missing += count == 0 ? 1 : 0;
        duplicated += count > 1 ? count - 1 : 0;
    }
    Print(QStringLiteral("walk breaks=%1 missing=%2 duplicated=%3 unknown=%4")
              .arg(breaks)
              .arg(missing)
              .arg(duplicated)
              .arg(unknown));
    // The summary: rows exact at their place, and rows of the page missing or repeated.
    const double share = truth.height() > 0 ? 100.0 * exact / truth.height() : 0.0;
    Print(QStringLiteral("exact=%1% missing=%2 duplicated=%3").arg(share, 0, 'f', 2).arg(missing).arg(duplicated));
    return 0;
}
