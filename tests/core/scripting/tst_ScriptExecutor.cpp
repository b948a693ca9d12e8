#include "RecordingScriptEnv.h"

#include "core/scripting/ScriptExecutor.h"
#include "core/scripting/ScriptStepError.h"

#include <QPromise>
#include <QTest>

#include <stdexcept>

using Ostrane::Core::Scripting::ActionContentKind;
using Ostrane::Core::Scripting::ScriptCommand;
using Ostrane::Core::Scripting::ScriptExecutor;
using Ostrane::Core::Scripting::ScriptStepError;

namespace {

const QString FormatError = u" 行格式不正确，请每行写一个 Tamrix 操作。"_qs;
const QString UnknownError = u" 行的操作或选项无法识别，请使用步骤编辑选择操作。"_qs;
const QString NameError = u" 行的结果名称不能为空，且不能包含引号、逗号、换行或 #。"_qs;
const QString LastStepError = u" 步会打开结果窗口或启动后台处理，请将它放在最后一步。"_qs;
const QString EmptyError = u"请至少添加一个操作步骤。"_qs;
const QString DirectInWorkflow = u"此操作会单独启动一项功能，不能混入内容流程。请用步骤编辑选择处理或输出操作。"_qs;

QString Numbered(int number, const QString& text)
{
    return u"第 "_qs + QString::number(number) + text;
}

QString Step(int number, const QString& text)
{
    return Numbered(number, u" 步："_qs + text);
}

QString Mismatch(const QString& name, const QString& kind)
{
    return u"输入「"_qs + name + u"」是"_qs + kind + u"，与此模块所需类型不匹配。"_qs;
}

// method('a', 'b'): zero arguments and one empty argument stay apart.
QString Format(const QString& method, const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(u"'"_qs + argument + u"'"_qs);
    return method + u"("_qs + quoted.join(u", "_qs) + u")"_qs;
}

QStringList Format(const QList<ScriptCommand>& commands)
{
    QStringList lines;
    for (const ScriptCommand& command : commands)
        lines.append(Format(command.Method(), command.Arguments()));
    return lines;
}

QString Kind(ActionContentKind kind)
{
    switch (kind) {
    case ActionContentKind::None:
        return u"None"_qs;
    case ActionContentKind::Image:
        return u"Image"_qs;
    case ActionContentKind::Text:
        return u"Text"_qs;
    }
    return u"?"_qs;
}

// How a run ended: "true", "false", "argument: <message>" or
// "step: <message> / cause: <inner message>".
QCoro::Task<QString> Outcome(QCoro::Task<bool> run)
{
    try {
        co_return (co_await std::move(run)) ? u"true"_qs : u"false"_qs;
    } catch (const ScriptStepError& error) {
        QString cause = u"<none>"_qs;
        try {
            std::rethrow_if_nested(error);
        } catch (const std::exception& inner) {
            cause = QString::fromUtf8(inner.what());
        }
        co_return u"step: "_qs + error.Message() + u" / cause: "_qs + cause;
    } catch (const std::invalid_argument& error) {
        co_return u"argument: "_qs + QString::fromUtf8(error.what());
    }
}

QString Run(const QString& script, RecordingScriptEnv& environment)
{
    return QCoro::waitFor(Outcome(ScriptExecutor::ExecuteAsync(script, environment)));
}

} // namespace

class tst_ScriptExecutor : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void singleCall_data();
    void singleCall();
    void parseArgs_data();
    void parseArgs();
    void parseActionArg_data();
    void parseActionArg();
    void isResultName_data();
    void isResultName();
    void validateWorkflow_data();
    void validateWorkflow();
    void typing_data();
    void typing();
    void execute_data();
    void execute();
    void executeMethod_data();
    void executeMethod();
    void nextStepStartsOnlyAfterTheOutcome();
};

