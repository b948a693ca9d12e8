// The provider dialog's model-list rules without the dialog: the rows a
// configuration loads, the merge of a fetched list with its smart
// pre-check, the filter and its counts, the bulk ticks, the default model
// and what a save writes.

#include "core/ai/AiProviderEditor.h"
#include "core/ai/AiVisionService.h"

#include <QSignalSpy>
#include <QTest>

using Ostrane::Core::AiApiConfig;
using Ostrane::Core::AiConnectionTestResult;
using Ostrane::Core::AiDefaultBaseUrls;
using Ostrane::Core::AiModelItem;
using Ostrane::Core::AiProviderEditor;
using Ostrane::Core::AiProviderForm;

namespace {

// "id" unchecked, "+id" checked, "*id" checked default, "!id" unchecked default.
QStringList Describe(const AiProviderEditor& editor)
{
    QStringList out;
    for (const AiProviderEditor::Row& row : editor.Rows()) {
        QString mark = row.IsDefault ? (row.IsChecked ? u"*"_qs : u"!"_qs) : (row.IsChecked ? u"+"_qs : u""_qs);
        out << mark + row.ModelId;
    }
    return out;
}

AiConnectionTestResult Models(const QStringList& ids, qint64 latency = 12)
{
    AiConnectionTestResult result;
    result.IsSuccess = true;
    result.LatencyMs = latency;
    result.Message = u"连接成功 (耗时 12ms)，获取到 %1 个模型"_qs.arg(ids.size());
    for (const QString& id : ids) {
        AiModelItem item;
        item.Id = id;
        result.Models << item;
    }
    return result;
}

AiApiConfig Config(const QStringList& cached, const QStringList& custom, const QString& defaultModel)
{
    AiApiConfig config;
    config.CachedModels = cached;
    config.CustomModels = custom;
    config.DefaultModel = defaultModel;
    return config;
}

// Nine text models and one vision model, for the smart pre-check.
QStringList NineWithVision()
{
    return {u"text-1"_qs, u"text-2"_qs, u"gpt-4o-mini"_qs, u"text-3"_qs, u"text-4"_qs,
            u"text-5"_qs, u"text-6"_qs, u"text-7"_qs,      u"text-8"_qs};
}

int IndexOf(const AiProviderEditor& editor, const QString& id)
{
    for (int i = 0; i < editor.Rows().size(); ++i) {
        if (editor.Rows()[i].ModelId == id)
            return i;
    }
    return -1;
}

} // namespace

