#include "base/logging/LogPrivacy.h"

#include <QTest>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>

using Ostrane::Core::LogPrivacy;

Q_DECLARE_METATYPE(std::shared_ptr<std::exception>)

class tst_LogPrivacy : public QObject
{
    Q_OBJECT

private slots:
    void redact_data();
    void redact();
    void redactIsIdempotent();
    void failsClosedWhenARuleCannotFinish_data();
    void failsClosedWhenARuleCannotFinish();
    void pathologicalInputYieldsPlaceholder();
    void describeException();
    void describeExceptionSaysWhatWentWrong_data();
    void describeExceptionSaysWhatWentWrong();
};

void tst_LogPrivacy::redact_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain text untouched") << u"截图完成 800x600"_qs << u"截图完成 800x600"_qs;
    QTest::newRow("user prompt runs until the next log line")
        << u"User prompt: hello\r\nsecond line\nthird line\n2026-01-02 03:04:05.678 [INFO] next entry"_qs
        << u"User prompt:[已脱敏]\n2026-01-02 03:04:05.678 [INFO] next entry"_qs;
    QTest::newRow("full-width colon label") << u"全文：识别出的文字"_qs << u"全文：[已脱敏]"_qs;
    QTest::newRow("spaced ascii colon label") << u"全文  : 识别出的文字"_qs << u"全文  :[已脱敏]"_qs;
    QTest::newRow("json apiKey") << uR"({"apiKey": "abc123", "model": "gpt"})"_qs
                                 << uR"({"apiKey": [已脱敏], "model": "gpt"})"_qs;
    QTest::newRow("json access_token") << uR"({"access_token":"xyz","n":1})"_qs
                                       << uR"({"access_token":[已脱敏],"n":1})"_qs;
    QTest::newRow("escaped json key") << uR"(body={\"password\":\"pw\"})"_qs << uR"(body={\"password\":[已脱敏]})"_qs;
    QTest::newRow("query password up to ampersand")
        << u"user=bob&password=hunter2&next=1"_qs << u"user=bob&password=[已脱敏]&next=1"_qs;
    QTest::newRow("cookie header") << u"Set-Cookie: a=b; c=d"_qs << u"Cookie: [已脱敏]"_qs;
    QTest::newRow("cookie lower case") << u"cookie=session=1"_qs << u"Cookie: [已脱敏]"_qs;
    QTest::newRow("authorization header") << u"Authorization: Bearer abc.def-123"_qs << u"Authorization: [已脱敏]"_qs;
    QTest::newRow("basic in lower case") << u"sent basic dXNlcjpwYXNz now"_qs << u"sent 凭证 [已脱敏] now"_qs;
    QTest::newRow("secret key shape") << u"key sk-abcd1234 end"_qs << u"key [已脱敏] end"_qs;
    QTest::newRow("secret key too short") << u"key sk-abc1234 end"_qs << u"key sk-abc1234 end"_qs;
    QTest::newRow("json web token") << u"jwt eyJhbGciOi.eyJzdWIi.sig-_1 ok"_qs << u"jwt [已脱敏] ok"_qs;
    QTest::newRow("url") << u"GET https://api.example.com/v1/chat?x=1 done"_qs << u"GET [网络地址已脱敏] done"_qs;
    QTest::newRow("drive path to end of line")
        << u"open C:\\Users\\name\\file.png\nnext"_qs << u"open [本地路径已脱敏]\nnext"_qs;
    QTest::newRow("drive path to quote") << u"path \"D:/pics/a.png\" ok"_qs << u"path \"[本地路径已脱敏]\" ok"_qs;
    QTest::newRow("unc path") << u"share \\\\server\\share"_qs << u"share [本地路径已脱敏]"_qs;
    QTest::newRow("drive after a letter is no path") << u"xC:\\foo"_qs << u"xC:\\foo"_qs;
    QTest::newRow("home path") << u"saved /home/alice/Pictures/a.png"_qs << u"saved [本地路径已脱敏]"_qs;
    QTest::newRow("root path") << u"at /root/x.png|y"_qs << u"at [本地路径已脱敏]|y"_qs;
    QTest::newRow("tmp path") << u"temp /tmp/tamrix-1000/seg.mp4"_qs << u"temp [本地路径已脱敏]"_qs;
    QTest::newRow("runtime path") << u"pipe /run/user/1000/Tamrix_IPC_Pipe"_qs << u"pipe [本地路径已脱敏]"_qs;
    QTest::newRow("system path kept") << u"lib /usr/lib/libx.so"_qs << u"lib /usr/lib/libx.so"_qs;
    QTest::newRow("email lower") << u"mail bob@example.com."_qs << u"mail [账号已脱敏]."_qs;
    QTest::newRow("email mixed case") << u"Bob.Smith@Example.COM"_qs << u"[账号已脱敏]"_qs;
    QTest::newRow("lone surrogate does not fail the line")
        << (u"ok "_qs + QChar(0xD800) + u" token=abc"_qs) << (u"ok "_qs + QChar(0xD800) + u" token=[已脱敏]"_qs);
}

