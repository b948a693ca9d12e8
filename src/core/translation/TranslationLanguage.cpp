#include "core/translation/TranslationLanguage.h"

namespace Ostrane::Core {

namespace {

struct LanguageRow
{
    QString Code;
    QString DisplayName;
    QString BaiduCode;
    QString YoudaoCode;
};

const QList<LanguageRow>& Rows()
{
    static const QList<LanguageRow> rows{
        {u"zh"_qs, u"简体中文"_qs, u"zh"_qs, u"zh-CHS"_qs}, {u"zh-CHT"_qs, u"繁体中文"_qs, u"cht"_qs, u"zh-CHT"_qs},
        {u"en"_qs, u"英语"_qs, u"en"_qs, u"en"_qs},         {u"ja"_qs, u"日语"_qs, u"jp"_qs, u"ja"_qs},
        {u"ko"_qs, u"韩语"_qs, u"kor"_qs, u"ko"_qs},        {u"fr"_qs, u"法语"_qs, u"fra"_qs, u"fr"_qs},
        {u"de"_qs, u"德语"_qs, u"de"_qs, u"de"_qs},         {u"es"_qs, u"西班牙语"_qs, u"spa"_qs, u"es"_qs},
        {u"pt"_qs, u"葡萄牙语"_qs, u"pt"_qs, u"pt"_qs},     {u"id"_qs, u"印尼语"_qs, u"id"_qs, u"id"_qs},
        {u"ms"_qs, u"马来语"_qs, u"may"_qs, u"ms"_qs},      {u"it"_qs, u"意大利语"_qs, u"it"_qs, u"it"_qs},
        {u"ru"_qs, u"俄语"_qs, u"ru"_qs, u"ru"_qs},         {u"th"_qs, u"泰语"_qs, u"th"_qs, u"th"_qs},
        {u"vi"_qs, u"越南语"_qs, u"vie"_qs, u"vi"_qs},      {u"ar"_qs, u"阿拉伯语"_qs, u"ara"_qs, u"ar"_qs},
        {u"tr"_qs, u"土耳其语"_qs, u"tr"_qs, u"tr"_qs},
    };
    return rows;
}

const LanguageRow* FindRow(const QString& code, Qt::CaseSensitivity sensitivity)
{
    for (const LanguageRow& row : Rows()) {
        if (row.Code.compare(code, sensitivity) == 0)
            return &row;
    }
    return nullptr;
}

const QString AutoCode = u"auto"_qs;
const QString AutoName = u"自动检测"_qs;

} // namespace

const QList<std::pair<QString, QString>>& TranslationLanguage::TargetLanguages()
{
    static const QList<std::pair<QString, QString>> languages = [] {
        QList<std::pair<QString, QString>> list;
        for (const LanguageRow& row : Rows())
            list.append({row.DisplayName, row.Code});
        return list;
    }();
    return languages;
}

const QList<std::pair<QString, QString>>& TranslationLanguage::SourceLanguages()
{
    static const QList<std::pair<QString, QString>> languages = [] {
        QList<std::pair<QString, QString>> list{{AutoName, AutoCode}};
        list.append(TargetLanguages());
        return list;
    }();
    return languages;
}

QString TranslationLanguage::GetBaiduCode(const QString& code)
{
    const LanguageRow* row = FindRow(code, Qt::CaseSensitive);
    return row ? row->BaiduCode : AutoCode;
}

QString TranslationLanguage::GetYoudaoCode(const QString& code)
{
    const LanguageRow* row = FindRow(code, Qt::CaseSensitive);
    return row ? row->YoudaoCode : AutoCode;
}

QString TranslationLanguage::GetInternalFromBaiduCode(const QString& code)
{
    for (const LanguageRow& row : Rows()) {
        if (row.BaiduCode == code)
            return row.Code;
    }
    return code;
}

QString TranslationLanguage::GetInternalFromYoudaoCode(const QString& code)
{
    for (const LanguageRow& row : Rows()) {
        if (row.YoudaoCode == code)
            return row.Code;
    }
    return code;
}

QString TranslationLanguage::ToInternalCode(const QString& code, TranslationProvider provider)
{
    if (code.trimmed().isEmpty())
        return code.isNull() ? QStringLiteral("") : code;
    const QString trimmed = code.trimmed();
    if (const LanguageRow* row = FindRow(trimmed, Qt::CaseInsensitive))
        return row->Code;
    QString mapped = trimmed;
    if (provider == TranslationProvider::Baidu)
        mapped = GetInternalFromBaiduCode(trimmed);
    else if (provider == TranslationProvider::Youdao)
        mapped = GetInternalFromYoudaoCode(trimmed);
    if (mapped != trimmed)
        return mapped;
    if (trimmed.indexOf(u'-', 1) > 0)
        return ToInternalCode(trimmed.left(trimmed.indexOf(u'-', 1)), provider);
    return trimmed;
}

QString TranslationLanguage::GetDisplayName(const QString& code)
{
    if (code.isEmpty() || code == AutoCode)
        return AutoName;
    const LanguageRow* row = FindRow(code, Qt::CaseSensitive);
    return row ? row->DisplayName : code;
}

QString TranslationLanguage::GetDetectedLanguageDisplayName(const QString& code)
{
    if (code.trimmed().isEmpty())
        return AutoName;
    const QString trimmed = code.trimmed();
    if (const LanguageRow* row = FindRow(trimmed, Qt::CaseInsensitive))
        return row->DisplayName;
    if (const QString baidu = GetInternalFromBaiduCode(trimmed); baidu != trimmed)
        return GetDisplayName(baidu);
    if (const QString youdao = GetInternalFromYoudaoCode(trimmed); youdao != trimmed)
        return GetDisplayName(youdao);
    if (const qsizetype dash = trimmed.indexOf(u'-'); dash >= 0)
        return GetDisplayName(trimmed.left(dash));
    return trimmed;
}

} // namespace Ostrane::Core