void tst_ScriptExecutor::parse_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("validate");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("error");

    const auto ok = [](const char* name, const QString& script, const QStringList& commands) {
        QTest::newRow(name) << script << false << commands << QString();
    };
    const auto fail = [](const char* name, const QString& script, const QStringList& commands, const QString& error) {
        QTest::newRow(name) << script << false << commands << error;
    };

    // The call itself
    ok("prefix lower, method upper, option case kept", u"tamrix.SCREENSHOT('copy');"_qs, {u"screenshot('copy')"_qs});
    ok("unquoted without semicolon", u"Tamrix.screenShot(Copy)"_qs, {u"screenshot('Copy')"_qs});
    ok("double quotes and spaces", u"  Tamrix. screenShot ( \"Copy\" ) ;  "_qs, {u"screenshot('Copy')"_qs});
    ok("no arguments", u"Tamrix.screenShot();"_qs, {u"screenshot()"_qs});
    ok("white space only between parentheses", u"Tamrix.screenShot( \t );"_qs, {u"screenshot()"_qs});
    ok("empty quoted option", u"Tamrix.screenShot('');"_qs, {u"screenshot('')"_qs});
    fail("two calls on one line", u"Tamrix.screenShot('Copy'); Tamrix.pinFromClipboard();"_qs, {},
         Numbered(1, FormatError));
    fail("comment after the call", u"Tamrix.screenShot('Copy'); // then pin"_qs, {}, Numbered(1, FormatError));
    fail("prefix directly followed by parenthesis", u"Tamrix.('Copy');"_qs, {}, Numbered(1, FormatError));
    fail("method without parentheses", u"Tamrix.screenShot;"_qs, {}, Numbered(1, FormatError));
    fail("missing prefix", u"screenShot('Copy');"_qs, {}, Numbered(1, FormatError));
    fail("space inside prefix", u"Tamrix .screenShot('Copy');"_qs, {}, Numbered(1, FormatError));
    fail("nested call", u"Tamrix.screenShot(Tamrix.x());"_qs, {}, Numbered(1, FormatError));
    fail("unclosed quote", u"Tamrix.screenShot('Copy);"_qs, {}, Numbered(1, FormatError));
    fail("two semicolons", u"Tamrix.screenShot('Copy');;"_qs, {}, Numbered(1, FormatError));
    ok("parentheses inside quotes", u"Tamrix.captureImage('a(b);c')"_qs, {u"captureimage('a(b);c')"_qs});
    fail("semicolon inside quotes reaches the table", u"Tamrix.screenShot('Co;py')"_qs, {}, Numbered(1, UnknownError));
    fail("non-ASCII letter in prefix", u"Tamr\u0131x.screenShot()"_qs, {}, Numbered(1, FormatError));

    // Aliases and normalisation
    ok("screenShotAndEdit", u"Tamrix.screenShotAndEdit('Pin')"_qs, {u"screenshot('Pin')"_qs});
    ok("closeAllStickers", u"Tamrix.closeAllStickers()"_qs, {u"destroyallpin()"_qs});
    ok("toggleAllPin", u"Tamrix.toggleAllPin()"_qs, {u"toggleallstickers()"_qs});
    ok("quickRecord without arguments", u"Tamrix.quickRecord();"_qs, {u"screenrecord('Quick')"_qs});
    ok("quickRecord keeps its argument", u"Tamrix.quickRecord('Fast');"_qs, {u"screenrecord('Fast')"_qs});
    fail("quickRecord with a foreign option", u"Tamrix.quickRecord('Slow');"_qs, {}, Numbered(1, UnknownError));
    ok("screenShot sticker becomes Pin", u"Tamrix.screenShot('STICKER')"_qs, {u"screenshot('Pin')"_qs});
    ok("ShotAction prefix", u"Tamrix.screenShot('ShotAction.Pin');"_qs, {u"screenshot('Pin')"_qs});
    ok("RecordAction prefix", u"Tamrix.screenRecord(recordaction.Quick);"_qs, {u"screenrecord('Quick')"_qs});
    ok("translate without arguments", u"Tamrix.translate();"_qs, {u"translate('Screen')"_qs});
    ok("translate empty", u"Tamrix.translate('')"_qs, {u"translate('Screen')"_qs});
    ok("translate capture", u"Tamrix.translate('capture')"_qs, {u"translate('Screen')"_qs});
    ok("translate image", u"Tamrix.translate('Image')"_qs, {u"translate('ImageToImage')"_qs});
    ok("translate clipboardsilent", u"Tamrix.translate('ClipboardSilent')"_qs, {u"translate('Silent')"_qs});
    ok("translate text", u"Tamrix.translate('TEXT')"_qs, {u"translate('Clipboard')"_qs});
    ok("translate pin", u"Tamrix.translate('pin')"_qs, {u"translate('Sticker')"_qs});
    ok("translate other kept as written", u"Tamrix.translate('imageToText')"_qs, {u"translate('imageToText')"_qs});
    ok("matting option", u"Tamrix.matting('MattingPortrait')"_qs, {u"matting('MattingPortrait')"_qs});
    ok("workflow arguments are not normalised", u"Tamrix.readClipboard('Text', 'ShotAction.x')"_qs,
       {u"readclipboard('Text', 'ShotAction.x')"_qs});

    // The method table
    fail("unknown method", u"Tamrix.screenshotNow()"_qs, {}, Numbered(1, UnknownError));
    fail("argument to a command that takes none", u"Tamrix.pinFromClipboard('x')"_qs, {}, Numbered(1, UnknownError));
    fail("too many arguments", u"Tamrix.screenShot('Copy', 'Pin')"_qs, {}, Numbered(1, UnknownError));
    fail("lone comma gives two empty arguments", u"Tamrix.screenShot(,)"_qs, {}, Numbered(1, UnknownError));
    fail("option not accepted", u"Tamrix.matting('Save')"_qs, {}, Numbered(1, UnknownError));
    fail("empty kind", u"Tamrix.readClipboard('')"_qs, {}, Numbered(1, UnknownError));
    fail("visionResult takes no result", u"Tamrix.visionResult('Prompt', 'a', 'b')"_qs, {}, Numbered(1, UnknownError));
    ok("workflow options any case", u"Tamrix.mattingResult('PORTRAIT', 'a', 'b')"_qs,
       {u"mattingresult('PORTRAIT', 'a', 'b')"_qs});
    ok("negative x and save", u"Tamrix.directScreenShot(-5, 10, 10, 10, 'Save')"_qs,
       {u"directscreenshot('-5', '10', '10', '10', 'Save')"_qs});
    ok("sticker kept for the direct grab", u"Tamrix.directScreenShot(0, 0, 1, 1, 'Sticker')"_qs,
       {u"directscreenshot('0', '0', '1', '1', 'Sticker')"_qs});
    ok("integer limits and signs", u"Tamrix.directScreenShot(-2147483648, +2147483647, ' 7 ', 1)"_qs,
       {u"directscreenshot('-2147483648', '+2147483647', '7', '1')"_qs});
    fail("width of zero", u"Tamrix.directScreenShot(0, 0, 0, 10)"_qs, {}, Numbered(1, UnknownError));
    fail("negative height", u"Tamrix.directScreenShot(0, 0, 10, -1)"_qs, {}, Numbered(1, UnknownError));
    fail("coordinate not an integer", u"Tamrix.directScreenShot(1.5, 0, 10, 10)"_qs, {}, Numbered(1, UnknownError));
    fail("coordinate out of range", u"Tamrix.directScreenShot(2147483648, 0, 10, 10)"_qs, {},
         Numbered(1, UnknownError));
    fail("three numbers", u"Tamrix.directScreenShot(0, 0, 10)"_qs, {}, Numbered(1, UnknownError));
    fail("direct grab option not accepted", u"Tamrix.directScreenShot(0, 0, 10, 10, 'Ocr')"_qs, {},
         Numbered(1, UnknownError));

    // Result names
    const QString name64(64, u'n');
    ok("name of 64 characters", u"Tamrix.captureImage('"_qs + name64 + u"')"_qs,
       {Format(u"captureimage"_qs, {name64})});
    fail("name of 65 characters", u"Tamrix.captureImage('"_qs + name64 + u"n')"_qs, {}, Numbered(1, NameError));
    fail("name with #", u"Tamrix.captureImage('a#b')"_qs, {}, Numbered(1, NameError));
    fail("name with a leading space", u"Tamrix.captureImage(' a')"_qs, {}, Numbered(1, NameError));
    fail("empty quoted name", u"Tamrix.captureImage('')"_qs, {}, Numbered(1, NameError));
    fail("name with comma", u"Tamrix.recognizeResult('img', 'a,b')"_qs, {}, Numbered(1, NameError));
    fail("name with the other quote", u"Tamrix.copyResult('a\"b')"_qs, {}, Numbered(1, NameError));
    fail("empty input name", u"Tamrix.recognizeResult(, 'txt')"_qs, {}, Numbered(1, NameError));
    fail("option word is not a name", u"Tamrix.translateResult('Text', '', 'out')"_qs, {}, Numbered(1, NameError));

    // Lines and steps
    fail("only blank and comment lines", u"\n   \n// nothing here\n\t\n"_qs, {}, EmptyError);
    fail("empty script", QString(), {}, EmptyError);
    fail("line numbers count blank and comment lines", u"Tamrix.screenShot('Copy');\r\n\r// pin next\nTamrix.pin()"_qs,
         {u"screenshot('Copy')"_qs}, Numbered(4, UnknownError));
    ok("comment lines are skipped", u"  // capture\nTamrix.screenShot('Copy');\n// end"_qs, {u"screenshot('Copy')"_qs});
    fail("first failing line wins", u"Tamrix.destroyAllPin()\nTamrix.x\nTamrix.y()"_qs, {u"destroyallpin()"_qs},
         Numbered(2, FormatError));
    ok("without validation anything may follow", u"Tamrix.screenShot();\nTamrix.translate()"_qs,
       (QStringList{u"screenshot()"_qs, u"translate('Screen')"_qs}));

    // The whole-script checks
    const auto checked = [](const char* name, const QString& script, const QString& error) {
        QList<ScriptCommand> commands;
        QString ignored;
        ScriptExecutor::TryParse(script, commands, ignored, false);
        QTest::newRow(name) << script << true << Format(commands) << error;
    };
    checked("editor capture must be last", u"Tamrix.screenShot();\nTamrix.pinFromClipboard();"_qs,
            Numbered(1, LastStepError));
    checked("copy then pin", u"Tamrix.screenShot('Copy');\nTamrix.pinFromClipboard();"_qs, QString());
    checked("screenShot sticker may continue", u"Tamrix.screenShot('Sticker');\nTamrix.destroyAllPin();"_qs, QString());
    checked("direct grab sticker must be last",
            u"Tamrix.directScreenShot(0, 0, 10, 10, 'Sticker');\nTamrix.toggleAllStickers()"_qs,
            Numbered(1, LastStepError));
    checked("direct grab pin may continue",
            u"Tamrix.directScreenShot(0, 0, 10, 10, 'Pin');\nTamrix.toggleAllStickers()"_qs, QString());
    checked("step numbers count commands only",
            u"\n// grab\nTamrix.screenShot('Copy');\n\nTamrix.translate();\nTamrix.destroyAllPin();"_qs,
            Numbered(2, LastStepError));
    checked("a lone last step may open a window", u"Tamrix.translate('Image')"_qs, QString());
    checked("workflow check comes first", u"Tamrix.captureImage();\nTamrix.screenShot();\nTamrix.pinResult()"_qs,
            Step(2, DirectInWorkflow));
    checked("workflow message through the parser", u"Tamrix.captureImage('img');\nTamrix.showResult('img')"_qs,
            Step(2, Mismatch(u"img"_qs, u"图片"_qs)));
}

