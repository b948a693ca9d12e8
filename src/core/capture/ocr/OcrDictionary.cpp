#include "core/capture/ocr/OcrDictionary.h"

#include "base/logging/AppLogger.h"

#include <QFile>
#include <QStandardPaths>

#include <exception>

namespace Ostrane::Core::Capture {

namespace {

QString WithoutQuotes(const QString& value)
{
    if (value.size() > 1 && value.startsWith(u'\'') && value.endsWith(u'\''))
        return value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (value.size() > 1 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

QString WithoutLeadingSpace(const QString& line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    return line.mid(start);
}

} // namespace

QStringList OcrDictionary::LoadDictionary(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QStringList entries;
        for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (!line.isEmpty())
                entries.append(line);
        }
        if (!entries.isEmpty())
            return entries;
        AppLogger::Warn(QStringLiteral("字典文件为空，回退到 inference.yml 提取"));
    } else {
        AppLogger::Warn(QStringLiteral("字典文件不存在: ") + path + QStringLiteral("，尝试从 inference.yml 提取..."));
    }
    return ExtractDictFromInferenceYml();
}

QString OcrDictionary::LegacyInferenceYmlPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tamrix/ocr/inference.yml");
}

QStringList OcrDictionary::ExtractDictFromInferenceYml()
{
    QFile file(LegacyInferenceYmlPath());
    if (!file.exists()) {
        AppLogger::Error(QStringLiteral("无法找到 inference.yml"));
        return {};
    }
    QStringList entries;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        entries = ParseInferenceYml(QString::fromUtf8(file.readAll()));
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("从 inference.yml 提取字典失败"), error);
        return entries;
    }
    if (AppLogger::IsVerbose())
        AppLogger::Debug(QStringLiteral("从 inference.yml 提取了 %1 个字典字符").arg(entries.size()));
    return entries;
}

QStringList OcrDictionary::ParseInferenceYml(const QString& text)
{
    QStringList entries;
    bool inList = false;
    for (QString line : text.split(u'\n')) {
        while (line.endsWith(u'\r'))
            line.chop(1);
        line = WithoutLeadingSpace(line);
        if (line.startsWith(QStringLiteral("character_dict:"))) {
            inList = true;
        } else if (inList) {
            if (line.startsWith(QStringLiteral("- ")))
                entries.append(WithoutQuotes(line.mid(2)));
            else if (!line.isEmpty() && !line.startsWith(u'-'))
                break;
        }
    }
    return entries;
}

} // namespace Ostrane::Core::Capture
