#include "core/actions/ActionStepCatalog.h"
#include "core/scripting/ScriptExecutor.h"
#include "core/settings/AppSettings.h"

#include <QTest>

using Ostrane::Core::ActionDefinition;
using Ostrane::Core::ActionStepCatalog;
using Ostrane::Core::ActionStepChoice;
using Ostrane::Core::AppSettings;
using Ostrane::Core::Scripting::ScriptCommand;

namespace {

QStringList Calls(const QList<ScriptCommand>& commands)
{
    QStringList calls;
    for (const ScriptCommand& command : commands)
        calls.append(command.Method() + u'(' + command.Arguments().join(u',') + u')');
    return calls;
}

void UseSettings(const QString& translateMode, const QString& mattingDestination)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    settings->TranslateMode = translateMode;
    settings->MattingResultDestination = mattingDestination;
}

} // namespace

class tst_ActionStepCatalog : public QObject
{
    Q_OBJECT

private slots:
    void tables();
    void singleCaptureReadsAsTwoSteps();
    void summary_data();
    void summary();
    void generatedNamesCount();
    void explicitLaterNamesAreReserved();
    void convertLegacy_data();
    void convertLegacy();
    void stepWithoutInputIsWrittenEmpty();
    void executionScript_data();
    void executionScript();
};

void tst_ActionStepCatalog::tables()
{
    QCOMPARE(ActionStepCatalog::DirectOperations().size(), 7);
    QCOMPARE(ActionStepCatalog::Modules().size(), 7);
    // Every option's script parses into its one command.
    for (const auto* table : {&ActionStepCatalog::DirectOperations(), &ActionStepCatalog::Modules()}) {
        for (const auto& operation : *table) {
            for (const auto& option : operation.Options)
                QVERIFY2(!ActionStepCatalog::Command(option).Method().isEmpty(), qPrintable(option.Script));
        }
    }
    const auto& stickers = ActionStepCatalog::Modules().last();
    QCOMPARE(stickers.Options[1].Label, u"显示／隐藏"_qs);
    QCOMPARE(stickers.Options[1].Script, u"Tamrix.toggleAllStickers();"_qs);
    QCOMPARE(ActionStepCatalog::Default().ResultName, std::optional<QString>(u"原图"_qs));
}

void tst_ActionStepCatalog::singleCaptureReadsAsTwoSteps()
{
    QList<ActionStepChoice> steps;
    QVERIFY(ActionStepCatalog::TryRead(u"Tamrix.screenShot('Copy');"_qs, steps));
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps[0].Operation.Name, u"获取内容"_qs);
    QCOMPARE(steps[0].ResultName, std::optional<QString>(u"原图"_qs));
    QCOMPARE(steps[1].Option.Label, u"复制到剪贴板"_qs);
    QCOMPARE(steps[1].InputName, std::optional<QString>(u"原图"_qs));
    QCOMPARE(ActionStepCatalog::BuildScript(steps), u"Tamrix.captureImage('原图');\r\nTamrix.copyResult('原图');"_qs);
}

void tst_ActionStepCatalog::summary_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("summary");
    QTest::newRow("capture and copy") << u"Tamrix.screenShot('Copy');"_qs
                                      << u"获取内容 · 截图选区 ⇒ 原图 → 输出结果 · 复制到剪贴板（原图）"_qs;
    QTest::newRow("pin from clipboard") << u"Tamrix.pinFromClipboard();"_qs << u"贴图 · 将剪贴板贴在屏幕上"_qs;
    QTest::newRow("two captures") << u"Tamrix.screenShot('Copy');\nTamrix.screenShot('Pin');"_qs
                                  << u"截图 · 复制到剪贴板 → 截图 · 贴在屏幕上"_qs;
    QTest::newRow("record") << u"Tamrix.screenRecord();"_qs << u"录屏 · 先确认录制选项"_qs;
    QTest::newRow("quick record") << u"Tamrix.quickRecord();"_qs << u"录屏 · 框选后立即录制"_qs;
    QTest::newRow("annotation editor") << u"Tamrix.screenShot();"_qs << u"截图 · 打开标注工具"_qs;
    QTest::newRow("unreadable") << u"Tamrix.nothing("_qs << u"高级指令"_qs;
    QTest::newRow("direct region") << u"Tamrix.directScreenShot(0,0,10,10);"_qs << u"高级指令"_qs;
}