void tst_ScriptExecutor::parse()
{
    QFETCH(QString, script);
    QFETCH(bool, validate);
    QFETCH(QString, error);
    QList<ScriptCommand> commands{ScriptCommand(u"stale"_qs, {})};
    QString actualError = u"stale"_qs;
    const bool parsed = ScriptExecutor::TryParse(script, commands, actualError, validate);
    QCOMPARE(actualError, error);
    QCOMPARE(parsed, error.isEmpty());
    QTEST(Format(commands), "commands");
}

void tst_ScriptExecutor::singleCall_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("call"); // empty when not one call

    QTest::newRow("call") << u"TAMRIX.Pin('a', b)"_qs << u"pin('a', 'b')"_qs;
    QTest::newRow("comment pieces around") << u"// a\r\nTamrix.x();\n\n// b"_qs << u"x()"_qs;
    QTest::newRow("method trimmed") << u"Tamrix.  Two Words (1)"_qs << u"two words('1')"_qs;
    QTest::newRow("second piece") << u"Tamrix.x();\nTamrix.y();"_qs << QString();
    QTest::newRow("nothing") << u" \r\n// only\n"_qs << QString();
    QTest::newRow("closing only") << u"Tamrix.)"_qs << QString();
    QTest::newRow("unbalanced inner parenthesis") << u"Tamrix.x(a))"_qs << QString();
}