class tst_AiProviderEditor : public QObject
{
    Q_OBJECT

private slots:
    void visionKeywords_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("vision");
        QTest::newRow("4o") << u"gpt-4o"_qs << true;
        QTest::newRow("upper case VL") << u"Qwen2-VL-72B"_qs << true;
        QTest::newRow("sonnet") << u"claude-3-sonnet-20240229"_qs << true;
        QTest::newRow("claude-3-5 haiku") << u"claude-3-5-haiku"_qs << true;
        QTest::newRow("gemini-2") << u"Gemini-2.0-flash"_qs << true;
        QTest::newRow("4.5") << u"gpt-4.5-preview"_qs << true;
        QTest::newRow("plain text model") << u"deepseek-chat"_qs << false;
        QTest::newRow("gpt-4 turbo") << u"gpt-4-turbo"_qs << false;
        QTest::newRow("claude-3 haiku") << u"claude-3-haiku"_qs << false;
        QTest::newRow("gemini-pro") << u"gemini-pro"_qs << false;
    }

    void visionKeywords()
    {
        QFETCH(QString, id);
        QFETCH(bool, vision);
        QCOMPARE(AiProviderEditor::VisionKeywords().size(), 18);
        QCOMPARE(AiProviderEditor::IsVisionModel(id), vision);
    }

    void load_data()
    {
        QTest::addColumn<QStringList>("cached");
        QTest::addColumn<QStringList>("custom");
        QTest::addColumn<QString>("defaultModel");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("enabled models without cache, all checked")
            << QStringList() << QStringList{u"a"_qs, u"b"_qs} << u""_qs << QStringList{u"+a"_qs, u"+b"_qs};
        QTest::newRow("cache with the enabled ones checked")
            << QStringList{u"a"_qs, u"b"_qs, u"c"_qs} << QStringList{u"B"_qs} << u""_qs
            << QStringList{u"a"_qs, u"+b"_qs, u"c"_qs};
        QTest::newRow("unlisted default first, checked and marked")
            << QStringList{u"a"_qs, u"b"_qs} << QStringList() << u" my-model "_qs
            << QStringList{u"*my-model"_qs, u"a"_qs, u"b"_qs};
        QTest::newRow("listed default in place, any case") << QStringList{u"a"_qs, u"GPT-4o"_qs} << QStringList()
                                                           << u"gpt-4o"_qs << QStringList{u"a"_qs, u"*GPT-4o"_qs};
        QTest::newRow("blanks and exact duplicates dropped")
            << QStringList{u"a"_qs, u" "_qs, u"a"_qs, u"A"_qs} << QStringList() << u""_qs
            << QStringList{u"a"_qs, u"A"_qs};
        QTest::newRow("nothing at all") << QStringList() << QStringList() << u""_qs << QStringList();
    }

    void load()
    {
        QFETCH(QStringList, cached);
        QFETCH(QStringList, custom);
        QFETCH(QString, defaultModel);
        QFETCH(QStringList, rows);
        AiProviderEditor editor;
        editor.Load(Config(cached, custom, defaultModel));
        QCOMPARE(Describe(editor), rows);
        QCOMPARE(editor.DefaultText(), defaultModel);
        QCOMPARE(editor.Visible().size(), rows.size());
        QVERIFY(!editor.ShowsEmptyText());
    }

    void fetchMerge_data()
    {
        QTest::addColumn<QStringList>("custom");
        QTest::addColumn<QString>("defaultModel");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("defaultAfter");
        QTest::addColumn<QString>("status");

        const QString loaded = u"成功：连接成功 (耗时 12ms)，获取到 %1 个模型（共拉取 %2 个模型，已载入勾选列表）"_qs;
        QTest::newRow("8 models, no choice yet: all checked, first is default")
            << QStringList() << u""_qs
            << QStringList{u"m1"_qs, u"m2"_qs, u"m3"_qs, u"m4"_qs, u"m5"_qs, u"m6"_qs, u"m7"_qs, u"m8"_qs}
            << QStringList{u"*m1"_qs, u"+m2"_qs, u"+m3"_qs, u"+m4"_qs, u"+m5"_qs, u"+m6"_qs, u"+m7"_qs, u"+m8"_qs}
            << u"m1"_qs << loaded.arg(8).arg(8);
        QTest::newRow("9 models, no choice yet: vision ones, first checked is default")
            << QStringList() << u""_qs << NineWithVision()
            << QStringList{u"text-1"_qs, u"text-2"_qs, u"*gpt-4o-mini"_qs, u"text-3"_qs, u"text-4"_qs,
                           u"text-5"_qs, u"text-6"_qs, u"text-7"_qs,       u"text-8"_qs}
            << u"gpt-4o-mini"_qs
            << u"成功：连接成功 (耗时 12ms)，获取到 9 个模型（共拉取 9 个模型，已智能为您预勾选 1 个视觉模型，可按需勾选或过滤）"_qs;
        QTest::newRow("9 models, the default alone counts as no choice")
            << QStringList{u"text-5"_qs} << u"TEXT-5"_qs << NineWithVision()
            << QStringList{u"text-1"_qs,  u"text-2"_qs, u"+gpt-4o-mini"_qs, u"text-3"_qs, u"text-4"_qs,
                           u"*text-5"_qs, u"text-6"_qs, u"text-7"_qs,       u"text-8"_qs}
            << u"TEXT-5"_qs
            << u"成功：连接成功 (耗时 12ms)，获取到 9 个模型（共拉取 9 个模型，已智能为您预勾选 2 个视觉模型，可按需勾选或过滤）"_qs;
        QTest::newRow("9 models without any vision: the first row still becomes default")
            << QStringList() << u""_qs
            << QStringList{u"t1"_qs, u"t2"_qs, u"t3"_qs, u"t4"_qs, u"t5"_qs, u"t6"_qs, u"t7"_qs, u"t8"_qs, u"t9"_qs}
            << QStringList{u"*t1"_qs, u"t2"_qs, u"t3"_qs, u"t4"_qs, u"t5"_qs, u"t6"_qs, u"t7"_qs, u"t8"_qs, u"t9"_qs}
            << u"t1"_qs
            << u"成功：连接成功 (耗时 12ms)，获取到 9 个模型（共拉取 9 个模型，已智能为您预勾选 1 个视觉模型，可按需勾选或过滤）"_qs;
        QTest::newRow("two checked: kept in any case, gone ones dropped")
            << QStringList{u"Old-A"_qs, u"gone"_qs} << u""_qs << QStringList{u"new"_qs, u"old-a"_qs, u"gpt-4o"_qs}
            << QStringList{u"new"_qs, u"*old-a"_qs, u"gpt-4o"_qs} << u"old-a"_qs << loaded.arg(3).arg(3);
        QTest::newRow("blank and duplicate ids dropped")
            << QStringList() << u""_qs << QStringList{u"a"_qs, u""_qs, u" "_qs, u"a"_qs, u"b"_qs}
            << QStringList{u"*a"_qs, u"+b"_qs} << u"a"_qs << loaded.arg(5).arg(2);
    }

    void fetchMerge()
    {
        QFETCH(QStringList, custom);
        QFETCH(QString, defaultModel);
        QFETCH(QStringList, fetched);
        QFETCH(QStringList, rows);
        QFETCH(QString, defaultAfter);
        QFETCH(QString, status);
        AiProviderEditor editor;
        editor.Load(Config(custom, custom, defaultModel));
        QSignalSpy written(&editor, &AiProviderEditor::DefaultWritten);
        QCOMPARE(editor.ApplyResult(Models(fetched), true), status);
        QCOMPARE(Describe(editor), rows);
        QCOMPARE(editor.DefaultText(), defaultAfter);
        QCOMPARE(written.size(), defaultModel.trimmed().isEmpty() ? 1 : 0);
    }

    void resultTexts_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("rows");
        const QStringList kept{u"*keep"_qs, u"+other"_qs};
        QTest::newRow("test with models rebuilds") << true << QStringList{u"a"_qs, u"keep"_qs, u"b"_qs} << false
                                                   << u"成功：连接成功（耗时 12ms），地址与密钥可用，共 3 个模型"_qs
                                                   << QStringList{u"a"_qs, u"*keep"_qs, u"b"_qs};
        QTest::newRow("test without models keeps the list")
            << true << QStringList() << false << u"成功：连接成功（耗时 12ms），地址与密钥可用"_qs << kept;
        QTest::newRow("fetch without models keeps the list")
            << true << QStringList() << true << u"成功：连接成功 (耗时 12ms)，获取到 0 个模型，但上游未返回任何模型"_qs
            << kept;
        QTest::newRow("failure keeps the list")
            << false << QStringList{u"x"_qs} << true << u"失败：连接成功 (耗时 12ms)，获取到 1 个模型"_qs << kept;
    }

    void resultTexts()
    {
        QFETCH(bool, success);
        QFETCH(QStringList, models);
        QFETCH(bool, fetch);
        QFETCH(QString, status);
        QFETCH(QStringList, rows);
        AiProviderEditor editor;
        editor.Load(Config({u"keep"_qs, u"other"_qs}, {u"other"_qs}, u"keep"_qs));
        AiConnectionTestResult result = Models(models);
        result.IsSuccess = success;
        QCOMPARE(editor.ApplyResult(result, fetch), status);
        QCOMPARE(Describe(editor), rows);
    }

    void filterCounts_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<bool>("emptyText");
        QTest::addColumn<QString>("stats");
        QTest::newRow("no filter") << u""_qs << QStringList{u"gpt-4o"_qs, u"GPT-4"_qs, u"claude-3-5-sonnet"_qs} << false
                                   << u"已启用 2 / 3 个模型（仅勾选的模型会展示在识图对话下拉框中）"_qs;
        QTest::newRow("blank filter is none")
            << u"  "_qs << QStringList{u"gpt-4o"_qs, u"GPT-4"_qs, u"claude-3-5-sonnet"_qs} << false
            << u"已启用 2 / 3 个模型（仅勾选的模型会展示在识图对话下拉框中）"_qs;
        QTest::newRow("contains, any case") << u" gpt "_qs << QStringList{u"gpt-4o"_qs, u"GPT-4"_qs} << false
                                            << u"当前筛选出 2 个模型（其中已启用 1 个）| 全量已启用 2 / 3 个"_qs;
        QTest::newRow("no match") << u"llama"_qs << QStringList() << true
                                  << u"当前筛选出 0 个模型（其中已启用 0 个）| 全量已启用 2 / 3 个"_qs;
    }

    void filterCounts()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, visible);
        QFETCH(bool, emptyText);
        QFETCH(QString, stats);
        AiProviderEditor editor;
        editor.Load(Config({u"gpt-4o"_qs, u"GPT-4"_qs, u"claude-3-5-sonnet"_qs},
                           {u"gpt-4o"_qs, u"claude-3-5-sonnet"_qs}, u""_qs));
        editor.SetFilter(filter);
        QStringList shown;
        for (int i : editor.Visible())
            shown << editor.Rows()[i].ModelId;
        QCOMPARE(shown, visible);
        QCOMPARE(editor.ShowsEmptyText(), emptyText);
        QCOMPARE(editor.StatsText(), stats);
    }

    void emptyListShowsNoEmptyText()
    {
        AiProviderEditor editor;
        editor.Load(Config({}, {}, u""_qs));
        editor.SetFilter(u"x"_qs);
        QVERIFY(!editor.ShowsEmptyText());
    }

    void bulk_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("rows");
        // Rows: gpt-4o (checked), gpt-4 (default), deepseek-chat, qwen-vl; filter "gpt" or "" (vision).
        QTest::newRow("select all touches the shown rows")
            << u"all"_qs << QStringList{u"+gpt-4o"_qs, u"*gpt-4"_qs, u"+deepseek-chat"_qs, u"qwen-vl"_qs};
        QTest::newRow("clear keeps the default and hidden rows")
            << u"clear"_qs << QStringList{u"gpt-4o"_qs, u"*gpt-4"_qs, u"+deepseek-chat"_qs, u"qwen-vl"_qs};
        QTest::newRow("vision works on all rows")
            << u"vision"_qs << QStringList{u"+gpt-4o"_qs, u"*gpt-4"_qs, u"deepseek-chat"_qs, u"+qwen-vl"_qs};
    }

    void bulk()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, rows);
        AiProviderEditor editor;
        editor.Load(Config({u"gpt-4o"_qs, u"gpt-4"_qs, u"deepseek-chat"_qs, u"qwen-vl"_qs},
                           {u"gpt-4o"_qs, u"deepseek-chat"_qs}, u"gpt-4"_qs));
        editor.SetFilter(u"GPT"_qs);
        if (operation == u"all"_qs) {
            editor.SelectAllVisible();
        } else if (operation == u"clear"_qs) {
            editor.SelectAllVisible();
            editor.ClearVisible();
        } else {
            QCOMPARE(editor.CheckVisionModels(), u"视觉推荐：已为您筛选勾选 3 个识别到的视觉/多模态模型。"_qs);
        }
        QCOMPARE(Describe(editor), rows);
    }

    void defaultModel_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("defaultText");
        QTest::newRow("set as default ticks it, the old keeps its tick")
            << u"set"_qs << u"b"_qs << QStringList{u"+a"_qs, u"*b"_qs, u"c"_qs} << u"b"_qs;
        QTest::newRow("blank set does nothing")
            << u"set"_qs << u" "_qs << QStringList{u"*a"_qs, u"b"_qs, u"c"_qs} << u"a"_qs;
        QTest::newRow("typing a row's id in any case marks and ticks it")
            << u"type"_qs << u" C "_qs << QStringList{u"+a"_qs, u"b"_qs, u"*c"_qs} << u" C "_qs;
        QTest::newRow("typing an unlisted model adds no row")
            << u"type"_qs << u"zzz"_qs << QStringList{u"+a"_qs, u"b"_qs, u"c"_qs} << u"zzz"_qs;
        QTest::newRow("clearing the box leaves the ticks")
            << u"type"_qs << u""_qs << QStringList{u"+a"_qs, u"b"_qs, u"c"_qs} << u""_qs;
    }

    void defaultModel()
    {
        QFETCH(QString, action);
        QFETCH(QString, value);
        QFETCH(QStringList, rows);
        QFETCH(QString, defaultText);
        AiProviderEditor editor;
        editor.Load(Config({u"a"_qs, u"b"_qs, u"c"_qs}, {}, u"a"_qs));
        QSignalSpy written(&editor, &AiProviderEditor::DefaultWritten);
        if (action == u"set"_qs)
            editor.SetAsDefault(value);
        else
            editor.TypeDefault(value);
        QCOMPARE(Describe(editor), rows);
        QCOMPARE(editor.DefaultText(), defaultText);
        QCOMPARE(written.size(), action == u"set"_qs && !value.trimmed().isEmpty() ? 1 : 0);
    }

    void setAsDefaultRetickesAnUncheckedDefault()
    {
        AiProviderEditor editor;
        editor.Load(Config({u"a"_qs, u"b"_qs}, {}, u"a"_qs));
        editor.SetChecked(IndexOf(editor, u"a"_qs), false);
        QCOMPARE(Describe(editor), (QStringList{u"!a"_qs, u"b"_qs}));
        editor.SetAsDefault(u"a"_qs);
        QCOMPARE(Describe(editor), (QStringList{u"*a"_qs, u"b"_qs}));
    }

    void save_data()
    {
        QTest::addColumn<QStringList>("cached");
        QTest::addColumn<QStringList>("custom");
        QTest::addColumn<QString>("typedDefault");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("savedCache");
        QTest::newRow("blank name, no rows, typed default")
            << QStringList() << QStringList() << u" typed "_qs << u"  "_qs << u"API 服务商"_qs
            << QStringList{u"typed"_qs} << QStringList{u"typed"_qs};
        QTest::newRow("default missing from the checks goes first")
            << QStringList{u"a"_qs, u"b"_qs, u"c"_qs} << QStringList{u"c"_qs, u"a"_qs} << u"zzz"_qs << u" 我的 "_qs
            << u"我的"_qs << QStringList{u"zzz"_qs, u"a"_qs, u"c"_qs} << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
        QTest::newRow("checked default stays in list order")
            << QStringList{u"a"_qs, u"b"_qs} << QStringList{u"a"_qs} << u"B"_qs << u"x"_qs << u"x"_qs
            << QStringList{u"a"_qs, u"b"_qs} << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("nothing checked, nothing typed") << QStringList{u"a"_qs} << QStringList() << u""_qs << u"x"_qs
                                                        << u"x"_qs << QStringList() << QStringList{u"a"_qs};
    }

    void save()
    {
        QFETCH(QStringList, cached);
        QFETCH(QStringList, custom);
        QFETCH(QString, typedDefault);
        QFETCH(QString, name);
        QFETCH(QString, savedName);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, savedCache);
        AiApiConfig config = Config(cached, custom, u""_qs);
        config.TimeoutSeconds = 90;
        const QString id = config.Id;
        AiProviderEditor editor;
        editor.Load(config);
        editor.TypeDefault(typedDefault);
        AiProviderForm form{name, false, true, u" https://example.test/v1 "_qs, u" sk-1 "_qs};
        editor.Save(form, config);
        QCOMPARE(config.Id, id);
        QCOMPARE(config.TimeoutSeconds, 90);
        QCOMPARE(config.Name, savedName);
        QVERIFY(!config.IsEnabled);
        QCOMPARE(config.Protocol, u"Anthropic"_qs);
        QCOMPARE(config.BaseUrl, u"https://example.test/v1"_qs);
        QCOMPARE(config.ApiKey, u"sk-1"_qs);
        QCOMPARE(config.DefaultModel, typedDefault.trimmed());
        QCOMPARE(config.CustomModels, enabled);
        QCOMPARE(config.CachedModels, savedCache);
    }

    void protocolSwitch_data()
    {
        const AiDefaultBaseUrls defaults;
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("toMessages");
        QTest::addColumn<QString>("result");
        QTest::newRow("chat default to messages") << defaults.ChatCompletions << true << defaults.Messages;
        QTest::newRow("blank to messages") << u"  "_qs << true << defaults.Messages;
        QTest::newRow("messages default back") << defaults.Messages << false << defaults.ChatCompletions;
        QTest::newRow("blank back") << u""_qs << false << defaults.ChatCompletions;
        QTest::newRow("own address kept") << u"https://my.proxy/v1"_qs << true << QString();
        QTest::newRow("same protocol's default kept") << defaults.Messages << true << QString();
        QTest::newRow("case differs: kept") << defaults.ChatCompletions.toUpper() << true << QString();
    }

    void protocolSwitch()
    {
        QFETCH(QString, box);
        QFETCH(bool, toMessages);
        QFETCH(QString, result);
        QCOMPARE(AiProviderEditor::SwitchedBaseUrl(box, toMessages).value_or(QString()), result);
    }
};

QTEST_GUILESS_MAIN(tst_AiProviderEditor)
#include "tst_AiProviderEditor.moc"