void tst_ActionStepCatalog::summary()
{
    QFETCH(QString, script);
    QFETCH(QString, summary);
    QCOMPARE(ActionStepCatalog::Summary(script), summary);
}

void tst_ActionStepCatalog::generatedNamesCount()
{
    const auto& source = ActionStepCatalog::Modules().first();
    QList<ActionStepChoice> steps;
    steps.append(ActionStepCatalog::Create(source, source.Options.first(), steps, 0, std::nullopt));
    steps.append(ActionStepCatalog::Create(source, source.Options.first(), steps, 1, std::nullopt));
    QCOMPARE(steps[0].ResultName, std::optional<QString>(u"原图"_qs));
    QCOMPARE(steps[1].ResultName, std::optional<QString>(u"原图2"_qs));

    // An output takes the latest fitting result unless one is preferred.
    const auto& output = ActionStepCatalog::Modules()[4];
    QCOMPARE(ActionStepCatalog::Create(output, output.Options.first(), steps, 2, std::nullopt).InputName,
             std::optional<QString>(u"原图2"_qs));
    QCOMPARE(ActionStepCatalog::Create(output, output.Options.first(), steps, 2, u"原图"_qs).InputName,
             std::optional<QString>(u"原图"_qs));
    const auto references = ActionStepCatalog::ResultsBefore(steps, 2);
    QCOMPARE(references.size(), 2);
    QCOMPARE(references[1].Label(), u"2. 原图2 · 图片"_qs);
    // Recognition needs an image; nothing before the first step offers one.
    const auto& recognise = ActionStepCatalog::Modules()[1].Options.first();
    QVERIFY(!ActionStepCatalog::OptionAvailable(recognise, {}));
    QVERIFY(ActionStepCatalog::OptionAvailable(recognise, references));
}

void tst_ActionStepCatalog::explicitLaterNamesAreReserved()
{
    QList<ActionStepChoice> steps;
    QVERIFY(ActionStepCatalog::TryRead(u"Tamrix.captureImage();\nTamrix.captureImage('原图');\n"
                                       u"Tamrix.copyResult('原图');"_qs,
                                       steps));
    QCOMPARE(steps.size(), 3);
    QCOMPARE(steps[0].ResultName, std::optional<QString>(u"原图2"_qs));
    QCOMPARE(steps[1].ResultName, std::optional<QString>(u"原图"_qs));
}

void tst_ActionStepCatalog::convertLegacy_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("translateMode");
    QTest::addColumn<QString>("matting");
    QTest::addColumn<QStringList>("converted");
    const QString text = u"ImageToText"_qs;
    const QString both = u"ClipboardAndSticker"_qs;
    QTest::newRow("copy") << u"Tamrix.screenShot('Copy');"_qs << text << both
                          << QStringList{u"captureimage()"_qs, u"copyresult()"_qs};
    QTest::newRow("ocr toast") << u"Tamrix.screenShot('OcrToast');"_qs << text << both
                               << QStringList{u"captureimage()"_qs, u"recognizeresult()"_qs, u"copyresult()"_qs};
    QTest::newRow("vision prompt") << u"Tamrix.screenShot('VisionPrompt');"_qs << text << both
                                   << QStringList{u"captureimage()"_qs, u"visionresult(Prompt)"_qs};
    QTest::newRow("translate as text") << u"Tamrix.translate();"_qs << text << both
                                       << QStringList{u"captureimage()"_qs, u"translateresult(Text)"_qs,
                                                      u"showresult()"_qs};
    QTest::newRow("translate as image") << u"Tamrix.translate('Screen');"_qs << u"imagetoimage"_qs << both
                                        << QStringList{u"captureimage()"_qs, u"translateresult(Image)"_qs,
                                                       u"pinresult()"_qs};
    QTest::newRow("translate clipboard") << u"Tamrix.translate('Clipboard');"_qs << text << both
                                         << QStringList{u"readclipboard(Text)"_qs, u"translateresult(Text)"_qs,
                                                        u"showresult()"_qs};
    QTest::newRow("silent translation") << u"Tamrix.translate('Silent');"_qs << text << both
                                        << QStringList{u"captureimage()"_qs, u"translateresult(Text)"_qs,
                                                       u"copyresult()"_qs};
    QTest::newRow("matting, both") << u"Tamrix.screenShot('MattingPortrait');"_qs << text << both
                                   << QStringList{u"captureimage()"_qs, u"mattingresult(Portrait)"_qs,
                                                  u"copyresult()"_qs, u"pinresult()"_qs};
    QTest::newRow("matting, sticker") << u"Tamrix.matting('General');"_qs << text << u"sticker"_qs
                                      << QStringList{u"captureimage()"_qs, u"mattingresult(General)"_qs,
                                                     u"pinresult()"_qs};
    QTest::newRow("matting, clipboard") << u"Tamrix.screenShot('Matting');"_qs << text << u"Clipboard"_qs
                                        << QStringList{u"captureimage()"_qs, u"mattingresult(Default)"_qs,
                                                       u"copyresult()"_qs};
    QTest::newRow("capture then pin the clipboard")
        << u"Tamrix.screenShot('Copy');\nTamrix.pinFromClipboard();"_qs << text << both
        << QStringList{u"captureimage()"_qs, u"copyresult()"_qs, u"pinresult()"_qs};
    QTest::newRow("sticker commands stay")
        << u"Tamrix.destroyAllPin();"_qs << text << both << QStringList{u"destroyallpin()"_qs};
    QTest::newRow("second capture fails")
        << u"Tamrix.screenShot('Copy');\nTamrix.screenShot('Pin');"_qs << text << both << QStringList();
    QTest::newRow("pin without content fails") << u"Tamrix.pinFromClipboard();"_qs << text << both << QStringList();
    QTest::newRow("annotation editor fails") << u"Tamrix.screenShot();"_qs << text << both << QStringList();
    QTest::newRow("sticker translation fails") << u"Tamrix.translate('Sticker');"_qs << text << both << QStringList();
}