void tst_ScriptExecutor::singleCall()
{
    QFETCH(QString, line);
    QString method = u"stale"_qs;
    QStringList arguments{u"stale"_qs};
    const bool found = ScriptExecutor::TryGetSingleCall(line, method, arguments);
    QTEST(found ? Format(method, arguments) : QString(), "call");
    if (!found) {
        QVERIFY(method.isEmpty());
        QVERIFY(arguments.isEmpty());
    }
}

void tst_ScriptExecutor::parseArgs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("empty") << u""_qs << QStringList{};
    QTest::newRow("white space") << u" \t "_qs << QStringList{};
    QTest::newRow("lone comma") << u","_qs << QStringList{u""_qs, u""_qs};
    QTest::newRow("comma inside quotes") << u" 'a' , \"b,c\" ,d "_qs << QStringList{u"a"_qs, u"b,c"_qs, u"d"_qs};
    QTest::newRow("other quote inside") << u"\"it's\", 'say \"hi\"'"_qs << QStringList{u"it's"_qs, u"say \"hi\""_qs};
    QTest::newRow("inner spaces kept") << u"' a '"_qs << QStringList{u" a "_qs};
    QTest::newRow("empty quotes") << u"''"_qs << QStringList{u""_qs};
    QTest::newRow("mixed quotes stay") << u"'a\""_qs << QStringList{u"'a\""_qs};
    QTest::newRow("single quote character") << u"'"_qs << QStringList{u"'"_qs};
    QTest::newRow("unclosed quote swallows commas") << u"'a, b"_qs << QStringList{u"'a, b"_qs};
}

