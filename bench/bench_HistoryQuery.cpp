// The history search over 10,000 records of up to 1,000 characters: Parse
// plus Matches over every record, beside a plain case-insensitive scan of the
// same texts in the same run.
#include "core/history/CaptureHistoryItem.h"
#include "core/history/HistoryQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <vector>

using Ostrane::Core::CaptureHistoryItem;
using Ostrane::Core::CaptureHistorySource;
using Ostrane::Core::HistoryQuery;

namespace {

QString RandomText(QRandomGenerator& random)
{
    static const QString chinese = u"截图历史识别文字今天会议记录项目报告数据分析系统设置窗口贴图翻译"_qs;
    static const QString latin = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"_qs;
    const int length = static_cast<int>(random.bounded(50, 1001));
    const bool spaced = random.bounded(10) == 0;
    QString text;
    text.reserve(length * 2);
    while (text.size() < length) {
        const QString& pool = random.bounded(2) ? chinese : latin;
        const int word = static_cast<int>(random.bounded(1, 8));
        for (int i = 0; i < word; ++i) {
            text += pool.at(static_cast<qsizetype>(random.bounded(static_cast<quint32>(pool.size()))));
            if (spaced)
                text += u' ';
        }
        text += u' ';
    }
    return text.left(length);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QRandomGenerator random(42);
    const QDateTime now = QDateTime::currentDateTime();
    QList<CaptureHistoryItem> records;
    for (int i = 0; i < 10000; ++i) {
        const auto source = static_cast<CaptureHistorySource>(random.bounded(4));
        records.append(CaptureHistoryItem(QString::number(i),
                                          now.addSecs(-static_cast<qint64>(random.bounded(9000000))), 100, 100, source,
                                          {}, 1000, RandomText(random)));
    }
    QTextStream out(stdout);
    out << "records: " << records.size() << "\n";
    out << qSetFieldWidth(22) << Qt::left << "query" << qSetFieldWidth(0)
        << "  parse+match ms   scan ms   ratio  matched\n";
    const QList<QPair<QString, QString>> queries{
        {u"matching keyword"_qs, u"会议"_qs}, {u"keyword, no match"_qs, u"zzqqxx"_qs},
        {u"two keywords"_qs, u"abc 报告"_qs}, {u"time"_qs, u"3天内"_qs},
        {u"source"_qs, u"类型:贴图"_qs},
    };
    for (const auto& [label, text] : queries) {
        std::vector<double> ours;
        std::vector<double> scans;
        int matched = 0;
        for (int round = 0; round < 15; ++round) {
            QElapsedTimer timer;
            timer.start();
            const HistoryQuery query = HistoryQuery::Parse(text, now);
            matched = 0;
            for (const CaptureHistoryItem& record : records)
                matched += query.Matches(&record);
            ours.push_back(timer.nsecsElapsed() / 1e6);

            // The baseline: the first word looked for in every text.
            const QString word = text.section(u' ', 0, 0);
            timer.restart();
            int found = 0;
            for (const CaptureHistoryItem& record : records)
                found += record.SearchText().contains(word, Qt::CaseInsensitive);
            scans.push_back(timer.nsecsElapsed() / 1e6);
            Q_UNUSED(found);
        }
        const double a = Median(ours);
        const double b = Median(scans);
        out << qSetFieldWidth(22) << label << qSetFieldWidth(0) << "  " << QString::number(a, 'f', 2).rightJustified(13)
            << "  " << QString::number(b, 'f', 2).rightJustified(8) << "  "
            << QString::number(a / b, 'f', 2).rightJustified(6) << "  " << matched << "\n";
    }
    return 0;
}