void tst_ActionStepCatalog::convertLegacy()
{
    QFETCH(QString, script);
    QFETCH(QString, translateMode);
    QFETCH(QString, matting);
    QFETCH(QStringList, converted);
    UseSettings(translateMode, matting);
    QList<ScriptCommand> commands;
    QString error;
    QVERIFY(Ostrane::Core::Scripting::ScriptExecutor::TryParse(script, commands, error, false));
    QList<ScriptCommand> result;
    QCOMPARE(ActionStepCatalog::ConvertLegacy(commands, result), !converted.isEmpty());
    if (!converted.isEmpty())
        QCOMPARE(Calls(result), converted);
}

void tst_ActionStepCatalog::stepWithoutInputIsWrittenEmpty()
{
    const auto& output = ActionStepCatalog::Modules()[4];
    const ActionStepChoice step{output, output.Options.first(), std::nullopt, std::nullopt};
    QCOMPARE(ActionStepCatalog::BuildCall(step), u"Tamrix.copyResult('');"_qs);
    const ActionStepChoice toggle{ActionStepCatalog::Modules().last(), ActionStepCatalog::Modules().last().Options[1],
                                  std::nullopt, std::nullopt};
    QCOMPARE(ActionStepCatalog::BuildCall(toggle), u"Tamrix.toggleAllStickers();"_qs);
}

void tst_ActionStepCatalog::executionScript_data()
{
    QTest::addColumn<bool>("builtin");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("runs");
    const QString twoLines = u"Tamrix.screenShot('Copy');\nTamrix.pinFromClipboard();"_qs;
    QTest::newRow("custom, several lines")
        << false << twoLines
        << u"Tamrix.captureImage('原图');\r\nTamrix.copyResult('原图');\r\nTamrix.pinResult('原图');"_qs;
    QTest::newRow("built-in, several lines") << true << twoLines << twoLines;
    QTest::newRow("custom, one line") << false << u"Tamrix.screenShot('Copy');"_qs << u"Tamrix.screenShot('Copy');"_qs;
    QTest::newRow("custom, unreadable") << false << u"Tamrix.screenShot();\nTamrix.destroyAllPin();"_qs
                                        << u"Tamrix.screenShot();\nTamrix.destroyAllPin();"_qs;
}

void tst_ActionStepCatalog::executionScript()
{
    QFETCH(bool, builtin);
    QFETCH(QString, script);
    QFETCH(QString, runs);
    UseSettings(u"ImageToText"_qs, u"ClipboardAndSticker"_qs);
    ActionDefinition action;
    action.IsBuiltin = builtin;
    action.Script = script;
    QCOMPARE(ActionStepCatalog::ExecutionScript(action), runs);
}

QTEST_GUILESS_MAIN(tst_ActionStepCatalog)
#include "tst_ActionStepCatalog.moc"