void tst_ScriptExecutor::parseArgs()
{
    QFETCH(QString, text);
    QTEST(ScriptExecutor::ParseArgs(text), "arguments");
}

void tst_ScriptExecutor::parseActionArg_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("argument");

    QTest::newRow("white space") << u"  "_qs << u""_qs;
    QTest::newRow("trimmed") << u" Pin "_qs << u"Pin"_qs;
    QTest::newRow("shot action") << u" ShotAction.Pin"_qs << u"Pin"_qs;
    QTest::newRow("any case") << u"shotaction.pin"_qs << u"pin"_qs;
    QTest::newRow("record action") << u"RECORDACTION.Quick"_qs << u"Quick"_qs;
    QTest::newRow("prefix only") << u"ShotAction."_qs << u""_qs;
    QTest::newRow("once") << u"ShotAction.ShotAction.Pin"_qs << u"ShotAction.Pin"_qs;
    QTest::newRow("not leading") << u"XShotAction.Pin"_qs << u"XShotAction.Pin"_qs;
}

void tst_ScriptExecutor::parseActionArg()
{
    QFETCH(QString, text);
    QTEST(ScriptExecutor::ParseActionArg(text), "argument");
}

void tst_ScriptExecutor::isResultName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << u"图片 1.x(y)"_qs << true;
    QTest::newRow("64") << QString(64, u'a') << true;
    QTest::newRow("65") << QString(65, u'a') << false;
    QTest::newRow("empty") << u""_qs << false;
    QTest::newRow("blank") << u"   "_qs << false;
    QTest::newRow("trailing space") << u"a "_qs << false;
    for (const QString& bad : {u"'"_qs, u"\""_qs, u","_qs, u"\r"_qs, u"\n"_qs, u"#"_qs})
        QTest::newRow(QByteArray("contains " + bad.toUtf8().toHex()).constData()) << (u"a"_qs + bad + u"b"_qs) << false;
}

void tst_ScriptExecutor::isResultName()
{
    QFETCH(QString, name);
    QTEST(ScriptExecutor::IsResultName(name), "valid");
}

void tst_ScriptExecutor::validateWorkflow_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");

    QTest::newRow("capture, recognise, copy")
        << u"Tamrix.captureImage('img');\nTamrix.recognizeResult('img', 'txt');\nTamrix.copyResult('txt')"_qs
        << QString();
    QTest::newRow("matting on recognised text")
        << u"Tamrix.captureImage();\nTamrix.recognizeResult();\nTamrix.mattingResult('Default')"_qs
        << Step(3, Mismatch(u"#step2"_qs, u"文字"_qs));
    QTest::newRow("show an image") << u"Tamrix.captureImage();\nTamrix.showResult()"_qs
                                   << Step(2, Mismatch(u"#step1"_qs, u"图片"_qs));
    QTest::newRow("translate text option takes an image")
        << u"Tamrix.captureImage();\nTamrix.translateResult('Text');\nTamrix.showResult()"_qs << QString();
    QTest::newRow("translate image option refuses text")
        << u"Tamrix.readClipboard('Text', 'clip');\nTamrix.translateResult('image', 'clip')"_qs
        << Step(2, Mismatch(u"clip"_qs, u"文字"_qs));
    QTest::newRow("translated image is an image")
        << u"Tamrix.captureImage();\nTamrix.translateResult('Image');\nTamrix.showResult()"_qs
        << Step(3, Mismatch(u"#step2"_qs, u"图片"_qs));
    QTest::newRow("clipboard image any case")
        << u"Tamrix.readClipboard('IMAGE');\nTamrix.recognizeResult()"_qs << QString();
    QTest::newRow("matting keeps the image kind")
        << u"Tamrix.captureImage();\nTamrix.mattingResult('General');\nTamrix.showResult()"_qs
        << Step(3, Mismatch(u"#step2"_qs, u"图片"_qs));
    QTest::newRow("two unnamed captures") << u"Tamrix.captureImage();\nTamrix.captureImage()"_qs << QString();
    QTest::newRow("two captures of one name") << u"Tamrix.captureImage('a');\nTamrix.captureImage('a')"_qs
                                              << Step(2, u"结果名称「a」已使用，请为每个结果起不同名称。"_qs);
    QTest::newRow("names are case-sensitive") << u"Tamrix.captureImage('a');\nTamrix.captureImage('A')"_qs << QString();
    QTest::newRow("input defined later")
        << u"Tamrix.captureImage();\nTamrix.recognizeResult('later');\nTamrix.captureImage('later')"_qs
        << Step(2, u"找不到结果「later」，请引用此前模块已产生的结果。"_qs);
    QTest::newRow("own result is no input")
        << u"Tamrix.recognizeResult('x', 'x')"_qs << Step(1, u"找不到结果「x」，请引用此前模块已产生的结果。"_qs);
    QTest::newRow("nothing to take") << u"Tamrix.copyResult()"_qs << Step(1, u"请先获取内容，再选择模块的输入。"_qs);
    QTest::newRow("earlier result by name")
        << u"Tamrix.captureImage('a');\nTamrix.readClipboard('Text', 't');\nTamrix.recognizeResult('a')"_qs
        << QString();
    QTest::newRow("outputs register nothing")
        << u"Tamrix.captureImage('a');\nTamrix.visionResult('Default');\nTamrix.pinResult()"_qs << QString();
    QTest::newRow("sticker commands pass and keep the input")
        << u"Tamrix.captureImage('a');\nTamrix.destroyAllPin();\nTamrix.toggleAllStickers();\n"
           "Tamrix.restoreLastSticker();\nTamrix.saveResult()"_qs
        << QString();
    QTest::newRow("pin from clipboard refused")
        << u"Tamrix.captureImage();\nTamrix.pinFromClipboard()"_qs << Step(2, DirectInWorkflow);
    QTest::newRow("steps count commands") << u"// one\n\nTamrix.captureImage('a');\n\nTamrix.captureImage('a')"_qs
                                          << Step(2, u"结果名称「a」已使用，请为每个结果起不同名称。"_qs);
}