void tst_LogPrivacy::redact()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(LogPrivacy::Redact(input), expected);
}

void tst_LogPrivacy::redactIsIdempotent()
{
    const QString once = LogPrivacy::Redact(u"Authorization: Bearer x.y token=1 https://a.b/c C:\\d\\e"_qs);
    QCOMPARE(LogPrivacy::Redact(once), once);
}

void tst_LogPrivacy::failsClosedWhenARuleCannotFinish_data()
{
    QTest::addColumn<qint64>("deadlineUs");
    QTest::addColumn<quint32>("matchLimit");

    QTest::newRow("deadline passed") << qint64(-1) << quint32(1'000'000);
    QTest::newRow("match limit hit") << qint64(50'000) << quint32(1);
}

void tst_LogPrivacy::failsClosedWhenARuleCannotFinish()
{
    QFETCH(qint64, deadlineUs);
    QFETCH(quint32, matchLimit);
    const LogPrivacy::Limits limits{std::chrono::microseconds(deadlineUs), matchLimit};
    QCOMPARE(LogPrivacy::Redact(u"password=hunter2 at https://example.com"_qs, limits),
             LogPrivacy::IncompletePlaceholder);
}

void tst_LogPrivacy::pathologicalInputYieldsPlaceholder()
{
    // Every "a" after a dot starts an e-mail attempt that backtracks over the
    // whole dotless run after the "@": quadratic, so the deadline decides.
    QString input;
    for (int i = 0; i < 100'000; ++i)
        input += u"a."_qs;
    input += u'@' + QString(200'000, u'a');
    QCOMPARE(LogPrivacy::Redact(input), LogPrivacy::IncompletePlaceholder);
}

void tst_LogPrivacy::describeException()
{
    try {
        try {
            throw std::runtime_error("inner secret at /home/alice/x");
        } catch (...) {
            std::throw_with_nested(std::logic_error("outer secret"));
        }
    } catch (const std::exception& error) {
        const QString description = LogPrivacy::DescribeException(error);
        const QStringList parts = description.split(u"\r\n\r\n"_qs);
        QCOMPARE(parts.size(), 2);
        QVERIFY2(parts[0].startsWith(u"std::_Nested_exception<std::logic_error> HResult=0x00000000"_qs),
                 qPrintable(description));
        QVERIFY2(parts[1].startsWith(u"std::runtime_error HResult=0x00000000"_qs), qPrintable(description));
        QVERIFY2(parts[0].contains(u": outer secret"_qs), qPrintable(description));
        QVERIFY2(parts[1].contains(u": inner secret at [本地路径已脱敏]"_qs), qPrintable(description));
        QVERIFY(!description.contains(u"alice"_qs));
    }

    const std::system_error systemError(std::make_error_code(std::errc::permission_denied));
    QVERIFY(LogPrivacy::DescribeException(systemError).startsWith(u"std::system_error HResult=0x0000000D"_qs));
}

void tst_LogPrivacy::describeExceptionSaysWhatWentWrong_data()
{
    QTest::addColumn<std::shared_ptr<std::exception>>("error");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain message") << std::shared_ptr<std::exception>(std::make_shared<std::runtime_error>("disk full"))
                                   << u"std::runtime_error HResult=0x00000000: disk full\r\n"_qs;
    QTest::newRow("empty message") << std::shared_ptr<std::exception>(std::make_shared<std::runtime_error>(""))
                                   << u"std::runtime_error HResult=0x00000000\r\n"_qs;
    // The reason stays readable although the path before it is redacted.
    QTest::newRow("system error after a path")
        << std::shared_ptr<std::exception>(std::make_shared<std::system_error>(
               ENAMETOOLONG, std::generic_category(), "无法写入文件：/home/alice/Pictures/long.png"))
        << u"std::system_error HResult=0x00000024: File name too long: 无法写入文件：[本地路径已脱敏]\r\n"_qs;
    QTest::newRow("system error without text") << std::shared_ptr<std::exception>(std::make_shared<std::system_error>(
                                                      std::make_error_code(std::errc::io_error)))
                                               << u"std::system_error HResult=0x00000005: Input/output error\r\n"_qs;
    QTest::newRow("credential in the message")
        << std::shared_ptr<std::exception>(std::make_shared<std::runtime_error>("login failed, password=hunter2"))
        << u"std::runtime_error HResult=0x00000000: login failed, password=[已脱敏]\r\n"_qs;
}

void tst_LogPrivacy::describeExceptionSaysWhatWentWrong()
{
    QFETCH(std::shared_ptr<std::exception>, error);
    QFETCH(QString, expected);
    QCOMPARE(LogPrivacy::DescribeException(*error), expected);
}

QTEST_GUILESS_MAIN(tst_LogPrivacy)
#include "tst_LogPrivacy.moc"
