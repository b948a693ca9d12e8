#include "core/scripting/ScriptCommand.h"

#include <QTest>

using Ostrane::Core::Scripting::ScriptCommand;

namespace {

QString Optional(const std::optional<QString>& value)
{
    return value ? value.value() : u"<none>"_qs;
}

} // namespace

class tst_ScriptCommand : public QObject
{
    Q_OBJECT

private slots:
    void derivedProperties_data();
    void derivedProperties();
    void canContinue_data();
    void canContinue();
    void textListsMembersThenDerivedProperties();
};

void tst_ScriptCommand::derivedProperties_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("arguments");
    // workflow, output, produces, needs input
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QString>("resultName");
    // ResultKey of the command as the third step
    QTest::addColumn<QString>("resultKey");

    const QString none = u"<none>"_qs;
    QTest::newRow("direct") << u"screenshot"_qs << QStringList{u"Copy"_qs} << u"----"_qs << none << none
                            << u"#step3"_qs;
    QTest::newRow("captureimage named") << u"captureimage"_qs << QStringList{u"img"_qs} << u"W-P-"_qs << none
                                        << u"img"_qs << u"img"_qs;
    QTest::newRow("captureimage unnamed")
        << u"captureimage"_qs << QStringList{} << u"W-P-"_qs << none << none << u"#step3"_qs;
    QTest::newRow("readclipboard") << u"readclipboard"_qs << QStringList{u"Text"_qs, u"clip"_qs} << u"W-P-"_qs << none
                                   << u"clip"_qs << u"clip"_qs;
    QTest::newRow("recognizeresult") << u"recognizeresult"_qs << QStringList{u"img"_qs, u"txt"_qs} << u"W-PI"_qs
                                     << u"img"_qs << u"txt"_qs << u"txt"_qs;
    QTest::newRow("recognizeresult input only")
        << u"recognizeresult"_qs << QStringList{u"img"_qs} << u"W-PI"_qs << u"img"_qs << none << u"#step3"_qs;
    QTest::newRow("translateresult") << u"translateresult"_qs << QStringList{u"Text"_qs, u"in"_qs, u"out"_qs}
                                     << u"W-PI"_qs << u"in"_qs << u"out"_qs << u"out"_qs;
    QTest::newRow("translateresult option only")
        << u"translateresult"_qs << QStringList{u"Text"_qs} << u"W-PI"_qs << none << none << u"#step3"_qs;
    QTest::newRow("mattingresult") << u"mattingresult"_qs << QStringList{u"Default"_qs, u"in"_qs, u"out"_qs}
                                   << u"W-PI"_qs << u"in"_qs << u"out"_qs << u"out"_qs;
    QTest::newRow("visionresult") << u"visionresult"_qs << QStringList{u"Prompt"_qs, u"in"_qs} << u"WO-I"_qs << u"in"_qs
                                  << none << u"#step3"_qs;
    QTest::newRow("showresult empty name")
        << u"showresult"_qs << QStringList{u""_qs} << u"WO-I"_qs << u""_qs << none << u"#step3"_qs;
    for (const QString& output : {u"copyresult"_qs, u"pinresult"_qs, u"saveresult"_qs})
        QTest::newRow(qPrintable(output))
            << output << QStringList{u"x"_qs} << u"WO-I"_qs << u"x"_qs << none << u"#step3"_qs;
    QTest::newRow("not canonical") << u"CaptureImage"_qs << QStringList{u"img"_qs} << u"----"_qs << none << none
                                   << u"#step3"_qs;
}

void tst_ScriptCommand::derivedProperties()
{
    QFETCH(QString, method);
    QFETCH(QStringList, arguments);
    QFETCH(QString, flags);
    const ScriptCommand command(method, arguments);
    const QString actual = QString(command.UsesWorkflow() ? u'W' : u'-') + (command.IsOutput() ? u'O' : u'-') +
                           (command.ProducesResult() ? u'P' : u'-') + (command.NeedsInput() ? u'I' : u'-');
    QCOMPARE(actual, flags);
    QTEST(Optional(command.InputName()), "inputName");
    QTEST(Optional(command.ResultName()), "resultName");
    QTEST(command.ResultKey(2), "resultKey");
}

void tst_ScriptCommand::canContinue_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("canContinue");

    const QStringList rect{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs};
    QTest::newRow("screenshot copy any case") << u"screenshot"_qs << QStringList{u"cOPY"_qs} << true;
    QTest::newRow("screenshot pin") << u"screenshot"_qs << QStringList{u"Pin"_qs} << true;
    QTest::newRow("screenshot save") << u"screenshot"_qs << QStringList{u"Save"_qs} << true;
    QTest::newRow("screenshot editor") << u"screenshot"_qs << QStringList{} << false;
    QTest::newRow("screenshot empty option") << u"screenshot"_qs << QStringList{u""_qs} << false;
    QTest::newRow("screenshot ocr") << u"screenshot"_qs << QStringList{u"Ocr"_qs} << false;
    QTest::newRow("screenshot sticker as written") << u"screenshot"_qs << QStringList{u"Sticker"_qs} << false;
    QTest::newRow("direct four") << u"directscreenshot"_qs << rect << true;
    QTest::newRow("direct empty fifth") << u"directscreenshot"_qs << (rect + QStringList{u""_qs}) << true;
    QTest::newRow("direct pin") << u"directscreenshot"_qs << (rect + QStringList{u"PIN"_qs}) << true;
    QTest::newRow("direct sticker") << u"directscreenshot"_qs << (rect + QStringList{u"Sticker"_qs}) << false;
    QTest::newRow("direct matting") << u"directscreenshot"_qs << (rect + QStringList{u"Matting"_qs}) << false;
    QTest::newRow("direct three") << u"directscreenshot"_qs << rect.mid(0, 3) << false;
    for (const QString& sticker :
         {u"pinfromclipboard"_qs, u"destroyallpin"_qs, u"toggleallstickers"_qs, u"restorelaststicker"_qs})
        QTest::newRow(qPrintable(sticker)) << sticker << QStringList{} << true;
    QTest::newRow("workflow") << u"mattingresult"_qs << QStringList{u"Default"_qs} << true;
    QTest::newRow("translate") << u"translate"_qs << QStringList{u"Screen"_qs} << false;
    QTest::newRow("matting") << u"matting"_qs << QStringList{} << false;
    QTest::newRow("screenrecord") << u"screenrecord"_qs << QStringList{u"Quick"_qs} << false;
}

void tst_ScriptCommand::canContinue()
{
    QFETCH(QString, method);
    QFETCH(QStringList, arguments);
    QTEST(ScriptCommand(method, arguments).CanContinue(), "canContinue");
}

void tst_ScriptCommand::textListsMembersThenDerivedProperties()
{
    const ScriptCommand command(u"recognizeresult"_qs, {u"img"_qs, u"txt"_qs});
    QCOMPARE(command.ToString(),
             u"ScriptCommand { Method = recognizeresult, Arguments = [img, txt], UsesWorkflow = True, "
             "IsOutput = False, ProducesResult = True, NeedsInput = True, InputName = img, ResultName = txt, "
             "CanContinue = True }"_qs);
    QCOMPARE(ScriptCommand(u"screenshot"_qs, {u"Copy"_qs}), ScriptCommand(u"screenshot"_qs, {u"Copy"_qs}));
    QVERIFY(ScriptCommand(u"screenshot"_qs, {u"Copy"_qs}) != ScriptCommand(u"screenshot"_qs, {u"Pin"_qs}));
}

QTEST_GUILESS_MAIN(tst_ScriptCommand)
#include "tst_ScriptCommand.moc"