void tst_ScriptExecutor::validateWorkflow()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    QList<ScriptCommand> commands;
    QString parseError;
    QVERIFY2(ScriptExecutor::TryParse(script, commands, parseError, false), qPrintable(parseError));
    QString actual = u"stale"_qs;
    QCOMPARE(ScriptExecutor::ValidateWorkflow(commands, actual), error.isEmpty());
    QCOMPARE(actual, error);
    QVERIFY(ScriptExecutor::TryParse(script, commands, actual, true) == error.isEmpty());
    QCOMPARE(actual, error);
}

void tst_ScriptExecutor::typing_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("accepts");    // of None, Image, Text
    QTest::addColumn<QString>("afterImage"); // ContentAfter with an image input
    QTest::addColumn<QString>("afterText");  // ... with a text input

    QTest::newRow("captureimage") << u"captureimage"_qs << QStringList{} << u"N--"_qs << u"Image"_qs << u"Image"_qs;
    QTest::newRow("readclipboard image") << u"readclipboard"_qs << QStringList{u"Image"_qs} << u"N--"_qs << u"Image"_qs
                                         << u"Image"_qs;
    QTest::newRow("readclipboard text") << u"readclipboard"_qs << QStringList{u"Text"_qs} << u"N--"_qs << u"Text"_qs
                                        << u"Text"_qs;
    QTest::newRow("recognizeresult") << u"recognizeresult"_qs << QStringList{} << u"-I-"_qs << u"Text"_qs << u"Text"_qs;
    QTest::newRow("translateresult image")
        << u"translateresult"_qs << QStringList{u"iMAGE"_qs} << u"-I-"_qs << u"Image"_qs << u"Image"_qs;
    QTest::newRow("translateresult text")
        << u"translateresult"_qs << QStringList{u"Text"_qs} << u"-IT"_qs << u"Text"_qs << u"Text"_qs;
    QTest::newRow("mattingresult") << u"mattingresult"_qs << QStringList{u"Default"_qs} << u"-I-"_qs << u"Image"_qs
                                   << u"Text"_qs;
    QTest::newRow("visionresult") << u"visionresult"_qs << QStringList{u"Default"_qs} << u"-I-"_qs << u"None"_qs
                                  << u"None"_qs;
    QTest::newRow("showresult") << u"showresult"_qs << QStringList{} << u"--T"_qs << u"None"_qs << u"None"_qs;
    for (const QString& output : {u"copyresult"_qs, u"pinresult"_qs, u"saveresult"_qs})
        QTest::newRow(qPrintable(output)) << output << QStringList{} << u"-IT"_qs << u"None"_qs << u"None"_qs;
}

void tst_ScriptExecutor::typing()
{
    QFETCH(QString, method);
    QFETCH(QStringList, arguments);
    const ScriptCommand command(method, arguments);
    const QString accepts = QString(ScriptExecutor::AcceptsInput(command, ActionContentKind::None) ? u'N' : u'-') +
                            (ScriptExecutor::AcceptsInput(command, ActionContentKind::Image) ? u'I' : u'-') +
                            (ScriptExecutor::AcceptsInput(command, ActionContentKind::Text) ? u'T' : u'-');
    QTEST(accepts, "accepts");
    QTEST(Kind(ScriptExecutor::ContentAfter(command, ActionContentKind::Image)), "afterImage");
    QTEST(Kind(ScriptExecutor::ContentAfter(command, ActionContentKind::Text)), "afterText");
}

void tst_ScriptExecutor::execute_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("workflow"); // the environment runs workflow steps
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("result");

    QTest::newRow("parse error starts nothing")
        << u"Tamrix.pinFromClipboard(1);\nTamrix.screenShot('Copy');"_qs << true << QStringList{} << QStringList{}
        << u"argument: "_qs + Numbered(1, UnknownError);
    QTest::newRow("validation error starts nothing")
        << u"Tamrix.screenShot();\nTamrix.pinFromClipboard();"_qs << true << QStringList{} << QStringList{}
        << u"argument: "_qs + Numbered(1, LastStepError);
    QTest::newRow("copy then pin") << u"Tamrix.screenShot('Copy');\nTamrix.pinFromClipboard();"_qs << false
                                   << QStringList{} << QStringList{u"ScreenShot('Copy')"_qs, u"PinFromClipboard()"_qs}
                                   << u"true"_qs;
    QTest::newRow("cancelled capture stops quietly")
        << u"Tamrix.screenShot('Copy');\nTamrix.pinFromClipboard();"_qs << false << QStringList{u"false"_qs}
        << QStringList{u"ScreenShot('Copy')"_qs} << u"false"_qs;
    QTest::newRow("failed step") << u"Tamrix.destroyAllPin();\nTamrix.readClipboard('Text');\nTamrix.copyResult()"_qs
                                 << true << QStringList{u"true"_qs, u"fail:剪贴板中没有文字。"_qs}
                                 << QStringList{u"DestroyAllPin()"_qs, u"RunWorkflowStep(readclipboard, 'Text')"_qs}
                                 << u"step: 第 2 步未完成：剪贴板中没有文字。 / cause: 剪贴板中没有文字。"_qs;
    QTest::newRow("operation throws") << u"Tamrix.directScreenShot(9000, 9000, 10, 10)"_qs << false
                                      << QStringList{u"throw:截图区域不在屏幕内。"_qs}
                                      << QStringList{u"DirectScreenShot(9000, 9000, 10, 10, null)"_qs}
                                      << u"step: 第 1 步未完成：截图区域不在屏幕内。 / cause: 截图区域不在屏幕内。"_qs;
    QTest::newRow("no workflow support")
        << u"Tamrix.toggleAllStickers();\nTamrix.captureImage();\nTamrix.pinResult()"_qs << false << QStringList{}
        << QStringList{u"ToggleAllStickers()"_qs}
        << u"step: 第 2 步未完成：当前环境不支持组合动作。 / cause: 当前环境不支持组合动作。"_qs;
    QTest::newRow("workflow steps keep method and arguments")
        << u"Tamrix.captureImage('img');\nTamrix.restoreLastSticker();\n"
           "Tamrix.translateResult('Text', 'img', 'out');\nTamrix.saveResult('out')"_qs
        << true << QStringList{}
        << QStringList{u"RunWorkflowStep(captureimage, 'img')"_qs, u"RestoreLastSticker()"_qs,
                       u"RunWorkflowStep(translateresult, 'Text', 'img', 'out')"_qs,
                       u"RunWorkflowStep(saveresult, 'out')"_qs}
        << u"true"_qs;
    QTest::newRow("modes as normalised")
        << u"Tamrix.screenShot('ShotAction.Sticker');\nTamrix.closeAllStickers();\n"
           "Tamrix.directScreenShot(-5, 10, 10, 10, 'save');\nTamrix.directScreenShot(1, 2, 3, 4);\n"
           "Tamrix.quickRecord()"_qs
        << false << QStringList{}
        << QStringList{u"ScreenShot('Pin')"_qs, u"DestroyAllPin()"_qs, u"DirectScreenShot(-5, 10, 10, 10, 'save')"_qs,
                       u"DirectScreenShot(1, 2, 3, 4, null)"_qs, u"ScreenRecord('Quick')"_qs}
        << u"true"_qs;
    QTest::newRow("editor capture") << u"Tamrix.screenShot()"_qs << false << QStringList{}
                                    << QStringList{u"ScreenShot(null)"_qs} << u"true"_qs;
    QTest::newRow("empty mode is not none")
        << u"Tamrix.screenShot('')"_qs << false << QStringList{} << QStringList{u"ScreenShot('')"_qs} << u"true"_qs;
    QTest::newRow("translate") << u"Tamrix.translate()"_qs << false << QStringList{}
                               << QStringList{u"Translate('Screen')"_qs} << u"true"_qs;
    QTest::newRow("matting") << u"Tamrix.matting()"_qs << false << QStringList{} << QStringList{u"Matting(null)"_qs}
                             << u"true"_qs;
}

void tst_ScriptExecutor::execute()
{
    QFETCH(QString, script);
    QFETCH(bool, workflow);
    QFETCH(QStringList, outcomes);
    RecordingWorkflowScriptEnv workflowEnvironment;
    RecordingScriptEnv directEnvironment;
    RecordingScriptEnv& environment = workflow ? workflowEnvironment : directEnvironment;
    environment.Outcomes = outcomes;
    QTEST(Run(script, environment), "result");
    QTEST(environment.Calls, "calls");
}

void tst_ScriptExecutor::executeMethod_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("alias in capitals") << u"SCREENSHOTANDEDIT"_qs << QStringList{u" shotaction.Copy "_qs}
                                       << QStringList{u"ScreenShot('Copy')"_qs};
    QTest::newRow("no mode") << u"screenShot"_qs << QStringList{} << QStringList{u"ScreenShot(null)"_qs};
    QTest::newRow("bad numbers give 0") << u"directScreenShot"_qs
                                        << QStringList{u"a"_qs, u"2"_qs, u"3.5"_qs, u"4"_qs, u"Pin"_qs}
                                        << QStringList{u"DirectScreenShot(0, 2, 0, 4, 'Pin')"_qs};
    QTest::newRow("too few numbers") << u"directScreenShot"_qs << QStringList{u"1"_qs, u"2"_qs, u"3"_qs}
                                     << QStringList{};
    QTest::newRow("quickRecord is always quick")
        << u"quickRecord"_qs << QStringList{u"Other"_qs} << QStringList{u"ScreenRecord('Quick')"_qs};
    QTest::newRow("screenRecord") << u"screenrecord"_qs << QStringList{} << QStringList{u"ScreenRecord(null)"_qs};
    QTest::newRow("closeAllStickers") << u"closeAllStickers"_qs << QStringList{} << QStringList{u"DestroyAllPin()"_qs};
    QTest::newRow("toggleAllPin") << u"toggleAllPin"_qs << QStringList{} << QStringList{u"ToggleAllStickers()"_qs};
    QTest::newRow("restoreLastSticker") << u"restoreLastSticker"_qs << QStringList{}
                                        << QStringList{u"RestoreLastSticker()"_qs};
    QTest::newRow("pinFromClipboard") << u"pinFromClipboard"_qs << QStringList{}
                                      << QStringList{u"PinFromClipboard()"_qs};
    QTest::newRow("translate") << u"Translate"_qs << QStringList{u"RecordAction.Text"_qs}
                               << QStringList{u"Translate('Text')"_qs};
    QTest::newRow("matting") << u"matting"_qs << QStringList{u"Sticker"_qs} << QStringList{u"Matting('Sticker')"_qs};
    QTest::newRow("workflow method") << u"captureImage"_qs << QStringList{} << QStringList{};
    QTest::newRow("unknown") << u"explode"_qs << QStringList{} << QStringList{};
}

void tst_ScriptExecutor::executeMethod()
{
    QFETCH(QString, method);
    QFETCH(QStringList, arguments);
    RecordingWorkflowScriptEnv environment;
    ScriptExecutor::ExecuteMethod(method, arguments, environment);
    QTEST(environment.Calls, "calls");
}

void tst_ScriptExecutor::nextStepStartsOnlyAfterTheOutcome()
{
    RecordingScriptEnv environment;
    environment.Outcomes = {u"pending"_qs};
    QPromise<bool> firstStep;
    firstStep.start();
    environment.Pending = firstStep.future();

    QCoro::Task<QString> run =
        Outcome(ScriptExecutor::ExecuteAsync(u"Tamrix.screenShot('Copy');\nTamrix.pinFromClipboard()"_qs, environment));
    QCOMPARE(environment.Calls, QStringList{u"ScreenShot('Copy')"_qs});
    QCoreApplication::processEvents();
    QCOMPARE(environment.Calls, QStringList{u"ScreenShot('Copy')"_qs});

    firstStep.addResult(true);
    firstStep.finish();
    QCOMPARE(QCoro::waitFor(run), u"true"_qs);
    QCOMPARE(environment.Calls, (QStringList{u"ScreenShot('Copy')"_qs, u"PinFromClipboard()"_qs}));
}

QTEST_GUILESS_MAIN(tst_ScriptExecutor)
#include "tst_ScriptExecutor.moc"
